// The viewer's state and its text form: the order of recency, what survives
// the round trip, the bounds that keep the file small, and what a damaged
// text still yields.
#include "player/desktop/viewer_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/player/desktop/viewer_state_printer.h"

namespace player {
namespace {

// An address of the length a real one has (about 100 bytes).
std::string Channel(int n) {
  // The fixed parts come to 96 bytes, so the address has 97 with a one-digit n and 99 with three
  // digits. Different n give different addresses.
  return "https://tv.example.net/live/stream/channel-" + std::to_string(n) +
         "/playlist.m3u8?token=0123456789abcdef0123456789abcdef";
}

// An empty `why` afterwards means the parser found nothing to complain of in the text just
// written.
ViewerState RoundTrip(const ViewerState& state, std::string* why) {
  return ParseViewerState(FormatViewerState(state), why);
}

TEST(ViewerState, TouchListMovesItFirstAndDropsTheLeastRecent) {
  ViewerState state;
  // Looking a list up does not make it; an address not yet touched gives null.
  EXPECT_EQ(state.List("a"), nullptr);
  state.TouchList("a").lastChannel = "a1";
  state.TouchList("b");
  // Touching a known list moves it to the front with its contents, rather than starting it anew.
  EXPECT_EQ(state.TouchList("a").lastChannel, "a1");
  ASSERT_EQ(state.lists.size(), 2u);
  EXPECT_EQ(state.lists[0].first, "a");
  EXPECT_EQ(state.lists[1].first, "b");
  ASSERT_NE(state.List("b"), nullptr);
  // The pointer leads into the state's own entry, not to a copy.
  EXPECT_EQ(state.List("a"), &state.lists[0].second);

  // Two lists are there already, so this adds kMaxLists - 2 and fills the state exactly. "b" was
  // touched longest ago and now stands last, so the next new list pushes it out.
  for (std::size_t i = 0; i + 2 < kMaxLists; ++i) state.TouchList("list " + std::to_string(i));
  EXPECT_EQ(state.lists.size(), kMaxLists);
  EXPECT_EQ(state.lists.back().first, "b");
  state.TouchList("one more");
  EXPECT_EQ(state.lists.size(), kMaxLists);
  EXPECT_EQ(state.List("b"), nullptr);
  EXPECT_NE(state.List("a"), nullptr);
  EXPECT_EQ(state.lists.front().first, "one more");
}

TEST(ViewerState, TheLatestAudioChoiceWinsAndAnEmptyOneForgets) {
  ViewerState state;
  state.SetAudioLanguage("x", "eng");
  state.SetAudioLanguage("y", "deu");
  state.SetAudioLanguage("x", "fra");
  using Choices = std::vector<std::pair<std::string, std::string>>;
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // Setting "x" again replaced its language and moved it ahead of "y".
  EXPECT_EQ(state.audioLanguages, (Choices{{"x", "fra"}, {"y", "deu"}}));
  EXPECT_EQ(state.AudioLanguage("x"), "fra");
  EXPECT_EQ(state.AudioLanguage("z"), "");
  state.SetAudioLanguage("y", "");
  EXPECT_EQ(state.audioLanguages, (Choices{{"x", "fra"}}));

  // With "x" still held, this is one choice more than fits, so "x", the oldest, has to go.
  for (std::size_t i = 0; i < kMaxAudioLanguages; ++i) {
    state.SetAudioLanguage(Channel(static_cast<int>(i)), "eng");
  }
  EXPECT_EQ(state.audioLanguages.size(), kMaxAudioLanguages);
  EXPECT_EQ(state.AudioLanguage("x"), "");
  EXPECT_EQ(state.audioLanguages.front().first, Channel(kMaxAudioLanguages - 1));
}

TEST(ViewerStateText, NamesTheProgramAndItsVersion) {
  const std::string text = FormatViewerState({});
  EXPECT_TRUE(text.starts_with("# velmora")) << text;
  EXPECT_NE(text.find("[Velmora]\nversion=1\n"), std::string::npos) << text;
}

// Characters the key file format gives a meaning to, in every place a string goes.
TEST(ViewerStateText, RoundTripsWhatTheFormatMustEscape) {
  // Each string takes its turn as a list address, a favourite and an audio channel, and with
  // "/last" added as a last channel, because single values and lists of values need different
  // escaping: a semicolon separates favourites.
  const std::string awkward[] = {
      "http://host/a;b;c",
      "http://host/back\\slash\\",
      " leading and trailing space ",
      "#not a comment",
      "[not a group]",
      "key=value=more",
      "http://héllo.例え/ü",
      "\\s\\n\\;",
      ";",
  };
  ViewerState state;
  for (const std::string& address : awkward) {
    ListState& list = state.TouchList(address);
    list.lastChannel = address + "/last";
    list.favourites.assign(std::begin(awkward), std::end(awkward));
    state.SetAudioLanguage(address, "pt-BR");
  }
  // A list with neither last channel nor favourites must come back too, not vanish for being
  // empty.
  state.TouchList("http://host/empty-list");
  // Starts as something else, so the check below shows that the parser clears it on success.
  std::string why = "unset";
  EXPECT_EQ(RoundTrip(state, &why), state) << FormatViewerState(state);
  EXPECT_EQ(why, "");
  EXPECT_EQ(RoundTrip({}, &why), ViewerState{});
  EXPECT_EQ(why, "");
}

TEST(ViewerStateText, OrdinaryUseStaysWellUnderEightKilobytes) {
  ViewerState state;
  ListState& list = state.TouchList("http://tv.example.net:8080/tv/tree.asp");
  list.lastChannel = Channel(7);
  // With the last channel and the 30 audio choices below, that is 51 addresses of 97 to 99 bytes,
  // about 5,000 in all, which leaves some 3,000 for group names, keys and languages.
  for (int i = 0; i < 20; ++i) list.favourites.push_back(Channel(i));
  for (int i = 0; i < 30; ++i) state.SetAudioLanguage(Channel(100 + i), "eng");
  const std::string text = FormatViewerState(state);
  EXPECT_LT(text.size(), 8u * 1024u);
  std::string why;
  EXPECT_EQ(ParseViewerState(text, &why), state);
  EXPECT_EQ(why, "");
}

std::string Bytes(std::size_t n, char c = 'a') {
  return "http://h/" + std::string(n - 9, c);
}

// What the text form keeps of a state beyond the bounds: `kept` is what
// comes back.
TEST(ViewerStateText, KeepsWithinTheBounds) {
  struct Case {
    const char* what;
    ViewerState given;
    ViewerState kept;
  };
  std::vector<Case> cases;
  {
    Case c{"too many lists: the least recent go", {}, {}};
    for (std::size_t i = 0; i < kMaxLists + 4; ++i) {
      // Filled directly, since TouchList would already hold the number down and the text form
      // would have nothing to cut. The front is the most recent, so what is kept is the first
      // kMaxLists.
      c.given.lists.emplace_back("list " + std::to_string(i), ListState{});
    }
    c.kept.lists.assign(c.given.lists.begin(), c.given.lists.begin() + kMaxLists);
    cases.push_back(c);
  }
  {
    Case c{"too many favourites: those marked last go", {}, {}};
    ListState given;
    for (std::size_t i = 0; i < kMaxFavourites + 100; ++i) {
      given.favourites.push_back(Channel(static_cast<int>(i)));
    }
    ListState kept = given;
    kept.favourites.resize(kMaxFavourites);
    c.given.lists.emplace_back("list", given);
    c.kept.lists.emplace_back("list", kept);
    cases.push_back(c);
  }
  {
    Case c{"too many audio choices: the least recent go", {}, {}};
    for (std::size_t i = 0; i < kMaxAudioLanguages + 50; ++i) {
      c.given.audioLanguages.emplace_back(Channel(static_cast<int>(i)), "eng");
    }
    c.kept.audioLanguages.assign(c.given.audioLanguages.begin(),
                                 c.given.audioLanguages.begin() + kMaxAudioLanguages);
    cases.push_back(c);
  }
  {
    Case c{"addresses up to the limit are kept, longer ones not", {}, {}};
    const std::string fits = Bytes(kMaxAddressBytes);
    const std::string tooLong = Bytes(kMaxAddressBytes + 1);
    // A list whose own address is too long goes altogether; in a list that stays, only the last
    // channel or favourite that is too long is dropped. Languages have a limit of their own: 64
    // bytes are kept, 65 not.
    c.given.lists = {{tooLong, ListState{}},
                     {fits, ListState{tooLong, {fits, tooLong}}},
                     {"short", ListState{fits, {}}}};
    c.given.audioLanguages = {
        {tooLong, "eng"}, {fits, "eng"}, {"c", std::string(65, 'x')}, {"d", std::string(64, 'x')}};
    c.kept.lists = {{fits, ListState{"", {fits}}}, {"short", ListState{fits, {}}}};
    c.kept.audioLanguages = {{fits, "eng"}, {"d", std::string(64, 'x')}};
    cases.push_back(c);
  }
  {
    Case c{"control bytes and broken UTF-8 are not kept", {}, {}};
    // Some literals are split because a hex escape takes in every hex digit after it: "\x01b"
    // would be the single byte 0x1b. The one with a zero byte gives its length, 12, or the string
    // would end at the zero.
    const std::string bad[] = {"http://h/a\nb",
                               "http://h/a\rb",
                               "http://h/a\tb",
                               "http://h/a\x01"
                               "b",
                               "http://h/a\x7f"
                               "b",
                               "http://h/a\xff"
                               "b",
                               std::string("http://h/a\0b", 12),
                               ""};
    for (const std::string& address : bad) {
      c.given.lists.emplace_back(address, ListState{});
      // A sound list beside each bad address, with the bad one inside it: the list stays, with an
      // empty last channel and only "good" as favourite. The size makes the names differ: ok1,
      // ok3, ok5.
      c.given.lists.emplace_back("ok" + std::to_string(c.given.lists.size()),
                                 ListState{address, {address, "good"}});
      c.kept.lists.emplace_back(c.given.lists.back().first, ListState{"", {"good"}});
      c.given.audioLanguages.emplace_back(address, "eng");
      // Here the bad string is the language. Neither audio entry is expected back, so the kept
      // choices stay empty.
      c.given.audioLanguages.emplace_back("ok" + std::to_string(c.given.lists.size()), address);
    }
    cases.push_back(c);
  }
  {
    Case c{"repeats are kept once, where first met", {}, {}};
    // The second "a" is dropped whole, not merged, so its last channel "z" is lost. The first
    // entry wins for audio as well: the front holds the latest choice, so "eng" stays and "fra"
    // goes.
    c.given.lists = {{"a", ListState{"", {"x", "y", "x"}}}, {"b", {}}, {"a", ListState{"z", {}}}};
    c.given.audioLanguages = {{"x", "eng"}, {"x", "fra"}};
    c.kept.lists = {{"a", ListState{"", {"x", "y"}}}, {"b", {}}};
    c.kept.audioLanguages = {{"x", "eng"}};
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    std::string why = "unset";
    EXPECT_EQ(RoundTrip(c.given, &why), c.kept) << c.what;
    // Trimming is no damage: the text that was written must read back without complaint.
    EXPECT_EQ(why, "") << c.what;
  }
}

// Long addresses everywhere: the counts alone would allow megabytes.
TEST(ViewerStateText, NeverGrowsPastTheSizeThatIsRead) {
  // Backslashes have to be escaped, so an address at the limit takes up still more room in the
  // text.
  const std::string longest = "http://h/" + std::string(kMaxAddressBytes - 9, '\\');
  auto Address = [&](std::size_t n) {
    std::string address = longest;
    address.replace(9, 9, std::to_string(100000000 + n));  // keeps them apart
    return address;
  };
  ViewerState state;
  // Every count is filled to its limit and not beyond, so only the total size can force anything
  // out.
  for (std::size_t l = 0; l < kMaxLists; ++l) {
    ListState list{Address(l), {}};
    for (std::size_t f = 0; f < kMaxFavourites; ++f) list.favourites.push_back(Address(f));
    state.lists.emplace_back(Address(l), list);
  }
  for (std::size_t a = 0; a < kMaxAudioLanguages; ++a) {
    state.audioLanguages.emplace_back(Address(a), "eng");
  }
  const std::string text = FormatViewerState(state);
  EXPECT_LE(text.size(), kMaxStateBytes);
  std::string why;
  const ViewerState kept = ParseViewerState(text, &why);
  EXPECT_EQ(why, "");
  // The most recent list comes first, with its favourites marked first.
  ASSERT_FALSE(kept.lists.empty());
  EXPECT_EQ(kept.lists[0].first, state.lists[0].first);
  EXPECT_EQ(kept.lists[0].second.lastChannel, state.lists[0].second.lastChannel);
  const auto& favourites = kept.lists[0].second.favourites;
  ASSERT_FALSE(favourites.empty());
  // Compares only as many as were kept: the favourites that survive must be the first ones, in
  // order, however many there was room for. The check above keeps an empty list from passing here.
  EXPECT_TRUE(
      std::equal(favourites.begin(), favourites.end(), state.lists[0].second.favourites.begin()));
}

// Damaged texts: what can be read is kept, the rest dropped and named.
TEST(ViewerStateText, ReadsWhatItCanOfADamagedText) {
  // A sound beginning shared by many cases, so that what follows it is the only thing wrong.
  const std::string head = "[Velmora]\nversion=1\n";
  ViewerState goodList;
  goodList.lists = {{"http://good", ListState{"http://good/1", {"http://good/2"}}}};
  const std::string goodListText =
      "[List 1]\naddress=http://good\nlast=http://good/1\nfavourites=http://good/2;\n";
  ViewerState manyLists;
  std::string manyListsText = head;
  // One group more than is allowed, numbered from 1; the last is left out of what is expected.
  for (std::size_t i = 0; i < kMaxLists + 1; ++i) {
    const std::string address = "http://list/" + std::to_string(i);
    manyListsText += "[List " + std::to_string(i + 1) + "]\naddress=" + address + "\n";
    if (i < kMaxLists) manyLists.lists.emplace_back(address, ListState{});
  }
  struct Case {
    const char* what;
    std::string text;
    ViewerState kept;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"not text", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}},
      {"another program's key file", "[Desktop Entry]\nName=Velmora\nExec=velmora\n", {}},
      {"plain text", "http://good\nhttp://good/1\n", {}},
      {"a later version", "[Velmora]\nversion=2\n" + goodListText, {}},
      {"a version that is no number", "[Velmora]\nversion=one\n" + goodListText, {}},
      {"zeros after a torn write", head + goodListText + std::string(64, '\0'), goodList},
      {"a line torn by zeros",
       head + goodListText + "[List 2]\naddress=http://b" + std::string(64, '\0') + "more\n",
       goodList},
      {"a list without an address", head + "[List 0]\nlast=http://x\n" + goodListText, goodList},
      {"a list given twice", head + goodListText + "[List 2]\naddress=http://good\n", goodList},
      {"an address in broken UTF-8", head + "[List 0]\naddress=http://\xff\n" + goodListText,
       goodList},
      {"an unusable last channel",
       head + "[List 1]\naddress=http://good\nlast=http://good/\x01\nfavourites=http://good/2;\n",
       ViewerState{{{"http://good", ListState{"", {"http://good/2"}}}}, {}}},
      {"unusable and repeated favourites",
       head + "[List 1]\naddress=http://good\nlast=http://good/1\n"
              "favourites=;http://good/2;http://\x01;http://good/2;\n",
       goodList},
      {"favourites in broken UTF-8",
       head + "[List 1]\naddress=http://good\nlast=http://good/1\n"
              "favourites=http://good/2;http://\xff;\n",
       ViewerState{{{"http://good", ListState{"http://good/1", {}}}}, {}}},
      {"too many lists", manyListsText, manyLists},
      {"an audio choice without a language",
       head + goodListText + "[Audio 1]\nchannel=http://x\n[Audio 2]\nchannel=http://y\n" +
           "language=eng\n[Audio 3]\nchannel=http://y\nlanguage=fra\n",
       ViewerState{goodList.lists, {{"http://y", "eng"}}}},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(ParseViewerState(c.text, &why), c.kept) << c.what;
    // Even an empty text needs a reason: a state with nothing in it is still written with its
    // header, so no text at all is not the same thing.
    EXPECT_NE(why, "") << c.what;
  }
}

// Unknown groups and keys under the same version are not damage: the list is read in full although
// "colour" stands among its keys, and `why` stays empty.
TEST(ViewerStateText, PassesOverGroupsAndKeysItDoesNotKnow) {
  const std::string text =
      "# a comment\n[Velmora]\nversion=1\nwritten-by=a later release\n[Window]\nwidth=800\n"
      "[List 1]\naddress=http://good\nlast=http://good/1\nfavourites=http://good/2;\n"
      "colour=blue\n";
  std::string why = "unset";
  const ViewerState kept = ParseViewerState(text, &why);
  EXPECT_EQ(why, "");
  EXPECT_EQ(kept.lists,
            (decltype(kept.lists){{"http://good", ListState{"http://good/1", {"http://good/2"}}}}));
}

}  // namespace
}  // namespace player
