#pragma once
// What every cold-start program prints once its first frame is on screen: the word, and the
// most memory it has held so far. Teardown is no part of a start, and on Linux it faults in
// every library's destructors, so the peak is read here rather than when the process ends.
#include <cstdio>
#include <sys/resource.h>

inline void printPainted() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
#ifdef __APPLE__
  const long kb = long(usage.ru_maxrss / 1024); // bytes there
#else
  const long kb = long(usage.ru_maxrss);
#endif
  std::printf("PAINTED %ld\n", kb);
  std::fflush(stdout);
}
