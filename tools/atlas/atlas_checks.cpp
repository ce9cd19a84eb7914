#include "atlas_checks.h"

#include "features/common/loading_screen.h"
#include "features/shell/deferred_screen.h"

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
  for (const auto *deferred : root->findChildren<DeferredScreen *>())
    if (visibleIn(deferred, root) && deferred->state() == DeferredScreen::State::loading) return true;
  return false;
}

} // namespace kavrel::atlas
