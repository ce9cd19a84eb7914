/*
 * Turns attendance rows into a clickable month grid, day labels and a panel for a single day.
 * Cells and the days table meet through the text made by dayKey, so both must use the same padded
 * form. Painting, hit testing and tooltips all find a day through cellRect, and tappable decides
 * which days react to mouse and keyboard alike. The calendar only reports a pick through onPick_;
 * it does not change its own picked day. The panel draws its lines from attendanceDayPeriods and
 * its colours from dayTone.
 */
#include "features/attendance/attendance_calendar.h"

#include "core/values/month_names.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::attendance {

using namespace Qt::StringLiterals;

// Weeks start on Monday, which Qt numbers 1, and empty cells fill the first and last week. March
// 2025 starts on a Saturday, day 6, so 5 empty cells and 31 days make 36, filled up to 42, or six
// weeks. The month must be 1 to 12, since the offset is computed from a valid date.
std::vector<std::optional<int>> monthCells(int year, int month) {
  const QDate first(year, month, 1);
  std::vector<std::optional<int>> out(size_t(first.dayOfWeek() - 1));
  // The day before the first of the next month is the last of this one, which takes care of leap
  // years: 29 for February 2024.
  const int days = first.addMonths(1).addDays(-1).day();
  for (int d = 1; d <= days; ++d) out.emplace_back(d);
  while (out.size() % 7) out.emplace_back();
  return out;
}

// Padding matters because the result is used for exact lookups: 2025, 3, 7 gives "2025-03-07", and
// "2025-3-7" would find nothing.
QString dayKey(int year, int month, int day) {
  return QString::number(year) + u'-' + QString::number(month).rightJustified(2, u'0') + u'-' +
         QString::number(day).rightJustified(2, u'0');
}

DayCounts attendanceCounts(const std::vector<Json> &rows) {
  DayCounts c;
  // Holidays, unmarked days and unknown statuses add to no count, so the three counts can sum to
  // less than the number of rows.
  for (const Json &r : rows) {
    const QString s = fieldText(r, "status");
    if (s == u"present") ++c.present;
    else if (s == u"late") ++c.late;
    else if (s == u"absent") ++c.absent;
  }
  return c;
}

QString attendanceDayLabel(const Json &day) {
  const QString s = fieldText(day, "status");
  if (s == u"present") return u"Present"_s;
  if (s == u"late") return u"Late"_s;
  if (s == u"absent") return u"Absent"_s;
  if (s == u"holiday") {
    const QString name = fieldText(day, "holiday");
    return name.isEmpty() ? u"Holiday"_s : name;
  }
  return u"Not marked"_s;
}

namespace {
// Yields an empty list for a day without a periods array and skips entries that are not objects,
// so callers can read fields without further tests.
std::vector<Json> periodsOf(const Json &day) {
  std::vector<Json> out;
  if (!day.is_object() || !day.contains("periods") || !day["periods"].is_array()) return out;
  for (const Json &p : day["periods"])
    if (p.is_object()) out.push_back(p);
  return out;
}
QString periodNo(const Json &p) {
  return p.contains("period_no") && !p["period_no"].is_null() ? fieldText(p, "period_no") : u"?"_s;
}
} // namespace

// Periods stay in the order received here, unlike in attendanceDayPeriods. Period 2, subject
// "Maths", status "absent" gives "P2 Maths - Absent".
QString attendancePeriodsLine(const Json &day) {
  QStringList pieces;
  for (const Json &p : periodsOf(day)) {
    QString piece = u"P"_s + periodNo(p);
    if (const QString subject = fieldText(p, "subject"); !subject.isEmpty()) piece += u' ' + subject;
    const QString status = fieldText(p, "status");
    piece += u" - "_s + (status.isEmpty() ? QString() : status.left(1).toUpper() + status.mid(1));
    pieces << piece;
  }
  return pieces.join(u", "_s);
}

std::vector<std::pair<QString, QString>> attendanceDayPeriods(const Json &day) {
  std::vector<Json> periods = periodsOf(day);
  // A period without a number counts as 0 and comes first. The stable sort keeps periods with
  // equal numbers in the order received.
  std::stable_sort(periods.begin(), periods.end(), [](const Json &a, const Json &b) {
    return fieldNumber(a, "period_no").value_or(0) < fieldNumber(b, "period_no").value_or(0);
  });
  std::vector<std::pair<QString, QString>> out;
  for (const Json &p : periods) {
    const QString subject = fieldText(p, "subject");
    const QString status = fieldText(p, "status");
    out.emplace_back(u"P"_s + periodNo(p) + u' ' + (subject.isEmpty() ? u"Period"_s : subject),
                     status == u"present" ? u"Present"_s : (status == u"absent" ? u"Absent"_s : u"Late"_s));
  }
  return out;
}

QString attendanceDayEmptyNote(const Json &day) {
  return fieldText(day, "status") == u"holiday" ? u"The school was closed."_s
                                                 : u"No period attendance was marked for this day."_s;
}

// Expects the raw lower-case status, not the label shown to the user; other text falls to neutral.
KvTone dayTone(const QString &status) {
  if (status == u"present") return KvTone::ok;
  if (status == u"late") return KvTone::warn;
  if (status == u"absent") return KvTone::danger;
  if (status == u"holiday") return KvTone::brand;
  return KvTone::neutral;
}

namespace {
// An unset tint means no box is filled behind the day number.
struct CellColours {
  Argb ink;
  std::optional<Argb> tint;
};
CellColours cellColours(const QString &s) {
  if (s == u"present") return {0xFF047857, 0xFFECFDF5};
  if (s == u"late") return {0xFFB45309, 0xFFFFFBEB};
  if (s == u"absent") return {0xFFE11D48, 0xFFFFF1F2};
  // A day sent as "not_marked" gets a grey box, whereas a day with no status at all falls through
  // to plain text without one.
  if (s == u"not_marked") return {0xFF6B7690, 0xFFF1F5F9};
  if (s == u"holiday") return {0xFF0A55EB, 0xFFE7EEFE};
  return {0xFF4B5A75, std::nullopt};
}
constexpr int headerHeight = 24;
} // namespace

MonthCalendar::MonthCalendar(int year, int month, QHash<QString, Json> days, std::optional<QString> picked,
                             std::function<void(QString)> onPick, QWidget *parent)
    : QWidget(parent), year_(year), month_(month), days_(std::move(days)), picked_(std::move(picked)),
      onPick_(std::move(onPick)), cells_(monthCells(year, month)) {
  setObjectName(u"monthCalendar"_s);
  setAccessibleName(u"Calendar"_s);
  // The member is tested, not the parameter, which has been moved from by now. Without a handler
  // the calendar is display only and stays out of the tab order.
  setFocusPolicy(onPick_ ? Qt::StrongFocus : Qt::NoFocus);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMinimumWidth(210);
}

// Cells are square and at most 56 wide. Six weeks at width 350 need 24 + 6 * 50 = 324; from width
// 392 upwards the height stops growing.
int MonthCalendar::heightForWidth(int width) const {
  const int rows = int(cells_.size() / 7);
  return headerHeight + rows * std::min(width / 7, 56);
}

QRect MonthCalendar::cellRect(const QString &key) const {
  const int side = std::min(width() / 7, 56);
  // Width left over is split on both sides: at width 400 the cells are 56, seven take 392, and the
  // grid starts at 4.
  const int left = (width() - side * 7) / 2;
  for (size_t i = 0; i < cells_.size(); ++i)
    if (cells_[i] && dayKey(year_, month_, *cells_[i]) == key)
      return {left + int(i % 7) * side, headerHeight + int(i / 7) * side, side, side};
  return {};
}

QString MonthCalendar::keyAt(const QPoint &p) const {
  for (const auto &cell : cells_)
    if (cell) {
      const QString key = dayKey(year_, month_, *cell);
      if (cellRect(key).contains(p)) return key;
    }
  return {};
}

QString MonthCalendar::toolTipOf(const QString &key) const {
  const Json day = days_.value(key, Json());
  const QString status = day.is_object() ? fieldText(day, "status") : QString();
  return status.isEmpty() ? key : key + u" · "_s + attendanceDayLabel(day);
}

// Lists the days that have a status, in date order, and none when nobody listens. focusIndex_ is a
// position in this list, not a day of the month, so arrow keys jump over days without data.
QStringList MonthCalendar::tappable() const {
  QStringList out;
  if (!onPick_) return out;
  for (const auto &cell : cells_)
    if (cell) {
      const QString key = dayKey(year_, month_, *cell);
      const Json day = days_.value(key, Json());
      if (day.is_object() && !fieldText(day, "status").isEmpty()) out << key;
    }
  return out;
}

void MonthCalendar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Side and left edge must be worked out as in cellRect, or the weekday names would no longer
  // stand above their columns.
  const int side = std::min(width() / 7, 56);
  const int left = (width() - side * 7) / 2;
  p.setFont(kvFont(11.5, 600));
  p.setPen(kvColor(Kv::muted));
  for (int i = 0; i < 7; ++i)
    p.drawText(QRect(left + i * side, 0, side, headerHeight), Qt::AlignCenter, shortDayName(i + 1));
  const QString todayKey = ymd(today());
  const QStringList keys = tappable();
  for (const auto &cell : cells_) {
    if (!cell) continue;
    const QString key = dayKey(year_, month_, *cell);
    // The inset of 3 on each side leaves a gap of 6 between neighbouring boxes and room for the
    // outlines.
    const QRectF box = QRectF(cellRect(key)).adjusted(3, 3, -3, -3);
    const Json day = days_.value(key, Json());
    const QString status = day.is_object() ? fieldText(day, "status") : QString();
    const CellColours c = cellColours(status);
    if (c.tint) {
      p.setPen(Qt::NoPen);
      p.setBrush(kvColor(*c.tint));
      p.drawRoundedRect(box, 8, 8);
    }
    // The picked day's thick outline takes precedence, so today's thin one is drawn only when
    // today is not the picked day.
    if (picked_ && *picked_ == key) {
      p.setPen(QPen(kvColor(0xFF0A55EB), 2.5));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(box, 8, 8);
    } else if (key == todayKey) {
      p.setPen(QPen(kvColor(0xFF0A55EB), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(box, 8, 8);
    }
    if (hasFocus() && focusIndex_ >= 0 && focusIndex_ < keys.size() && keys[focusIndex_] == key) {
      p.setPen(QPen(kvColor(Kv::ink), 1, Qt::DotLine));
      p.drawRoundedRect(box.adjusted(-2, -2, 2, 2), 9, 9);
    }
    p.setFont(kvFont(13, status.isEmpty() ? 400 : 700));
    p.setPen(kvColor(c.ink));
    p.drawText(box, Qt::AlignCenter, QString::number(*cell));
  }
}

void MonthCalendar::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  const QString key = keyAt(e->position().toPoint());
  // tappable is empty without a handler, so this test also keeps an empty onPick_ from being
  // called.
  if (!key.isEmpty() && tappable().contains(key)) onPick_(key);
}

void MonthCalendar::keyPressEvent(QKeyEvent *e) {
  const QStringList keys = tappable();
  // Keys with no use here go to the base class, which lets them travel on to the parent widget.
  if (keys.isEmpty()) return QWidget::keyPressEvent(e);
  // Movement stops at both ends of the list rather than wrapping round.
  if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Down) focusIndex_ = std::min(int(keys.size()) - 1, focusIndex_ + 1);
  else if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Up) focusIndex_ = std::max(0, focusIndex_ - 1);
  else if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return) && focusIndex_ >= 0) return onPick_(keys[focusIndex_]);
  else return QWidget::keyPressEvent(e);
  // The cells are painted, not widgets, so assistive tools learn of the move through the
  // description of the whole calendar.
  setAccessibleDescription(toolTipOf(keys[focusIndex_]));
  update();
}

bool MonthCalendar::event(QEvent *e) {
  // A widget has a single tooltip text of its own, so the event is handled here to give each day a
  // different one.
  if (e->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(e);
    const QString key = keyAt(help->pos());
    if (key.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), plainToolTip(toolTipOf(key)), this);
    return true;
  }
  return QWidget::event(e);
}

QWidget *legendEntry(Argb colour, const QString &text, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *line = new QHBoxLayout(w);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  auto *dot = new QLabel(w);
  QPixmap pm(10, 10);
  pm.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is handed to the label.
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(colour));
    p.drawEllipse(0, 0, 10, 10);
  }
  dot->setPixmap(pm);
  line->addWidget(dot);
  auto *label = plainLabel(text, 12.5, 500, Kv::secondary, w);
  label->setWordWrap(false);
  line->addWidget(label);
  return w;
}

QWidget *dayPanel(const Json &day, QWidget *parent) {
  auto *w = new QWidget(parent);
  w->setObjectName(u"dayPanel"_s);
  auto *column = new QVBoxLayout(w);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(6);
  auto *top = new QHBoxLayout;
  auto *titles = new QVBoxLayout;
  titles->addWidget(plainLabel(platformShortDate(fieldText(day, "date")), 14, 700, Kv::ink, w));
  // The line for an extra school day appears only when the row carries text for it.
  if (const QString extra = fieldText(day, "extra"); !extra.isEmpty())
    titles->addWidget(plainLabel(u"Extra school day ("_s + extra + u")"_s, 12.5, 500, Kv::brand, w));
  top->addLayout(titles, 1);
  top->addWidget(new KvChip(attendanceDayLabel(day), dayTone(fieldText(day, "status")), w));
  column->addLayout(top);
  const auto periods = attendanceDayPeriods(day);
  if (periods.empty()) column->addWidget(plainLabel(attendanceDayEmptyNote(day), 12.5, 400, Kv::muted, w));
  for (const auto &[label, status] : periods) {
    auto *line = new QHBoxLayout;
    line->addWidget(plainLabel(label, 13, 500, Kv::ink, w), 1);
    // The period status arrives here as a label such as "Present", so it is lowered to "present"
    // for dayTone to recognise it.
    line->addWidget(new KvChip(status, dayTone(status.toLower()), w));
    column->addLayout(line);
  }
  return w;
}

} // namespace kavrel::attendance
