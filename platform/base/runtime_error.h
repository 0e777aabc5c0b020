#pragma once
// A numbered run-time error, as the control's host raises them: a number, the
// source that raised it and a description. The control catches them exactly
// where its behaviour says it does; the rest reach the caller.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vb {

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int32_t number, std::string source, std::string description)
      : std::runtime_error(description),
        Number(number),
        Source(std::move(source)),
        Description(std::move(description)) {}

  int32_t Number;
  std::string Source;
  std::string Description;
};

// The standard errors the control meets.
inline constexpr int32_t kErrOverflow = 6;
inline constexpr int32_t kErrSubscript = 9;
inline constexpr int32_t kErrTypeMismatch = 13;
inline constexpr int32_t kErrFileEnd = 53;

[[noreturn]] inline void RaiseOverflow() { throw RuntimeError(kErrOverflow, "ucAniGIF", "Overflow"); }
[[noreturn]] inline void RaiseSubscript() {
  throw RuntimeError(kErrSubscript, "ucAniGIF", "Subscript out of range");
}
[[noreturn]] inline void RaiseTypeMismatch() {
  throw RuntimeError(kErrTypeMismatch, "ucAniGIF", "Type mismatch");
}

}  // namespace vb
