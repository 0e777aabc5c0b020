// PLACEHOLDER: the headless module is implemented here.
namespace velmora_placeholder_headless {}
