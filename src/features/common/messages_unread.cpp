/*
 * Keeps one shared unread count current while badges are on screen, and paints it over their
 * hosts. Showing or hiding a badge's host leads to attach() or detach(): the first attach starts
 * the poll and the listeners, the last detach deletes them and sets the count to zero. Ticks, app
 * activation and change notices go to refresh(), which starts a read or joins the one in flight. A
 * result passes through setCount(), whose signal makes the badges redraw. held_ ties a result to
 * the client and sign-in it was sent under.
 */
#include "features/common/messages_unread.h"

#include "core/api/comm_api.h"
#include "core/session/session.h"
#include "core/values/kv.h"
#include "features/common/app_scope.h"
#include "features/common/comm_changes.h"
#include "features/common/kv_theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <coroutine>

namespace kavrel {

using namespace Qt::StringLiterals;

QString unreadBadgeLabel(qint64 count) {
  if (count >= 100) return u"99+"_s;
  return QString::number(count);
}

QString unreadSpokenLabel(qint64 count) {
  if (count < 1) return {};
  return QString::number(count) + (count == 1 ? u" unread message"_s : u" unread messages"_s);
}

MessagesUnread &MessagesUnread::instance() {
  static MessagesUnread holder;
  return holder;
}

MessagesUnread::TimerFactory &MessagesUnread::timerFactory() {
  static TimerFactory factory = [](QObject *owner, int ms, std::function<void()> tick) -> QObject * {
    auto *timer = new QTimer(owner);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(tick));
    timer->start();
    return timer;
  };
  return factory;
}

void MessagesUnread::attach(ApiClient *client) {
  // a read in flight answers for the client and sign-in it was sent under; it counts only for
  // those (a badge back on screen after another sign-in must not show the last user's count)
  const bool signedInAgain = attached_ == 0 && client && client->token() != restToken_;
  if (client != heldFor_ || signedInAgain) {
    // read() compares the number it took at its start, so a read begun under 4 is dropped once
    // this makes it 5.
    ++held_;
    heldFor_ = client;
  }
  client_ = client;
  if (attached_++ == 0) {
    // Owns the timer and is the context of both connections, so deleting it in detach() ends every
    // trigger at once.
    running_ = new QObject(this);
    timerFactory()(running_, pollMs, [this] { refresh(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, running_, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) refresh();
    });
    connect(&CommChanges::instance(), &CommChanges::changed, running_, [this] { refresh(); });
  }
  refresh();
}

void MessagesUnread::detach() {
  if (attached_ == 0) return;
  if (--attached_ > 0) return;
  delete running_;
  running_ = nullptr;
  // a read still in flight is dropped unless a badge comes back on the same client before it
  // answers: that answer is then the server's count, and the badge waits on it, not on the poll
  restToken_ = client_ ? client_->token() : std::nullopt;
  client_ = nullptr;
  setCount(0);
}

namespace {
// Waits for the read in flight to end.
struct JoinRead {
  bool reading;
  std::vector<std::function<void()>> *waiting;
  bool await_ready() const noexcept { return !reading; }
  // read() runs these last, so a joined refresh() ends only after the result has been applied or
  // dropped.
  void await_suspend(std::coroutine_handle<> h) { waiting->push_back([h] { h.resume(); }); }
  void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<void> MessagesUnread::refresh() {
  if (!client_) co_return;
  if (reading_) co_await JoinRead{reading_, &waiting_};
  else co_await read();
}

QCoro::Task<void> MessagesUnread::read() {
  reading_ = true;
  const quint64 held = held_;
  std::optional<qint64> n;
  try {
    // A throw leaves n empty, so a failed read keeps the count as it was.
    n = co_await CommApi(*client_).messagesUnreadCount();
  } catch (...) {
  }
  reading_ = false;
  if (n && held == held_ && client_) setCount(*n);
  // The list is swapped out first because a resumed caller may add to waiting_ while the loop
  // runs.
  for (std::function<void()> &resume : std::exchange(waiting_, {})) resume();
}

void MessagesUnread::setCount(qint64 n) {
  if (n == count_) return;
  count_ = n;
  Q_EMIT countChanged(n);
}

UnreadBadge::UnreadBadge(QWidget *host, bool dot, std::function<QRect()> iconRect)
    : QWidget(host), host_(host), hostType_(host->metaObject()), dot_(dot), iconRect_(std::move(iconRect)) {
  setObjectName(u"unreadBadge"_s);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  host->installEventFilter(this);
  connect(&MessagesUnread::instance(), &MessagesUnread::countChanged, this, [this] { showCount(); });
  place();
  showCount();
  // A host already on screen sends no new Show event for the filter to catch.
  if (host->isVisible()) shown(true);
}

// Gives back this badge's attach if it still holds one, so the shared number of attached badges
// stays balanced.
UnreadBadge::~UnreadBadge() { shown(false); }

std::optional<QString> UnreadBadge::label() const {
  const qint64 n = MessagesUnread::instance().count();
  if (n < 1) return std::nullopt;
  return unreadBadgeLabel(n);
}

bool UnreadBadge::eventFilter(QObject *watched, QEvent *event) {
  if (watched == host_) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::LayoutRequest: place(); break;
    case QEvent::Show: shown(true); break;
    case QEvent::Hide: shown(false); break;
    default: break;
    }
  }
  // The filter only observes; false lets the host handle its own event.
  return false;
}

void UnreadBadge::shown(bool on) {
  if (on == attachedHere_) return;
  if (on) {
    AppScope *scope = host_ ? AppScope::of(host_) : nullptr;
    // attachedHere_ stays false here, so a later Show tries again and a Hide detaches nothing.
    if (!scope || !scope->session) return;
    attachedHere_ = true;
    MessagesUnread::instance().attach(&scope->session->client);
  } else {
    attachedHere_ = false;
    MessagesUnread::instance().detach();
  }
}

// metaObject() is virtual: once the host's subclass destructor has run, it reports a base class
// and no longer matches the type recorded at construction.
bool UnreadBadge::hostWhole() const { return host_ && host_->metaObject() == hostType_; }

void UnreadBadge::place() {
  if (!hostWhole()) return;
  const QRect icon = iconRect_ ? iconRect_() : host_->rect();
  const QString text = label().value_or(QString());
  const int h = dot_ ? 10 : 16;
  // A text 6 wide gives 14, raised to 16; one 17 wide gives 25.
  const int w = dot_ ? 10 : std::max(16, QFontMetrics(kvFont(9, 700)).horizontalAdvance(text) + 8);
  // over the icon's top right corner, kept inside the host
  const int x = std::clamp(icon.right() - w / 2, 0, std::max(0, host_->width() - w));
  // With a number, an icon top of 2 gives 2 - 5 = -3, clamped to 0. The inner max keeps the upper
  // bound from going below 0, which std::clamp requires, when the host is smaller than the badge.
  const int y = std::clamp(icon.top() - h / 3, 0, std::max(0, host_->height() - h));
  setGeometry(x, y, w, h);
  raise();
}

void UnreadBadge::showCount() {
  const qint64 n = MessagesUnread::instance().count();
  if (!hostWhole()) return;
  setVisible(n >= 1);
  // Below 1 the text is empty, which clears the earlier description.
  host_->setAccessibleDescription(unreadSpokenLabel(n));
  // The width follows the label, so a change from 9 to 10 can need new geometry.
  place();
  update();
}

void UnreadBadge::paintEvent(QPaintEvent *) {
  const std::optional<QString> text = label();
  if (!text) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(Kv::danger));
  // The half-pixel inset keeps the smoothed edge inside the widget; a dot becomes 9 high with
  // radius 4.5, a circle.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  if (dot_) return;
  p.setFont(kvFont(9, 700));
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter, *text);
}

} // namespace kavrel
