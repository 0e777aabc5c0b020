// Parses arbitrary bytes as a property store. A store that parses must
// serialise and parse back to an equal store with the same bytes.
//
// With VELMORA_FUZZ_WRITE_SEEDS=<dir> the binary writes its seed stores into
// <dir> and exits instead of fuzzing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/property_bag_seeds.h"
#include "platform/store/property_bag.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("VELMORA_FUZZ_WRITE_SEEDS");
  if (dir == nullptr || *dir == '\0') return 0;
  for (const auto& [name, bytes] : fuzz_seeds::PropertyBagSeeds()) {
    const std::string path = std::string(dir) + "/" + name + ".store";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  store::PropertyBag bag;
  try {
    bag = store::PropertyBag::Parse(data, size);
  } catch (const store::StoreFormatError&) {
    return 0;
  }
  const std::vector<uint8_t> bytes = bag.Contents();
  const store::PropertyBag again = store::PropertyBag::Parse(bytes.data(), bytes.size());
  if (!(again == bag)) {
    std::fprintf(stderr, "round trip changed the store\n");
    std::abort();
  }
  if (again.Contents() != bytes) {
    std::fprintf(stderr, "round trip changed the serialised bytes\n");
    std::abort();
  }
  return 0;
}
