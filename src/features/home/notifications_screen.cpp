/*
 * Shows the user's notifications as tiles built from items_ and expanded_, the two members that
 * hold what is on screen. fetch reads the list, present stores it, and redraw rebuilds the tiles
 * and the state of "Mark all read". Opening a tile marks it read with the service, then in items_,
 * and then goes to its module. Both writes announce a change only when they succeed, and both
 * check that the screen still exists after waiting.
 */
#include "features/home/notifications_screen.h"

#include "core/api/comm_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/comm_changes.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/home/home_bits.h"
#include "features/home/notification_rules.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::home {

namespace {



// A missing read_at and a null one both mean unread. contains is asked first, so the index is used
// only on a key that is there.
bool unread(const Json &n) { return !n.contains("read_at") || n["read_at"].is_null(); }

class Dot : public QWidget {
public:
  Dot(bool filled, QWidget *parent) : QWidget(parent), filled_(filled) { setFixedSize(10, 10); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (filled_) {
      p.setPen(Qt::NoPen);
      p.setBrush(kvColor(Kv::brand));
    } else {
      p.setPen(QPen(kvColor(Kv::muted), 1.5));
      p.setBrush(Qt::NoBrush);
    }
    // The outline's 1.5 pen reaches 0.75 beyond the ellipse, so the inset of 1 keeps it inside the
    // 10 by 10 widget.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }

private:
  bool filled_;
};

// A tile's body that opens the notification on a click or Enter.
class TileBody : public QWidget {
public:
  TileBody(std::function<void()> onOpen, QWidget *parent) : QWidget(parent), onOpen_(std::move(onOpen)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton) onOpen_();
  }
  void keyPressEvent(QKeyEvent *e) override {
    // Space opens too. Other keys go on to the base class, so that the widgets around the tile can
    // still handle them.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) onOpen_();
    else QWidget::keyPressEvent(e);
  }

private:
  std::function<void()> onOpen_;
};

// Height decides, with one pixel of tolerance: at a line spacing of 20, two lines may take 41.
// Each round drops a twentieth of the text, at least one character, so 200 characters become 190,
// then 181. Long texts are cut in few measurements, at the price of ending slightly shorter than
// they could. The ellipsis is measured along with the text, so adding it cannot start another
// line.
QString elided(const QString &text, const QFont &font, int width, int lines) {
  // cut to `lines` lines of `width`, ending in an ellipsis when cut
  QFontMetrics fm(font);
  const QRect all = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
  if (all.height() <= fm.lineSpacing() * lines + 1) return text;
  QString cut = text;
  while (!cut.isEmpty() &&
         fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, cut + u"…"_s).height() > fm.lineSpacing() * lines + 1)
    cut.chop(std::max<qsizetype>(1, cut.size() / 20));
  return cut.trimmed() + u"…"_s;
}

} // namespace

NotificationsScreen::NotificationsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"notificationsScreen"_s);
  markAll_ = new QPushButton(u"Mark all read"_s, this);
  markAll_->setObjectName(u"markAllRead"_s);
  markAll_->setProperty("kind", u"text"_s);
  // Stays off until redraw finds an unread item.
  markAll_->setEnabled(false);
  connect(markAll_, &QPushButton::clicked, this, [this] { readAll(); });
  markAll_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  markAll_->setStyleSheet(u"QPushButton { font-size: 13pt; padding: 0 6px; }"_s);
  // F5 refreshes; the bar keeps its room for the title and "Mark all read" on a phone
  setHeader(new KvAppBar({.title = u"Notifications"_s, .actions = {markAll_}}, this));
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  page_ = new QWidget;
  list_ = new QVBoxLayout(page_);
  list_->setContentsMargins(16, 12, 16, 24);
  list_->setSpacing(0);
  scroll->setWidget(centredColumn(page_, 900));
  setContent(scroll);
}

QCoro::Task<Json> NotificationsScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) throw std::runtime_error("Not signed in.");
  CommApi comm(readOnce_ ? session->client.fresh() : session->client);
  // Set before the wait, so a second fetch that starts while the first is still under way already
  // uses fresh().
  readOnce_ = true;
  const std::vector<Json> items = co_await comm.notifications();
  co_return Json(items);
}

void NotificationsScreen::present(const Json &data) {
  // The screen keeps its own copy, because toggle and open redraw without another fetch.
  items_.assign(data.begin(), data.end());
  redraw();
}

void NotificationsScreen::toggle(const QString &id) {
  // At most one tile is expanded: a second press on the same id folds it, and another id takes its
  // place.
  expanded_ = expanded_ == id ? std::nullopt : std::optional<QString>(id);
  redraw();
}

// The notification is taken by value because redraw replaces the tiles during the wait, and its
// kind is still needed afterwards.
QCoro::Task<void> NotificationsScreen::open(Json n) {
  QPointer<NotificationsScreen> self(this);
  Session *session = sessionOf(this);
  if (!session) co_return;
  const QString id = textAt(n, "id");
  if (unread(n)) {
    CommApi onceApi(once(this, session->client));
    auto mark = onceApi.markNotificationRead(id);
    try {
      co_await std::move(mark);
      notifyCommChanged();
    } catch (...) {
      // the tile still turns read and the module still opens
    }
    if (!self) co_return;
    const QString now = Clock::now().toString(Qt::ISODate);
    // Changes the local copy without a new fetch, also after a failed request; the next present
    // replaces it with what the service returns.
    for (Json &item : items_)
      if (textAt(item, "id") == id) item["read_at"] = now.toStdString();
    redraw();
  }
  if (!self) co_return;
  const std::optional<QString> href = notificationHref(session->role().value_or(QString()), textAt(n, "kind"));
  // A kind without a target for this role opens nothing; the tile has only turned read.
  if (href) openHref(this, *href);
}

QCoro::Task<void> NotificationsScreen::readAll() {
  QPointer<NotificationsScreen> self(this);
  Session *session = sessionOf(this);
  if (!session) co_return;
  // Turned off before the request so that a second click cannot send another. After a failure
  // redraw turns it on again if something is still unread.
  markAll_->setEnabled(false);
  CommApi onceApi(once(this, session->client));
  auto request = onceApi.markAllNotificationsRead();
  std::optional<QString> problem;
  try {
    co_await std::move(request);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (const std::exception &e) {
    problem = QString::fromUtf8(e.what());
  }
  // Checked before either outcome is handled, since both the message and the reload need a living
  // screen.
  if (!self) co_return;
  if (problem) {
    showSnack(this, u"Could not: "_s + *problem);
    redraw();
    co_return;
  }
  notifyCommChanged();
  co_await reload();
}

void NotificationsScreen::redraw() {
  // The list is rebuilt from nothing, so the old tiles must go first or they would appear twice.
  clearLayout(list_);
  markAll_->setEnabled(std::any_of(items_.begin(), items_.end(), unread));
  if (items_.empty()) {
    auto *none = new Note(u"You're all caught up."_s, KvIcon::bell, page_);
    none->setObjectName(u"allCaughtUp"_s);
    list_->addWidget(none);
  }
  for (const Json &n : items_) list_->addWidget(tile(n));
  list_->addStretch(1);
}

QWidget *NotificationsScreen::tile(const Json &n) {
  const bool isUnread = unread(n);
  const QString id = textAt(n, "id");
  const bool full = expanded_ == id;
  // The click handler holds its own copy of n, because the reference points into items_, which the
  // next present overwrites.
  auto *body = new TileBody([this, n] { open(n); }, nullptr);
  body->setObjectName(u"notificationTile"_s);
  auto *row = new QHBoxLayout(body);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  row->addWidget(new Dot(isUnread, body), 0, Qt::AlignTop);
  auto *text = new QVBoxLayout;
  text->setSpacing(3);
  const QString title = textAt(n, "title"), message = textAt(n, "body");
  QLabel *t = homeText(title, 14, isUnread ? 800 : 500, Kv::ink, body);
  t->setObjectName(u"notificationTitle"_s);
  QLabel *b = homeText(message, 12.5, 400, Kv::muted, body);
  b->setObjectName(u"notificationBody"_s);
  if (!full) {
    // 32 covers the page's side margins and 28 the row's; another 90 is held back. A page 1000
    // wide is capped at 900 and leaves 750; a page 300 wide would leave 150 and gets the floor of
    // 200. The full texts stay within reach as tooltips.
    const int width = std::max(200, std::min(page_->width(), 900) - 32 - 28 - 90);
    t->setText(elided(title, t->font(), width, 2));
    b->setText(elided(message, b->font(), width, 3));
    t->setToolTip(plainToolTip(title));
    b->setToolTip(plainToolTip(message));
  }
  text->addWidget(t);
  // The label already has body as its parent, so one left out of the layout must be hidden or it
  // would be painted over the tile's corner.
  if (!message.isEmpty()) text->addWidget(b);
  else b->hide();
  if (notificationIsLong(n)) {
    auto *more = new QPushButton(full ? u"Show less"_s : u"Read all"_s, body);
    more->setObjectName(u"readAllText"_s);
    more->setProperty("kind", u"text"_s);
    connect(more, &QPushButton::clicked, this, [this, id] { toggle(id); });
    text->addWidget(more, 0, Qt::AlignLeft);
  }
  row->addLayout(text, 1);
  QLabel *age = homeText(notificationAge(textAt(n, "created_at"), Clock::now()), 11, 400, Kv::muted, body, false);
  age->setObjectName(u"notificationAge"_s);
  row->addWidget(age, 0, Qt::AlignTop);
  // The dot is only painted, so the unread state is put into words for screen readers.
  body->setAccessibleName((isUnread ? u"Unread: "_s : QString()) + title);
  return new KvTile(body);
}

} // namespace kavrel::home
