/*
 * Holds a read-only description of the control's public surface as three constant tables:
 * properties, methods and events. The accessors expose the tables as spans without copying them,
 * and FindProperty searches the property rows by name. The rows are plain text that nothing here
 * checks against the control's behaviour, so a change to a setter, a stored key or an event
 * signature has to be repeated here by hand.
 */
#include "anigif/surface/type_info.h"

#include <array>

namespace anigif {

namespace {

// Columns go by position: name, type, access, setter argument, initial value, accepted values,
// change-notice name, stored key, description. The notice name and the stored key can both differ
// from the property name: MinFrameDelay announces and stores "Delay", while DelayAnimation
// announces its own name but is stored as "DelayLoad". Adjacent string literals join, so a comma
// lost between two columns merges them and shifts the rest of the row left. The array size must
// follow the row count: too small does not compile, too large leaves blank rows at the end.
constexpr std::array<PropertyInfo, 20> kProperties{{
    {"AnimatedGIF", "picture object", "read, write", "aGif", "none",
     "any picture or none; the setter acts only in design mode", "AnimatedGIF", "GIF",
     "Returns/sets a graphic to be displayed in a control"},
    {"CurrentFrame", "32-bit", "read", "", "0", "", "", "", "Returns the current frame"},
    {"Enabled", "boolean", "read, write", "Enable", "true", "any", "Enabled", "Enabled",
     "Returns/sets a value that determines whether an object can respond to user-generated "
     "events"},
    {"FrameCount", "32-bit", "read (writing is accepted and ignored)", "nrFrames", "0", "", "", "",
     "Returns the number of frames within the GIF"},
    {"ActualWidth", "32-bit", "read", "", "0", "", "", "",
     "Original width of the overall GIF image"},
    {"ActualHeight", "32-bit", "read", "", "0", "", "", "",
     "Original height of the overall GIF image"},
    {"Stretch", "32-bit", "read, write", "newScale", "1",
     "0..4; other values and the current value are ignored", "Stretch", "Stretch",
     "Returns/sets a value that determines whether a graphic resizes to fit the size of an Image "
     "control"},
    {"MinFrameDelay", "32-bit (stored in 16 bits)", "read, write", "Delay", "50",
     "clamped to 10..32700", "Delay", "Delay",
     "The minimum number of milliseconds a frame will remain before it is replaced."},
    {"Loops", "32-bit", "read, write", "Count", "0; each load sets the stream's loop count",
     "any; its absolute value is stored", "Loops", "Loops",
     "The number of loops that will occur before animation stops. Zero will loop infintely"},
    {"LoopsRemaining", "32-bit", "read", "", "0", "", "", "",
     "Returns remaining number of loops before animation terminates"},
    {"Mirrored", "32-bit", "read, write", "MirrorStyle", "0", "0..3; other values ignored",
     "Mirrored", "Mirror", "Mirrors images either horizontally or vertically"},
    {"Action", "32-bit", "read (animation state), write (command)", "Act", "0",
     "commands 0..4; others ignored", "", "", "Start, Stop and Pause animation"},
    {"DelayAnimation", "32-bit", "read, write", "Mode", "1",
     "0..3; other values and the current value are ignored", "DelayAnimation", "DelayLoad",
     "During runtime, animation is paused until the first frame is loaded and displayed"},
    {"MouseIcon", "picture object", "read, write", "MousePic", "none", "any picture or none",
     "MouseIcon", "MouseIcon", "Sets a custom mouse icon"},
    {"MousePointer", "32-bit", "read, write", "Pointer", "0",
     "what the host accepts; errors ignored", "", "MousePointer",
     "Returns/sets the type of mouse pointer displayed when over part of an object"},
    {"OffsetX", "32-bit", "read, write", "NewOffset", "0", "any", "", "OffsetX",
     "Adjusts left edge of rendered frame by n pixels"},
    {"OffsetY", "32-bit", "read, write", "NewOffset", "0", "any", "", "OffsetY",
     "Adjusts top edge of rendered frame by n pixels"},
    {"SolidBkgColor", "32-bit colour", "read, write", "Color", "0", "any", "", "BkgFill",
     "Transparent GIFs will be rendered over this background color"},
    {"SolidBkgColorUsed", "boolean", "read, write", "IgnoreTransparency", "false", "any", "",
     "BkgUsed", "Use the SolidBkgColor property otherwise ignore it"},
    {"SteppedDelay", "32-bit", "read, write", "newDelay", "0", "values below 1 become 0", "",
     "StepDelay",
     "Forces all frames to be rendered by the value provided. Zero erases SteppedDelay"},
}};

// Columns are name, arguments, result and description. LoadAnimatedGIF_Remote has no result
// because the download finishes later; its validation is reported through RemoteLoadComplete or
// RemoteLoadFailure, whereas the file and array loaders return success directly.
constexpr std::array<MethodInfo, 8> kMethods{{
    {"LoadAnimatedGIF_File", "FileName: text", "boolean", "Optional method to assign a GIF"},
    {"LoadAnimatedGIF_Remote", "RemotePath: text", "none", "Optional method to assign a GIF"},
    {"LoadAnimatedGIF_Array", "Bytes: array, by reference", "boolean",
     "Optional method to assign a GIF"},
    {"GetPalette", "FrameIndex, paletteEntries", "boolean",
     "Returns palette entries for a selected frame"},
    {"SetPalette", "FrameIndex, paletteEntries", "boolean",
     "Sets palette entries for a selected frame"},
    {"Refresh", "", "none", "Forces a complete repaint of a object"},
    {"CacheColorTables", "", "boolean",
     "Have control save GIF color tables in preparation of callig SetPalette and later restoring "
     "original palette"},
    {"RestoreColorTables", "bReleaseCache: boolean", "boolean",
     "Restores GIF color tables to those cached from CacheColorTables"},
}};

// Rows follow the declaration order of ucAniGIFEvents, and the argument text mirrors its
// signatures. By reference marks what a handler can change: setting Cancel in RemoteLoadComplete
// makes the control keep its present GIF, while gifWidth and gifHeight are only copies.
constexpr std::array<EventInfo, 8> kEvents{{
    {"Click", "", "Occurs when the user presses and then releases a mouse button over an object"},
    {"MouseDown",
     "Button: 16-bit, by reference; Shift: 16-bit, by reference; X: float, by reference; Y: float, "
     "by reference",
     "Occurs when the user presses the mouse button while an object has the focus"},
    {"MouseUp",
     "Button: 16-bit, by reference; Shift: 16-bit, by reference; X: float, by reference; Y: float, "
     "by reference",
     "Occurs when the user releases the mouse button while an object has the focus"},
    {"MouseMove",
     "Button: 16-bit, by reference; Shift: 16-bit, by reference; X: float, by reference; Y: float, "
     "by reference",
     "Occurs when the user moves the mouse"},
    {"LoopsEnded", "", "Event that occurs when all loops for the GIF have terminated"},
    {"FrameChanged", "FrameIndex: 32-bit, by value; viaTimer: boolean, by reference",
     "Event that occurs when any frame is rendered manually or via a timer"},
    {"RemoteLoadComplete",
     "gifWidth: float, by value; gifHeight: float, by value; Cancel: boolean, by reference",
     "Event that occurs when a remotely loaded GIF has been validated"},
    {"RemoteLoadFailure", "", "Event that occurs when a remotely loaded GIF failed to be read"},
}};

}  // namespace

// The span refers to the constant array itself, which has static storage, so callers may keep it
// for the life of the program.
std::span<const PropertyInfo> PropertyTable() {
  return kProperties;
}
std::span<const MethodInfo> MethodTable() {
  return kMethods;
}
std::span<const EventInfo> EventTable() {
  return kEvents;
}

// Matches the whole name with case respected, so "loops" does not find "Loops". Only the name
// column is searched: the stored key "Delay" yields null even though MinFrameDelay uses it.
const PropertyInfo* FindProperty(std::string_view name) {
  // Iterating by reference matters, since the address returned must be that of the table row and
  // not of a loop copy that ends with the iteration.
  for (const auto& p : kProperties) {
    if (p.Name == name) return &p;
  }
  // An unknown name is an ordinary result, so callers must test for null before using the row.
  return nullptr;
}

}  // namespace anigif
