// The pages Velmora writes into the web view: outside text stays text, only
// stream addresses become links, groups and notes as a person reads them.
#include "player/channels/channel_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "player/channels/page_text.h"
#include "player/channels/unreachable_page.h"

namespace player {
namespace {

// Takes the address second so that a test can stop after name and address. The initialiser puts
// the values back into the struct's own order, where the group comes before the address, and
// leaves the guide id empty.
PlaylistEntry Entry(std::string name, std::string address, std::string group = "",
                    std::string logo = "", std::string number = "1") {
  return PlaylistEntry{std::move(name), std::move(group),  std::move(address),
                       std::move(logo), std::move(number), ""};
}

// Searches on from one character after each find, so overlapping finds count too. The part must
// not be empty, as an empty text is found at every position.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which the bytes of non-ASCII names have where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(ChannelPage, EscapesEveryTextTakenFromThePlaylist) {
  // Each text tries to leave the place it is written to: the name and the group open elements of
  // their own, while the address and the logo first close the attribute they stand in with a
  // quote.
  const std::string hostileName = "<script>alert('x')</script>&copy; \"quoted\"";
  const std::string hostileGroup = "<b onmouseover=\"alert(1)\">Bold</b>";
  const std::string hostileAddress = "http://s.example/a.ts\"><script>alert(2)</script>";
  const std::string hostileLogo = "http://img.example/l.png\" onerror=\"alert(3)";
  Playlist p;
  p.entries = {Entry(hostileName, hostileAddress, hostileGroup, hostileLogo, "7<i>")};
  const std::string page = ChannelPageHtml(p);

  // Nothing of the playlist made markup: no script element, no event attribute.
  EXPECT_EQ(Lower(page).find("<script"), std::string::npos) << page;
  // The space after b keeps the page's own body tag from matching.
  EXPECT_EQ(page.find("<b "), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  // Looks for the real quote before the word. The word onerror alone may well be in the page, as
  // harmless text behind an escaped quote.
  EXPECT_EQ(page.find("\" onerror"), std::string::npos);
  EXPECT_EQ(page.find("a.ts\">"), std::string::npos) << "the address ended its attribute";
  // And it all reads as the same text.
  EXPECT_NE(page.find(EscapeHtml(hostileName)), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;copy; "
                      "&quot;quoted&quot;"),
            std::string::npos);
  EXPECT_NE(page.find("<h2>" + EscapeHtml(hostileGroup) + "</h2>"), std::string::npos);
  EXPECT_NE(page.find("href=\"" + EscapeHtml(hostileAddress) + "\""), std::string::npos);
  EXPECT_NE(page.find("<img src=\"" + EscapeHtml(hostileLogo) + "\""), std::string::npos);
  // The number is text from the playlist as well, and gets the same treatment.
  EXPECT_NE(page.find("<span>7&lt;i&gt;</span>"), std::string::npos);
}

TEST(ChannelPage, EscapeHtmlWritesTheFiveSpecialCharacters) {
  // Text that looks escaped already is escaped once more, so &amp; turns into &amp;amp;. Callers
  // must therefore apply it exactly once to each text. Letters outside ASCII pass through
  // unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"a&b", "a&amp;b"},     {"<", "&lt;"},  {">", "&gt;"},
      {"\"", "&quot;"},       {"'", "&#39;"}, {"plain текст 中文", "plain текст 中文"},
      {"&amp;", "&amp;amp;"}, {"", ""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(EscapeHtml(text), want) << text;
}

TEST(ChannelPage, NoScriptOfThePageMayRun) {
  Playlist p;
  p.entries = {Entry("A", "http://s.example/a.ts")};
  // Both pages are held to the same policy, since the second also shows text from outside.
  for (const std::string& page :
       {ChannelPageHtml(p), UnreachablePageHtml("why", "http://h/tv/tree.asp", 15)}) {
    const auto policyAt = page.find("http-equiv=\"Content-Security-Policy\"");
    ASSERT_NE(policyAt, std::string::npos);
    const auto headEnd = page.find("</head>");
    EXPECT_LT(policyAt, page.find("<style>")) << "the policy comes before anything it governs";
    EXPECT_LT(policyAt, headEnd);
    // Cuts out the one tag, up to its closing bracket, so that nothing elsewhere in the page can
    // meet or spoil the checks below.
    const std::string policy = page.substr(policyAt, page.find('>', policyAt) - policyAt);
    // A browser falls back to default-src for any kind of source without a rule of its own. With
    // 'none' here and no script-src, scripts are refused, inline ones included.
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("script-src"), std::string::npos) << "no script source is allowed";
    // Without this exception default-src would block the channel logos too.
    EXPECT_NE(policy.find("img-src http: https:"), std::string::npos);
  }
}

TEST(ChannelPage, OnlyStreamSchemesBecomeLinks) {
  struct Case {
    const char* address;
    bool link;
    // Empty exactly where link is true; otherwise it is the text shown beside the name.
    const char* reason;
  };
  const Case cases[] = {
      {"http://s.example/a.ts", true, ""},
      {"HTTPS://s.example/a.m3u8", true, ""},
      {"rtsp://cam.example/live", true, ""},
      {"rtmp://live.example/app/key", true, ""},
      {"udp://@239.0.0.1:1234", true, ""},
      {"rtp://239.0.0.2:5004", true, ""},
      {"javascript:alert(1)", false, "not an address"},
      {"javascript://%0Aalert(1)", false, "not a stream address (javascript:)"},
      {"data:text/html,<b>x</b>", false, "not an address"},
      {"file:///etc/passwd", false, "not a stream address (file:)"},
      {"ftp://files.example/a.ts", false, "not a stream address (ftp:)"},
      {"c:\\TV\\x.ts", false, "not an address"},
      {"clips/a.ts", false, "not an address"},
      {"http://", false, "not an address"},
      {"1http://s.example/a.ts", false, "not an address"},
      {"", false, "no address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(LinkRefusal(c.address), c.reason);
    Playlist p;
    p.entries = {Entry("Name", c.address)};
    const std::string page = ChannelPageHtml(p);
    // Counted over the whole page, so a refused address must not turn up as a link anywhere, nor
    // an accepted one twice.
    EXPECT_EQ(Count(page, "<a "), c.link ? 1u : 0u);
    EXPECT_EQ(Count(page, "href="), c.link ? 1u : 0u);
    if (c.link) {
      EXPECT_NE(page.find("<a href=\"" + EscapeHtml(c.address) + "\" target=\"_blank\">"),
                std::string::npos);
    } else {
      // Listed with its reason, not linked.
      EXPECT_NE(page.find("Name<em>" + EscapeHtml(c.reason) + "</em>"), std::string::npos);
    }
  }
}

TEST(ChannelPage, ShowsLogosOnlyFromTheWeb) {
  // The schemes let through are the two that the page's policy allows for images. For anything
  // else no image element is written at all, rather than one that cannot load.
  const std::pair<const char*, bool> cases[] = {
      {"http://img.example/a.png", true},    {"https://img.example/a.png", true},
      {"ftp://img.example/a.png", false},    {"file:///home/me/a.png", false},
      {"data:image/png;base64,AAAA", false}, {"", false},
  };
  for (const auto& [logo, shown] : cases) {
    Playlist p;
    p.entries = {Entry("A", "http://s.example/a.ts", "", logo)};
    EXPECT_EQ(Count(ChannelPageHtml(p), "<img "), shown ? 1u : 0u) << logo;
  }
}

TEST(ChannelPage, GroupsInTheOrderOfTheirFirstEntryWithEntriesInPlaylistOrder) {
  Playlist p;
  // A opens News, B opens the part for entries without a group, and C opens Sport. D and E then go
  // back to groups that exist already, which gives A D, B E, C.
  p.entries = {Entry("A", "http://s/a", "News", "", "1"), Entry("B", "http://s/b", "", "", "2"),
               Entry("C", "http://s/c", "Sport", "", "3"),
               Entry("D", "http://s/d", "News", "", "4"), Entry("E", "http://s/e", "", "", "5")};
  const std::string page = ChannelPageHtml(p);
  // The numbers show that grouping moves the rows without renumbering them: 04 follows 01 under
  // News.
  const std::vector<std::string> inOrder = {
      "<h2>News</h2>",    "<span>01</span>A", "<span>04</span>D", "<h2>Other channels</h2>",
      "<span>02</span>B", "<span>05</span>E", "<h2>Sport</h2>",   "<span>03</span>C"};
  size_t at = 0;
  for (const std::string& part : inOrder) {
    // Starts where the previous part ended, so each part must come after the one before it; being
    // somewhere in the page is not enough.
    const size_t found = page.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " out of order in\n" << page;
    at = found + part.size();
  }
  // One heading for each group, so D and E did not open theirs a second time.
  EXPECT_EQ(Count(page, "<h2>"), 3u);

  // Without any group there are no headings, as on the demo page.
  Playlist plain;
  plain.entries = {Entry("A", "http://s/a"), Entry("B", "http://s/b")};
  EXPECT_EQ(Count(ChannelPageHtml(plain), "<h2>"), 0u);
}

TEST(ChannelPage, SaysHowManyLinesWereSkippedAndWhenThereIsNothing) {
  struct Case {
    size_t entries, skipped;
    const char* note;  // empty: none
    bool hint;         // the "point at a channel" line
  };
  // The last case wants two notes at once: the table names the one about the skipped lines, and
  // the check at the end of the loop looks for the one about the empty list.
  const Case cases[] = {
      {2, 0, "", true},
      {2, 1, "1 line of the playlist could not be read and was skipped.", true},
      {2, 3, "3 lines of the playlist could not be read and were skipped.", true},
      {0, 0, "This playlist holds no channels.", false},
      {0, 4, "4 lines of the playlist could not be read and were skipped.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, " + std::to_string(c.skipped));
    Playlist p;
    for (size_t i = 0; i < c.entries; ++i) p.entries.push_back(Entry("E", "http://s/e"));
    p.skippedLines = c.skipped;
    const std::string page = ChannelPageHtml(p);
    // One for skipped lines and one for an empty list: 2 entries with 3 skipped give 1, no entries
    // with 4 skipped give 2.
    const size_t problems = (c.skipped > 0 ? 1u : 0u) + (c.entries == 0 ? 1u : 0u);
    EXPECT_EQ(Count(page, "class=\"problem\""), problems) << page;
    // True when the text has at least one character, as an empty one starts with its terminating
    // zero.
    if (*c.note) {
      EXPECT_NE(page.find(c.note), std::string::npos) << page;
    }
    EXPECT_EQ(page.find("Point at a channel") != std::string::npos, c.hint);
    if (c.entries == 0) {
      EXPECT_NE(page.find("holds no channels"), std::string::npos);
    }
  }
}

TEST(ChannelPage, NumbersHaveAtLeastTwoDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "01"}, {"9", "09"}, {"10", "10"}, {"123", "123"}};
  for (const auto& [number, shown] : cases) {
    Playlist p;
    p.entries = {Entry("A", "http://s/a", "", "", number)};
    // The name right behind the span ties the number to its row and makes sure no further digits
    // follow.
    EXPECT_NE(ChannelPageHtml(p).find(std::string("<span>") + shown + "</span>A"),
              std::string::npos)
        << number;
  }
}

TEST(ChannelPage, EveryRowGivesItsWholeNameWhenPointedAt) {
  // The quote and bracket in the middle would end the title attribute if they were written as they
  // are.
  const std::string hostile = "A very long name \"><script>alert(1)</script> that is cut off";
  Playlist p;
  p.entries = {Entry(hostile, "http://s/a"), Entry("Listed", "ftp://s/b")};
  const std::string page = ChannelPageHtml(p);
  EXPECT_NE(page.find("<li title=\"" + EscapeHtml(hostile) + "\"><a href="), std::string::npos)
      << page;
  EXPECT_NE(page.find("<li title=\"Listed\"><div>"), std::string::npos)
      << "rows without a link too";
  EXPECT_EQ(Lower(page).find("<script"), std::string::npos);
}

// The page's headings ("# News") and rows ("01 Name"), in order.
std::vector<std::string> Rows(const std::string& page) {
  std::vector<std::string> rows;
  size_t at = 0;
  for (;;) {
    // Both searches start from the same place, so whichever is found nearer is the next row to
    // read.
    const size_t heading = page.find("<h2>", at), number = page.find("<span>", at);
    if (heading == number) return rows;  // neither
    // npos is the largest size_t, so this also decides rightly when only one kind is left: without
    // further headings, heading is npos and the number is taken.
    if (heading < number) {
      const size_t end = page.find("</h2>", heading);
      // Skips the 4 characters of the opening tag.
      rows.push_back("# " + page.substr(heading + 4, end - heading - 4));
      at = end;
    } else {
      const size_t numberEnd = page.find("</span>", number);
      // Skips the 7 characters of the closing span. An escaped name holds no bracket of its own,
      // so the next one ends it, whether a link closes there or a reason begins.
      const size_t nameEnd = page.find('<', numberEnd + 7);
      // The 6 is the length of the opening span tag, the 7 again that of the closing one.
      rows.push_back(page.substr(number + 6, numberEnd - number - 6) + " " +
                     page.substr(numberEnd + 7, nameEnd - numberEnd - 7));
      // Lies past the number just read, so every round moves on and the loop comes to an end.
      at = nameEnd;
    }
  }
}

TEST(ChannelPage, FavouritesComeFirstAsAGroupOfTheirOwn) {
  Playlist grouped;
  grouped.entries = {Entry("A", "http://s/a", "News", "", "1"),
                     Entry("B", "http://s/b", "", "", "2"),
                     Entry("C", "http://s/c", "Sport", "", "3"),
                     Entry("D", "http://s/0d", "News", "", "4")};  // before B by address
  Playlist plain;
  plain.entries = {Entry("A", "http://s/a", "", "", "1"), Entry("B", "rtsp://s/b", "", "", "2"),
                   Entry("C", "ftp://s/c", "", "", "3")};
  struct Case {
    const char* label;
    // Refers to the playlists above instead of copying them, so they must live as long as the
    // cases.
    const Playlist& playlist;
    // Favourites are known by address; one that is not in the playlist is ignored.
    std::set<std::string> favourites;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"in playlist order, whatever their groups",
       grouped,
       {"http://s/0d", "http://s/b", "http://elsewhere/x"},
       {"# Favourites", "02 B", "04 D", "# News", "01 A", "04 D", "# Other channels", "02 B",
        "# Sport", "03 C"}},
      {"a list without groups gets headings for the two parts",
       plain,
       {"rtsp://s/b", "ftp://s/c"},
       {"# Favourites", "02 B", "03 C", "# All channels", "01 A", "02 B", "03 C"}},
      {"no favourite in the list: the page as without favourites",
       plain,
       {"http://elsewhere/x"},
       {"01 A", "02 B", "03 C"}},
      {"none",
       grouped,
       {},
       {"# News", "01 A", "04 D", "# Other channels", "02 B", "# Sport", "03 C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string page = ChannelPageHtml(c.playlist, c.favourites);
    EXPECT_EQ(Rows(page), c.rows) << page;
    // Where no favourite is in the list, the page must equal, byte for byte, the one made without
    // the second argument.
    if (c.rows.front() != "# Favourites") {
      EXPECT_EQ(page, ChannelPageHtml(c.playlist));
    }
  }
  // The favourites look as the rest: the same link, the same listing without one.
  const std::string page = ChannelPageHtml(plain, {"http://s/a", "ftp://s/c"});
  // Two, because the row stands once among the favourites and once in the full list.
  EXPECT_EQ(Count(page, "<a href=\"http://s/a\" target=\"_blank\">"), 2u);
  EXPECT_EQ(Count(page, "C<em>not a stream address (ftp:)</em>"), 2u);
}

TEST(UnreachablePage, SaysWhatFailedWhereAndHowToRetry) {
  // Both the reason and the address carry angle brackets, as either can hold text that the player
  // did not write.
  const std::string page = UnreachablePageHtml("The server answered 404 <Not Found>.",
                                               "http://h.example/tv/tree.asp?a=1&b=<2>", 15);
  EXPECT_NE(page.find("The channel list cannot be loaded."), std::string::npos);
  EXPECT_NE(page.find("The server answered 404 &lt;Not Found&gt;."), std::string::npos);
  EXPECT_NE(page.find("http://h.example/tv/tree.asp?a=1&amp;b=&lt;2&gt;"), std::string::npos);
  EXPECT_NE(page.find("F5 to retry"), std::string::npos);
  EXPECT_NE(page.find("every 15 seconds."), std::string::npos);
  // One second takes the singular. The full stop in the searched text matters, since without it
  // "every 1 seconds" would match as well.
  EXPECT_NE(UnreachablePageHtml("x", "y", 1).find("every 1 second."), std::string::npos);
  EXPECT_EQ(page.find("<Not"), std::string::npos);
}

}  // namespace
}  // namespace player
