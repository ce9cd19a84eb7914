#include "features/common/once_writes.h"

#include "core/net/once_hold.h"
#include "features/common/save_failure.h"
#include "features/common/length_limit.h"

#include <QPointer>
#include <QWidget>

namespace kavrel {

namespace {
class OnceHolder : public QObject {
public:
  OnceHolder(QObject *owner, OnceKey::Span span) : QObject(owner), span(span), key(span) {
    setObjectName(u"onceKeys"_s);
    // text past a field's limit is never sent from the form that holds it, whichever write
    // carries it; a write that sends none of it goes
    QPointer<QObject> form(owner);
    holdBackWrites(key, [form](const QByteArray &body) -> std::optional<QString> {
      if (auto *w = qobject_cast<QWidget *>(form.data())) return lengthProblemSent(w, body);
      return std::nullopt;
    });
  }
  const OnceKey::Span span;
  OnceKey key;
};
} // namespace

OnceKey &onceKeyOf(QObject *owner, OnceKey::Span span) {
  for (QObject *child : owner->children())
    if (auto *held = dynamic_cast<OnceHolder *>(child); held && held->span == span) return held->key;
  return (new OnceHolder(owner, span))->key;
}

QCoro::Task<PostOutcome> postForObject(QObject *owner, ApiClient &client, QString path, Json body) {
  PostOutcome out;
  try {
    ApiClient &writer = once(owner, client);
    out.reply = co_await writer.post(path, std::move(body));
    requireObject(out.reply);
  } catch (...) {
    out.failure = std::current_exception();
  }
  co_return out;
}

} // namespace kavrel
