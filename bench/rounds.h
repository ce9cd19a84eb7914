#pragma once
// What benchmarks that alternate rounds of two measurements share: the median of the rounds.
#include <algorithm>
#include <vector>

namespace kavrel::bench {

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace kavrel::bench
