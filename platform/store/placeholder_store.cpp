// PLACEHOLDER: the store module is implemented here.
namespace velmora_placeholder_store {}
