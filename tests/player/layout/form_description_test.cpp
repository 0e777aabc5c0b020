/*
 * Checks the text form of a window layout: one form section with its settings, followed by control
 * sections, each with a kind and a rect. ParseFormDescription turns the text into a FormSpec, and
 * WriteFormDescription turns that back into text. Structure, kind and rect are checked while
 * parsing, but other settings stay as written until a typed read such as Text or Integer asks for
 * them, so a wrong type shows up only then. Failures in both stages arrive as LayoutError.
 */
#include "player/layout/form_description.h"

#include <gtest/gtest.h>

namespace player {
namespace {

// In a raw string the backslashes reach the parser as they stand, so the caption tests its
// handling of \" and \\.
constexpr const char* kSample = R"(# a comment
[form Form1]
caption = "Say \"hi\" \\ there"
client = 12165 8640
frame = none

[control Image2(1)]
kind = image
rect = 11400 0 495 300

[control Label1]
kind = label
rect = -15 7680 1200 180
caption = "双击鼠标,全屏"
forecolor = 0x00C0C0C0
)";

TEST(FormDescription, ReadsTheFormAndItsControlsInOrder) {
  const FormSpec form = ParseFormDescription(kSample);
  EXPECT_EQ(form.name, "Form1");
  EXPECT_EQ(form.settings.Text("caption"), "Say \"hi\" \\ there");
  EXPECT_EQ(form.settings.Integers("client", 2), (std::vector<int32_t>{12165, 8640}));
  EXPECT_EQ(form.settings.Word("frame"), "none");
  ASSERT_EQ(form.controls.size(), 2u);

  const ControlSpec& area = form.controls[0];
  EXPECT_EQ(area.name, "Image2");
  EXPECT_EQ(area.index, 1);
  EXPECT_EQ(area.DisplayName(), "Image2(1)");
  EXPECT_EQ(area.kind, "image");
  EXPECT_EQ(area.left, 11400);
  EXPECT_EQ(area.width, 495);
  EXPECT_TRUE(area.settings.entries.empty()) << "kind and rect are not left among the settings";

  const ControlSpec& label = form.controls[1];
  // -1 marks a control written without a number in parentheses, which is why a header such as
  // A(-1) is refused further down.
  EXPECT_EQ(label.index, -1);
  EXPECT_EQ(label.left, -15);
  EXPECT_EQ(label.settings.Text("caption"), "双击鼠标,全屏");
  EXPECT_EQ(label.settings.Color("forecolor"), 0x00C0C0C0u);
  // Find returns the address of the element inside form.controls, not a copy. Name and index must
  // both match: leaving the index out does not find Image2(1).
  EXPECT_EQ(form.Find("Image2", 1), &area);
  EXPECT_EQ(form.Find("Image2", 0), nullptr);
  EXPECT_EQ(form.Find("Image2"), nullptr);
}

TEST(FormDescription, WritesWhatItReads) {
  const FormSpec form = ParseFormDescription(kSample);
  const FormSpec again = ParseFormDescription(WriteFormDescription(form));
  // Two written texts are compared, not the sample with its rewrite, because writing need not keep
  // the sample's own layout.
  EXPECT_EQ(WriteFormDescription(again), WriteFormDescription(form));
  EXPECT_EQ(again.controls[1].settings.Text("caption"), "双击鼠标,全屏");
  EXPECT_EQ(again.settings.Text("caption"), form.settings.Text("caption"));
}

TEST(FormDescription, RefusesMalformedDescriptionsWithTheLine) {
  struct Case {
    const char* text;
    const char* expected;  // part of the message
  };
  const Case cases[] = {
      {"", "no form section"},
      {"caption = \"x\"\n", "line 1: a setting outside any section"},
      {"[control A]\nkind = image\nrect = 0 0 1 1\n", "line 1: a control before the form"},
      {"[form F]\n[form G]\n", "line 2: a second form section"},
      {"[form F\n", "line 1: unclosed section header"},
      {"[form F]\n[window W]\n", "line 2: unknown section"},
      {"[form F]\n[control A]\nrect = 0 0 1 1\n", "A has no kind"},
      {"[form F]\n[control A]\nkind = image\n", "A has no rect"},
      {"[form F]\n[control A]\nkind = image\nrect = 0 0 1\n", "'rect' needs 4 integers"},
      {"[form F]\n[control A]\nkind = image\nrect = 0 0 -1 1\n", "negative size"},
      {"[form F]\n[control A]\nkind = image\nrect = 0 0 x 1\n", "no 32-bit integer"},
      {"[form F]\n[control A]\nkind = image\nrect = 0 0 1 99999999999\n", "no 32-bit integer"},
      {"[form F]\n[control A(x)]\n", "bad control name"},
      {"[form F]\n[control A(-1)]\n", "bad control name"},
      {"[form F]\n[control A(70000)]\n", "bad control name"},
      {"[form F]\n[control A]\nkind = image\nrect = 0 0 1 1\n[control A]\n", "appears twice"},
      {"[form F]\ncaption\n", "line 2: expected key = value"},
      {"[form F]\na = 1\na = 2\n", "line 3: key 'a' appears twice"},
      {"[form F]\ncaption = \"open\n", "line 2: bad quoted text"},
      {"[form F]\ncaption = \"a\\nb\"\n", "line 2: bad quoted text"},
      {"[form F]\nbad key = 1\n", "line 2: bad key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseFormDescription(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const LayoutError& e) {
      // Only a part of the message is compared, so its wording can grow around that part. An
      // exception of another type is not caught here and fails the test.
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST(FormDescription, TypedReadsNameTheKeyThatFails) {
  const FormSpec form = ParseFormDescription(
      "[form F]\nword = plain\nnumber = 0x7FFFFFFF\nlow = -2147483648\nbig = 0x100000000\n");
  EXPECT_EQ(form.settings.Integer("number"), 0x7FFFFFFF);
  EXPECT_EQ(form.settings.Integer("low"), INT32_MIN);
  // 0x100000000 needs 33 bits, one more than a number or a colour can hold. The description itself
  // parsed, so the error belongs to the read.
  EXPECT_THROW(form.settings.Integer("big"), LayoutError);
  EXPECT_THROW(form.settings.Color("big"), LayoutError);
  EXPECT_THROW(form.settings.Text("word"), LayoutError);
  EXPECT_THROW(form.settings.Integer("word"), LayoutError);
  try {
    form.settings.Text("missing");
    ADD_FAILURE();
  } catch (const LayoutError& e) {
    EXPECT_NE(std::string(e.what()).find("'missing' is missing"), std::string::npos);
  }
}

TEST(FormDescription, QuotingEscapesAndRefusesLineBreaks) {
  EXPECT_EQ(QuoteText("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // A setting takes one line, so a text with a line break could not be read back; the parser knows
  // no \n escape either.
  EXPECT_THROW(QuoteText("two\nlines"), LayoutError);
  Settings s;
  // Set takes the value in its written, quoted form, and Text removes the quotes. Setting a key
  // again is allowed here, whereas a description that repeats a key is refused.
  s.Set("k", QuoteText("x"));
  s.Set("k", QuoteText("y"));  // replaces
  ASSERT_EQ(s.entries.size(), 1u);
  EXPECT_EQ(s.Text("k"), "y");
}

}  // namespace
}  // namespace player
