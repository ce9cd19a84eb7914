#include "atlas_checks.h"
#include "request_log.h"

#include "features/common/kv_controls.h"
#include "features/common/loading_screen.h"
#include "features/shell/deferred_screen.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTime>
#include <QLocale>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTextBrowser>
#include "features/common/snack.h"
#include <QLabel>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace kavrel::atlas {

using namespace Qt::StringLiterals;

namespace {

QMutex lock;
QStringList pending;
QStringList refused;
QtMessageHandler previous = nullptr;
int sent = 0; // requests in flight
bool holding = false;
QStringList held;
bool watching = false;         // writes are noted only while a press is watched
std::vector<SentWrite> writes; // those noted since the last take
size_t writeRound = 0;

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
  if (text.trimmed().isEmpty()) return std::nullopt;
  // a label that ends in "…" was cut to fit; a button's own text may end in one ("Pay ₹30,000 ·
  // Tuition Fee — Ter…") and still be cut by a button too narrow for it
  if (text.endsWith(u'…') && !qobject_cast<const QPushButton *>(w)) return std::nullopt;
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

// Inside what the user types into: a line, a number or date field, a combo box typed into.
bool typedInto(const QWidget *w, const QWidget *root) {
  for (const QWidget *p = w; p && p != root; p = p->parentWidget()) {
    if (qobject_cast<const QLineEdit *>(p) || qobject_cast<const QAbstractSpinBox *>(p)) return true;
    if (const auto *combo = qobject_cast<const QComboBox *>(p); combo && combo->isEditable()) return true;
  }
  return false;
}

QString plain(QString text) {
  if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
  return text.simplified();
}

// The texts a user reads in each visible widget of `root` and does not type: a label's, a
// button's, the chosen item of a combo box, the cells of a table or a list (its first rows).
void eachReadText(const QWidget *root, const std::function<void(const QWidget *, const QString &)> &take) {
  for (const QWidget *w : root->findChildren<QWidget *>()) {
    if (!visibleIn(w, root) || typedInto(w, root)) continue;
    if (const auto *label = qobject_cast<const QLabel *>(w)) take(w, plain(label->text()));
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) take(w, plain(button->text()));
    else if (const auto *combo = qobject_cast<const QComboBox *>(w)) take(w, plain(combo->currentText()));
    else if (const auto *view = qobject_cast<const QAbstractItemView *>(w); view && view->model() && !qobject_cast<const QHeaderView *>(w)) {
      const QAbstractItemModel *model = view->model();
      const auto *table = qobject_cast<const QTableView *>(view);
      for (int r = 0; r < std::min(model->rowCount(view->rootIndex()), 200); ++r)
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
          if (table && (table->isColumnHidden(c) || table->isRowHidden(r))) continue;
          // a date held as a date is written by the view's locale, not as digits
          const QVariant v = model->index(r, c, view->rootIndex()).data(Qt::DisplayRole);
          if (v.typeId() == QMetaType::QString) take(w, plain(v.toString()));
        }
    }
  }
}

// The room a combo box's field gives its chosen text, and whether that text needs more.
std::optional<QString> comboCut(const QComboBox *combo) {
  if (combo->isEditable() || combo->property("elides").toBool()) return std::nullopt;
  const QString text = combo->currentText();
  if (text.trimmed().isEmpty() || text.endsWith(u'…')) return std::nullopt;
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = false;
  option.currentText = text;
  option.currentIcon = combo->itemIcon(combo->currentIndex());
  option.iconSize = combo->iconSize();
  const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  int needs = combo->fontMetrics().horizontalAdvance(text) + 2;
  if (!option.currentIcon.isNull()) needs += option.iconSize.width() + 4;
  if (needs <= field.width() + 1) return std::nullopt;
  return u" is cut: its chosen text needs "_s + QString::number(needs) + u" px and its field has "_s + QString::number(field.width());
}

// The viewport of the nearest scroll area holding `w` that cuts what passes its right edge:
// one that does not scroll sideways.
const QWidget *cuttingViewport(const QWidget *w, const QWidget *root) {
  for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
    const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
    if (!area || area->viewport() != p) continue;
    if (qobject_cast<const QAbstractItemView *>(area) || area->property("sideways").toBool()) return nullptr;
    if (area->horizontalScrollBar()->isVisible()) return nullptr;
    return p;
  }
  return nullptr;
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
  const bool write = request.method != "GET" && request.method != "HEAD";
  std::optional<size_t> at;
  if (write && watching) {
    const QByteArray bearer = request.header("Authorization");
    writes.push_back({request.method, request.url.path(QUrl::FullyEncoded) + (request.url.hasQuery() ? u"?"_s + request.url.query(QUrl::FullyEncoded) : QString()),
                      request.body, request.header("Idempotency-Key"),
                      bearer.startsWith("Bearer ") ? bearer.mid(7) : QByteArray(), 0, {}});
    at = writes.size() - 1;
  }
  if (holding && write) {
    held << what;
    RequestLog::note(request.method, request.url.path(), 0);
    co_return HttpReply{409, R"({"message":"The atlas does not send writes while it opens dialogs."})"};
  }
  struct InFlight {
    InFlight() { ++sent; }
    ~InFlight() { --sent; }
  } counted;
  const QByteArray method = request.method, sentBody = request.body;
  const QString path = request.url.path();
  const QString withQuery = request.url.hasQuery() ? path + u'?' + request.url.query(QUrl::FullyEncoded) : path;
  // a take while it was in flight drops it: it belongs to no press any more
  const size_t round = writeRound;
  HttpReply reply = co_await inner_->send(std::move(request));
  if (at && round == writeRound && *at < writes.size()) {
    writes[*at].status = reply.status;
    writes[*at].reply = reply.body;
  }
  RequestLog::note(method, path, reply.status);
  RequestLog::reply(method, withQuery, sentBody, reply.status, reply.body);
  if (reply.status >= 400) refused << what + u" answered "_s + QString::number(reply.status);
  co_return reply;
}

QCoro::Task<std::unique_ptr<HttpStream>> RefusalLog::open(HttpRequest request) {
  const QByteArray method = request.method;
  const QString path = request.url.path();
  std::unique_ptr<HttpStream> stream = co_await inner_->open(std::move(request));
  if (stream) RequestLog::note(method, path, stream->status());
  co_return stream;
}

QStringList RefusalLog::take() { return std::exchange(refused, {}); }

int RefusalLog::inFlight() { return sent; }

void RefusalLog::holdWrites(bool on) { holding = on; }

QStringList RefusalLog::takeHeld() { return std::exchange(held, {}); }

void RefusalLog::watchWrites(bool on) {
  watching = on;
  ++writeRound;
  writes.clear();
}

std::vector<SentWrite> RefusalLog::takeWrites() {
  ++writeRound;
  return std::exchange(writes, {});
}

namespace {

// The words a reason starts with, the kind of fault they excuse; "at times" excuses any.
struct KindWords {
  const char16_t *words;
  std::optional<FaultKind> kind;
};
constexpr KindWords kindWords[] = {{u"dates as digits", FaultKind::dates}, {u"status words", FaultKind::codes},
                                   {u"one list page", FaultKind::scroll},  {u"unreachable", FaultKind::unreached},
                                   {u"unmended", FaultKind::layout},       {u"its own", FaultKind::form},
                                   {u"at times", std::nullopt}};

QString keyOf(const QString &what, const char16_t *words) { return what + u' ' + QString::fromUtf16(words); }

} // namespace

Allowed Allowed::read(const QString &path, QString &trouble, bool byKind) {
  Allowed out;
  out.byKind_ = byKind;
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
    const QString at = path + u":"_s + QString::number(number) + u": "_s;
    if (reason.isEmpty()) {
      trouble = at + u"an allowed screen needs its reason"_s;
      return out;
    }
    const QString what = line.left(gap);
    if (!byKind) {
      out.entries_[what] = {reason, std::nullopt, !reason.startsWith(u"at times"_s)};
      continue;
    }
    const KindWords *named = nullptr;
    for (const KindWords &k : kindWords)
      if (reason.startsWith(QString::fromUtf16(k.words) + u':')) named = &k;
    if (!named) {
      QStringList words;
      for (const KindWords &k : kindWords) words << u"\""_s + QString::fromUtf16(k.words) + u"\""_s;
      trouble = at + u"a reason starts with the kind of fault it excuses and a colon: "_s + words.join(u", "_s);
      return out;
    }
    const QString key = keyOf(what, named->words);
    if (out.entries_.contains(key)) {
      trouble = at + what + u" is allowed for "_s + QString::fromUtf16(named->words) + u" twice"_s;
      return out;
    }
    out.entries_[key] = {reason, named->kind, named->kind.has_value()};
  }
  return out;
}

std::optional<QString> Allowed::reasonFor(const QString &what) {
  auto it = entries_.find(what);
  if (it == entries_.end()) return std::nullopt;
  used_.insert(what);
  return it->second.reason;
}

std::optional<QString> Allowed::reasonFor(const QString &what, FaultKind kind) {
  if (!byKind_) return reasonFor(what);
  for (const KindWords &k : kindWords) {
    if (k.kind && *k.kind != kind) continue;
    const QString key = keyOf(what, k.words);
    if (auto it = entries_.find(key); it != entries_.end()) {
      used_.insert(key);
      return it->second.reason;
    }
  }
  return std::nullopt;
}

void Allowed::markUsed(const QString &key) {
  if (entries_.contains(key)) used_.insert(key);
}

QStringList Allowed::used() const {
  QStringList out(used_.cbegin(), used_.cend());
  out.sort();
  return out;
}

QStringList Allowed::unused() const {
  QStringList out;
  // an "at times" entry names a failure that comes from outside (an address this machine
  // cannot reach answers sooner or later), so a passing run does not make it stale
  for (const auto &[key, entry] : entries_)
    if (!used_.contains(key) && entry.stales) out << key;
  return out;
}

QString describe(const QWidget *w) {
  QString out = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) out += u" "_s + w->objectName();
  if (const QString text = shownText(w); !text.isEmpty()) out += u" \""_s + text + u"\""_s;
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
    if (const QWidget *viewport = cuttingViewport(w, root)) {
      const int over = w->mapTo(viewport, QPoint(w->width(), 0)).x() - viewport->width();
      // the outermost widget that passes names the fault
      const QWidget *parent = w->parentWidget();
      const bool parentPasses = parent != viewport && cuttingViewport(parent, root) == viewport &&
                                parent->mapTo(viewport, QPoint(parent->width(), 0)).x() - viewport->width() > 1;
      if (over > 1 && !parentPasses && !insideSideways(w, viewport)) {
        out << describe(w) + u" is cut: it reaches "_s + QString::number(over) + u" px past the scroll area it sits in"_s;
        continue;
      }
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
      if (const std::optional<QString> cut = comboCut(combo)) out << describe(w) + u" \""_s + combo->currentText() + u"\""_s + *cut;
    const std::optional<int> needed = neededWidth(w);
    if (needed && *needed > w->width() + 1)
      out << describe(w) + u" is cut: its text needs "_s + QString::number(*needed) + u" px and has "_s +
                 QString::number(w->width());
  }
  return out;
}

namespace {

bool primary(const QPushButton *b) {
  return b->isDefault() || b->property("kind").toString() == u"filled" || b->objectName() == u"submit";
}

// The part of `b` the user can see once every scroll area holding it is scrolled its way, in
// the coordinates of its window; empty when a parent that does not scroll hides all of it.
QRect reachableRect(const QWidget *b) {
  QRect r = b->rect();
  for (const QWidget *w = b; !w->isWindow(); w = w->parentWidget()) {
    const QWidget *p = w->parentWidget();
    r.translate(w->pos());
    const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
    if (area && area->viewport() == p) {
      // scrolled into the viewport as far as the viewport's size lets it
      const QRect view = p->rect();
      r.setSize(r.size().boundedTo(view.size()));
      r.moveLeft(std::clamp(r.left(), view.left(), view.right() - r.width() + 1));
      r.moveTop(std::clamp(r.top(), view.top(), view.bottom() - r.height() + 1));
    }
    r &= p->rect();
    if (r.isEmpty()) return {};
  }
  return r;
}

// How far below what the nearest scroll area holding `b` shows its bottom lies, unscrolled; nothing
// where it shows whole or no scroll area of `window` holds it.
std::optional<int> belowView(const QWidget *b, const QWidget *window) {
  for (const QWidget *p = b->parentWidget(); p && p != window; p = p->parentWidget())
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p) {
      const int bottom = b->mapTo(p, QPoint(0, b->height())).y();
      if (area->verticalScrollBar()->value() != 0 || bottom <= p->height()) return std::nullopt;
      return bottom - p->height();
    }
  return std::nullopt;
}

} // namespace

QStringList reachFaults(const QWidget *root) {
  QStringList out;
  const QWidget *window = root->window();
  // a sheet rises over its host window, whose edges are the user's
  const QWidget *host = window->parentWidget() ? window->parentWidget()->window() : window;
  const QRect edges(host->mapToGlobal(QPoint(0, 0)), host->size());
  for (const QPushButton *b : root->findChildren<QPushButton *>()) {
    if (!visibleIn(b, root) || !primary(b) || b->width() <= 0 || b->height() <= 0) continue;
    const QRect seen = reachableRect(b);
    const QRect onScreen = seen.isEmpty() ? QRect() : QRect(window->mapToGlobal(seen.topLeft()), seen.size()) & edges;
    if (onScreen.size() == b->size()) {
      // a sheet keeps its main button in sight where the window has room to grow it: it and all
      // it hides down to the button stay within 85% of the window, below the tallest a sheet rises
      // (a sheet opened from a sheet rises over the window under both)
      const QWidget *under = window;
      while (under->parentWidget()) under = under->parentWidget()->window();
      const std::optional<int> hidden = window != under ? belowView(b, window) : std::nullopt;
      if (hidden && (window->height() + *hidden) * 100 <= under->height() * 85)
        out << describe(b) + u" is out of sight until scrolled: the sheet opens "_s + QString::number(window->height()) +
                   u" px tall in a "_s + QString::number(under->height()) + u" px window, "_s + QString::number(*hidden) +
                   u" px short of showing it"_s;
      continue;
    }
    const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
    QString where;
    if (at.bottom() > edges.bottom()) where = QString::number(at.bottom() - edges.bottom()) + u" px below the window"_s;
    else if (at.right() > edges.right()) where = QString::number(at.right() - edges.right()) + u" px past the window's right edge"_s;
    else where = u"cut off by a parent that does not scroll"_s;
    out << describe(b) + u" is out of reach: "_s + where;
  }
  return out;
}

QStringList dialogFaults(const QWidget *dialog, const QWidget *window) {
  QStringList out;
  const QRect edges(window->mapToGlobal(QPoint(0, 0)), window->size());
  const QRect at = dialog->frameGeometry();
  if (at.width() > edges.width() + 1)
    out << describe(dialog) + u" is "_s + QString::number(at.width()) + u" px wide in a window "_s + QString::number(edges.width()) +
               u" px wide"_s;
  // a popup is a window of its own that the desktop keeps on screen; a dialog lies over the window
  else if (qobject_cast<const QDialog *>(dialog) && (at.left() < edges.left() - 1 || at.right() > edges.right() + 1))
    out << describe(dialog) + u" reaches "_s + QString::number(std::max(edges.left() - at.left(), at.right() - edges.right())) +
               u" px past the window's edge"_s;
  if (dialog->testAttribute(Qt::WA_TranslucentBackground) && dialog->mask().isEmpty())
    out << describe(dialog) + u" is translucent without a mask: its unpainted corners show black where no compositor draws them"_s;
  return out;
}

namespace {

// What a line edit keeps around its text: its frame, the style sheet's padding and border,
// its text margins and the two pixels either side Qt keeps; its text shows whole only in the rest.
int lineTextRoom(const QLineEdit *line) {
  QStyleOptionFrame opt;
  opt.initFrom(line);
  opt.rect = line->rect();
  opt.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, line) : 0;
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  opt.features = QStyleOptionFrame::None;
  const QRect contents = line->style()->subElementRect(QStyle::SE_LineEditContents, &opt, line);
  const QMargins text = line->textMargins();
  // an icon inside the field (a search glass, a clear button) takes its room from the text
  int icons = 0;
  for (const QWidget *side : line->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (side->isVisibleTo(line) && qobject_cast<const QAbstractButton *>(side)) icons += side->width() + 4;
  return line->width() - contents.width() + text.left() + text.right() + 4 + icons;
}

} // namespace

QString fieldCaption(const QWidget *field, const QWidget *root) {
  if (const auto *holder = qobject_cast<const FieldLabel *>(field->parentWidget()); holder && holder->child() == field)
    return holder->caption();
  for (const QLabel *label : root->findChildren<QLabel *>())
    if (label->buddy() == field && label->isVisibleTo(root)) return plain(label->text());
  return {};
}

QStringList fieldFaults(const QWidget *root) {
  QStringList out;
  // a narrow window gives what it has, less a margin either side
  const QWidget *window = root->window();
  const int room = window->width() - 32;
  // a dialog narrower than the window it opens over could grow to it
  const QWidget *host = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  const int growth = host ? std::max(0, host->width() - 16 - window->width()) : 0;
  for (const QWidget *w : root->findChildren<QWidget *>()) {
    const auto *line = qobject_cast<const QLineEdit *>(w);
    const auto *plainEdit = qobject_cast<const QPlainTextEdit *>(w);
    const auto *richEdit = qobject_cast<const QTextEdit *>(w);
    const bool field = line || qobject_cast<const QAbstractSpinBox *>(w) || (plainEdit && !plainEdit->isReadOnly()) ||
                       (richEdit && !richEdit->isReadOnly()) || qobject_cast<const QComboBox *>(w);
    if (!field || !visibleIn(w, root) || insideSideways(w, root)) continue;
    // the line inside a combo box or a number field is measured as its box
    if (line && (qobject_cast<const QComboBox *>(w->parentWidget()) || qobject_cast<const QAbstractSpinBox *>(w->parentWidget())))
      continue;
    const QFontMetrics fm = w->fontMetrics();
    QString what;
    int needs = 4 * fm.averageCharWidth() + 12;
    const QString placeholder = line ? line->placeholderText() : QString();
    if (placeholder.size() > 0 && lineTextRoom(line) + fm.horizontalAdvance(placeholder) > needs) {
      needs = lineTextRoom(line) + fm.horizontalAdvance(placeholder);
      what = u"its placeholder \""_s + placeholder + u"\""_s;
    }
    if (const QString caption = fieldCaption(w, root); !caption.isEmpty()) {
      const FieldLabel *holder = qobject_cast<const FieldLabel *>(w->parentWidget());
      const int captionNeeds = QFontMetrics(holder ? holder->font() : w->font()).horizontalAdvance(caption) + 4;
      if (captionNeeds > needs) {
        needs = captionNeeds;
        what = u"its caption \""_s + caption + u"\""_s;
      }
    }
    // a scroll bar beside the field takes its width from what the window gives
    int bar = 0;
    for (const QWidget *p = w->parentWidget(); p && p != window && !bar; p = p->parentWidget())
      if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p); area && area->verticalScrollBar()->isVisible())
        bar = area->verticalScrollBar()->width();
    needs = std::min(needs, std::max(room, std::min(w->width() + growth, host ? host->width() - 32 : room)) - bar);
    if (w->width() + 1 >= needs) continue;
    out << describe(w) + u" is squashed: "_s + QString::number(w->width()) + u" px wide, and "_s +
               (what.isEmpty() ? u"a few letters"_s : what) + u" needs "_s + QString::number(needs);
  }
  return out;
}

QStringList dateFaults(const QWidget *root) {
  // a year, a month and maybe a day: "2026-04", "2026-04-05"; "2026-27" is a school year
  static const QRegularExpression digits(u"(?<![\\w-])(?:19|20)\\d\\d-(?:0[1-9]|1[0-2])(?:-(?:0[1-9]|[12]\\d|3[01]))?(?![\\d-])"_s);
  QStringList out;
  QSet<const QWidget *> named;
  eachReadText(root, [&](const QWidget *w, const QString &text) {
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch() || named.contains(w)) return;
    named.insert(w);
    out << describe(w) + u" writes a date as digits: \""_s + (text.size() > 60 ? text.left(59) + u"…"_s : text) + u"\""_s;
  });
  return out;
}

QStringList rawCodeFaults(const QWidget *root) {
  static const QRegularExpression code(u"^[a-z][a-z0-9]*(?:_[a-z0-9]+)*$"_s);
  QStringList out;
  QSet<const QWidget *> named;
  eachReadText(root, [&](const QWidget *w, const QString &text) {
    if (named.contains(w)) return;
    for (const QString &part : text.split(u" · "_s)) {
      const QString word = part.trimmed();
      // short words ("or", "to", "km") are words
      if (word.size() < 3 || !code.match(word).hasMatch()) continue;
      named.insert(w);
      out << describe(w) + u" shows the server's code \""_s + word + u"\""_s;
      return;
    }
  });
  return out;
}

QStringList pageFaults(const QWidget *root) {
  QStringList out;
  if (const QWidget *screen = snackRaisedOn(root->window()); screen && !screen->isVisible())
    if (const auto *text = root->window()->findChild<QLabel *>(u"snackText"_s))
      out << u"the snack bar \""_s + text->text() + u"\" outlives the screen that raised it"_s;
  static const QRegularExpression engineError(
      u"^(error|404|not found)|can.t be reached|isn.t working|ERR_[A-Z_]+|failed to load|could not (load|open)"_s,
      QRegularExpression::CaseInsensitiveOption);
  for (const auto *view : root->findChildren<QTextBrowser *>()) {
    if (!visibleIn(view, root)) continue;
    const QString text = view->document()->toPlainText().trimmed();
    const bool pictures = view->document()->toHtml().contains(u"<img"_s);
    if (text.isEmpty() && !pictures) out << describe(view) + u" shows an empty page"_s;
    else if (engineError.match(text).hasMatch()) out << describe(view) + u" shows an error page: \""_s + text.left(60) + u"\""_s;
  }
  // a web page says how its load ended and what it reads through two properties
  for (const auto *w : root->findChildren<QWidget *>()) {
    const QVariant text = w->property("pageText");
    if (!text.isValid() || !visibleIn(w, root)) continue;
    if (w->property("loadFailed").toBool() || engineError.match(text.toString()).hasMatch())
      out << describe(w) + u" shows an error page: \""_s + text.toString().left(60) + u"\""_s;
    else if (text.toString().isEmpty())
      out << describe(w) + u" shows an empty page"_s;
  }
  return out;
}

QStringList scrollFaults(const QWidget *root) {
  QStringList shown;
  for (const auto *bar : root->findChildren<QScrollBar *>()) {
    if (bar->orientation() != Qt::Vertical || !visibleIn(bar, root) || bar->maximum() <= bar->minimum()) continue;
    const QWidget *area = bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr;
    // a box the user types into scrolls its own text
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(area); edit && !edit->isReadOnly()) continue;
    if (const auto *edit = qobject_cast<const QTextEdit *>(area); edit && !edit->isReadOnly()) continue;
    shown << (area ? describe(area) : describe(bar));
  }
  if (shown.size() < 2) return {};
  return {u"two vertical scroll bars show at once: "_s + shown.join(u" and "_s)};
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

namespace kavrel::atlas {

namespace {

// The ways a row writes a wall-clock time: "04:30 am", "4:30 AM", "04:30".
QStringList clockTexts(const QTime &t) {
  const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
  const QString mm = QString::number(t.minute()).rightJustified(2, u'0'), half = t.hour() < 12 ? u"am"_s : u"pm"_s;
  return {QString::number(h12).rightJustified(2, u'0') + u':' + mm + u' ' + half, QString::number(h12) + u':' + mm + u' ' + half,
          QString::number(t.hour()).rightJustified(2, u'0') + u':' + mm};
}

bool showsClock(const QString &text, const QTime &t) {
  for (const QString &clock : clockTexts(t)) {
    const qsizetype at = text.indexOf(clock, 0, Qt::CaseInsensitive);
    // a whole time, not the end of another ("14:30" is no "4:30")
    if (at >= 0 && (at == 0 || !text[at - 1].isDigit()) && (at + clock.size() == text.size() || !text[at + clock.size()].isDigit()))
      return true;
  }
  return false;
}

} // namespace

QStringList clockFaults(const QWidget *root, const QStringList &instants, int schoolOffset) {
  QStringList out;
  QSet<const QWidget *> named;
  for (const QString &instant : instants) {
    const QDateTime at = QDateTime::fromString(instant, Qt::ISODateWithMs);
    if (!at.isValid()) continue;
    const QDateTime school = at.toOffsetFromUtc(schoolOffset), local = at.toLocalTime();
    if (school.time() == local.time()) continue; // a computer on the school's clock shows no difference
    const QString day = QString::number(local.date().day()) + u' ' + QLocale::c().monthName(local.date().month(), QLocale::ShortFormat);
    eachReadText(root, [&](const QWidget *w, const QString &text) {
      if (named.contains(w) || !showsClock(text, local.time()) || showsClock(text, school.time())) return;
      const QString padded = u'0' + day;
      if (!text.contains(day) && !text.contains(padded)) return;
      named.insert(w);
      out << describe(w) + u" writes the meeting of "_s + instant + u" on the computer's clock: \""_s +
                 (text.size() > 60 ? text.left(59) + u"…"_s : text) + u"\", where the school's clock reads "_s +
                 clockTexts(school.time()).first();
    });
  }
  return out;
}

} // namespace kavrel::atlas
