// The type information a designer reads: every property, method and event
// with its exact name, change notice, stored key and description.
#include "anigif/surface/type_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace anigif {
namespace {

// Each expected row holds plain text, and the tests compare it field by field with the entry at
// the same index in the table under test. The rows below are filled by position and all nine
// fields are strings, so two swapped values still compile and show up only as failed comparisons.
// An empty field is itself an expectation: the table's text must be empty there too.
struct PropertyRow {
  std::string name, type, access, setterArgument, defaultValue, accepted, notice, key, description;
};
// The whole argument list is one string, so a change to a single argument's wording fails the
// entire field. A method without arguments has an empty string there, while a method that returns
// nothing has the word "none" as its result.
struct MethodRow {
  std::string name, arguments, result, description;
};
// There is no result field. Whether an argument goes by value or by reference is part of the
// compared text.
struct EventRow {
  std::string name, arguments, description;
};

// In the order of the control's interface.
const std::vector<PropertyRow> kExpectedProperties = {
    {"AnimatedGIF", "picture object", "read, write", "aGif", "none",
     "any picture or none; the setter acts only in design mode", "AnimatedGIF", "GIF",
     "Returns/sets a graphic to be displayed in a control"},
    {"CurrentFrame", "32-bit", "read", "", "0", "", "", "", "Returns the current frame"},
    {"Enabled", "boolean", "read, write", "Enable", "true", "any", "Enabled", "Enabled",
     "Returns/sets a value that determines whether an object can respond to user-generated events"},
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
};

// The order counts, because rows are matched by index. Descriptions must match character for
// character, spelling included, so a wording change has to be made here and in the table together.
// Adjacent literals join without a separator, so the space that ends a split line is part of the
// text.
const std::vector<MethodRow> kExpectedMethods = {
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
};

// The three mouse events carry the same argument text; only name and description tell them apart.
// FrameChanged mixes both ways of passing: FrameIndex by value, viaTimer by reference.
const std::vector<EventRow> kExpectedEvents = {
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
};

TEST(TypeInformation, ListsEveryPropertyInInterfaceOrder) {
  const auto table = PropertyTable();
  // This has to stop the test on a mismatch: the loop runs to the table's size and indexes the
  // expected rows with the same i, so a longer table would read past their end.
  ASSERT_EQ(table.size(), kExpectedProperties.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const PropertyInfo& got = table[i];
    const PropertyRow& want = kExpectedProperties[i];
    // Adds the expected name to each failure inside the loop, since the comparisons alone would
    // not say which row they belong to.
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.Name, want.name);
    EXPECT_EQ(got.Type, want.type);
    EXPECT_EQ(got.Access, want.access);
    EXPECT_EQ(got.SetterArgument, want.setterArgument);
    EXPECT_EQ(got.Default, want.defaultValue);
    // Only the wording of the accepted range is compared; no setter is called here, so a changed
    // limit in the control would not fail this line.
    EXPECT_EQ(got.Accepted, want.accepted);
    // Notice and stored key are independent of each other: OffsetX has a key but no notice, and
    // Action has neither.
    EXPECT_EQ(got.ChangeNotice, want.notice);
    // The key often differs from the property's name, as with "GIF" for AnimatedGIF or "BkgFill"
    // for SolidBkgColor.
    EXPECT_EQ(got.StoredKey, want.key);
    EXPECT_EQ(got.Description, want.description);
  }
}

// Here the notice, the stored key and the setter's argument agree with each other but not with the
// property's name, so none of them can be derived from it.
TEST(TypeInformation, TheNoticeOfMinFrameDelayIsDelay) {
  const PropertyInfo* p = FindProperty("MinFrameDelay");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ChangeNotice, "Delay");
  EXPECT_EQ(p->StoredKey, "Delay");
  EXPECT_EQ(p->SetterArgument, "Delay");
}

TEST(TypeInformation, FindPropertyTakesExactNamesOnly) {
  for (const PropertyRow& row : kExpectedProperties) {
    const PropertyInfo* p = FindProperty(row.name);
    // A missing name ends the whole test, leaving later rows unchecked, because the next line
    // dereferences the pointer.
    ASSERT_NE(p, nullptr) << row.name;
    // Catches a lookup that finds an entry, but the wrong one.
    EXPECT_EQ(p->Name, row.name);
  }
  EXPECT_EQ(FindProperty("LoadAnimatedGIF_File"), nullptr);  // a method
  // "Delay" also begins DelayAnimation and ends MinFrameDelay, so a lookup by prefix or by
  // substring would fail here.
  EXPECT_EQ(FindProperty("Delay"), nullptr);                 // a notice, not a property
  // An empty name must find nothing, although it is a prefix of every name.
  EXPECT_EQ(FindProperty(""), nullptr);
}

TEST(TypeInformation, ListsEveryMethodInOrder) {
  const auto table = MethodTable();
  // As with the properties, equal sizes are what keep the indexing below within the expected rows.
  ASSERT_EQ(table.size(), kExpectedMethods.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(kExpectedMethods[i].name);
    EXPECT_EQ(table[i].Name, kExpectedMethods[i].name);
    EXPECT_EQ(table[i].Arguments, kExpectedMethods[i].arguments);
    EXPECT_EQ(table[i].Result, kExpectedMethods[i].result);
    // The three LoadAnimatedGIF methods share one description, so a mix-up among them shows only
    // in the fields compared above.
    EXPECT_EQ(table[i].Description, kExpectedMethods[i].description);
  }
}

TEST(TypeInformation, ListsEveryEventInOrder) {
  const auto table = EventTable();
  ASSERT_EQ(table.size(), kExpectedEvents.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(kExpectedEvents[i].name);
    EXPECT_EQ(table[i].Name, kExpectedEvents[i].name);
    // An event without arguments, such as Click, must have empty text here, not "none".
    EXPECT_EQ(table[i].Arguments, kExpectedEvents[i].arguments);
    EXPECT_EQ(table[i].Description, kExpectedEvents[i].description);
  }
}

}  // namespace
}  // namespace anigif
