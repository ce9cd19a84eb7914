#include "atlas_checks.h"

#include "features/common/loading_screen.h"
#include "features/shell/deferred_screen.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <cstdio>

namespace kavrel::atlas {

using namespace Qt::StringLiterals;

namespace {

QMutex lock;
QStringList pending;
QStringList refused;
QtMessageHandler previous = nullptr;
int sent = 0; // requests in flight

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (type == QtWarningMsg || type == QtCriticalMsg) {
    QMutexLocker hold(&lock);
    pending << message;
  }
  if (previous) previous(type, context, message);
}

bool visibleIn(const QWidget *w, const QWidget *root) { return w->isVisibleTo(root) && w->window() == root->window(); }

QString shownText(const QWidget *w) {
  QString text;
  if (const auto *label = qobject_cast<const QLabel *>(w)) text = label->text();
  else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) text = button->text();
  else if (const auto *inner = w->findChild<QLabel *>()) text = inner->text();
  if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
  text = text.simplified();
  return text.size() > 48 ? text.left(47) + u"…"_s : text;
}

// "QLabel dueDate "29 Dec 2026"", enough to find the widget.
QString describe(const QWidget *w) {
  QString out = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) out += u" "_s + w->objectName();
  if (const QString text = shownText(w); !text.isEmpty()) out += u" \""_s + text + u"\""_s;
  return out;
}

// Inside a table, a list or a strip that scrolls sideways by design.
bool insideSideways(const QWidget *w, const QWidget *root) {
  for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
    if (qobject_cast<const QAbstractItemView *>(p) || p->property("sideways").toBool()) return true;
  return false;
}

// The width a label's or button's text needs, or nothing when it wraps, elides or has none.
std::optional<int> neededWidth(const QWidget *w) {
  // a widget that answers heights for widths wraps its text
  if (w->property("elides").toBool() || w->hasHeightForWidth()) return std::nullopt;
  QString text;
  if (const auto *label = qobject_cast<const QLabel *>(w)) {
    if (label->wordWrap()) return std::nullopt;
    text = label->text();
  } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
    if (const auto *tool = qobject_cast<const QToolButton *>(w); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
      return std::nullopt;
    text = button->text();
  } else {
    return std::nullopt;
  }
  if (text.trimmed().isEmpty() || text.endsWith(u'…')) return std::nullopt;
  if (const auto *push = qobject_cast<const QPushButton *>(w)) {
    // a push button's size hint holds the style's least width and padding, and its text may run
    // into the padding unseen: it is cut when its text and icon need more than the button
    int needs = 4; // the border and a hair of room
    for (const QString &line : QString(push->text()).remove(QRegularExpression(u"&(?!&)"_s)).split(u'\n'))
      needs = std::max(needs, push->fontMetrics().horizontalAdvance(line) + 4);
    if (!push->icon().isNull()) needs += push->iconSize().width() + 4;
    return needs;
  }
  return w->sizeHint().width();
}

} // namespace

void Messages::install() { previous = qInstallMessageHandler(collect); }

QStringList Messages::take() {
  QMutexLocker hold(&lock);
  return std::exchange(pending, {});
}

bool Messages::isFault(const QString &message) {
  static const QRegularExpression fault(
      u"layout|cannot open|could not (find|open|load|read)|unable to (open|load|read)|no such file|not found|"
      "failed to load|cannot read|qrc:|(^|[\\s'\"(]):/|svg|pixmap|icon|font|painter"_s,
      QRegularExpression::CaseInsensitiveOption);
  return fault.match(message).hasMatch();
}

QCoro::Task<HttpReply> RefusalLog::send(HttpRequest request) {
  const QString what = QString::fromLatin1(request.method) + u" "_s + request.url.path();
  struct InFlight {
    InFlight() { ++sent; }
    ~InFlight() { --sent; }
  } counted;
  HttpReply reply = co_await inner_->send(std::move(request));
  if (reply.status >= 400) refused << what + u" answered "_s + QString::number(reply.status);
  co_return reply;
}

QCoro::Task<std::unique_ptr<HttpStream>> RefusalLog::open(HttpRequest request) { return inner_->open(std::move(request)); }

QStringList RefusalLog::take() { return std::exchange(refused, {}); }

int RefusalLog::inFlight() { return sent; }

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
  // pages with a load of their own say so through two properties
  for (const auto *w : root->findChildren<QWidget *>())
    if (const QString e = w->property("loadError").toString(); !e.isEmpty() && visibleIn(w, root))
      out << u"error state: "_s + e;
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
  for (const auto *bar : root->findChildren<QProgressBar *>())
    if (bar->minimum() == 0 && bar->maximum() == 0 && visibleIn(bar, root)) return true;
  // a spinner that turns for ever is no animation that ends
  for (const auto *animation : root->findChildren<QAbstractAnimation *>())
    if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0) return true;
  return RefusalLog::inFlight() > 0;
}

QStringList layoutFaults(const QWidget *root) {
  QStringList out;
  const int edge = root->width();
  QSet<const QWidget *> past;
  const QList<QWidget *> all = root->findChildren<QWidget *>();
  for (const QWidget *w : all) {
    if (w->isWindow() || !visibleIn(w, root) || w->width() <= 0 || insideSideways(w, root)) continue;
    if (w->mapTo(root, QPoint(w->width(), 0)).x() > edge + 1) past.insert(w);
  }
  for (const QWidget *w : all) {
    // the outermost widget past the edge names the fault; what it holds goes with it
    if (past.contains(w) && !past.contains(w->parentWidget())) {
      // the widget inside that asks for the most room is what to mend
      const QWidget *widest = nullptr;
      for (const QWidget *inner : w->findChildren<QWidget *>())
        if (past.contains(inner) && (!widest || inner->minimumSizeHint().width() > widest->minimumSizeHint().width()) &&
            inner->findChildren<QWidget *>().isEmpty())
          widest = inner;
      out << describe(w) + u" reaches "_s + QString::number(w->mapTo(root, QPoint(w->width(), 0)).x() - edge) +
                 u" px past the window's right edge"_s +
                 (widest ? u" (widest inside: "_s + describe(widest) + u", "_s +
                               QString::number(widest->minimumSizeHint().width()) + u" px)"_s
                         : QString());
    }
    if (w->isWindow() || !visibleIn(w, root) || w->width() <= 0 || past.contains(w)) continue;
    const std::optional<int> needed = neededWidth(w);
    if (needed && *needed > w->width() + 1)
      out << describe(w) + u" is cut: its text needs "_s + QString::number(*needed) + u" px and has "_s +
                 QString::number(w->width());
  }
  return out;
}

QStringList emptyStates(const QWidget *root) {
  static const QRegularExpression named(u"^empty|Empty$|Empty[A-Z_]"_s);
  const auto isEmptyState = [](const QWidget *w) {
    return w->property("emptyState").toBool() || named.match(w->objectName()).hasMatch();
  };
  QStringList out;
  for (const QWidget *w : root->findChildren<QWidget *>()) {
    if (!isEmptyState(w) || !visibleIn(w, root)) continue;
    bool inner = false; // one sentence for an empty state and the title inside it
    for (const QWidget *p = w->parentWidget(); p && p != root && !inner; p = p->parentWidget()) inner = isEmptyState(p);
    if (!inner) out << u"empty state: "_s + describe(w);
  }
  return out;
}

QStringList unreachedRoutes(const QStringList &routes, const QSet<QString> &reached) {
  QStringList out;
  for (const QString &href : routes)
    if (!reached.contains(href)) out << href;
  return out;
}

} // namespace kavrel::atlas
