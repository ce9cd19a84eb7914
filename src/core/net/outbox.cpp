#include "core/net/outbox.h"

#include "core/values/clock.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <stdexcept>

namespace kavrel {

Q_LOGGING_CATEGORY(lcOutbox, "kavrel.outbox")

const QString Outbox::fileName = u"outbox.json"_s;

Outbox::Outbox(ApiClient &client, QString directory, ScopeSource scope, QObject *parent)
    : QObject(parent), client_(client), directory_(std::move(directory)), scope_(std::move(scope)) {}

QString Outbox::defaultDirectory() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString Outbox::filePath() const { return QDir(directory_).filePath(fileName); }

// ---- the file ---------------------------------------------------------------------------

void Outbox::load() {
  // Without a data folder the queue lives in memory only: never a file in the working directory.
  if (loaded_ || directory_.isEmpty()) return;
  const QDateTime loadedAt = Clock::now();
  QList<PendingWrite> fromFile;
  QFile file(filePath());
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) {
      keepAside(u"could not be opened"_s);
    } else {
      const QByteArray text = file.readAll();
      file.close();
      const Json j = tryParseJson(text.constData(), text.constData() + text.size()).value_or(Json());
      if (!j.is_array()) {
        keepAside(u"is not a list of writes"_s);
      } else {
        int unreadable = 0;
        for (const Json &entry : j) {
          auto w = PendingWrite::fromJson(entry, loadedAt);
          if (!w) {
            ++unreadable;
            continue;
          }
          lastId_ = std::max(lastId_, w->id.toLongLong());
          fromFile.append(*w);
        }
        if (unreadable) keepAside(QString::number(unreadable) + u" entries could not be read"_s);
      }
    }
  }
  // Ids name writes for discard and replay, so they must stay unique.
  QSet<QString> seen;
  for (const auto &w : queue_) seen.insert(w.id);
  for (auto &w : fromFile) {
    if (w.id.isEmpty() || seen.contains(w.id)) w.id = newId();
    seen.insert(w.id);
  }
  // Writes queued before the file was read are newer than those in it.
  queue_ = fromFile + queue_;
  loaded_ = true;
  save();
  Q_EMIT changed();
}

void Outbox::keepAside(const QString &why) {
  const QString stamp = Clock::now().toString(u"yyyyMMdd-HHmmss"_s);
  QString aside;
  for (int n = 1; n < 100; ++n) {
    aside = QDir(directory_).filePath(u"outbox-unreadable-"_s + stamp + (n > 1 ? u"-"_s + QString::number(n) : QString()) +
                                      u".json"_s);
    if (!QFile::exists(aside)) break;
  }
  if (QFile::rename(filePath(), aside)) {
    problem_ = u"The saved outbox "_s + why + u"; it was kept as "_s + QFileInfo(aside).fileName() +
               u" and has not been replayed."_s;
  } else {
    // Saving would overwrite the only copy: keep the queue in memory for this run instead.
    storeBlocked_ = true;
    problem_ = u"The saved outbox "_s + why + u" and could not be moved aside; new writes are kept only until the app closes."_s;
  }
  qCWarning(lcOutbox) << "outbox.json" << why;
}

void Outbox::save() {
  if (!loaded_ || storeBlocked_) return;
  Json list = Json::array();
  for (const auto &w : queue_) list.push_back(w.toJson());
  const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
  QDir().mkpath(directory_);
  QSaveFile file(filePath());
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
      !file.commit())
    qCWarning(lcOutbox) << "outbox.json could not be written:" << file.errorString();
}

// ---- the queue --------------------------------------------------------------------------

QString Outbox::newId() {
  lastId_ = std::max(lastId_ + 1, Clock::now().toMSecsSinceEpoch() * 1000);
  return QString::number(lastId_);
}

qsizetype Outbox::indexOf(const QString &id) const {
  for (qsizetype i = 0; i < queue_.size(); ++i)
    if (queue_[i].id == id) return i;
  return -1;
}

qsizetype Outbox::firstInScope(const OutboxScope &scope) const {
  for (qsizetype i = 0; i < queue_.size(); ++i)
    if (queue_[i].scope == scope) return i;
  return -1;
}

QList<PendingWrite> Outbox::waiting() const {
  const OutboxScope scope = scope_();
  QList<PendingWrite> out;
  for (const auto &w : queue_)
    if (w.scope == scope) out.append(w);
  return out;
}

QList<PendingWrite> Outbox::stuck() const {
  QList<PendingWrite> out;
  for (const auto &w : waiting())
    if (w.isStuck()) out.append(w);
  return out;
}

void Outbox::enqueue(QString path, Json body, QString label, OutboxScope scope) {
  PendingWrite w;
  w.id = newId();
  w.path = std::move(path);
  w.body = std::move(body);
  w.label = std::move(label);
  w.queuedAt = Clock::now();
  w.scope = std::move(scope);
  queue_.append(std::move(w));
  save();
  Q_EMIT changed();
}

bool Outbox::discard(const QString &id) {
  const qsizetype i = indexOf(id);
  if (i < 0 || !(queue_[i].scope == scope_())) return false;
  queue_.removeAt(i);
  save();
  Q_EMIT changed();
  return true;
}

QCoro::Task<bool> Outbox::send(QString path, Json body, QString label) {
  OutboxScope scope = scope_();
  // Sent now it would overtake the older writes to the same place and be undone by them.
  const bool behindOthers = std::any_of(queue_.begin(), queue_.end(),
                                        [&](const PendingWrite &w) { return w.path == path && w.scope == scope; });
  if (behindOthers) {
    enqueue(std::move(path), std::move(body), std::move(label), std::move(scope));
    co_return false;
  }
  QPointer self(this);
  std::exception_ptr refusal;
  try {
    co_await client_.post(path, body);
    co_return true;
  } catch (const ApiError &e) {
    // A 2xx whose body could not be read still reached the server.
    if (e.status >= 200 && e.status < 300) co_return true;
    if (e.status >= 1 && e.status <= 499) refusal = std::current_exception();
  } catch (...) {
  }
  if (refusal) std::rethrow_exception(refusal);
  if (self) enqueue(std::move(path), std::move(body), std::move(label), std::move(scope));
  co_return false;
}

QCoro::Task<void> Outbox::replay(const PendingWrite &w) {
  if (w.method == u"POST") co_await client_.post(w.path, w.body);
  else if (w.method == u"PUT") co_await client_.put(w.path, w.body);
  else if (w.method == u"PATCH") co_await client_.patch(w.path, w.body);
  else throw std::invalid_argument("Outbox does not replay " + w.method.toStdString());
}

QCoro::Task<void> Outbox::flush() {
  const OutboxScope scope = scope_();
  if (flushing_ || scope.isEmpty() || firstInScope(scope) < 0) co_return;
  flushing_ = true;
  Q_EMIT changed();
  QPointer self(this);
  while (true) {
    // After a switch of user, school or role the client holds another token.
    if (!(scope_() == scope)) break;
    const qsizetype head = firstInScope(scope);
    if (head < 0 || queue_[head].isStuck()) break;
    const PendingWrite w = queue_[head];
    std::optional<QString> error;
    try {
      co_await replay(w);
    } catch (const ApiError &e) {
      if (e.status < 200 || e.status >= 300) error = e.message;
    } catch (const std::exception &e) {
      error = QString::fromUtf8(e.what());
    } catch (...) {
      error = u"Unknown error"_s;
    }
    if (!self) co_return;
    const qsizetype at = indexOf(w.id); // it may have been discarded meanwhile
    if (!error) {
      if (at >= 0) queue_.removeAt(at);
      save();
      Q_EMIT changed();
      continue;
    }
    if (at >= 0) {
      queue_[at].attempts += 1;
      queue_[at].lastError = error;
    }
    save();
    Q_EMIT changed();
    break;
  }
  flushing_ = false;
  Q_EMIT changed();
}

} // namespace kavrel
