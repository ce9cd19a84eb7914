/*
 * Builds the frame shared by the period reports: an app bar, a strip for the intro and day boxes,
 * and a page body for the report. A subclass draws the strip in redrawBar(), calling startBar()
 * first because it clears what was there, then addPeriodBar(). Changing a day goes through
 * setPeriod() and redraws the strip, but the report is loaded again only by Show.
 */
#include "features/admissions/period_report.h"

#include "features/admissions/ar_common.h"
#include "features/common/kv_app_bar.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::admissions_records {

// redrawBar() is pure virtual and can't be called from here, so the strip stays empty until a
// subclass or setPeriod() has it drawn.
OfficePeriodScreen::OfficePeriodScreen(const QString &objectName, const QString &title, QWidget *parent)
    : FailureAsSaidScreen(parent), from_(fyStartYmd()), to_(todayYmd()) {
  setObjectName(objectName);
  setRetry(u"Try again"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = title, .actions = {refreshButton()}}, this));
  QWidget *page = nullptr;
  setContent(barAndPage(this, bar_, page, {16, 0, 16, 24}));
  body_ = static_cast<QVBoxLayout *>(page->layout());
}

void OfficePeriodScreen::setPeriod(const QString &from, const QString &to) {
  from_ = from;
  to_ = to;
  redrawBar();
}

QWidget *OfficePeriodScreen::startBar(const QString &intro) {
  clearLayout(bar_);
  QWidget *host = bar_->parentWidget();
  bar_->addWidget(plainLine(intro, host));
  return host;
}

void OfficePeriodScreen::addPeriodBar(QWidget *extra, const QString &fromLabel) {
  // Each handler passes the other end from the current member, so changing one day keeps the
  // other.
  bar_->addWidget(new PeriodBar({.from = from_,
                                 .to = to_,
                                 .fromChanged = [this](QString v) { setPeriod(v, to_); },
                                 .toChanged = [this](QString v) { setPeriod(from_, v); },
                                 .show = [this] { reload(); },
                                 .fromLabel = fromLabel,
                                 .extra = extra},
                                bar_->parentWidget()));
}

} // namespace kavrel::admissions_records
