#include "features/common/once_writes.h"

#include <QObject>

namespace kavrel {

namespace {
class OnceHolder : public QObject {
public:
  OnceHolder(QObject *owner, OnceKey::Span span) : QObject(owner), span(span), key(span) {
    setObjectName(u"onceKeys"_s);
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

} // namespace kavrel
