/*
 * Tables of inputs pin down where the channel list's address comes from and how one value is read
 * out of a configuration text. The first test hands ChannelListAddress the variables and the
 * file's text as plain values and compares the address it returns; the second calls ConfigValue
 * directly on the kind of text the first gives as the file.
 */
#include "player/channels/channel_list_setting.h"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(ChannelListSetting, ComesFromTheVariableTheFileOrTheDefault) {
  struct Case {
    const char* what;
    ChannelListSources sources;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing set", {}, "http://127.0.0.1:8080/tv/tree.asp"},
      {"variable",
       {"http://tv.example/list", std::nullopt, std::nullopt},
       "http://tv.example/list"},
      {"variable over file", {"http://a/", std::nullopt, "url=http://b/"}, "http://a/"},
      {"empty variable falls through", {"", std::nullopt, "url=http://b/"}, "http://b/"},
      {"file", {std::nullopt, std::nullopt, "# mine\nurl = http://c/x \n"}, "http://c/x"},
      {"host variable",
       {std::nullopt, "10.1.2.3:81", std::nullopt},
       "http://10.1.2.3:81/tv/tree.asp"},
      {"host in file",
       {std::nullopt, std::nullopt, "host=tv.local"},
       "http://tv.local/tv/tree.asp"},
      {"host variable over file", {std::nullopt, "a:1", "host=b:2"}, "http://a:1/tv/tree.asp"},
      {"url in file over host", {std::nullopt, "a:1", "url=http://u/"}, "http://u/"},
      {"empty host falls back", {std::nullopt, "", "host="}, "http://127.0.0.1:8080/tv/tree.asp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelListAddress(c.sources), c.expected) << c.what;
  }
}

TEST(ChannelListSetting, ConfigValuesTrimSkipCommentsAndTakeTheLastLine) {
  EXPECT_EQ(ConfigValue("url=a\nurl=b\n", "url"), "b");
  EXPECT_EQ(ConfigValue("  url  =  spaced value \r\n", "url"), "spaced value");
  EXPECT_EQ(ConfigValue("#url=commented\n", "url"), std::nullopt);
  // The key must match whole: urls and myurl contain url but are other keys.
  EXPECT_EQ(ConfigValue("urls=other\nmyurl=other\n", "url"), std::nullopt);
  EXPECT_EQ(ConfigValue("url=\n", "url"), std::nullopt);
  EXPECT_EQ(ConfigValue("url=a\nurl=\n", "url"), std::nullopt) << "a later empty line clears";
  EXPECT_EQ(ConfigValue("url=http://h/p?a=b", "url"), "http://h/p?a=b") << "splits at the first =";
  EXPECT_EQ(ConfigValue("no equals sign\n", "url"), std::nullopt);
  EXPECT_EQ(ConfigValue("url=last-line-without-newline", "url"), "last-line-without-newline");
}

}  // namespace
}  // namespace player
