// Reading M3U playlists as people have them, and telling a playlist from a page.
#include "player/channels/m3u_playlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace player {
namespace {

// Has a port and a folder, so the resolved addresses show what is kept of it: c.ts stays in /tv/,
// ../ climbs out of it, a leading slash drops it, and the port survives all three.
constexpr const char* kBase = "http://lists.example:8080/tv/list.m3u";

// What the parser should make of one entry. The guide id is left out here and has a test of its
// own.
struct Expected {
  std::string name, group, address, logo, number;
};

struct ParseCase {
  const char* label;
  std::string text;
  std::vector<Expected> entries;
  // The number of lines given up as damaged. Cases with sound text leave it at zero.
  size_t skipped = 0;
};

// The size check is fatal because the loop indexes both lists. A fatal check leaves this function
// only, so the calling test carries on with its next case.
void ExpectEntries(const Playlist& p, const std::vector<Expected>& want) {
  ASSERT_EQ(p.entries.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Counts from 1, as the channel numbers do.
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    EXPECT_EQ(p.entries[i].name, want[i].name);
    EXPECT_EQ(p.entries[i].group, want[i].group);
    EXPECT_EQ(p.entries[i].address, want[i].address);
    EXPECT_EQ(p.entries[i].logo, want[i].logo);
    EXPECT_EQ(p.entries[i].number, want[i].number);
  }
}

// The address line is what makes an entry. A preceding #EXTINF only adds to it, so a bare list of
// addresses is a playlist too.
TEST(M3uPlaylist, ReadsTheShapesThatPlaylistsComeIn) {
  const std::vector<ParseCase> cases = {
      {"quoted attributes",
       "#EXTM3U\n#EXTINF:-1 tvg-id=\"one.news\" tvg-logo=\"http://img.example/1.png\" "
       "group-title=\"News\",News One\nhttp://s.example/1.ts\n",
       {{"News One", "News", "http://s.example/1.ts", "http://img.example/1.png", "1"}}},
      {"bare attributes",
       "#EXTM3U\n#EXTINF:-1 tvg-id=sport1 group-title=Sport tvg-logo=https://img.example/s.png,"
       "Sport 1\nhttp://s.example/2.ts\n",
       {{"Sport 1", "Sport", "http://s.example/2.ts", "https://img.example/s.png", "1"}}},
      {"single quotes and spaces around the title",
       "#EXTM3U\n#EXTINF:0 group-title='Kids' ,  Cartoons  \nhttp://s.example/k.ts\n",
       {{"Cartoons", "Kids", "http://s.example/k.ts", "", "1"}}},
      {"commas inside quoted values and in the title",
       "#EXTM3U\n#EXTINF:-1 tvg-name=\"News, Weather\" group-title=\"Local, Regional\","
       "News, Weather & Traffic\nhttp://s.example/3.ts\n",
       {{"News, Weather & Traffic", "Local, Regional", "http://s.example/3.ts", "", "1"}}},
      {"an empty title falls back to tvg-name, then to the address",
       "#EXTM3U\n#EXTINF:-1 tvg-name=\"Spare Name\",\nhttp://s.example/4.ts\n"
       "#EXTINF:-1,\nhttp://s.example/live/five.m3u8?token=abc\n",
       {{"Spare Name", "", "http://s.example/4.ts", "", "1"},
        {"five.m3u8", "", "http://s.example/live/five.m3u8?token=abc", "", "2"}}},
      {"#EXTGRP gives the group of its entry only; group-title wins over it",
       "#EXTM3U\n#EXTINF:-1,Music One\n#EXTGRP:Music\nhttp://s.example/m1.ts\n"
       "#EXTINF:-1,Music Two\nhttp://s.example/m2.ts\n"
       "#EXTGRP:Ignored\n#EXTINF:-1 group-title=\"Films\",Film One\nhttp://s.example/f1.ts\n",
       {{"Music One", "Music", "http://s.example/m1.ts", "", "1"},
        {"Music Two", "", "http://s.example/m2.ts", "", "2"},
        {"Film One", "Films", "http://s.example/f1.ts", "", "3"}}},
      {"blank lines anywhere, tabs and trailing blanks",
       "\n#EXTM3U\n\n#EXTINF:-1,First\n\n\n  http://s.example/a.ts  \n\n\t\n"
       "#EXTINF:-1,Second\t\nhttp://s.example/b.ts",
       {{"First", "", "http://s.example/a.ts", "", "1"},
        {"Second", "", "http://s.example/b.ts", "", "2"}}},
      {"CRLF line ends",
       "#EXTM3U\r\n#EXTINF:-1 group-title=\"G\",First\r\nhttp://s.example/a.ts\r\n"
       "#EXTINF:-1,Second\r\nhttp://s.example/b.ts\r\n",
       {{"First", "G", "http://s.example/a.ts", "", "1"},
        {"Second", "", "http://s.example/b.ts", "", "2"}}},
      {"CR-only line ends",
       "#EXTM3U\r#EXTINF:-1,First\rhttp://s.example/a.ts\r",
       {{"First", "", "http://s.example/a.ts", "", "1"}}},
      {"a UTF-8 byte-order mark",
       "\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1,First\nhttp://s.example/a.ts\n",
       {{"First", "", "http://s.example/a.ts", "", "1"}}},
      {"Chinese and Cyrillic names and groups",
       "#EXTM3U\n#EXTINF:-1 group-title=\"央视\",CCTV-1 综合\nhttp://s.example/cctv1.m3u8\n"
       "#EXTINF:-1 group-title=\"Россия\",Первый канал\nhttp://s.example/1tv.m3u8\n",
       {{"CCTV-1 综合", "央视", "http://s.example/cctv1.m3u8", "", "1"},
        {"Первый канал", "Россия", "http://s.example/1tv.m3u8", "", "2"}}},
      {"no #EXTINF at all: names from the addresses, decoded",
       "http://s.example/a.ts\nrtsp://cam.example/live/\nhttp://s.example/"
       "%D0%9A%D0%B8%D0%BD%D0%BE.ts\n"
       "udp://@239.0.0.1:1234\n",
       {{"a.ts", "", "http://s.example/a.ts", "", "1"},
        {"live", "", "rtsp://cam.example/live/", "", "2"},
        {"Кино.ts", "", "http://s.example/%D0%9A%D0%B8%D0%BD%D0%BE.ts", "", "3"},
        {"udp://@239.0.0.1:1234", "", "udp://@239.0.0.1:1234", "", "4"}}},
      {"relative addresses and logos resolved against the playlist's address",
       "#EXTM3U\n#EXTINF:-1 tvg-logo=\"logos/a.png\",Up\n../clips/a.webm\n"
       "#EXTINF:-1 tvg-logo=\"/logos/b.png\",Root\n/live/b.ts\n#EXTINF:-1,Here\nc.ts\n"
       "#EXTINF:-1,Other host\n//cdn.example/d.ts\n#EXTINF:-1,With space\nmy clip.ts\n",
       {{"Up", "", "http://lists.example:8080/clips/a.webm",
         "http://lists.example:8080/tv/logos/a.png", "1"},
        {"Root", "", "http://lists.example:8080/live/b.ts", "http://lists.example:8080/logos/b.png",
         "2"},
        {"Here", "", "http://lists.example:8080/tv/c.ts", "", "3"},
        {"Other host", "", "http://cdn.example/d.ts", "", "4"},
        {"With space", "", "http://lists.example:8080/tv/my%20clip.ts", "", "5"}}},
      {"no #EXTM3U header, lower-case tags, durations of every form",
       "#extinf:,No Duration\nhttp://s.example/1.ts\n#EXTINF:10.5,Decimal\nhttp://s.example/2.ts\n"
       "#EXTINF:-1 tvg-id=\"x\",Negative\nhttp://s.example/3.ts\n",
       {{"No Duration", "", "http://s.example/1.ts", "", "1"},
        {"Decimal", "", "http://s.example/2.ts", "", "2"},
        {"Negative", "", "http://s.example/3.ts", "", "3"}}},
      {"tvg-chno gives the number when it is a whole number",
       "#EXTM3U\n#EXTINF:-1 tvg-chno=\"101\",A\nhttp://s.example/a.ts\n"
       "#EXTINF:-1 tvg-chno=\"1a\",B\nhttp://s.example/b.ts\n",
       {{"A", "", "http://s.example/a.ts", "", "101"},
        {"B", "", "http://s.example/b.ts", "", "1"}}},
      {"other tags and comments carry nothing and are no damage",
       "#EXTM3U url-tvg=\"http://epg.example/guide.xml\"\n# my channels\n#EXTINF:-1,A\n"
       "#EXTVLCOPT:http-user-agent=Mozilla\n#KODIPROP:inputstream=x\nhttp://s.example/a.ts\n",
       {{"A", "", "http://s.example/a.ts", "", "1"}}},
      {"addresses that are not streams are still entries",
       "#EXTM3U\n#EXTINF:-1,Script\njavascript:alert(1)\n#EXTINF:-1,Drive\nC:\\TV\\x.ts\n",
       {{"Script", "", "javascript:alert(1)", "", "1"}, {"Drive", "", "c:\\TV\\x.ts", "", "2"}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.label);
    const Playlist p = ParseM3u(c.text, kBase);
    // Channel lists and stream playlists both use #EXTINF, so that tag alone must not turn a list
    // into a stream.
    EXPECT_FALSE(p.isStream);
    EXPECT_EQ(p.skippedLines, c.skipped);
    ExpectEntries(p, c.entries);
  }
}

TEST(M3uPlaylist, NoTwoEntriesShareANumber) {
  // Each entry: its tvg-chno ("" for none), and the number it gets.
  struct Case {
    const char* label;
    std::vector<std::pair<const char*, const char*>> entries;
  };
  // The first entry with a valid tvg-chno claims that number before anything is handed out. Then
  // the others, repeats included, take the lowest number still free, in playlist order and
  // starting from 1. In the third case 1, 2 and 4 are claimed, so the two entries without a number
  // get 3 and 5. In the last case " 4 " claims 4, the three unusable values get 1 to 3, and the
  // second 4 ends up with 5. 999999 is kept, but 1234567 with its seven digits counts as none.
  const std::vector<Case> cases = {
      {"none given: the places", {{"", "1"}, {"", "2"}, {"", "3"}}},
      {"a place another entry has by tvg-chno is passed over",
       {{"3", "3"}, {"", "1"}, {"", "2"}, {"", "4"}}},
      {"the given numbers are counted before any is handed out",
       {{"", "3"}, {"", "5"}, {"1", "1"}, {"2", "2"}, {"4", "4"}}},
      {"the same tvg-chno again: the first keeps it, the later one gets the lowest free",
       {{"5", "5"}, {"", "1"}, {"5", "2"}, {"", "3"}}},
      {"leading zeros make the same number", {{"07", "07"}, {"7", "1"}, {"007", "2"}}},
      {"a repeat takes a number before the place numbers after it",
       {{"1", "1"}, {"1", "2"}, {"", "3"}}},
      {"zero and numbers past the list's length are kept",
       {{"0", "0"}, {"999999", "999999"}, {"", "1"}}},
      {"what is no whole number is as none; blanks around one do not matter",
       {{"1.5", "1"}, {"-2", "2"}, {"1234567", "3"}, {" 4 ", "4"}, {"4", "5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string text = "#EXTM3U\n";
    for (size_t i = 0; i < c.entries.size(); ++i) {
      // A std::string rather than the plain pointer, so that the + below joins text.
      const std::string chno = c.entries[i].first;
      // Without a number the whole attribute is left out, instead of being written with an empty
      // value.
      text += "#EXTINF:-1" + (chno.empty() ? "" : " tvg-chno=\"" + chno + "\"") + ",E\n";
      // Each entry has its own address, so the number is the only thing that can clash.
      text += "http://s.example/" + std::to_string(i) + ".ts\n";
    }
    const Playlist p = ParseM3u(text, kBase);
    ASSERT_EQ(p.entries.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(p.entries[i].number, c.entries[i].second) << "entry " << i + 1;
    }
  }
}

TEST(M3uPlaylist, TvgIdIsTheGuideId) {
  // Blanks around the value are trimmed and the attribute's name may be in capitals. The third
  // entry is a bare address straight after one with a tvg-id, and must not inherit film.hd from
  // it.
  const Playlist p = ParseM3u(
      "#EXTM3U\n#EXTINF:-1 tvg-id=\" news.example \" tvg-name=\"N\",News\nhttp://s.example/n.ts\n"
      "#EXTINF:-1 TVG-ID=film.hd,Film\nhttp://s.example/f.ts\nhttp://s.example/bare.ts\n",
      kBase);
  ASSERT_EQ(p.entries.size(), 3u);
  EXPECT_EQ(p.entries[0].guideId, "news.example");
  EXPECT_EQ(p.entries[1].guideId, "film.hd");
  EXPECT_EQ(p.entries[2].guideId, "");
}

TEST(M3uPlaylist, ADamagedPlaylistKeepsEveryEntryItCanReadAndCountsTheRest) {
  // Damage costs as little as it can. With an unclosed quote the comma belongs to the quoted
  // value, so no title can be found and the line counts as skipped; the address below it still
  // makes an entry, named a.ts and without a group. An #EXTINF that never gets an address counts
  // once, which makes 2 for the text that is nothing but damage: one line has no comma, the other
  // no address. Bytes that are not UTF-8 are no reason to skip: each of the two becomes U+FFFD,
  // the bytes EF BF BD.
  const std::vector<ParseCase> cases = {
      {"an #EXTINF without a title separator: its address still makes an entry",
       "#EXTM3U\n#EXTINF:-1 tvg-id=\"x\" Broken\nhttp://s.example/a.ts\n#EXTINF:-1,Good\n"
       "http://s.example/b.ts\n",
       {{"a.ts", "", "http://s.example/a.ts", "", "1"},
        {"Good", "", "http://s.example/b.ts", "", "2"}},
       1},
      {"an unclosed quote",
       "#EXTM3U\n#EXTINF:-1 group-title=\"News,Lost\nhttp://s.example/a.ts\n",
       {{"a.ts", "", "http://s.example/a.ts", "", "1"}},
       1},
      {"two #EXTINF in a row: the first has no address",
       "#EXTM3U\n#EXTINF:-1,Lost\n#EXTINF:-1,Kept\nhttp://s.example/a.ts\n",
       {{"Kept", "", "http://s.example/a.ts", "", "1"}},
       1},
      {"an #EXTINF at the end without an address",
       "#EXTM3U\n#EXTINF:-1,A\nhttp://s.example/a.ts\n#EXTINF:-1,Cut off",
       {{"A", "", "http://s.example/a.ts", "", "1"}},
       1},
      {"address lines with control bytes",
       std::string("#EXTM3U\n#EXTINF:-1,A\nhttp://s.example/a.ts\nhttp://s.\x01x/b\n") +
           std::string("\x7F\x02garbage\n#EXTINF:-1,B\nhttp://s.example/b.ts\n"),
       {{"A", "", "http://s.example/a.ts", "", "1"}, {"B", "", "http://s.example/b.ts", "", "2"}},
       2},
      {"bytes that are no UTF-8 read as replacement characters",
       "#EXTM3U\n#EXTINF:-1,Caf\xE9 \xFF\nhttp://s.example/a.ts\n",
       {{"Caf\xEF\xBF\xBD \xEF\xBF\xBD", "", "http://s.example/a.ts", "", "1"}}},
      {"nothing but damage", "#EXTINF:no comma\n#EXTINF:-1,x\n", {}, 2},
      {"empty", "", {}, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.label);
    const Playlist p = ParseM3u(c.text, kBase);
    EXPECT_EQ(p.skippedLines, c.skipped);
    ExpectEntries(p, c.entries);
  }
}

TEST(M3uPlaylist, AStreamPlaylistIsOneChannelItsOwnAddress) {
  // This is both the address the text is said to come from and the one the single entry must
  // carry.
  const char* address = "http://s.example/live/news.m3u8";
  // The #EXT-X- tags belong to HLS, where the lines without a # are segments or variants of one
  // programme. Listing them would offer seg42.ts as a channel, so the playlist as a whole becomes
  // the only entry. Lower-case tags must be recognised as well.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"media playlist",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXT-X-MEDIA-SEQUENCE:42\n"
       "#EXTINF:6.0,\nseg42.ts\n#EXTINF:6.0,\nseg43.ts\n"},
      {"master playlist",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\nlow/index.m3u8\n"
       "#EXT-X-STREAM-INF:BANDWIDTH=2000000\nhigh/index.m3u8\n"},
      {"a video-on-demand playlist, tags in lower case",
       "#EXTM3U\n#ext-x-playlist-type:VOD\n#EXTINF:4,\na.ts\n#EXT-X-ENDLIST\n"},
  };
  for (const auto& [label, text] : cases) {
    SCOPED_TRACE(label);
    const Playlist p = ParseM3u(text, address);
    EXPECT_TRUE(p.isStream);
    // Segment lines such as "#EXTINF:6.0," have no title, and that is not damage.
    EXPECT_EQ(p.skippedLines, 0u);
    // The name comes from the last part of the playlist's own path, as for any entry without a
    // title.
    ExpectEntries(p, {{"news.m3u8", "", address, "", "1"}});
  }
}

TEST(M3uPlaylist, TellsAPlaylistFromAPage) {
  struct Case {
    const char* contentType;
    const char* address;
    const char* body;
    bool playlist;
  };
  // Any one of three signs is enough: a body that starts with #EXTM3U, in either case and after a
  // byte-order mark if there is one; a content type for M3U, whatever its case or parameters; or a
  // path ending in .m3u or .m3u8, once query and fragment are cut off. So a list sent as text/html
  // still counts by its header, and an empty body by its type. The last four show near misses: the
  // header further inside the text or behind blanks, m3u as a folder or in the middle of a file
  // name, a playlist name in the query, and audio/mpeg, which is plain sound.
  const Case cases[] = {
      {"text/plain", "http://h/list", "#EXTM3U\nhttp://h/a.ts\n", true},
      {"text/html", "http://h/list", "#extm3u\n", true},
      {"", "http://h/list", "\xEF\xBB\xBF#EXTM3U\r\n", true},
      {"audio/x-mpegurl", "http://h/list", "http://h/a.ts\n", true},
      {"audio/mpegurl; charset=utf-8", "http://h/list", "", true},
      {"Application/VND.Apple.MpegURL", "http://h/list", "", true},
      {"text/plain", "http://h/tv/channels.m3u", "http://h/a.ts\n", true},
      {"text/plain", "http://h/tv/CHANNELS.M3U8?user=me#top", "http://h/a.ts\n", true},
      {"text/html; charset=utf-8", "http://h/tv/tree.asp", "<!DOCTYPE html><title>x</title>",
       false},
      {"text/plain", "http://h/m3u/readme.txt", "a playlist named #EXTM3U", false},
      {"audio/mpeg", "http://h/tv/list.m3u.html", "", false},
      {"text/html", "http://h/?file=list.m3u8x", "  #EXTM3U", false},
  };
  for (const Case& c : cases) {
    // Shows type and address together, as neither alone tells the cases apart.
    SCOPED_TRACE(std::string(c.contentType) + " " + c.address);
    EXPECT_EQ(IsM3uResponse(c.contentType, c.address, c.body), c.playlist);
  }
}

TEST(M3uPlaylist, ResolvesAsABrowserDoesAndKeepsWhatItCannotResolve) {
  const std::pair<const char*, const char*> cases[] = {
      {"b.ts", "http://lists.example:8080/tv/b.ts"},
      {"../b.ts", "http://lists.example:8080/b.ts"},
      {"?page=2", "http://lists.example:8080/tv/list.m3u?page=2"},
      {"rtmp://live.example/app/key", "rtmp://live.example/app/key"},
      {"http://[::1", "http://[::1"},
  };
  for (const auto& [ref, want] : cases) EXPECT_EQ(ResolveAddress(kBase, ref), want) << ref;
  // Without a base, a relative address stays as written.
  EXPECT_EQ(ResolveAddress("", "clips/a.ts"), "clips/a.ts");
}

}  // namespace
}  // namespace player
