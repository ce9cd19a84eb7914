#pragma once
// One press's write through the owner's write key, with the sentence the screen shows when it
// fails, so each screen keeps only what it does with the reply.
#include "core/net/api_client.h"

#include <QString>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

class QObject;

namespace kavrel {

struct WriteResult {
  Json reply;
  // the service's message, else the screen's own sentence; empty when the write went through
  QString problem;
  bool ok() const { return problem.isEmpty(); }
};

// `send` makes the call on the keyed client; pass it named: GCC 12 destroys a temporary in a
// co_await twice. With `wantObject` a reply that is no object counts
// as a failure. The caller checks the owner still lives before using the result.
QCoro::Task<WriteResult> writeThrough(QObject *owner, ApiClient &client, std::function<QCoro::Task<Json>(ApiClient &)> send,
                                      QString failed, bool wantObject = true);

} // namespace kavrel
