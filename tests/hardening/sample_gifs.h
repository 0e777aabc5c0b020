#pragma once
// The real GIF streams the hostile-input sweeps start from: a few small files
// of the conformance suite (when it is present) and animations made by the GIF
// builder that reach every decoding path (disposals, transparency, local
// tables, interlace, frames smaller than the screen, extensions).
#include <cstdint>
#include <string>
#include <vector>

namespace hardening {

struct SampleGif {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Generated animations; always available.
std::vector<SampleGif> GeneratedSamples();

// The suite files among `names` that exist; empty (and the reason in *why)
// when the suite is absent.
std::vector<SampleGif> SuiteSamples(const std::vector<std::string>& names, std::string* why);

std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace hardening
