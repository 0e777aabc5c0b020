// PLACEHOLDER: the picture module is implemented here.
namespace velmora_placeholder_picture {}
