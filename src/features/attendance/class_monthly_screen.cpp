/*
 * Shows one month's attendance for the whole school and for each class, and opens a class's own
 * monthly report on a tap. fetch loads classes, sections and students once, then reads the month's
 * marks and reduces them to a Tally per class id, which present stores before it calls rebuild.
 * rebuild draws everything below the month button from tallies_, ref_ and students_, so these must
 * be set before it runs. Picking a month changes month_ and reloads; the class list is kept.
 */
#include "features/attendance/class_monthly_screen.h"

#include "core/api/erp_api.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/attendance/monthly_report_screen.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::attendance {

// A tally without marks reads as a dash and not as 0%, which would look like a class where
// everybody was absent.
QString ClassMonthlyAttendanceScreen::pctText(const Tally &t) {
  return t.marked() ? QString::number(t.pct()) + u"%"_s : u"—"_s;
}

// The unmarked case comes first, so an empty tally stays muted and does not fall through to the
// absent colour. Both limits belong to the better band: 75 has the present colour, 74 and 50 the
// late one, 49 the absent one.
Argb ClassMonthlyAttendanceScreen::pctColour(const Tally &t) {
  if (!t.marked()) return Kv::muted;
  if (t.pct() >= 75) return inkOf(Mark::present);
  if (t.pct() >= 50) return inkOf(Mark::late);
  return inkOf(Mark::absent);
}

ClassMonthlyAttendanceScreen::ClassMonthlyAttendanceScreen(QWidget *parent)
    : LoadingScreen(parent), month_(ymd(today()).left(7)) {
  setObjectName(u"classMonthlyScreen"_s);
  // a month that cannot be read leaves the last tallies on screen under its message
  setKeepDataOnFailure(true);
  refreshButton()->show();
  // the month stays above the body, so a failed month can be left for another
  const auto [header, headerColumn] = barHeader(this, {.title = u"Class Attendance Report"_s, .actions = {refreshButton()}});
  auto *filters = new QWidget;
  auto *filterLine = new QHBoxLayout(filters);
  filterLine->setContentsMargins(0, 0, 0, 0);
  monthButton_ = new QPushButton(monthButtonText(month_), filters);
  monthButton_->setObjectName(u"monthButton"_s);
  monthButton_->setProperty("kind", u"outlined"_s);
  monthButton_->setIcon(kvKeyIcon(u"attendance"_s, kvColor(Kv::brand)));
  connect(monthButton_, &QPushButton::clicked, this, [this] { pickMonth(); });
  filterLine->addWidget(monthButton_);
  filterLine->addStretch(1);
  auto *band = new QWidget;
  auto *bandLine = new QVBoxLayout(band);
  bandLine->setContentsMargins(16, 12, 16, 0);
  bandLine->addWidget(new KvCard(filters));
  // The same 960 as the scroll area below, so the month card and the class rows keep one width
  // limit.
  headerColumn->addWidget(readableBand(band, 960));
  setHeader(header);

  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 10, 16, 16);
  column->setSpacing(10);
  tilesSlot_ = new QVBoxLayout;
  column->addLayout(tilesSlot_);
  rowsSlot_ = new QVBoxLayout;
  column->addLayout(rowsSlot_);
  column->addStretch(1);
  QScrollArea *scroll = readableScroll(page, 960);
  scroll->setObjectName(u"classReportScroll"_s);
  setContent(scroll);
  // Builds the tiles from empty tallies, so the page has its shape before the first read is done.
  rebuild();
}

// the failed read's own message, as the error note of this report reads
QString ClassMonthlyAttendanceScreen::failureText(const QString &message) const { return message; }

// Adds up the counts and leaves the percentage to the sum, so a class with many marks weighs more
// than one with few. It is not the mean of the class percentages.
Tally ClassMonthlyAttendanceScreen::schoolTally() const {
  Tally sum;
  for (const Tally &t : tallies_) sum += t;
  return sum;
}

void ClassMonthlyAttendanceScreen::setMonth(const QString &month) {
  month_ = month;
  monthButton_->setText(monthButtonText(month_));
  reload();
}

// Closing the picker without a choice gives no value, and the month and its figures stay as they
// are.
QCoro::Task<void> ClassMonthlyAttendanceScreen::pickMonth() {
  QPointer self(this);
  const auto picked = co_await pickReportMonth(this, month_);
  if (!self || !picked) co_return;
  setMonth(*picked);
}

// Hands over the month on show, so the class report opens on the same one.
void ClassMonthlyAttendanceScreen::openClass(const QString &classId) {
  pushPageOrDrop(this, new AttendanceMonthlyReportScreen(classId, month_));
}

QCoro::Task<Json> ClassMonthlyAttendanceScreen::fetch() {
  QPointer self(this);
  ErpApi erp = screenErp(this, freshRead());
  // booted_ is set only after both reads. If ref.load throws, the flag stays false and the next
  // fetch tries again, and since the load fills a local ref, a half-loaded one never reaches ref_.
  // A failed student read does not stop the report; it counts as an empty list.
  if (!booted_) {
    ClassSectionRef ref;
    co_await ref.load(erp);
    auto studentsRead = tryLoad<std::vector<StudentRecord>>([&erp] { return erp.allStudents(); }); // named: GCC 12 destroys a temporary in a co_await twice
    const auto students = co_await std::move(studentsRead);
    if (!self) co_return Json();
    booted_ = true;
    ref_ = std::move(ref);
    students_ = students.value_or(std::vector<StudentRecord>{});
  }
  const QStringList days = monthDates(month_);
  // The range runs from the first to the last day of the month: with 30 dates these are value(0)
  // and value(29). value gives an empty string for an empty list, where an index would be out of
  // bounds.
  const std::vector<Json> rows = co_await erp.attendanceRange(days.value(0), days.value(days.size() - 1), u"student"_s);
  if (!self) co_return Json();
  co_return fetched_.put(classTallies(rows, ref_.sections, students_));
}

void ClassMonthlyAttendanceScreen::present(const Json &data) {
  auto tallies = fetched_.take(data);
  if (!tallies) return;
  tallies_ = std::move(*tallies);
  rebuild();
}

void ClassMonthlyAttendanceScreen::rebuild() {
  // The old tiles and rows go by deleteLater, so each rebuild adds new widgets to the slots and
  // the old ones leave when control is back in the event loop.
  if (tiles_) tiles_->deleteLater();
  const Tally sum = schoolTally();
  tiles_ = new KpiRow({new KpiTile(u"Present"_s, QString::number(sum.present), std::nullopt, inkOf(Mark::present)),
                       new KpiTile(u"Late"_s, QString::number(sum.late), std::nullopt, inkOf(Mark::late)),
                       new KpiTile(u"Absent"_s, QString::number(sum.absent), std::nullopt, inkOf(Mark::absent)),
                       new KpiTile(u"School"_s, pctText(sum), std::nullopt, Kv::brand)},
                      this);
  tiles_->setObjectName(u"schoolTiles"_s);
  tilesSlot_->addWidget(tiles_);

  if (rows_) rows_->deleteLater();
  rows_ = new QWidget(this);
  rows_->setObjectName(u"classRows"_s);
  auto *list = new QVBoxLayout(rows_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(8);
  // Students carry a section and not a class, so they are counted in two steps: section to class,
  // then student to class. A student with no section, or one that maps to no class, is counted
  // nowhere.
  QHash<QString, QString> classOfSection;
  for (const Json &s : ref_.sections) classOfSection.insert(fieldText(s, "id"), fieldText(s, "class_id"));
  QHash<QString, qsizetype> studentsOfClass;
  for (const StudentRecord &s : students_)
    if (const QString cls = classOfSection.value(s.sectionId.value_or(QString())); !cls.isEmpty()) ++studentsOfClass[cls];
  for (const Json &c : ref_.classes) {
    const QString id = fieldText(c, "id");
    // Rows follow ref_.classes and not tallies_, so a class without a tally for the month still
    // gets its row, with a default Tally.
    const Tally t = tallies_.value(id);
    const QString subtitle = QString::number(ref_.sectionsOf(id).size()) + u" sections · "_s +
                             QString::number(studentsOfClass.value(id)) + u" students · P "_s +
                             QString::number(t.present) + u" · L "_s + QString::number(t.late) + u" · A "_s +
                             QString::number(t.absent);
    auto *figure = platformFigure(pctText(t));
    setTextColor(figure, pctColour(t));
    QPointer self(this);
    auto *row = new PlatformRow({.icon = KvIcon::school,
                                 .title = fieldText(c, "name"),
                                 .subtitle = subtitle,
                                 .trailing = figure,
                                 .onTap = [self, id] {
                                   if (self) self->openClass(id);
                                 }},
                                rows_);
    row->setObjectName(u"classRow"_s);
    list->addWidget(row);
  }
  rowsSlot_->addWidget(rows_);
}

} // namespace kavrel::attendance
