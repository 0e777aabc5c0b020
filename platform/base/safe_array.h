#pragma once
// An array that carries its bounds the way the control's callers hand them over:
// no storage at all, or one or more dimensions, each with its own lower bound.
// Elements lie in storage order (first index fastest). Element access with the
// declared indexes checks bounds and raises the subscript error (9).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/base/runtime_error.h"

namespace vb {

struct ArrayBound {
  int32_t Lower = 0;
  int32_t Count = 0;  // number of elements in this dimension, >= 0
  int32_t Upper() const { return static_cast<int32_t>(int64_t{Lower} + Count - 1); }
};

template <typename T>
class SafeArray {
 public:
  SafeArray() = default;  // no storage

  // One dimension, indexes lower..upper (upper < lower gives zero elements but storage).
  static SafeArray OneDim(int32_t lower, int32_t upper) {
    SafeArray a;
    a.Redim({{lower, CountOf(lower, upper)}});
    return a;
  }
  static SafeArray FromBytes(int32_t lower, const T* data, size_t count) {
    SafeArray a;
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) RaiseOverflow();
    a.bounds_ = {{lower, static_cast<int32_t>(count)}};
    a.data_.assign(data, data + count);
    a.has_storage_ = true;
    return a;
  }

  // Replaces the dimensions; contents are zeroed ("ReDim" without Preserve).
  void Redim(std::vector<ArrayBound> bounds) {
    size_t total = 1;
    for (const auto& b : bounds) {
      if (b.Count < 0) RaiseSubscript();
      if (b.Count != 0 && total > std::numeric_limits<size_t>::max() / b.Count) RaiseOverflow();
      total *= static_cast<size_t>(b.Count);
    }
    bounds_ = std::move(bounds);
    data_.assign(total, T{});
    has_storage_ = true;
  }
  // One-dimensional resize keeping the contents ("ReDim Preserve").
  void RedimPreserve(int32_t lower, int32_t upper) {
    bounds_ = {{lower, CountOf(lower, upper)}};
    data_.resize(static_cast<size_t>(bounds_[0].Count), T{});
    has_storage_ = true;
  }
  // Releases the storage ("Erase").
  void Erase() {
    data_.clear();
    data_.shrink_to_fit();
    bounds_.clear();
    has_storage_ = false;
  }

  bool HasStorage() const { return has_storage_; }
  int Dimensions() const { return static_cast<int>(bounds_.size()); }
  const ArrayBound& Bound(int dim) const {  // dim is 1-based, as LBound/UBound take it
    if (dim < 1 || dim > Dimensions()) RaiseSubscript();
    return bounds_[static_cast<size_t>(dim - 1)];
  }
  int32_t LBound(int dim = 1) const { return Bound(dim).Lower; }
  int32_t UBound(int dim = 1) const { return Bound(dim).Upper(); }
  size_t size() const { return data_.size(); }

  // Checked one-dimensional element access by declared index.
  T& operator()(int64_t index) { return data_[Offset1(index)]; }
  const T& operator()(int64_t index) const { return data_[Offset1(index)]; }

  // Storage in order, for block moves.
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  std::vector<T>& storage() { return data_; }
  const std::vector<T>& storage() const { return data_; }

 private:
  static int32_t CountOf(int32_t lower, int32_t upper) {
    int64_t n = int64_t{upper} - lower + 1;
    if (n < 0) n = 0;
    if (n > std::numeric_limits<int32_t>::max()) RaiseOverflow();
    return static_cast<int32_t>(n);
  }
  size_t Offset1(int64_t index) const {
    if (bounds_.size() != 1) RaiseSubscript();
    int64_t off = index - bounds_[0].Lower;
    if (off < 0 || off >= bounds_[0].Count) RaiseSubscript();
    return static_cast<size_t>(off);
  }

  std::vector<ArrayBound> bounds_;
  std::vector<T> data_;
  bool has_storage_ = false;
};

using ByteArray = SafeArray<uint8_t>;
using LongArray = SafeArray<int32_t>;

}  // namespace vb
