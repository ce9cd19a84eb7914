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

DateControl *dateButton(const QString &label, QDate day, std::function<void(QDate)> onPicked, QWidget *parent, DateReach reach) {
  auto *button = new DateControl({.label = label,
                                  .value = day,
                                  .caption = DateCaption::inText,
                                  .first = QDate(2015, 1, 1),
                                  .last = reach == DateReach::today ? today() : QDate(2100, 1, 1),
                                  .onChanged = std::move(onPicked),
                                  .faceName = u"dateButtonFace"_s},
                                 parent);
  button->setObjectName(u"dateButton"_s);
  return button;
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
