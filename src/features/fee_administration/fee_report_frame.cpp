/*
 * Builds the frame that the date-range reports share. Choosing a date runs setRange(), which
 * stores it and redraws the range card; the reading waits for the bar's last callback, which calls
 * reload(). A derived constructor has to call drawRange() itself, or the card stays empty.
 */
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/readable_scroll.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"

#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees_extra {

FxRangeScreen::FxRangeScreen(const QString &title, const QString &exportLabel, QString from, QString to, QString fromLabel,
                             QWidget *parent)
    : LoadingScreen(parent), from_(std::move(from)), to_(std::move(to)), fromLabel_(std::move(fromLabel)) {
  refreshButton()->show();
  auto *exp = fxExportAction(this, exportLabel);
  exportButton_ = exp;
  connect(exp, &QToolButton::clicked, this, [this] { exportNow(); });
  auto *holder = new QWidget;
  rangeBox_ = new QVBoxLayout(holder);
  rangeBox_->setContentsMargins(16, 8, 16, 0);
  setHeader(holder);
  setHeader(new KvAppBar({.title = title, .actions = {exp, refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 4, 16, 24);
  box_ = new QVBoxLayout;
  col->addLayout(box_);
  col->addStretch(1);
  column_ = col;
  setContent(readableScroll(page, 960));
}

// Inserts ahead of the stretch that ends the column. With box_ and the stretch the count is 2, so
// the first widget goes to index 1 and the next to 2, below it.
void FxRangeScreen::addBelow(QWidget *w) { column_->insertWidget(column_->count() - 1, w); }

// Not called in the base constructor, where addUnderBar() would still resolve to the base version.
void FxRangeScreen::drawRange() {
  fxClear(rangeBox_);
  QPointer<FxRangeScreen> self(this);
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  auto *card = new QWidget;
  auto *ccol = new QVBoxLayout(card);
  ccol->setContentsMargins(0, 0, 0, 0);
  // The callbacks take d by value, so it stays whole while setRange() clears the bar that made the
  // call.
  ccol->addWidget(fxRangeBar(from_, to_, fromLabel_, [self](QString d) {
    if (self && !d.isEmpty()) self->setRange(d, self->to());
  }, [self](QString d) {
    if (self && !d.isEmpty()) self->setRange(self->from(), d);
  }, [self] {
    if (self) self->reload();
  }));
  addUnderBar(ccol);
  col->addWidget(fxCard(card));
  rangeBox_->addWidget(new KvReadable(w, 960));
}

// Stores the dates unchecked; the day book's fetch() is where a reversed range is put right.
void FxRangeScreen::setRange(const QString &from, const QString &to) {
  from_ = from;
  to_ = to;
  drawRange();
}

} // namespace kavrel::fees_extra
