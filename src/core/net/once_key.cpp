#include "core/net/once_key.h"

#include "core/net/api_client.h"
#include "core/net/once_hold.h"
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

namespace {
using Reason = std::function<std::optional<QString>(const QByteArray &)>;
// The reasons owners gave, by their key; and the same by the key set a write carries, which may
// outlive its key while a write is under way (expired sets are dropped as they are found).
QHash<const OnceKey *, Reason> &reasonsByKey() {
  static QHash<const OnceKey *, Reason> held;
  return held;
}
std::vector<std::pair<std::weak_ptr<OnceKeys>, Reason>> &reasonsByKeys() {
  static std::vector<std::pair<std::weak_ptr<OnceKeys>, Reason>> held;
  return held;
}
} // namespace

void holdBackWrites(const OnceKey &key, std::function<std::optional<QString>(const QByteArray &body)> why) {
  reasonsByKey().insert(&key, std::move(why));
}

std::optional<QString> heldBack(const OnceKeys &keys, const QByteArray &body) {
  auto &held = reasonsByKeys();
  std::erase_if(held, [](const auto &entry) { return entry.first.expired(); });
  for (const auto &[set, why] : held)
    if (set.lock().get() == &keys) return why ? why(body) : std::nullopt;
  return std::nullopt;
}

OnceKey::OnceKey(Span span) : keys_(std::make_shared<OnceKeys>(span == Span::write)) {}
OnceKey::~OnceKey() {
  reasonsByKey().remove(this);
  std::erase_if(reasonsByKeys(), [this](const auto &entry) { return entry.first.lock() == keys_; });
}

ApiClient &OnceKey::through(ApiClient &client) {
  // every write through the view is a write of these keys: it carries their owner's reason
  if (const auto it = reasonsByKey().constFind(this); it != reasonsByKey().cend()) {
    auto &held = reasonsByKeys();
    if (std::none_of(held.cbegin(), held.cend(), [this](const auto &entry) { return entry.first.lock() == keys_; }))
      held.emplace_back(keys_, *it);
  }
  return client.keyedBy(keys_);
}

QString OnceKey::keyFor(const QString &method, const QString &path, const Json &body) {
  return keys_->keyFor(OnceKeys::what(method.toUtf8(), path, QByteArray::fromStdString(body.dump())));
}

void OnceKey::forget() { keys_->clear(); }

} // namespace kavrel
