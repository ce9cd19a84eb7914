#include "core/net/once_key.h"

#include "core/net/api_client.h"
#include "core/net/pending_write.h"

#include <QCryptographicHash>
#include <algorithm>

namespace kavrel {

QByteArray OnceKeys::what(const QByteArray &method, const QString &path, const QByteArray &body) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(method);
  h.addData(QByteArrayView("\n"));
  h.addData(path.toUtf8());
  h.addData(QByteArrayView("\n"));
  h.addData(body);
  return h.result();
}

QString OnceKeys::keyFor(const QByteArray &what) {
  if (auto it = keys_.constFind(what); it != keys_.cend()) return *it;
  if (int(order_.size()) >= capacity) {
    keys_.remove(order_.front());
    order_.pop_front();
  }
  const QString key = PendingWrite::newKey();
  keys_.insert(what, key);
  order_.push_back(what);
  return key;
}

void OnceKeys::answered(const QByteArray &what) {
  if (!keys_.remove(what)) return;
  order_.erase(std::find(order_.begin(), order_.end(), what));
}

void OnceKeys::clear() {
  keys_.clear();
  order_.clear();
}

OnceKey::OnceKey(Span span) : keys_(std::make_shared<OnceKeys>(span == Span::write)) {}
OnceKey::~OnceKey() = default;

ApiClient &OnceKey::through(ApiClient &client) { return client.keyedBy(keys_); }

QString OnceKey::keyFor(const QString &method, const QString &path, const Json &body) {
  return keys_->keyFor(OnceKeys::what(method.toUtf8(), path, QByteArray::fromStdString(body.dump())));
}

void OnceKey::forget() { keys_->clear(); }

} // namespace kavrel
