#include "anigif/decode/strip_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace anigif {

namespace {

bool HasArea(const StripFrameSize& f) {
  return f.Width > 0 && f.Height > 0;
}

uint64_t Area(const StripLayout& l) {
  return static_cast<uint64_t>(l.Width) * static_cast<uint64_t>(l.Height);
}

// First-fit over shelves: the leftmost shelf with at least `width` columns
// free, found through a tree of the largest free width under each node, so a
// stream with tens of thousands of frames is laid out in n log n.
class ShelfTree {
 public:
  // Empties the tree for up to `capacity` shelves, keeping its memory.
  void Reset(size_t capacity) {
    leaves_ = 1;
    while (leaves_ < capacity) leaves_ *= 2;
    free_.assign(2 * leaves_, -1);
  }
  // The first shelf (in opening order) with free >= width, or -1.
  int64_t FirstFit(int64_t width) const {
    if (free_[1] < width) return -1;
    size_t node = 1;
    while (node < leaves_) node = free_[2 * node] >= width ? 2 * node : 2 * node + 1;
    return static_cast<int64_t>(node - leaves_);
  }
  void Set(size_t shelf, int64_t freeWidth) {
    size_t node = shelf + leaves_;
    free_[node] = freeWidth;
    for (node /= 2; node >= 1; node /= 2)
      free_[node] = std::max(free_[2 * node], free_[2 * node + 1]);
  }

 private:
  size_t leaves_ = 1;
  std::vector<int64_t> free_;
};

struct Shelf {
  int64_t y = 0;
  int64_t used = 0;
};

// What the candidates share, so trying many widths allocates once.
struct Workspace {
  ShelfTree tree;
  std::vector<Shelf> shelves;
};

// Shelves of at most `limit` columns over the frames in `order` (tallest
// first): the strip's size, and each frame's place when withPlaces is set.
StripLayout ShelfLayout(const std::vector<StripFrameSize>& frames, const std::vector<size_t>& order,
                        int64_t limit, Workspace& ws, bool withPlaces) {
  StripLayout l;
  if (withPlaces) l.Places.assign(frames.size(), StripPlace{});
  ws.shelves.clear();
  ws.tree.Reset(order.size());
  int64_t height = 0;
  int64_t width = 1;
  for (const size_t i : order) {
    const int64_t w = frames[i].Width;
    int64_t s = ws.tree.FirstFit(w);
    if (s < 0) {
      s = static_cast<int64_t>(ws.shelves.size());
      ws.shelves.push_back(Shelf{height, 0});
      height += frames[i].Height;
    }
    Shelf& shelf = ws.shelves[static_cast<size_t>(s)];
    if (withPlaces) l.Places[i] = StripPlace{shelf.used, shelf.y};
    shelf.used += w;
    width = std::max(width, shelf.used);
    ws.tree.Set(static_cast<size_t>(s), limit - shelf.used);
  }
  l.Width = width;
  l.Height = std::max<int64_t>(height, 1);
  return l;
}

// Whether a is the smaller strip: fewer DIB bytes, then less area.
bool Smaller(const StripLayout& a, const StripLayout& b) {
  const uint64_t ab = StripLayoutBytes(a);
  const uint64_t bb = StripLayoutBytes(b);
  return ab != bb ? ab < bb : Area(a) < Area(b);
}

}  // namespace

uint64_t StripLayoutBytes(const StripLayout& layout) {
  if (layout.Width < 1 || layout.Height < 1) return 0;
  const uint64_t stride = (static_cast<uint64_t>(layout.Width) + 3) / 4 * 4;
  return stride * static_cast<uint64_t>(layout.Height);
}

StripLayout SideBySideLayout(const std::vector<StripFrameSize>& frames) {
  StripLayout l;
  l.Places.reserve(frames.size());
  int64_t x = 0;
  int64_t height = 0;
  for (const StripFrameSize& f : frames) {
    l.Places.push_back(StripPlace{x, 0});
    x += std::max(f.Width, 0);
    height = std::max<int64_t>(height, f.Height);
  }
  l.Width = std::max<int64_t>(x, 1);
  l.Height = std::max<int64_t>(height, 1);
  return l;
}

StripLayout PackStripLayout(const std::vector<StripFrameSize>& frames) {
  StripLayout best = SideBySideLayout(frames);

  std::vector<size_t> order;
  int64_t widest = 0;
  int64_t totalWidth = 0;
  uint64_t totalArea = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!HasArea(frames[i])) continue;
    order.push_back(i);
    widest = std::max<int64_t>(widest, frames[i].Width);
    totalWidth += frames[i].Width;
    totalArea += static_cast<uint64_t>(frames[i].Width) * static_cast<uint64_t>(frames[i].Height);
  }
  if (order.size() < 2) return best;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return frames[a].Height > frames[b].Height; });

  // Shelf widths to try: whole numbers of the widest frame (rows of full
  // frames leave no gap), a geometric sweep from the widest frame to all of
  // them in one row, and widths near the square root of the total area.
  std::vector<int64_t> limits;
  for (int64_t k = 1; k <= 16 && k * widest <= totalWidth; ++k) limits.push_back(k * widest);
  constexpr int kSweep = 16;
  const double ratio = static_cast<double>(totalWidth) / static_cast<double>(widest);
  for (int k = 0; k <= kSweep; ++k) {
    limits.push_back(static_cast<int64_t>(static_cast<double>(widest) *
                                          std::pow(ratio, static_cast<double>(k) / kSweep)));
  }
  const double side = std::sqrt(static_cast<double>(totalArea));
  for (const double f : {0.75, 1.0, 1.25, 1.5, 2.0})
    limits.push_back(static_cast<int64_t>(side * f));
  std::sort(limits.begin(), limits.end());
  limits.erase(std::unique(limits.begin(), limits.end()), limits.end());

  // Sizes only while choosing; the places are laid out once, for the winner.
  Workspace ws;
  StripLayout chosen = best;
  int64_t chosenLimit = 0;
  for (const int64_t limit : limits) {
    if (limit < widest || limit > totalWidth) continue;
    const StripLayout candidate = ShelfLayout(frames, order, limit, ws, false);
    if (Smaller(candidate, chosen) && Area(candidate) <= Area(chosen)) {
      chosen = candidate;
      chosenLimit = limit;
    }
  }
  if (chosenLimit != 0) best = ShelfLayout(frames, order, chosenLimit, ws, true);
  return best;
}

}  // namespace anigif
