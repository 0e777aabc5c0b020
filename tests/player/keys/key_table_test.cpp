// The keys of the player window and of full screen, and the table they come from.
#include "player/keys/key_table.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace player {
namespace {

constexpr guint kShift = GDK_SHIFT_MASK, kAlt = GDK_MOD1_MASK, kCtrl = GDK_CONTROL_MASK;
// kWindow leaves the situation at its defaults, and kFullScreen changes nothing but fullScreen, so
// a key that differs between the two depends on full screen alone.
constexpr KeySituation kWindow{}, kFullScreen{.fullScreen = true};

// Where every key of the player works: full screen, the keyboard the picture's.
TEST(KeyTable, EachKeyHasItsAction) {
  struct Case {
    guint key;
    guint modifiers;
    KeyAction expected;
  };
  // Modifiers must match exactly once the ignored ones are set aside: Down is VolumeDown and
  // Ctrl+Down is NextChannel, while Alt+Ctrl+Left is None although Alt+Left is Back. Hyper is
  // ignored but Super is not, so Hyper+Space still plays or pauses and Super+Space does nothing.
  // Keypad keys have key values of their own and therefore rows of their own.
  const Case cases[] = {
      {GDK_KEY_space, 0, KeyAction::PlayPause},
      {GDK_KEY_f, 0, KeyAction::FullScreen},
      {GDK_KEY_F, kShift, KeyAction::FullScreen},
      {GDK_KEY_Return, 0, KeyAction::Enter},
      {GDK_KEY_KP_Enter, 0, KeyAction::Enter},
      {GDK_KEY_Escape, 0, KeyAction::LeaveFullScreen},
      {GDK_KEY_m, 0, KeyAction::Mute},
      {GDK_KEY_M, kShift, KeyAction::Mute},
      {GDK_KEY_Up, 0, KeyAction::VolumeUp},
      {GDK_KEY_Down, 0, KeyAction::VolumeDown},
      {GDK_KEY_Left, 0, KeyAction::SeekBack},
      {GDK_KEY_Right, 0, KeyAction::SeekForward},
      {GDK_KEY_Left, kAlt, KeyAction::Back},
      {GDK_KEY_BackSpace, 0, KeyAction::Back},
      {GDK_KEY_F5, 0, KeyAction::Reload},
      {GDK_KEY_plus, 0, KeyAction::VolumeUp},
      {GDK_KEY_KP_Subtract, 0, KeyAction::VolumeDown},
      {GDK_KEY_Page_Down, 0, KeyAction::NextChannel},
      {GDK_KEY_Down, kCtrl, KeyAction::NextChannel},
      {GDK_KEY_KP_Page_Up, 0, KeyAction::PreviousChannel},
      {GDK_KEY_Up, kCtrl, KeyAction::PreviousChannel},
      {GDK_KEY_L, kShift, KeyAction::LastChannel},
      {GDK_KEY_0, 0, KeyAction::ChannelDigit},
      {GDK_KEY_KP_7, 0, KeyAction::ChannelDigit},
      {GDK_KEY_asterisk, kShift, KeyAction::Favourite},
      {GDK_KEY_KP_Multiply, 0, KeyAction::Favourite},
      {GDK_KEY_v, 0, KeyAction::FavouritesOnly},
      {GDK_KEY_a, 0, KeyAction::AudioTrack},
      {GDK_KEY_S, kShift, KeyAction::Subtitles},
      {GDK_KEY_z, 0, KeyAction::PictureShape},
      // The keypad's arrows are the arrows; Shift and Hyper change nothing.
      {GDK_KEY_KP_Up, 0, KeyAction::VolumeUp},
      {GDK_KEY_KP_Down, 0, KeyAction::VolumeDown},
      {GDK_KEY_KP_Left, 0, KeyAction::SeekBack},
      {GDK_KEY_KP_Right, 0, KeyAction::SeekForward},
      {GDK_KEY_KP_Left, kAlt, KeyAction::Back},
      {GDK_KEY_Up, kShift, KeyAction::VolumeUp},
      {GDK_KEY_space, GDK_HYPER_MASK, KeyAction::PlayPause},
      // Keys that are someone else's: none of the player's actions.
      {GDK_KEY_Right, kAlt, KeyAction::None},
      {GDK_KEY_space, kAlt, KeyAction::None},
      {GDK_KEY_f, kCtrl, KeyAction::None},
      {GDK_KEY_Left, kCtrl, KeyAction::None},
      {GDK_KEY_F5, kCtrl, KeyAction::None},
      {GDK_KEY_Left, kAlt | kCtrl, KeyAction::None},
      {GDK_KEY_space, GDK_SUPER_MASK, KeyAction::None},
      {GDK_KEY_m, GDK_META_MASK, KeyAction::None},
      {GDK_KEY_Escape, kCtrl, KeyAction::None},
      {GDK_KEY_q, 0, KeyAction::None},
      {GDK_KEY_Page_Down, kAlt, KeyAction::None},
      {GDK_KEY_Tab, 0, KeyAction::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << gdk_keyval_name(c.key) << " with " << c.modifiers);
    // Full screen is needed for the Escape row: with kWindow the same key gives None, as the next
    // test checks.
    EXPECT_EQ(ActionForKey(c.key, c.modifiers, kFullScreen), c.expected);
  }
}

TEST(KeyTable, WhereAKeyWorks) {
  struct Case {
    const char* where;
    guint key;
    KeySituation situation;
    KeyAction expected;
  };
  // A focused text field outranks full screen: Escape with fullScreen alone is LeaveFullScreen,
  // but with both fields true it is None. All rows are looked up without modifiers.
  const Case cases[] = {
      {"window", GDK_KEY_space, kWindow, KeyAction::PlayPause},
      {"window", GDK_KEY_KP_Enter, kWindow, KeyAction::Enter},
      {"window", GDK_KEY_BackSpace, kWindow, KeyAction::Back},
      {"window", GDK_KEY_Escape, kWindow, KeyAction::None},
      // A field of the page keeps its keys, Escape too while the picture is full screen.
      {"field", GDK_KEY_space, {.textFieldFocused = true}, KeyAction::None},
      {"field", GDK_KEY_BackSpace, {.textFieldFocused = true}, KeyAction::None},
      {"field", GDK_KEY_F5, {.textFieldFocused = true}, KeyAction::None},
      {"field: digits are typed", GDK_KEY_3, {.textFieldFocused = true}, KeyAction::None},
      {"field: PageDown moves in it",
       GDK_KEY_Page_Down,
       {.textFieldFocused = true},
       KeyAction::None},
      {"field, full screen", GDK_KEY_Escape, {true, true}, KeyAction::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.where << ": " << gdk_keyval_name(c.key));
    EXPECT_EQ(ActionForKey(c.key, 0, c.situation), c.expected);
  }
}

// The full-screen window's own way out is the table's, whatever is held.
TEST(KeyTable, LeavesFullScreenOnTheLeaveKeysOnly) {
  // Only the key value is passed, so held modifiers cannot change the answer, unlike in
  // ActionForKey, where Ctrl+Escape is None. F is refused here even though its action is
  // FullScreen.
  EXPECT_TRUE(LeavesFullScreen(GDK_KEY_Escape));
  for (guint key : {GDK_KEY_f, GDK_KEY_F, GDK_KEY_Return, GDK_KEY_space, GDK_KEY_BackSpace}) {
    EXPECT_FALSE(LeavesFullScreen(key)) << gdk_keyval_name(key);
  }
}

TEST(KeyTable, NamesForTheStatusLines) {
  struct Case {
    KeyAction action;
    const char* name;
  };
  // These names are also what stands between braces in texts given to WithKeyNames, such as
  // {play-pause}, so changing one affects those texts too.
  for (const Case& c :
       {Case{KeyAction::PlayPause, "play-pause"}, Case{KeyAction::FullScreen, "full-screen"},
        Case{KeyAction::LeaveFullScreen, "leave-full-screen"}, Case{KeyAction::Mute, "mute"},
        Case{KeyAction::VolumeUp, "volume-up"}, Case{KeyAction::VolumeDown, "volume-down"},
        Case{KeyAction::SeekBack, "seek-back"}, Case{KeyAction::SeekForward, "seek-forward"},
        Case{KeyAction::Back, "back"}, Case{KeyAction::Reload, "reload"},
        Case{KeyAction::None, "none"}}) {
    EXPECT_EQ(KeyActionName(c.action), c.name);
  }
}

// Labels a binding in failure messages, with the modifier mask as a decimal number: Alt+Left reads
// "Left+8 (back)", since GDK_MOD1_MASK is 8.
std::string Describe(const KeyBinding& b) {
  return std::string(gdk_keyval_name(b.keyval)) + "+" + std::to_string(b.modifiers) + " (" +
         std::string(KeyActionName(b.action)) + ")";
}

TEST(KeyTable, EachKeyBoundOncePerPlaceToARealActionWithItsOwnModifiers) {
  const auto bindings = KeyBindings();
  // One flag for each action, at the place KeyActionIndex gives it; the loop over the bindings
  // sets them and the loop over kKeyActions reads them.
  std::vector<bool> bound(kKeyActionCount, false);
  for (size_t i = 0; i < bindings.size(); ++i) {
    const KeyBinding& b = bindings[i];
    SCOPED_TRACE(Describe(b));
    EXPECT_NE(b.action, KeyAction::None);
    // This has to be an ASSERT: the index is used as a subscript on the next line, and going on
    // with one out of range would write past the vector.
    ASSERT_LT(KeyActionIndex(b.action), kKeyActionCount) << "an action without its row";
    bound[KeyActionIndex(b.action)] = true;
    EXPECT_EQ(b.modifiers & ~SignificantModifiers(), 0u) << "a modifier the lookup ignores";
    EXPECT_NE(b.places & kAnywhere, 0) << "a key that works nowhere";
    // Starting at i + 1 compares each pair once and no binding with itself. The same key and
    // modifiers may appear twice only if their places share no bit; otherwise two bindings would
    // claim one key press in the same place.
    for (size_t j = i + 1; j < bindings.size(); ++j) {
      const KeyBinding& other = bindings[j];
      EXPECT_FALSE(other.keyval == b.keyval && other.modifiers == b.modifiers &&
                   (other.places & b.places) != 0)
          << "bound again: " << Describe(other);
    }
  }
  // The check from the other side: an action that no binding reaches, or that has no key text for
  // people, would pass the loop above unnoticed.
  for (const KeyActionInfo& info : kKeyActions) {
    if (info.action == KeyAction::None) continue;
    EXPECT_TRUE(bound[KeyActionIndex(info.action)]) << "no key for " << info.name;
    EXPECT_FALSE(info.keys.empty()) << info.name;
  }
}

// A key as people read it ("Alt+Left", "Enter", "F"): its key value and modifiers.
struct NamedKey {
  guint keyval;
  guint modifiers;
};
// Turns "Alt+Left" into the key value of Left with kAlt. Aliases are tried before GDK's own names,
// and a name that neither knows gives nullopt, which the callers must handle.
std::optional<NamedKey> ParseKeyName(std::string name) {
  guint modifiers = 0;
  for (const auto& [prefix, mask] : {std::pair{"Alt+", kAlt}, std::pair{"Ctrl+", kCtrl}}) {
    // The size check keeps a bare prefix whole, so a key name is never cut down to nothing. A name
    // is expected to carry one prefix at most, because the mask is assigned and not added to an
    // earlier one.
    if (name.rfind(prefix, 0) == 0 && name.size() > std::string_view(prefix).size()) {
      modifiers = mask;
      name.erase(0, std::string_view(prefix).size());
    }
  }
  // These are names GDK does not know in this spelling: it says "space", "Return" and "plus" where
  // people read Space, Enter and +. Names such as "Up", "F5" or "F" need no alias and go straight
  // to GDK.
  const struct {
    const char* said;
    guint keyval;
  } aliases[] = {{"Space", GDK_KEY_space},
                 {"Enter", GDK_KEY_Return},
                 {"Backspace", GDK_KEY_BackSpace},
                 {"PageDown", GDK_KEY_Page_Down},
                 {"PageUp", GDK_KEY_Page_Up},
                 {"+", GDK_KEY_plus},
                 {"-", GDK_KEY_minus},
                 {"*", GDK_KEY_asterisk},
                 // the keypad's names of its twins
                 {"Add", GDK_KEY_plus},
                 {"Subtract", GDK_KEY_minus},
                 {"Multiply", GDK_KEY_asterisk}};
  for (const auto& a : aliases) {
    if (name == a.said) return NamedKey{a.keyval, modifiers};
  }
  const guint keyval = gdk_keyval_from_name(name.c_str());
  // GDK_KEY_VoidSymbol is how gdk_keyval_from_name reports an unknown name.
  if (keyval == GDK_KEY_VoidSymbol) return std::nullopt;
  return NamedKey{keyval, modifiers};
}

// The key a binding is a variant of: a capital's letter, a keypad key's twin.
guint NamedFormOf(guint keyval) {
  // GDK_KEY_f becomes "F" and so GDK_KEY_F; GDK_KEY_KP_Enter becomes "KP_Enter", then "Enter",
  // which the aliases turn into GDK_KEY_Return. Keys without a capital pass through
  // gdk_keyval_to_upper unchanged.
  std::string name = gdk_keyval_name(gdk_keyval_to_upper(keyval));
  if (name.rfind("KP_", 0) == 0) name.erase(0, 3);
  const auto named = ParseKeyName(name);
  // If the shortened name is no key's name, the key stands for itself and matches nothing but
  // itself.
  return named ? named->keyval : keyval;
}

std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> out;
  // Without this case "0-9" would come out as a single name, as it holds no separator, and
  // ParseKeyName would find no such key.
  if (text == "0-9") {
    // A range of keys said at once.
    for (char d = '0'; d <= '9'; ++d) out.emplace_back(1, d);
    return out;
  }
  while (!text.empty()) {
    size_t cut = std::string_view::npos, gap = 0;
    for (std::string_view sep : {", ", " or "}) {
      const size_t at = text.find(sep);
      // The earliest separator wins, and one that is not found gives npos, which is never below
      // cut. For "Up or +" the cut is 2 and the gap 4, so "Up" is taken and "+" is left for the
      // next round.
      if (at < cut) cut = at, gap = sep.size();
    }
    out.emplace_back(text.substr(0, cut));
    // With no separator left, the whole rest was taken as the last name, and emptying the text
    // ends the loop.
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + gap);
  }
  return out;
}

// What the help, the README and the tooltips say is what the keys do, and
// every key is said, itself or as the key it is a variant of.
TEST(KeyTable, TheKeysNamedForPeopleAreTheBoundOnes) {
  // Filled from the texts in the first loop, then searched in the second, so texts and bindings
  // are checked against each other in both directions.
  std::vector<std::pair<NamedKey, KeyAction>> named;
  for (const KeyActionInfo& info : kKeyActions) {
    for (const std::string& name : Split(info.keys)) {
      SCOPED_TRACE(std::string(info.name) + ": " + name);
      const auto key = ParseKeyName(name);
      // The key is dereferenced right below, so a name that cannot be read has to end the test
      // here.
      ASSERT_TRUE(key) << "not a key's name";
      // Either situation will do, because some keys work in only one of them: Escape has no action
      // in the plain window.
      EXPECT_TRUE(ActionForKey(key->keyval, key->modifiers, kWindow) == info.action ||
                  ActionForKey(key->keyval, key->modifiers, kFullScreen) == info.action);
      named.emplace_back(*key, info.action);
    }
  }
  for (const KeyBinding& b : KeyBindings()) {
    bool said = false;
    for (const auto& [key, action] : named) {
      // Both sides are reduced to their named form, so "Enter" in the text also covers the binding
      // of the keypad's Enter. Action and modifiers must still be equal: a text that says Left
      // does not cover Alt+Left.
      said = said || (action == b.action && key.modifiers == b.modifiers &&
                      NamedFormOf(key.keyval) == NamedFormOf(b.keyval));
    }
    EXPECT_TRUE(said) << Describe(b) << " is not in its action's keys \"" << KeyNames(b.action)
                      << "\"";
  }
}

TEST(KeyTable, TextsNameTheKeysOfTheActionsTheyName) {
  const struct {
    const char* text;
    // A name in braces is replaced by its action's key text exactly as written, separators
    // included. Whatever is not a complete, known name stays untouched: {none}, an unknown name,
    // empty braces, an unclosed brace and stray braces around a good one.
    const char* expected;
  } cases[] = {
      {"Play ({play-pause})", "Play (Space)"},
      {"Full screen ({full-screen}; {leave-full-screen} leaves)", "Full screen (F; Escape leaves)"},
      {"{volume-up} and {volume-down}", "Up or + and Down or -"},
      {"{back}", "Alt+Left, Backspace"},
      {"no keys", "no keys"},
      {"", ""},
      {"{none} {no-such-action} {} {play-pause", "{none} {no-such-action} {} {play-pause"},
      {"}{mute}{", "}M{"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithKeyNames(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace player
