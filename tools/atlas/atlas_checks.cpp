#include "atlas_checks.h"

#include "features/common/loading_screen.h"
#include "features/shell/deferred_screen.h"

#include <QFile>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QRegularExpression>
#include <cstdio>

namespace kavrel::atlas {

using namespace Qt::StringLiterals;

namespace {

QMutex lock;
QStringList pending;
QStringList refused;
QtMessageHandler previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (type == QtWarningMsg || type == QtCriticalMsg) {
    QMutexLocker hold(&lock);
    pending << message;
  }
  if (previous) previous(type, context, message);
}

bool visibleIn(const QWidget *w, const QWidget *root) { return w->isVisibleTo(root) && w->window() == root->window(); }

} // namespace

void Messages::install() { previous = qInstallMessageHandler(collect); }

QStringList Messages::take() {
  QMutexLocker hold(&lock);
  return std::exchange(pending, {});
}

bool Messages::isFault(const QString &message) {
  static const QRegularExpression fault(
      u"layout|cannot open|could not (find|open|load|read)|unable to (open|load|read)|no such file|not found|"
      "failed to load|cannot read|qrc:|(^|[\\s'\"(]):/|svg|pixmap|icon|font"_s,
      QRegularExpression::CaseInsensitiveOption);
  return fault.match(message).hasMatch();
}

QCoro::Task<HttpReply> RefusalLog::send(HttpRequest request) {
  const QString what = QString::fromLatin1(request.method) + u" "_s + request.url.path();
  HttpReply reply = co_await inner_->send(std::move(request));
  if (reply.status >= 400) refused << what + u" answered "_s + QString::number(reply.status);
  co_return reply;
}

QCoro::Task<std::unique_ptr<HttpStream>> RefusalLog::open(HttpRequest request) { return inner_->open(std::move(request)); }

QStringList RefusalLog::take() { return std::exchange(refused, {}); }

Allowed Allowed::read(const QString &path, QString &trouble) {
  Allowed out;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    trouble = u"cannot read the allow-list "_s + path;
    return out;
  }
  int number = 0;
  for (const QByteArray &raw : file.readAll().split('\n')) {
    ++number;
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype gap = line.indexOf(u' ');
    const QString reason = gap < 0 ? QString() : line.mid(gap + 1).trimmed();
    if (reason.isEmpty()) {
      trouble = path + u":"_s + QString::number(number) + u": an allowed screen needs its reason"_s;
      return out;
    }
    out.reasons_[line.left(gap)] = reason;
  }
  return out;
}

std::optional<QString> Allowed::reasonFor(const QString &what) {
  auto it = reasons_.find(what);
  if (it == reasons_.end()) return std::nullopt;
  used_.insert(what);
  return it->second;
}

QStringList Allowed::unused() const {
  QStringList out;
  for (const auto &[what, reason] : reasons_)
    if (!used_.contains(what)) out << what;
  return out;
}

QStringList failureStates(const QWidget *root) {
  QStringList out;
  for (const auto *screen : root->findChildren<LoadingScreen *>())
    if (visibleIn(screen, root) && screen->error()) out << u"error state: "_s + *screen->error();
  static const std::pair<const char *, const char *> pages[] = {
      {"tabNotBuilt", "the not-built page"},       {"notInAppYet", "the not-built page"},
      {"deferredFailed", "its feature group did not load"}, {"deferredNotWired", "its feature group has no screen for it"},
  };
  for (const auto &[name, what] : pages)
    for (const auto *w : root->findChildren<QWidget *>(QString::fromLatin1(name)))
      if (visibleIn(w, root)) out << QString::fromLatin1(what);
  return out;
}

bool stillLoading(const QWidget *root) {
  for (const auto *screen : root->findChildren<LoadingScreen *>())
    if (visibleIn(screen, root) && screen->busy()) return true;
  for (const auto *w : root->findChildren<QWidget *>())
    if (w->property("loading").toBool() && visibleIn(w, root)) return true;
  for (const auto *deferred : root->findChildren<DeferredScreen *>())
    if (visibleIn(deferred, root) && deferred->state() == DeferredScreen::State::loading) return true;
  return false;
}

} // namespace kavrel::atlas
