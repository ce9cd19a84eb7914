#pragma once
// The write keys of a screen or sheet, made on its first write and kept while it lives, so a
// press retried after a lost reply is stored once. `once(this, client)` is the client that a
// press writes through (directly or by a facade built on it); a press that makes several
// writes goes through `onceParts(this, client)` and calls `onceDone(this)` when all succeeded,
// so a retry after a part-way failure replays what was stored.
#include "core/net/api_client.h"
#include "core/net/once_key.h"

#include <exception>
#include <qcoro6/qcoro/qcorotask.h>

class QObject;

namespace kavrel {

OnceKey &onceKeyOf(QObject *owner, OnceKey::Span span = OnceKey::Span::write);
inline ApiClient &once(QObject *owner, ApiClient &client) { return onceKeyOf(owner).through(client); }
inline ApiClient &onceParts(QObject *owner, ApiClient &client) {
  return onceKeyOf(owner, OnceKey::Span::submission).through(client);
}
inline void onceDone(QObject *owner) { onceKeyOf(owner, OnceKey::Span::submission).forget(); }

// One press's post through the owner's write key: the reply, or the failure instead (a reply
// that is no object counts as one). The caller checks the owner still lives before using it.
struct PostOutcome {
  Json reply;
  std::exception_ptr failure;
};
QCoro::Task<PostOutcome> postForObject(QObject *owner, ApiClient &client, QString path, Json body);

} // namespace kavrel
