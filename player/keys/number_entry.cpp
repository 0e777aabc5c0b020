/*
 * Keeps a typed channel number as text, so leading zeros survive until Take hands the digits over
 * and leaves the entry empty.
 */
#include "player/keys/number_entry.h"

namespace player {

void NumberEntry::Digit(int digit) {
  if (digit < 0 || digit > 9) return;
  if (digits_.size() >= kNumberEntryDigits) digits_.clear();
  digits_ += static_cast<char>('0' + digit);
}

std::string NumberEntry::Shown() const {
  return digits_.empty() ? std::string() : "Channel " + digits_ + "_";
}

std::string NumberEntry::Take() {
  std::string out;
  out.swap(digits_);
  return out;
}

}  // namespace player
