#pragma once
// "A newer load makes the older one void": take a ticket before awaiting, check it after.
#include <cstdint>

namespace kavrel {

class Generation {
public:
  std::uint64_t next() { return ++current_; }
  bool isCurrent(std::uint64_t ticket) const { return ticket == current_; }
  std::uint64_t current() const { return current_; }
  void invalidate() { ++current_; }

private:
  std::uint64_t current_ = 0;
};

} // namespace kavrel
