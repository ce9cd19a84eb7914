#include "features/attendance/report_parts.h"

#include "features/attendance/attendance_marks.h"
#include "features/common/date_pick.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPointer>

namespace kavrel::attendance {

DateButton::DateButton(QString label, QDate day, std::function<void(QDate)> onPicked, QWidget *parent)
    : QPushButton(parent), label_(std::move(label)), onPicked_(std::move(onPicked)) {
  setProperty("kind", u"outlined"_s);
  setIcon(kvKeyIcon(u"attendance"_s, kvColor(Kv::brand)));
  setDay(day);
  connect(this, &QPushButton::clicked, this, [this]() -> void {
    [](QPointer<DateButton> self) -> QCoro::Task<void> {
      const auto picked =
          co_await pickDate(self, {.initial = self->day_, .first = QDate(2015, 1, 1), .last = QDate(2100, 1, 1)});
      if (!self || !picked) co_return;
      self->setDay(*picked);
      if (self->onPicked_) self->onPicked_(*picked);
    }(this);
  });
}

void DateButton::setDay(const QDate &day) {
  day_ = day;
  setText(label_ + u' ' + ymd(day_));
  setAccessibleName(text());
}

QPushButton *searchButton(const QString &text, QWidget *parent) {
  auto *b = new QPushButton(text, parent);
  b->setProperty("kind", u"filled"_s);
  b->setIcon(kvIcon(KvIcon::search, Kv::white, 20));
  return b;
}

StatusBadge::StatusBadge(const QString &status, QWidget *parent) : QWidget(parent), status_(status), text_(capMark(status)) {
  setObjectName(u"badge"_s);
  setFont(kvFont(12, 600));
  setAccessibleName(text_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusBadge::sizeHint() const { return {fontMetrics().horizontalAdvance(text_) + 24, 26}; }

void StatusBadge::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto m = markNamed(status_);
  const Argb ink = m ? inkOf(*m) : 0xFF6B7690, tint = m ? tintOf(*m) : 0xFFE3EAF8;
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(tint));
  p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  p.setPen(kvColor(ink));
  p.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace kavrel::attendance
