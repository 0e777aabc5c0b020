// PLACEHOLDER: the net module is implemented here.
namespace velmora_placeholder_net {}
