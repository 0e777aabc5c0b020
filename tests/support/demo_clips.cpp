#include "tests/support/demo_clips.h"

#include <filesystem>
#include <stdexcept>

#include "tests/support/child_process.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

namespace {
struct DemoFolder {
  TempFolder folder{"velmora-demo"};
  DemoFolder() {
    std::filesystem::create_directory_symlink(std::string(VELMORA_SOURCE_DIR) + "/demo/tv",
                                              folder.Path("tv"));
    const auto made = RunCommand({"bash", std::string(VELMORA_SOURCE_DIR) + "/scripts/setup-clips",
                                  folder.Path("clips"), std::to_string(kDemoClipSeconds)},
                                 EnvironmentWith({}), 120000);
    if (made.exitCode != 0) throw std::runtime_error("the demo clips could not be made");
  }
};
}  // namespace

const std::string& DemoClipsRoot() {
  static DemoFolder demo;
  return demo.folder.path();
}

}  // namespace testsupport
