// PLACEHOLDER: the host module is implemented here.
namespace velmora_placeholder_host {}
