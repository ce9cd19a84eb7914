/*
 * Paints an amber strip that is visible only while the service reports maintenance mode. The
 * timer, the shared MaintenanceBump signal and one queued call at the start all lead to check(),
 * which reads the state and passes it to apply(). After construction only apply() changes the text
 * and the visibility, so a failed read leaves the strip as it was.
 */
#include "features/superadmin/maintenance_banner.h"

#include "core/api/tenancy_api.h"
#include "core/net/api_client.h"
#include "core/values/field_read.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {


constexpr Argb kAmberInk = opaque(0x92400E), kAmberLine = opaque(0xF59E0B), kAmberBack = opaque(0xFFFBEB);

} // namespace

MaintenanceBanner::MaintenanceBanner(QWidget *parent) : QWidget(parent) {
  setObjectName(u"maintenanceBanner"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(16, 8, 16, 9);
  line_ = new QLabel(this);
  line_->setObjectName(u"maintenanceText"_s);
  line_->setWordWrap(true);
  // bold parts of our own; the server's message is escaped into them
  line_->setTextFormat(Qt::RichText);
  line_->setFont(kvFont(12.5, 500));
  setTextColor(line_, kAmberInk);
  box->addWidget(line_);
  // Hidden until a read says otherwise, so the strip doesn't flash up at each start.
  hide();
  timer_ = new QTimer(this);
  timer_->setInterval(pollEvery);
  QPointer<MaintenanceBanner> self(this);
  connect(timer_, &QTimer::timeout, this, [self] {
    if (self) self->check();
  });
  connect(&MaintenanceBump::instance(), &MaintenanceBump::bumped, this, [self] {
    if (self) self->check();
  });
  timer_->start();
  // Queued, because sessionClientOf() is asked about this very widget and the caller has yet to
  // place it when the constructor runs.
  QMetaObject::invokeMethod(this, [self] {
    if (self) self->check();
  }, Qt::QueuedConnection);
}

MaintenanceBump &MaintenanceBump::instance() {
  static MaintenanceBump bump;
  return bump;
}

void MaintenanceBanner::refresh() { Q_EMIT MaintenanceBump::instance().bumped(); }

QString MaintenanceBanner::text() const { return line_->text(); }

QCoro::Task<void> MaintenanceBanner::check() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<MaintenanceBanner> self(this);
  Json state;
  try {
    state = co_await TenancyApi(client->fresh()).maintenance();
  } catch (const std::exception &) {
    co_return; // keeps what it showed; the next tick tries again
  }
  if (!self) co_return;
  // Only a Json true counts as on; a missing key or the text "true" leaves the strip hidden.
  apply(state.value("enabled", Json()) == Json(true), fieldText(state, "banner").trimmed());
}

void MaintenanceBanner::apply(bool on, const QString &message) {
  on_ = on;
  const QString said = message.isEmpty() ? u"Every portal except this one is returning a maintenance response."_s
                                         : message.toHtmlEscaped();
  line_->setText(u"<b>Maintenance mode is on. </b>"_s + said +
                 u" Turn it off under <b>System Settings → Maintenance Mode</b>."_s);
  // Takes the message unescaped, since an accessible name is plain text and would be read out with
  // the escapes in it.
  setAccessibleName(u"Maintenance mode is on. "_s + (message.isEmpty() ? said : message));
  setVisible(on);
}

void MaintenanceBanner::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), kvColor(kAmberBack));
  // Covers the lowest pixel row. The bottom margin is 9 against 8 at the top, which leaves equal
  // amber above and below the text.
  p.fillRect(QRect(0, height() - 1, width(), 1), kvColor(kAmberLine));
}

} // namespace kavrel::superadmin
