// The channel model the window zaps through: lookups by number and address,
// stepping with and without a set of favourites, and the two lists it is made of.
#include "player/channels/channel_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace player {
namespace {

// Sets just the fields that the lookups and steps work on; the rest of the channel keeps its
// defaults.
Channel Ch(std::string number, std::string address, std::string name = "") {
  Channel c;
  c.number = std::move(number);
  c.address = std::move(address);
  c.name = std::move(name);
  return c;
}

TEST(ChannelModel, FindsANumberWhateverItsLeadingZeros) {
  // Index 0 (07) and index 3 (7) are the same number once leading zeros are dropped, so every
  // spelling of 7 must give 0, the first of them. The numbers x1 and "" stand in the list on
  // purpose: asking for exactly that text still finds nothing, because only digits make a number.
  const ChannelModel model({Ch("07", "http://s/a"), Ch("10", "http://s/b"), Ch("0", "http://s/c"),
                            Ch("7", "http://s/d"), Ch("x1", "http://s/e"), Ch("", "http://s/f")});
  const std::pair<const char*, std::optional<size_t>> cases[] = {
      {"7", 0},
      {"07", 0},
      {"007", 0},
      {"10", 1},
      {"010", 1},
      {"1", std::nullopt},
      {"0", 2},
      {"000", 2},
      {"x1", std::nullopt},
      {"", std::nullopt},
      {"7a", std::nullopt},
      {"-7", std::nullopt},
      {"70", std::nullopt},
  };
  for (const auto& [digits, want] : cases) EXPECT_EQ(model.IndexOfNumber(digits), want) << digits;
}

TEST(ChannelModel, FindsAnAddressExactlyAndItsFirstChannel) {
  // Indices 0 and 2 share an address and the lower one wins. Index 1 differs from them in case
  // alone and is still a channel of its own.
  const ChannelModel model({Ch("1", "http://s/a"), Ch("2", "http://s/A"), Ch("3", "http://s/a"),
                            Ch("4", "udp://@239.0.0.1:1234")});
  const std::pair<const char*, std::optional<size_t>> cases[] = {
      {"http://s/a", 0},
      {"http://s/A", 1},
      {"udp://@239.0.0.1:1234", 3},
      {"http://s/a/", std::nullopt},
      {"http://s/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [address, want] : cases) {
    EXPECT_EQ(model.IndexOfAddress(address), want) << address;
  }
  EXPECT_EQ(ChannelModel().IndexOfAddress("http://s/a"), std::nullopt);
}

TEST(ChannelModel, StepsInTheListsOrderWrappingAndOnlyAmongTheGivenAddresses) {
  // Index 3 repeats index 1's stream: zapping passes over it, or it would
  // circle between 0 and 3 for ever.
  const ChannelModel model({Ch("1", "a"), Ch("2", "b"), Ch("3", "c"), Ch("4", "b"), Ch("5", "e")});
  // Matches indices 2 and 4. The address that no channel has must neither be returned nor stop the
  // search.
  const std::set<std::string> ce = {"c", "e", "not-listed"};
  // Matches index 1 and its repeat at index 3, of which only 1 may be the answer.
  const std::set<std::string> b = {"b"};
  const std::set<std::string> none = {"not-listed"};
  const std::set<std::string> empty;
  struct Case {
    std::optional<size_t> from;
    int direction;
    // Null means no restriction, which is not the same as an empty set: with that, no channel
    // qualifies and the step gives nothing.
    const std::set<std::string>* only;
    std::optional<size_t> want;
  };
  const Case cases[] = {
      {0, +1, nullptr, 1},
      {2, +1, nullptr, 4},  // past the repeat
      {4, +1, nullptr, 0},  // wraps
      {0, -1, nullptr, 4},  // wraps back
      {4, -1, nullptr, 2},  // past the repeat
      {3, +1, nullptr, 4},  // from the repeat itself
      {3, -1, nullptr, 2},
      {std::nullopt, +1, nullptr, 0},
      {std::nullopt, -1, nullptr, 4},
      {99, +1, nullptr, 0},  // out of range: as nothing playing
      {99, -1, nullptr, 4},
      {0, 0, nullptr, std::nullopt},
      {0, +5, nullptr, 1},  // only the sign counts
      {0, +1, &ce, 2},
      {2, +1, &ce, 4},
      {4, +1, &ce, 2},  // wraps
      {2, -1, &ce, 4},
      {1, -1, &ce, 4},  // from a channel outside the set
      {std::nullopt, +1, &ce, 2},
      {std::nullopt, -1, &ce, 4},
      {1, +1, &b, 1},  // the only one: itself again
      {2, +1, &b, 1},  // its first entry, never the repeat
      {0, +1, &none, std::nullopt},
      {0, +1, &empty, std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the case by its inputs, since the table has no labels.
    SCOPED_TRACE((c.from ? std::to_string(*c.from) : "none") + " by " +
                 std::to_string(c.direction) + (c.only ? " among some" : ""));
    EXPECT_EQ(model.Step(c.from, c.direction, c.only), c.want);
  }
  // An empty model has nowhere to go, even when nothing is playing.
  EXPECT_EQ(ChannelModel().Step(std::nullopt, +1), std::nullopt);
  // With a single channel the step wraps round to that channel itself.
  EXPECT_EQ(ChannelModel({Ch("1", "a")}).Step(0, -1), 0u);
}

TEST(ChannelModel, AListOf200000ChannelsIsFoundThroughAndSteppedAcross) {
  std::vector<Channel> channels;
  for (int i = 1; i <= 200000; ++i) {
    // Channel i lands at index i - 1, so number 200000 is expected at index 199999 and address
    // 123456 at 123455.
    channels.push_back(Ch(std::to_string(i), "http://s/" + std::to_string(i)));
  }
  const ChannelModel model(std::move(channels));
  EXPECT_EQ(model.IndexOfNumber("0200000"), 199999u);
  EXPECT_EQ(model.IndexOfAddress("http://s/123456"), 123455u);
  // These are the addresses at indices 2 and 199997. Stepping forward from 199997 passes 199998
  // and 199999, wraps to 0 and stops at 2; stepping back from 2 takes the same way in reverse.
  const std::set<std::string> ends = {"http://s/3", "http://s/199998"};
  EXPECT_EQ(model.Step(199997, +1, &ends), 2u) << "across the wrap";
  EXPECT_EQ(model.Step(2, -1, &ends), 199997u);
  EXPECT_EQ(model.Step(100000, +1, &ends), 199997u);
  EXPECT_EQ(model.Step(199999, +1), 0u);
}

TEST(ChannelModel, FromAPlaylistKeepsEveryEntryAsItIs) {
  Playlist p;
  // The values stand in the order name, group, address, logo, number, guide id.
  p.entries = {{"News", "Local", "http://s/n.ts", "http://img/n.png", "7", "news.example"},
               {"Film", "", "rtsp://s/f", "", "8", ""}};
  const ChannelModel model = ModelFromPlaylist(p);
  ASSERT_EQ(model.size(), 2u);
  const Channel& news = model.channels()[0];
  EXPECT_EQ(news.number, "7");
  EXPECT_EQ(news.name, "News");
  EXPECT_EQ(news.group, "Local");
  EXPECT_EQ(news.logo, "http://img/n.png");
  EXPECT_EQ(news.guideId, "news.example");
  EXPECT_EQ(news.address, "http://s/n.ts");
  // The number is kept as the text 8, and the lookup still accepts it with a leading zero.
  EXPECT_EQ(model.IndexOfNumber("08"), 1u);
  EXPECT_TRUE(ModelFromPlaylist(Playlist{}).empty());
}

TEST(ChannelModel, FromPageLinksNumberedByPlaceNamedByTheirText) {
  // Seven links become five channels, one for each address. The empty text for film.mp4 does not
  // settle its name, so the next link supplies Film Four; Again comes too late, as news.m3u8 is
  // already named. Where no link has any text, and blanks alone count as none, the last part of
  // the path is the name, without query or closing slash: sport.ts and live.
  const std::vector<PageLink> links = {
      {"  Evening\n\t News  ", "http://s/news.m3u8"},
      {"", "http://s/live/sport.ts?key=1"},
      {"", "http://s/film.mp4"},  // a logo, its name beside it
      {"Film  Four", "http://s/film.mp4"},
      {"Again", "http://s/news.m3u8"},
      {" \n ", "rtsp://cam.example/live/"},
      {"Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87", "udp://@239.0.0.1:1234"},
  };
  struct Want {
    const char *number, *name, *address;
  };
  // Numbers count the channels kept, not the links: the rtsp address is the sixth link but channel
  // 4.
  const Want want[] = {
      {"1", "Evening News", "http://s/news.m3u8"},
      {"2", "sport.ts", "http://s/live/sport.ts?key=1"},
      {"3", "Film Four", "http://s/film.mp4"},
      {"4", "live", "rtsp://cam.example/live/"},
      {"5", "Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87", "udp://@239.0.0.1:1234"},
  };
  const ChannelModel model = ModelFromPageLinks(links);
  // Has to be fatal, because the loop below indexes the channels up to the wanted count.
  ASSERT_EQ(model.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(model.channels()[i].number, want[i].number);
    EXPECT_EQ(model.channels()[i].name, want[i].name);
    EXPECT_EQ(model.channels()[i].address, want[i].address);
  }
  EXPECT_EQ(model.IndexOfNumber("04"), 3u);
  EXPECT_TRUE(ModelFromPageLinks({}).empty());
}

}  // namespace
}  // namespace player
