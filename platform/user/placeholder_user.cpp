// PLACEHOLDER: the user module is implemented here.
namespace velmora_placeholder_user {}
