// PLACEHOLDER: the gdi module is implemented here.
namespace velmora_placeholder_gdi {}
