#include "features/attendance/report_parts.h"

#include "core/values/month_names.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/date_pick.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPointer>

namespace kavrel::attendance {

DateButton::DateButton(QString label, QDate day, std::function<void(QDate)> onPicked, QWidget *parent, DateReach reach)
    : QPushButton(parent), label_(std::move(label)), onPicked_(std::move(onPicked)), reach_(reach) {
  setObjectName(u"dateButton"_s);
  setProperty("kind", u"outlined"_s);
  setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)));
  setMinimumHeight(40);
  setDay(day);
  connect(this, &QPushButton::clicked, this, [this]() -> void {
    [](QPointer<DateButton> self) -> QCoro::Task<void> {
      const QDate last = self->reach_ == DateReach::today ? today() : QDate(2100, 1, 1);
      const auto picked = co_await pickDate(self, {.initial = self->day_, .first = QDate(2015, 1, 1), .last = last});
      if (!self || !picked) co_return;
      self->setDay(*picked);
      if (self->onPicked_) self->onPicked_(*picked);
    }(this);
  });
}

void DateButton::setDay(const QDate &day) {
  day_ = day;
  const QString shown = dayMonthYear(day_, false);
  setText(label_.isEmpty() ? shown : label_ + u' ' + shown);
  setAccessibleName(label_.isEmpty() ? u"Date "_s + text() : text());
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

QSize StatusBadge::sizeHint() const { return {statusPillWidth(text_), 26}; }

void StatusBadge::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const PillColours c = markPillColours(status_);
  paintStatusPill(p, QRectF(rect()), text_, c.ink, c.tint);
}

} // namespace kavrel::attendance
