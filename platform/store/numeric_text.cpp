#include "platform/store/numeric_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace store {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// For a text that from_chars found out of range: does it lie above the largest
// double (true) or below the smallest (false)? Decided by the decimal order of
// its first significant digit.
bool IsHuge(std::string_view mantissa, std::string_view exponent) {
  int64_t order = 0;
  bool seenPoint = false, seenSignificant = false;
  for (char c : mantissa) {
    if (c == '.') {
      seenPoint = true;
      continue;
    }
    if (!seenSignificant && c != '0') seenSignificant = true;
    if (seenSignificant && !seenPoint) ++order;
    if (!seenSignificant && seenPoint) --order;
  }
  int64_t exp = 0;
  bool expNegative = false;
  for (char c : exponent) {
    if (c == '-') expNegative = true;
    if (IsDigit(c) && exp < 1'000'000'000) exp = exp * 10 + (c - '0');
  }
  return order + (expNegative ? -exp : exp) > 0;
}

}  // namespace

std::optional<double> ParseNumericText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);

  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }

  // Validate the whole shape first: from_chars alone would accept "inf" and
  // "nan" and stop silently before trailing garbage.
  size_t i = 0;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  const size_t mantissaEnd = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Still a number: a huge one overflows in the caller, a tiny one is 0.
    value = IsHuge(text.substr(0, mantissaEnd), text.substr(mantissaEnd)) ? HUGE_VAL : 0.0;
  } else if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace store
