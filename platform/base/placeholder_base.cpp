// PLACEHOLDER: the base module is implemented here.
namespace velmora_placeholder_base {}
