// The remote half of anigif, which has none: main.cpp hands every command with
// a remote address to anigif-net before any load, so these only answer when
// that program is missing.
#include "tools/anigif/remote_load.h"

namespace anigif_tool {

namespace {

std::string NoRemote(const std::string& address) {
  return "cannot load " + address + ": this anigif loads no remote addresses (anigif-net does)";
}

}  // namespace

bool LoadsRemoteAddresses() {
  return false;
}

LoadResult LoadRemote(anigif::ucAniGIF&, headless::HeadlessHost&, anigif::ucAniGIFEvents*,
                      const std::string& address, std::unique_ptr<host::DownloadService>&) {
  LoadResult result;
  result.outcome = LoadOutcome::DownloadFailed;
  result.reason = NoRemote(address);
  return result;
}

bool DownloadBytes(const std::string& address, std::vector<uint8_t>&, std::string& reason) {
  reason = NoRemote(address);
  return false;
}

}  // namespace anigif_tool
