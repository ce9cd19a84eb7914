/*
 * Asks the keychain backend first and lets reached() sort the reply: usable, unreachable, in which
 * case memory takes over for the rest of the run, or failed, which throws. The names of written
 * entries gather in index_, which is loaded on first need and saved when a name is added or
 * removed. Other calls may run at every co_await and change inMemory_ or index_, so both are
 * looked at again after a wait.
 */
#include "platform/keychain_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcKeychain, "kavrel.keychain")

namespace kavrel {

using namespace Qt::StringLiterals;
using Status = KeychainBackend::Status;

const QString KeychainStorage::indexKey = u"kavrel.keychain.index"_s;

namespace {

// Text that is not a JSON array gives an empty list, and entries that are not strings are dropped.
QStringList parseIndex(const QString &text) {
  QStringList keys;
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  for (const auto &v : doc.array())
    if (v.isString() && !keys.contains(v.toString())) keys << v.toString();
  return keys;
}

QString indexText(const QStringList &keys) {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

} // namespace

KeychainStorage::KeychainStorage(std::unique_ptr<KeychainBackend> backend) : backend_(std::move(backend)) {}

// A notFound reply counts as reached, so callers that care must test for it. Nothing sets
// inMemory_ back to false.
bool KeychainStorage::reached(const KeychainBackend::Reply &reply) {
  if (reply.status == Status::unreachable) {
    if (!inMemory_)
      qCInfo(lcKeychain) << "no keychain service answered; secrets are kept in memory for this run";
    inMemory_ = true;
    return false;
  }
  // Only the status is told: keys and values stay out of logs and messages.
  if (reply.status == Status::failed) throw std::runtime_error("The keychain refused the request.");
  return true;
}

QCoro::Task<std::optional<QString>> KeychainStorage::read(QString key) {
  if (!inMemory_) {
    const auto reply = co_await backend_->read(key);
    if (reached(reply)) {
      if (reply.status == Status::notFound) co_return std::nullopt;
      co_return QString(reply.value);
    }
  }
  co_return co_await memory_.read(key);
}

QCoro::Task<bool> KeychainStorage::loadIndex() {
  // A refused read throws and leaves index_ unset, so the next call tries again.
  if (index_) co_return true;
  const auto reply = co_await backend_->read(indexKey);
  if (!reached(reply)) co_return false;
  // A load that ran alongside may have set (and grown) the index meanwhile.
  if (!index_) index_ = reply.status == Status::ok ? parseIndex(reply.value) : QStringList{};
  co_return true;
}

QCoro::Task<void> KeychainStorage::saveIndex() {
  // One writer at a time; a change made while it writes is written by the same loop.
  if (savingIndex_) {
    indexDirty_ = true;
    co_return;
  }
  savingIndex_ = true;
  try {
    do {
      indexDirty_ = false;
      // The text is built anew each round: if "b" is appended while ["a"] is being written, the
      // next round writes ["a","b"].
      const QString text = indexText(index_.value_or(QStringList{}));
      const auto reply = co_await backend_->write(indexKey, text);
      if (!reached(reply)) break;
    } while (indexDirty_);
  } catch (...) {
    // Left set, the flag would make every later call only mark the index dirty, with no loop
    // running to write it.
    savingIndex_ = false;
    throw;
  }
  savingIndex_ = false;
}

QCoro::Task<void> KeychainStorage::write(QString key, QString value) {
  if (!inMemory_) {
    const auto reply = co_await backend_->write(key, value);
    if (reached(reply)) {
      // The index entry does not list itself; removeAll() deletes it separately.
      if (key == indexKey) co_return;
      const bool loaded = co_await loadIndex();
      if (loaded && !index_->contains(key)) {
        index_->append(key);
        co_await saveIndex();
      }
      // The keychain may have become unreachable during the index work; the value then goes to
      // memory too, where reads now look.
      if (!inMemory_) co_return;
    }
  }
  co_await memory_.write(key, value);
}

QCoro::Task<void> KeychainStorage::remove(QString key) {
  memory_.values.remove(key);
  if (inMemory_) co_return;
  // The entry goes before its name, so a refused removal leaves the name listed for removeAll().
  const auto reply = co_await backend_->remove(key);
  if (!reached(reply)) co_return;
  const bool loaded = co_await loadIndex();
  if (loaded && index_->removeAll(key) > 0) co_await saveIndex();
}

QCoro::Task<void> KeychainStorage::removeAll() {
  memory_.values.clear();
  if (inMemory_) co_return;
  // A sign-out must never leave the refresh token behind: the client's own keys go even when the
  // index cannot be read; only what the index alone names waits for a later sign-out.
  bool indexed = false;
  try {
    indexed = co_await loadIndex();
  } catch (const std::runtime_error &) {
  }
  if (inMemory_) co_return;
  // A copy, because the loop takes names out of index_ as it goes.
  QStringList keys = indexed ? *index_ : QStringList{};
  for (const QString &key : clientSecureKeys())
    if (!keys.contains(key)) keys << key;
  bool refused = false;
  for (const QString &key : keys) {
    const auto reply = co_await backend_->remove(key);
    if (reply.status == Status::unreachable) {
      reached(reply);
      co_return;
    }
    // One refusal does not stop the rest: with a, b and c where b is refused, a and c are deleted,
    // b stays in index_, and the throw below keeps the stored index for another try.
    if (reply.status == Status::failed) {
      refused = true;
      continue;
    }
    if (index_) index_->removeAll(key);
  }
  if (refused) throw std::runtime_error("The keychain refused the request.");
  if (!indexed) co_return;
  const auto reply = co_await backend_->remove(indexKey);
  if (reached(reply)) index_ = QStringList{};
}

} // namespace kavrel
