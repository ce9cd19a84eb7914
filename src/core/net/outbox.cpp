#include "core/net/outbox.h"

#include "core/values/clock.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QStandardPaths>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kavrel {

Q_LOGGING_CATEGORY(lcOutbox, "kavrel.outbox")

const QString Outbox::fileName = u"outbox.json"_s;
const QString Outbox::notKept =
    u"The change could not be kept on this computer to send later, so it was not saved. Try again."_s;

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The rename is only durable once the folder's entry is on disk too.
void syncFolder(const QString &directory) {
#ifdef Q_OS_UNIX
  const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#else
  Q_UNUSED(directory);
#endif
}

// A reply that is not the service's (a portal's page) or no answer at all: nothing behind it
// will get through either.
bool endsReplay(const ApiError &e) { return e.status == 0 || e.status >= 500 || (e.status >= 200 && e.status < 300); }
} // namespace

Outbox::Outbox(ApiClient &client, QString directory, ScopeSource scope, QObject *parent)
    : QObject(parent), client_(client), directory_(std::move(directory)), scope_(std::move(scope)) {}

QString Outbox::defaultDirectory() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString Outbox::filePath() const { return QDir(directory_).filePath(fileName); }

// ---- the file ---------------------------------------------------------------------------

void Outbox::load() {
  // Without a data folder the queue lives in memory only: never a file in the working directory.
  if (loaded_ || directory_.isEmpty()) return;
  removeLeftovers();
  const QDateTime loadedAt = Clock::now();
  QList<PendingWrite> fromFile;
  bool normalised = false;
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
          // an entry read with defaults filled in is stored in its full form
          if (w->toJson() != entry) normalised = true;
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
  // The file is written again only when it no longer holds the queue: a start with nothing
  // new skips a write and its sync to disk.
  bool rewrite = normalised || !queue_.isEmpty() || problem_.has_value();
  for (auto &w : fromFile) {
    if (w.id.isEmpty() || seen.contains(w.id)) w.id = newId(), rewrite = true;
    if (w.key.isEmpty()) w.key = PendingWrite::newKey(), rewrite = true;
    seen.insert(w.id);
  }
  // Writes queued before the file was read are newer than those in it.
  queue_ = fromFile + queue_;
  loaded_ = true;
  if (rewrite) save();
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
    problem_ = u"Saved changes could not be read; they were kept in "_s + QDir::toNativeSeparators(aside) + u"."_s;
  } else {
    // Saving would overwrite the only copy: nothing more is stored until it is moved.
    storeBlocked_ = true;
    problem_ = u"Saved changes could not be read; they were kept in "_s + QDir::toNativeSeparators(filePath()) +
               u". Changes that cannot be sent are not kept until that file is moved."_s;
  }
  qCWarning(lcOutbox) << "outbox.json" << why;
}

void Outbox::acknowledgeProblem() {
  if (!problem_) return;
  problem_.reset();
  Q_EMIT changed();
}

// QSaveFile's own temporary files ("outbox.json.XXXXXX") left by a run that ended mid-save.
void Outbox::removeLeftovers() const {
  QDir dir(directory_);
  for (const QString &name : dir.entryList({fileName + u".??????"_s}, QDir::Files | QDir::Hidden))
    dir.remove(name);
}

// True only when the whole queue is on disk. Before loading (or without a folder) the queue
// lives in memory; a file that could not be set aside is never overwritten.
bool Outbox::save() {
  if (directory_.isEmpty() || !loaded_) return true;
  if (storeBlocked_) return false;
  Json list = Json::array();
  for (const auto &w : queue_) list.push_back(w.toJson());
  const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
  // the queue holds pupils' data: the folder is for this user only, also when it was there before
  if (!QDir(directory_).exists()) QDir().mkpath(directory_);
  constexpr auto ownerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  if (QFile::permissions(directory_) & others) QFile::setPermissions(directory_, ownerFolder);
  QSaveFile file(filePath());
  bool whole = file.open(QIODevice::WriteOnly) && file.setPermissions(kOwnerOnly) &&
               file.write(text.data(), qint64(text.size())) == qint64(text.size()) && file.flush();
  // the new file replaces the old one only when every byte of it was written
  if (whole) whole = file.commit();
  else file.cancelWriting();
  if (!whole) {
    qCWarning(lcOutbox) << "outbox.json could not be written:" << file.errorString();
    return false;
  }
  syncFolder(directory_);
  return true;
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

void Outbox::enqueue(QString path, Json body, QString label, QString key, OutboxScope scope) {
  PendingWrite w;
  w.id = newId();
  w.key = std::move(key);
  w.path = std::move(path);
  w.body = std::move(body);
  w.label = std::move(label);
  w.queuedAt = Clock::now();
  w.scope = std::move(scope);
  const QString id = w.id;
  queue_.append(std::move(w));
  if (!save()) {
    // nothing is reported waiting that a restart would not find
    queue_.removeAt(indexOf(id));
    throw ApiError(0, notKept);
  }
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

std::optional<Outbox::LeftOut> Outbox::leftOut(const Json &reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto count = reply.find("skipped");
  if (count == reply.end() || !count->is_number_integer() || count->get<qint64>() <= 0) return std::nullopt;
  LeftOut out;
  out.count = count->get<qint64>();
  if (const auto n = reply.find("skipped_names"); n != reply.end() && n->is_array())
    for (const Json &name : *n)
      if (name.is_string()) out.names << QString::fromStdString(name.get<std::string>());
  if (const auto w = reply.find("skipped_reason"); w != reply.end() && w->is_string())
    out.reason = QString::fromStdString(w->get<std::string>());
  return out;
}

QString Outbox::LeftOut::whom() const {
  if (!names.isEmpty()) return names.join(u", "_s);
  return QString::number(count) + (count == 1 ? u" entry"_s : u" entries"_s);
}

std::optional<QString> Outbox::leftOutNote(const QString &label, const Json &reply) {
  const std::optional<LeftOut> out = leftOut(reply);
  if (!out) return std::nullopt;
  QString whom = out->whom();
  if (!out->reason.isEmpty()) whom += (out->names.size() > 1 ? u" (each "_s : u" ("_s) + out->reason + u")"_s;
  return label + u": not saved for "_s + whom + u"."_s;
}

QCoro::Task<bool> Outbox::send(QString path, Json body, QString label) {
  const std::optional<Json> reply = co_await sendAnswered(std::move(path), std::move(body), std::move(label));
  co_return reply.has_value();
}

QCoro::Task<std::optional<Json>> Outbox::sendAnswered(QString path, Json body, QString label) {
  OutboxScope scope = scope_();
  const QString key = PendingWrite::newKey(); // the first attempt already carries it
  // Sent now it would overtake the older writes to the same place and be undone by them.
  const bool behindOthers = std::any_of(queue_.begin(), queue_.end(),
                                        [&](const PendingWrite &w) { return w.path == path && w.scope == scope; });
  if (behindOthers) {
    enqueue(std::move(path), std::move(body), std::move(label), key, std::move(scope));
    flush(); // runs on: the older writes may get through now
    co_return std::nullopt;
  }
  QPointer self(this);
  std::exception_ptr refusal;
  try {
    Json reply = co_await client_.writeOnce("POST", path, body, key);
    if (self && firstInScope(scope) >= 0) flush(); // the network answers again
    co_return reply;
  } catch (const ApiError &e) {
    // A refusal is the caller's, unless it came after someone else signed in: then the write
    // waits for its owner. A 2xx that is not the service's reply (a portal's page) is not
    // confirmed: it waits, safe to send again under its key.
    const bool ownerLeft = self && e.status == 401 && !(scope_() == scope);
    if (e.status >= 1 && e.status <= 499 && !(e.status >= 200 && e.status < 300) && !ownerLeft)
      refusal = std::current_exception();
  } catch (...) {
  }
  if (refusal) std::rethrow_exception(refusal);
  if (!self) throw ApiError(0, notKept);
  enqueue(std::move(path), std::move(body), std::move(label), key, std::move(scope));
  co_return std::nullopt;
}

QCoro::Task<Json> Outbox::replay(const PendingWrite &w) {
  if (w.method != u"POST" && w.method != u"PUT" && w.method != u"PATCH")
    throw std::invalid_argument("Outbox does not replay " + w.method.toStdString());
  co_return co_await client_.writeOnce(w.method.toLatin1(), w.path, w.body, w.key);
}

QCoro::Task<void> Outbox::flush() {
  const OutboxScope scope = scope_();
  if (flushing_ || scope.isEmpty() || firstInScope(scope) < 0) co_return;
  flushing_ = true;
  Q_EMIT changed();
  QPointer self(this);
  QSet<QString> tried;
  QSet<QString> held; // paths whose older write did not go: the later ones keep their order
  while (true) {
    // After a switch of user, school or role the client holds another token.
    if (!(scope_() == scope)) break;
    std::optional<PendingWrite> next;
    for (const PendingWrite &w : queue_) {
      if (!(w.scope == scope) || tried.contains(w.id) || held.contains(w.path)) continue;
      if (w.isStuck()) {
        held.insert(w.path);
        continue;
      }
      next = w;
      break;
    }
    if (!next) break;
    const PendingWrite w = *next;
    tried.insert(w.id);
    std::optional<QString> error;
    std::optional<QString> leftOut;
    bool stop = false;
    try {
      leftOut = leftOutNote(w.label, co_await replay(w));
    } catch (const ApiError &e) {
      error = e.message;
      stop = endsReplay(e);
    } catch (const std::exception &e) {
      error = QString::fromUtf8(e.what());
    } catch (...) {
      error = u"Unknown error"_s;
    }
    if (!self) co_return;
    const qsizetype at = indexOf(w.id); // it may have been discarded meanwhile
    if (!error) {
      if (at >= 0) queue_.removeAt(at);
      // the write went, but not whole: told once, as the banner tells a file it could not read
      if (leftOut) problem_ = problem_ ? *problem_ + u" "_s + *leftOut : *leftOut;
      save(); // a write left on disk is sent again under its key: stored once
      Q_EMIT changed();
      continue;
    }
    // a refusal that came after someone else signed in is not this write's failure
    if (!(scope_() == scope)) break;
    if (at >= 0) {
      queue_[at].attempts += 1;
      queue_[at].lastError = error;
    }
    save();
    Q_EMIT changed();
    if (stop) break;
    held.insert(w.path);
  }
  flushing_ = false;
  Q_EMIT changed();
}

} // namespace kavrel
