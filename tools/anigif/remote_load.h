#pragma once
// The tool's loads of http:// and https:// addresses. They need the libsoup
// download service, which only anigif-net links: anigif hands every command
// with a remote address to anigif-net (see main.cpp), so that local files
// start without the network libraries.
#include <memory>
#include <string>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/host/async_read.h"
#include "tools/anigif/headless_session.h"

namespace anigif_tool {

// Whether this program loads remote addresses itself.
bool LoadsRemoteAddresses();

// Loads the address through the control's remote load, with events going on
// to `events`. `service` is made on first use and set on the host; it must
// outlive the host.
LoadResult LoadRemote(anigif::ucAniGIF& control, headless::HeadlessHost& host,
                      anigif::ucAniGIFEvents* events, const std::string& address,
                      std::unique_ptr<host::DownloadService>& service);

// The whole stream at an address, as a designer's control keeps it.
bool DownloadBytes(const std::string& address, std::vector<uint8_t>& out, std::string& reason);

}  // namespace anigif_tool
