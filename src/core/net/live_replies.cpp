/*
 * Raises one shared count per reply and lowers it again from that reply's destroyed signal.
 */
#include "core/net/live_replies.h"

#include <QNetworkReply>
#include <atomic>

namespace kavrel {

namespace {
std::atomic<int> &live() {
  static std::atomic<int> count{0};
  return count;
}
} // namespace

QNetworkReply *countedReply(QNetworkReply *reply) {
  if (!reply) return reply;
  ++live();
  // With no context object the lambda runs in the destroying thread, which the atomic count
  // allows.
  QObject::connect(reply, &QObject::destroyed, [] { --live(); });
  return reply;
}

int liveReplies() { return live().load(); }

} // namespace kavrel
