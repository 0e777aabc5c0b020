// scripts/package: the Debian package of this build, looked at as a user's
// machine would see it, without installing it: its listing and control fields,
// the desktop entry checked by desktop-file-validate, and the programs run from
// a folder the package is unpacked into with dpkg -x.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/gif_builder.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunCommand;

// The script's second "bash" becomes $0 and argv becomes "$@", so each argument reaches the
// program as one word, with its spaces and quotes untouched. exec puts the program in bash's
// place, and its exit status is the one reported.
testsupport::CommandResult Shell(const std::vector<std::string>& argv, int timeoutMs = 60000) {
  // Standard error joins standard output, so a failure shows what was said.
  std::vector<std::string> command = {"bash", "-c", "exec \"$@\" 2>&1", "bash"};
  command.insert(command.end(), argv.begin(), argv.end());
  return RunCommand(command, testsupport::EnvironmentWith({}), timeoutMs);
}

// Gives "b" for "a\nb\n". Without any newline left, rfind returns npos, and npos + 1 wraps to 0,
// so the whole text comes back; an empty text stays empty.
std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

// Width and height from a PNG's header chunk; {0, 0} when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  // A missing or short file shows as fewer than 24 bytes read. The letters looked at belong to the
  // signature and to the IHDR chunk name at bytes 12 to 15; width and height follow at 16 and 20.
  if (in.gcount() != 24 || head[1] != 'P' || head[12] != 'I' || head[15] != 'R') return {0, 0};
  // Reads four bytes, highest first: 0, 0, 1, 0 gives 256. Each shifted byte is widened to
  // uint32_t first, since a byte of 128 or more shifted by 24 would not fit a signed int.
  auto be = [&](int at) {
    return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 | uint32_t{head[at + 2]} << 8 |
           head[at + 3];
  };
  return {be(16), be(20)};
}

// Filled in once by the test at the end and then only read by the checks, so their order does not
// matter as long as each one leaves the files as they are.
struct Package {
  std::string deb;   // the .deb file
  std::string root;  // where it is unpacked
  std::string work;  // a scratch folder
};

// Only the last line of the value is kept, which suits fields of one line; a field that spans
// lines has to be read through Shell directly.
std::string Field(const std::string& deb, const std::string& name) {
  return LastLine(Shell({"dpkg-deb", "-f", deb, name}).output);
}

void ListsTheProgramsDesktopEntryIconsAndManualPages(const Package& pkg) {
  const auto listing = Shell({"dpkg-deb", "-c", pkg.deb});
  ASSERT_EQ(listing.exitCode, 0) << listing.output;
  std::vector<std::string> expected = {
      "./usr/bin/velmora",
      "./usr/bin/anigif",
      "./usr/share/applications/velmora.desktop",
      "./usr/share/man/man1/velmora.1.gz",
      "./usr/share/man/man1/anigif.1.gz",
  };
  for (const int size : {16, 32, 48, 128, 256}) {
    const std::string n = std::to_string(size);
    expected.push_back("./usr/share/icons/hicolor/" + n + "x" + n + "/apps/velmora.png");
  }
  for (const auto& path : expected) {
    // The space before and the newline after tie the match to a whole path at the end of a listing
    // line: "./usr/bin/velmora" is not satisfied by a longer name that starts the same way, nor by
    // a symbolic link, which is listed with its target behind it.
    EXPECT_NE(listing.output.find(" " + path + "\n"), std::string::npos)
        << path << " missing from\n"
        << listing.output;
  }
  // Nothing of the build beyond what is installed: no tests, no benchmarks.
  EXPECT_EQ(listing.output.find("test_"), std::string::npos) << listing.output;
  EXPECT_EQ(listing.output.find("_bench"), std::string::npos) << listing.output;
}

void ControlFieldsCarryASectionADescriptionAndTheLibrariesLinked(const Package& pkg) {
  EXPECT_EQ(Field(pkg.deb, "Package"), "velmora");
  EXPECT_EQ(Field(pkg.deb, "Section"), "video");
  // Read without Field(), which would drop everything but the last line of the description.
  const std::string description = Shell({"dpkg-deb", "-f", pkg.deb, "Description"}).output;
  // More than three newlines means at least four lines: the synopsis and three lines of longer
  // text.
  EXPECT_GT(std::count(description.begin(), description.end(), '\n'), 3) << description;
  // dpkg-shlibdeps names the libraries the programs link, with their package names.
  const std::string depends = Field(pkg.deb, "Depends");
  // These are searched as parts of the field, so version bounds do not matter, and a package name
  // with a suffix, such as libgtk-3-0t64, still counts as libgtk-3-0.
  for (const char* library : {"libgif7", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libsoup-3.0-0",
                              "libgstreamer1.0-0", "libpng16-16", "libc6"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " not in " << depends;
  }
  // What is loaded at run time rather than linked.
  EXPECT_NE(depends.find("gstreamer1.0-gtk3"), std::string::npos) << depends;
}

void DesktopEntryValidatesAndNamesTheInstalledProgramAndIcon(const Package& pkg) {
  const std::string entry = pkg.root + "/usr/share/applications/velmora.desktop";
  const auto valid = Shell({"desktop-file-validate", entry});
  EXPECT_EQ(valid.exitCode, 0) << valid.output;
  // The validator can print warnings or hints and still exit with 0, so the output has to be empty
  // as well.
  EXPECT_EQ(valid.output, "") << "warnings or hints";
  std::ifstream in(entry);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The newlines on both sides demand the whole line: TryExec=velmora would not pass for it, and
  // neither would an Exec line with arguments.
  EXPECT_NE(text.find("\nExec=velmora\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=velmora\n"), std::string::npos) << text;
}

void EachIconHasTheSizeOfItsFolder(const Package& pkg) {
  for (const int size : {16, 32, 48, 128, 256}) {
    const std::string n = std::to_string(size);
    // A missing or unreadable icon comes back as {0, 0} and so fails both comparisons below.
    const auto [w, h] =
        PngSize(pkg.root + "/usr/share/icons/hicolor/" + n + "x" + n + "/apps/velmora.png");
    EXPECT_EQ(w, static_cast<uint32_t>(size)) << n;
    EXPECT_EQ(h, static_cast<uint32_t>(size)) << n;
  }
}

void ManualPagesRenderWithoutWarnings(const Package& pkg) {
  for (const char* page : {"velmora", "anigif"}) {
    const std::string path = pkg.root + "/usr/share/man/man1/" + page + ".1.gz";
    // The path is the first argument after the script, so the inner bash sees it as $0. The first
    // groff pass turns on all warnings and throws the page away; what it says on standard error
    // still arrives through Shell. The second pass renders plain ASCII, with -cbou keeping escape
    // sequences and overstriking out of the text, so that the searches below can match it.
    const auto rendered = Shell({"bash", "-c",
                                 "zcat \"$0\" | groff -man -ww -Tutf8 >/dev/null && zcat \"$0\" | "
                                 "groff -man -Tascii -P-cbou",
                                 path});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    EXPECT_EQ(rendered.output.find("warning"), std::string::npos) << rendered.output;
    EXPECT_NE(rendered.output.find(std::string("NAME\n       ") + page + " - "), std::string::npos)
        << rendered.output;
    EXPECT_NE(rendered.output.find("Velmora " + Field(pkg.deb, "Version")), std::string::npos)
        << "the page names the packaged version";
  }
}

void UnpackedProgramsAnswerVersionWithThePackagesVersion(const Package& pkg) {
  const std::string version = Field(pkg.deb, "Version");
  // Stops here on an empty version, as the comparisons below would then only ask for a name and a
  // space.
  ASSERT_FALSE(version.empty());
  for (const char* program : {"velmora", "anigif"}) {
    const auto r = Shell({pkg.root + "/usr/bin/" + program, "--version"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Standard error is part of this output, so the exact comparison also fails on any message
    // printed beside the version.
    EXPECT_EQ(r.output, std::string(program) + " " + version + "\n");
  }
}

void UnpackedAnigifReadsAGifAsTheBuiltToolDoes(const Package& pkg) {
  testsupport::GifBuilder g;
  // The 12, 9 and 3 given here come back as width, height and loops in the output expected below,
  // and the two images as its two frames.
  g.Header(12, 9, testsupport::GrayTable(4)).Loop(3);
  g.Control(2, 20, 1).SolidImage(0, 0, 12, 9, 2);
  g.Control(1, 35).SolidImage(3, 4, 5, 2, 3);
  g.Trailer();
  const std::string gif = pkg.work + "/two.gif";
  {
    // The inner block closes the stream, so the whole file is written before either tool opens it.
    std::ofstream out(gif, std::ios::binary);
    const auto bytes = g.Bytes();
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  const auto unpacked = Shell({pkg.root + "/usr/bin/anigif", "info", gif});
  ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
  EXPECT_NE(unpacked.output.find("\"frames\":2,\"width\":12,\"height\":9,\"loops\":3"),
            std::string::npos)
      << unpacked.output;
  // Both tools get the same file under the same path, so a difference in output can only come from
  // the tools or from what they load.
  const auto built = Shell({std::string(VELMORA_BINARY_DIR) + "/tools/anigif/anigif", "info", gif});
  EXPECT_EQ(unpacked.output, built.output);
}

// The text must appear in the help exactly as written; what only labels a failure.
struct HelpCase {
  const char* what;
  const char* text;
};

void UnpackedPlayerHelpNamesItsSettingItsKeysAndItsOneFile(const Package& pkg) {
  const auto help = Shell({pkg.root + "/usr/bin/velmora", "--help"});
  ASSERT_EQ(help.exitCode, 0) << help.output;
  // One-letter keys are searched with a space behind them, so that the F5 of reload cannot stand
  // in for the F of full screen.
  const HelpCase cases[] = {
      {"the setting", "VELMORA_CHANNEL_LIST_URL"},
      {"the configuration file", "url=ADDRESS in $XDG_CONFIG_HOME/velmora/velmora.conf"},
      {"play/pause", "Space "},
      {"full screen", "F "},
      {"leave full screen", "Escape"},
      {"mute", "M "},
      {"volume", "Up or + / Down or -"},
      {"seek", "Left / Right"},
      {"back", "Alt+Left, Backspace"},
      {"reload", "F5"},
      {"zapping", "PageDown or Ctrl+Down"},
      {"the one file", "The one file the program writes is $XDG_STATE_HOME/velmora/state"},
      {"resume off", "--no-resume"},
  };
  for (const HelpCase& c : cases) {
    EXPECT_NE(help.output.find(c.text), std::string::npos) << c.what << "\n" << help.output;
  }
}

// The package is made once; each check looks at one side of it.
TEST(PackageTest, BuiltListedValidatedUnpackedAndRunWithoutInstalling) {
  const testsupport::TempFolder work("velmora-package");
  Package pkg;
  pkg.work = work.path();
  pkg.root = pkg.work + "/root";
  // Ten minutes instead of Shell's usual one, because this call makes the whole package.
  const auto made = Shell({"bash", std::string(VELMORA_SOURCE_DIR) + "/scripts/package",
                           VELMORA_BINARY_DIR, pkg.work + "/out"},
                          600000);
  ASSERT_EQ(made.exitCode, 0) << made.output;
  // The script has to print the package's path as its last line. Standard error is mixed in, so a
  // message after the path would be taken for it, and the next check would fail.
  pkg.deb = LastLine(made.output);
  ASSERT_TRUE(fs::is_regular_file(pkg.deb)) << made.output;
  // Extracting only copies files out: no maintainer script runs, nothing is registered with dpkg,
  // and root rights are not needed.
  const auto unpacked = Shell({"dpkg", "-x", pkg.deb, pkg.root});
  ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;

  const struct {
    const char* name;
    void (*check)(const Package&);
  } checks[] = {
      {"ListsTheProgramsDesktopEntryIconsAndManualPages",
       ListsTheProgramsDesktopEntryIconsAndManualPages},
      {"ControlFieldsCarryASectionADescriptionAndTheLibrariesLinked",
       ControlFieldsCarryASectionADescriptionAndTheLibrariesLinked},
      {"DesktopEntryValidatesAndNamesTheInstalledProgramAndIcon",
       DesktopEntryValidatesAndNamesTheInstalledProgramAndIcon},
      {"EachIconHasTheSizeOfItsFolder", EachIconHasTheSizeOfItsFolder},
      {"ManualPagesRenderWithoutWarnings", ManualPagesRenderWithoutWarnings},
      {"UnpackedProgramsAnswerVersionWithThePackagesVersion",
       UnpackedProgramsAnswerVersionWithThePackagesVersion},
      {"UnpackedAnigifReadsAGifAsTheBuiltToolDoes", UnpackedAnigifReadsAGifAsTheBuiltToolDoes},
      {"UnpackedPlayerHelpNamesItsSettingItsKeysAndItsOneFile",
       UnpackedPlayerHelpNamesItsSettingItsKeysAndItsOneFile},
  };
  // An ASSERT that fails inside a check returns from that function only, so the remaining checks
  // still run. The trace adds the check's name to each failure.
  for (const auto& c : checks) {
    SCOPED_TRACE(c.name);
    c.check(pkg);
  }
}

}  // namespace
