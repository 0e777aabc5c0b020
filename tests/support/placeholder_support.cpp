// PLACEHOLDER: shared test helpers.
namespace velmora_test_placeholder {}
