// Whole-process `anigif info` on the large animation (200 frames of 480 x 360,
// 8 full frames and 192 patches of 160 x 120: tests/support's
// LargeAnimationGif), each run a process of its own as a person would start
// it: wall time from fork to exit against a plain giflib program that decodes
// the same file (giflib_decode_reference), and peak resident memory (the
// child's maxrss) against a program that steps through it with gdk-pixbuf
// (pixbuf_step_reference). Each program runs once to warm the page cache,
// then the three take turns for the given number of rounds; the medians are
// compared.
//   info_process_bench [--repetitions=N]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/gif_builder.h"

namespace {

namespace fs = std::filesystem;

struct Run {
  bool ok = false;
  double wallMs = 0;
  long peakKb = 0;
};

// Starts argv with stdout on /dev/null and waits for it.
Run RunOnce(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return {};
  const auto end = std::chrono::steady_clock::now();
  Run r;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
  r.peakKb = usage.ru_maxrss;
  return r;
}

struct Program {
  const char* name;
  std::vector<std::string> argv;
  std::vector<double> wall;
  std::vector<long> peak;
  double MedianWall() const { return Median(wall); }
  double MedianPeak() const { return Median(std::vector<double>(peak.begin(), peak.end())); }
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
};

void Ratio(const char* what, double ours, double reference, double goal) {
  const double ratio = ours / reference;
  if (goal > 0) {
    std::printf("%s = %.2f (goal at most %.2f: %s)\n", what, ratio, goal,
                ratio <= goal ? "met" : "MISSED");
  } else {
    std::printf("%s = %.2f\n", what, ratio);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 21;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--repetitions=", 0) == 0) {
      rounds = std::max(1, std::atoi(a.c_str() + 14));
    } else {
      std::fprintf(stderr, "usage: info_process_bench [--repetitions=N]\n");
      return 2;
    }
  }
  const fs::path binary = VELMORA_BINARY_DIR;
  const fs::path file =
      fs::temp_directory_path() / ("velmora-info-process-" + std::to_string(getpid()) + ".gif");
  {
    const std::vector<uint8_t> gif = testsupport::LargeAnimationGif();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  }
  const std::string frames = std::to_string(testsupport::LargeLayout::kFrames);
  std::vector<Program> programs = {
      {"anigif info", {(binary / "tools/anigif/anigif").string(), "info", file.string()}, {}, {}},
      {"giflib decode",
       {(binary / "bench/giflib_decode_reference").string(), file.string()},
       {},
       {}},
      {"gdk-pixbuf steps",
       {(binary / "bench/pixbuf_step_reference").string(), file.string(), frames},
       {},
       {}},
  };
  int status = 0;
  for (const Program& p : programs) {
    if (!fs::exists(p.argv[0]) || !RunOnce(p.argv).ok) {
      std::printf("%s: %s cannot run on %s; build it first\n", p.name, p.argv[0].c_str(),
                  file.c_str());
      status = 1;
    }
  }
  if (status == 0) {
    for (int r = 0; r < rounds; ++r) {
      for (Program& p : programs) {
        const Run run = RunOnce(p.argv);
        if (!run.ok) {
          std::printf("%s failed in round %d\n", p.name, r + 1);
          status = 1;
          break;
        }
        p.wall.push_back(run.wallMs);
        p.peak.push_back(run.peakKb);
      }
      if (status) break;
    }
  }
  fs::remove(file);
  if (status) return status;

  std::printf("%d rounds, medians; the file: %d frames of %d x %d\n", rounds,
              testsupport::LargeLayout::kFrames, testsupport::LargeLayout::kWidth,
              testsupport::LargeLayout::kHeight);
  std::printf("%-18s %10s %12s\n", "program", "wall ms", "peak KiB");
  for (const Program& p : programs) {
    std::printf("%-18s %10.2f %12.0f\n", p.name, p.MedianWall(), p.MedianPeak());
  }
  const Program& info = programs[0];
  const Program& giflib = programs[1];
  const Program& pixbuf = programs[2];
  Ratio("wall: anigif info / giflib decode", info.MedianWall(), giflib.MedianWall(), 1.25);
  Ratio("peak: anigif info / gdk-pixbuf steps", info.MedianPeak(), pixbuf.MedianPeak(), 1.5);
  Ratio("peak: anigif info / giflib decode", info.MedianPeak(), giflib.MedianPeak(), 0);
  Ratio("wall: gdk-pixbuf steps / giflib decode", pixbuf.MedianWall(), giflib.MedianWall(), 0);
  return 0;
}
