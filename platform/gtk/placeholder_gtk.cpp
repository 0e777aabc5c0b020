// PLACEHOLDER: the gtk module is implemented here.
namespace velmora_placeholder_gtk {}
