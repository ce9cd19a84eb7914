// Cold start to the painted sign-in screen: the host (a copy with a first-paint probe) against
// the smallest Qt Widgets window, alternated in one run. Reports the median wall time from
// spawn to first paint and the median peak resident memory up to that paint, as each program
// reports it, and their ratios.
//   bench_cold_start [rounds]
#include "rounds.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using kavrel::bench::median;

namespace {

struct Sample {
  double ms = 0;
  double peakMb = 0;
};

// Runs `program` until it prints its first line, "PAINTED" and its peak in KiB; false when it
// fails.
bool once(const char *program, Sample &out) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  char *argv[] = {const_cast<char *>(program), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return false;
  }
  std::string line;
  char c = 0;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
  const auto painted = std::chrono::steady_clock::now();
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  out.ms = std::chrono::duration<double, std::milli>(painted - start).count();
  const std::string word = "PAINTED ";
  if (line.compare(0, word.size(), word) != 0) return false;
  out.peakMb = std::atof(line.c_str() + word.size()) / 1024.0;
  return out.peakMb > 0;
}

} // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  // the same platform for both, and a home of its own so no saved session or keychain entry
  // of this machine's user makes the host's start warm
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir home;
  setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit().constData(), 1);
  setenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toLocal8Bit().constData(), 1);

  std::vector<double> hostMs, hostMb, peerMs, peerMb, textMs, textMb;
  for (int i = 0; i < rounds; ++i) {
    Sample peer, host, text;
    if (!once(KAVREL_MINIMAL_WINDOW, peer) || !once(KAVREL_PROBED_HOST, host) || !once(KAVREL_TEXT_WINDOW, text)) {
      std::fprintf(stderr, "a run did not reach its first paint\n");
      return 1;
    }
    peerMs.push_back(peer.ms), peerMb.push_back(peer.peakMb);
    hostMs.push_back(host.ms), hostMb.push_back(host.peakMb);
    textMs.push_back(text.ms), textMb.push_back(text.peakMb);
  }
  const double tHost = median(hostMs), tPeer = median(peerMs), mHost = median(hostMb), mPeer = median(peerMb);
  const double tText = median(textMs), mText = median(textMb);
  std::printf("platform: %s, %d rounds\n", qgetenv("QT_QPA_PLATFORM").constData(), rounds);
  std::printf("%-34s %10s %12s\n", "median of rounds", "ms", "peak MB");
  std::printf("%-34s %10.1f %12.1f\n", "minimal Qt Widgets window", tPeer, mPeer);
  std::printf("%-34s %10.1f %12.1f\n", "text window, client's Qt libraries", tText, mText);
  std::printf("%-34s %10.1f %12.1f\n", "Kavrel Bot sign-in screen", tHost, mHost);
  std::printf("%-34s %10.2fx %11.2fx   (targets: at most 1.2x and 1.5x)\n", "ratio to the minimal window", tHost / tPeer,
              mHost / mPeer);
  std::printf("%-34s %10.2fx %11.2fx\n", "the text window's own ratio", tText / tPeer, mText / mPeer);
  return 0;
}
