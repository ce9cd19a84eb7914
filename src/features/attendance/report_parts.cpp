/*
 * Builds small widgets for the report pages by filling in the settings of shared controls, so the
 * pages get the same look and date limits. No state is kept here: each call makes a new widget and
 * hands it the parent it was given.
 */
#include "features/attendance/report_parts.h"

#include "core/values/month_names.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/date_pick.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QPointer>

namespace kavrel::attendance {

DateControl *dateButton(const QString &label, QDate day, std::function<void(QDate)> onPicked, QWidget *parent, DateReach reach) {
  auto *button = new DateControl({.label = label,
                                  .value = day,
                                  .writing = DayWriting::iso, // the day as the reports key it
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

KvChip *statusBadge(const QString &status, QWidget *parent) {
  // Tint and ink come from the raw status, while the chip's text is its capMark form, so pass the
  // status as stored, not as displayed.
  const PillColours c = markPillColours(status);
  auto *chip = new KvChip(capMark(status), KvToneColors{c.tint, c.ink}, parent);
  chip->setObjectName(u"badge"_s);
  chip->setType(12, 600);
  return chip;
}

} // namespace kavrel::attendance
