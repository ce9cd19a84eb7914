/*
 * Awaits one write on the client that once() gives for the owner, and turns a throw, from the send
 * or the object check, into the result's problem text.
 */
#include "features/common/once_call.h"

#include "features/common/once_writes.h"
#include "features/common/save_failure.h"

namespace kavrel {

QCoro::Task<WriteResult> writeThrough(QObject *owner, ApiClient &client, std::function<QCoro::Task<Json>(ApiClient &)> send,
                                      QString failed, bool wantObject) {
  WriteResult out;
  try {
    out.reply = co_await send(once(owner, client));
    if (wantObject) requireObject(out.reply);
  } catch (...) {
    out.problem = failureMessage(std::current_exception(), failed);
  }
  co_return out;
}

} // namespace kavrel
