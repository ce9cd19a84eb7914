/*
 * Shows a bell button with an unread badge and keeps the count current. The first time it is shown
 * it starts polling and listens for the app becoming active and for CommChanges; each of these
 * leads to refresh, the one place that sets the count. Painting and the accessible name both use
 * badgeText, so they agree on what is shown. Pressing the bell opens the notifications page and
 * reads the count again once that page is destroyed.
 */
#include "features/home/notification_bell.h"

#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/comm_changes.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/home/home_bits.h"
#include "features/home/notification_rules.h"
#include "features/home/notifications_screen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

namespace kavrel::home {

using namespace Qt::StringLiterals;

// Returns a reference to the shared factory, so another one can be assigned in its place. That
// only affects bells not yet shown, as each calls the factory on its first show. The default timer
// is a child of its owner and stops with it.
NotificationBell::TimerFactory &NotificationBell::timerFactory() {
  static TimerFactory factory = [](QObject *owner, int ms, std::function<void()> tick) {
    auto *timer = new QTimer(owner);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(tick));
    timer->start();
  };
  return factory;
}

NotificationBell::NotificationBell(QWidget *parent) : QToolButton(parent) {
  setObjectName(u"notificationBell"_s);
  setToolTip(u"Notifications"_s);
  setAccessibleName(u"Notifications"_s);
  setAutoRaise(true);
  setIcon(kvIcon(KvIcon::bell, Kv::ink, 22));
  setIconSize({22, 22});
  setFixedSize(40, 40);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, [this] { press(); });
}

std::optional<QString> NotificationBell::badge() const { return badgeText(count_); }

void NotificationBell::showEvent(QShowEvent *e) {
  QToolButton::showEvent(e);
  // A widget can be shown many times. Without this guard each show would add another timer and
  // another pair of connections, and so more reads per event.
  if (started_) return;
  started_ = true;
  refresh();
  QPointer<NotificationBell> self(this);
  timerFactory()(this, pollMs, [self] {
    if (self) self->refresh();
  });
  // Reads again as soon as the app comes to the front, without waiting for the next tick.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) refresh();
  });
  connect(&CommChanges::instance(), &CommChanges::changed, this, [this] { refresh(); });
}

QCoro::Task<void> NotificationBell::refresh() {
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  // Without a session nothing is requested and the last count stays. reads_ therefore counts only
  // reads that reach the request.
  if (!session) co_return;
  ++reads_;
  QPointer<NotificationBell> self(this);
  // the count is never answered from the GET cache: it changes under us
  const qint64 n = co_await CommApi(session->client.fresh()).unreadCount();
  // The bell may be deleted while the request is pending, so no member may be touched after the
  // wait until this check has passed.
  if (!self) co_return;
  count_ = n;
  const std::optional<QString> text = badgeText(n);
  setAccessibleName(text ? u"Notifications, "_s + *text + u" unread"_s : u"Notifications"_s);
  update();
}

QCoro::Task<void> NotificationBell::press() {
  refresh();
  auto *page = new NotificationsScreen;
  QPointer<NotificationBell> self(this);
  // The count may have changed while the page was open, so it is read again when the page goes
  // away. The bell may be gone by then, hence the guarded pointer.
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->refresh();
  });
  pushPageOrDrop(this, page);
  co_return;
}

void NotificationBell::paintEvent(QPaintEvent *e) {
  QToolButton::paintEvent(e);
  const std::optional<QString> text = badge();
  if (!text) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f = kvFont(9, 700);
  p.setFont(f);
  // The badge is at least 16 wide, a circle at its height of 16, and grows with its text: 20
  // points of text give 28. It is anchored 2 points from the right edge, so it grows to the left.
  const int w = std::max(16, QFontMetrics(f).horizontalAdvance(*text) + 8);
  const QRectF box(width() - w - 2, 3, w, 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(Kv::danger));
  p.drawRoundedRect(box, 8, 8);
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter, *text);
}

} // namespace kavrel::home
