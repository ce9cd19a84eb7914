/*
 * Shows one class for one month as a grid and exports that grid as CSV. Each change of class,
 * section or month goes through filtersChanged(), which empties the grid and reloads. fetch()
 * reads the classes and holidays once, then the marks, and passes them through fetched_ to
 * present(), which builds the rows. shown_ records the choice the grid was read for, and the
 * messages, the export button and the file name depend on it. sync() brings the widgets in line
 * after each step.
 */
#include "features/attendance/monthly_report_screen.h"

#include "core/values/month_names.h"
#include "core/api/erp_api.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/reads_together.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"

#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::attendance {

QString monthButtonText(const QString &month) { return u"Month "_s + month; } // "2024-08", the month as the reports key it

QCoro::Task<std::optional<QString>> pickReportMonth(QWidget *context, const QString &month) {
  // The picker opens on the 1st of the month, "2024-08" giving 2024-08-01; a text that is no month
  // opens it on today.
  const QDate first = parseIsoDate(month + u"-01"_s).value_or(today());
  DatePickArgs range{.initial = first, .first = QDate(2015, 1, 1), .last = QDate(2100, 1, 1), .help = u"Pick any day in the month"_s};
  const auto picked = co_await pickDate(context, std::move(range));
  if (!picked) co_return std::nullopt;
  // Any day does, since only year and month are kept: 2024-08-17 becomes "2024-08".
  co_return ymd(*picked).left(7);
}

AttendanceMonthlyReportScreen::AttendanceMonthlyReportScreen(std::optional<QString> classId, std::optional<QString> month,
                                                             QWidget *parent)
    : LoadingScreen(parent), classId_(std::move(classId)), month_(month.value_or(ymd(today()).left(7))) {
  setObjectName(u"monthlyReportScreen"_s);
  grid_ = new MonthGridModel(this);
  export_ = exportAction(u"Export CSV"_s, this);
  connect(export_, &QToolButton::clicked, this, [this] { exportGrid(); });
  refreshButton()->show();

  const auto [header, headerColumn] = barHeader(this, {.title = u"Attendance Monthly Report"_s, .actions = {export_, refreshButton()}});
  auto *filters = new QWidget;
  auto *filterColumn = new QVBoxLayout(filters);
  filterColumn->setContentsMargins(0, 0, 0, 0);
  filterColumn->setSpacing(10);
  pickerSlot_ = new QVBoxLayout;
  pickerSlot_->setSpacing(10);
  filterColumn->addLayout(pickerSlot_);
  monthButton_ = new QPushButton(monthButtonText(month_), filters);
  monthButton_->setObjectName(u"monthButton"_s);
  monthButton_->setProperty("kind", u"outlined"_s);
  monthButton_->setIcon(kvKeyIcon(u"attendance"_s, kvColor(Kv::brand)));
  connect(monthButton_, &QPushButton::clicked, this, [this] { pickMonth(); });
  filterColumn->addWidget(monthButton_, 0, Qt::AlignLeft);
  auto *card = new KvCard(filters);
  auto *cardHolder = new QWidget(header);
  auto *holderLine = new QVBoxLayout(cardHolder);
  holderLine->setContentsMargins(16, 12, 16, 0);
  holderLine->addWidget(card);
  headerColumn->addWidget(cardHolder);
  setHeader(header);
  // ref_ is not loaded yet at this point; fetch() builds the pickers again once the classes are
  // in.
  buildPickers();

  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(16, 4, 16, 12);
  view_ = new MonthGridView(content);
  view_->setModel(grid_);
  column->addWidget(view_, 1);
  message_ = new MessageBlock(content);
  column->addWidget(message_, 1);
  setContent(content);
  // Has to come last, because sync() uses the grid, the view, the message and the export button.
  sync();
}

void AttendanceMonthlyReportScreen::buildPickers() {
  // A rebuild can start inside a callback of the very pickers being replaced, so they are deleted
  // later and not on the spot.
  if (pickers_) pickers_->deleteLater();
  pickers_ = ref_.pickers(this, classId_, sectionId_, [this](QString id) { chooseClass(id); },
                         [this](QString id) { chooseSection(id); });
  pickerSlot_->addWidget(pickers_);
}

// A new choice of filters empties the grid at once: the grid of the old choice never stands
// under the new one, and a late reply for the old one is voided by the reload.
void AttendanceMonthlyReportScreen::filtersChanged() {
  grid_->clear();
  // Without a shown choice sync() disables the export and, when a class is chosen, says that the
  // month is loading.
  shown_.reset();
  buildPickers();
  monthButton_->setText(monthButtonText(month_));
  reload();
  sync();
}

void AttendanceMonthlyReportScreen::chooseClass(const QString &classId) {
  // Choosing the same class again keeps the section and the grid.
  if (classId_ && *classId_ == classId) return;
  classId_ = classId;
  // A section belongs to its class, so the old one cannot be kept under another.
  sectionId_.reset();
  filtersChanged();
}

void AttendanceMonthlyReportScreen::chooseSection(const QString &sectionId) {
  // An empty id becomes no value, so that "all sections" compares equal to the unset state and
  // does not reload for nothing.
  const std::optional<QString> next = sectionId.isEmpty() ? std::nullopt : std::optional<QString>(sectionId);
  if (next == sectionId_) return;
  sectionId_ = next;
  filtersChanged();
}

// There is no check for an equal month here, so picking the month already shown reads it again.
void AttendanceMonthlyReportScreen::setMonth(const QString &month) {
  month_ = month;
  filtersChanged();
}

QCoro::Task<void> AttendanceMonthlyReportScreen::pickMonth() {
  QPointer self(this);
  const auto picked = co_await pickReportMonth(this, month_);
  // The screen may be gone by the time the picker closes, so self is tested before anything of the
  // screen is touched. A cancelled pick changes nothing.
  if (!self || !picked) co_return;
  setMonth(*picked);
}

QCoro::Task<Json> AttendanceMonthlyReportScreen::fetch() {
  QPointer self(this);
  ErpApi erp = screenErp(this, freshRead());
  // Classes and holidays are read on the first load only. The flag is set after both reads, so an
  // exception from ref.load() leaves it false and the next load starts over.
  if (!booted_) {
    // Filled as a local and moved into ref_ only after the check of self, so nothing is written to
    // a screen destroyed during the wait.
    ClassSectionRef ref;
    co_await ref.load(erp);
    auto holidaysRead = tryLoad<std::vector<Json>>([&erp] { return erp.holidays(); }); // named: GCC 12 destroys a temporary in a co_await twice
    const auto rows = co_await std::move(holidaysRead);
    if (!self) co_return Json();
    booted_ = true;
    ref_ = std::move(ref);
    // A failed holiday read counts as no holidays, and the month is still shown.
    holidays_ = holidayDates(rows.value_or(std::vector<Json>{}));
    buildPickers();
  }
  // With no class there is nothing to read; present() then takes no value and only calls sync().
  if (!classId_) co_return fetched_.nothing();
  // The choice is copied before the wait because the members can change during it. present()
  // builds the grid from this copy.
  Loaded loaded{{*classId_, sectionId_.value_or(QString()), month_}, {}, {}};
  const QStringList days = monthDates(month_);
  auto read = classMarksBetween(erp, ref_.sectionIds(*classId_, sectionId_), days.value(0), days.value(days.size() - 1));
  ClassMarks got = co_await std::move(read);
  loaded.students = std::move(got.students);
  loaded.marks = monthMarksOf(got.rows);
  // fetched_ is a member too, so the screen must still exist before the result is put there.
  if (!self) co_return Json();
  co_return fetched_.put(std::move(loaded));
}

void AttendanceMonthlyReportScreen::present(const Json &data) {
  auto taken = fetched_.take(data);
  if (!taken) {
    sync();
    return;
  }
  Loaded &loaded = *taken;
  // The days come from the month that was asked for, not from month_, so they match the marks in
  // the same result.
  const QStringList days = monthDates(loaded.asked.month);
  std::vector<GridRow> rows;
  rows.reserve(loaded.students.size());
  for (StudentRecord &s : loaded.students) {
    // The row is worked out while s is intact; the next line moves the student away, so the two
    // cannot be swapped.
    MonthRow month = monthlyRow(s.id, days, loaded.marks, holidays_);
    rows.push_back({std::move(s), std::move(month)});
  }
  grid_->setGrid(days, std::move(rows), holidays_);
  // Runs after setGrid(), as the number of columns depends on the month: 28 days give 33, 31 days
  // give 36.
  view_->fitColumns();
  // Set even when the class has no students, which is how sync() tells an empty class from a month
  // still loading.
  shown_ = loaded.asked;
  sync();
}

void AttendanceMonthlyReportScreen::sync() {
  const bool rows = grid_->rowCount() > 0;
  export_->setEnabled(rows && shown_.has_value());
  // The order of the cases matters: without a class shown_ is empty as well, and the message must
  // then ask for a class.
  if (!classId_) message_->setMessage(u"Pick a class to see its month."_s);
  else if (!shown_) message_->setMessage(u"Loading…"_s);
  else if (!rows) message_->setMessage(u"No students in that class."_s);
  view_->setVisible(rows);
  message_->setVisible(!rows);
}

// ---- export ---------------------------------------------------------------------------

QString AttendanceMonthlyReportScreen::exportName() const {
  // The name is built from the choice on screen, not from the pickers. With a class "Grade 5" and
  // a section "B" it is "attendance-monthly-Grade 5-B-2024-08.csv"; with neither name known,
  // "attendance-monthly-class-2024-08.csv".
  if (!shown_) return {};
  QStringList parts;
  if (const QString c = ref_.className(shown_->classId); !c.isEmpty()) parts << c;
  if (const QString s = ref_.sectionName(shown_->sectionId); !s.isEmpty()) parts << s;
  const QString label = parts.isEmpty() ? u"class"_s : parts.join(u'-');
  return u"attendance-monthly-"_s + label + u"-"_s + shown_->month + u".csv"_s;
}

// The headings must stay in step with exportRows(): three for the student, one per day and five
// figures, so 39 for a month of 31 days.
QStringList AttendanceMonthlyReportScreen::exportHeader() const {
  QStringList header{u"Student"_s, u"Roll No"_s, u"Admission No"_s};
  for (qsizetype d = 1; d <= grid_->days().size(); ++d) header << QString::number(d);
  header << u"Present"_s << u"Late"_s << u"Absent"_s << u"Marked"_s << u"%"_s;
  return header;
}

QList<QStringList> AttendanceMonthlyReportScreen::exportRows() const {
  QList<QStringList> out;
  for (const GridRow &r : grid_->rows()) {
    const Tally &t = r.month.tally;
    QStringList line{r.student.name(), r.student.rollNo.value_or(QString()), r.student.admissionNo};
    // There must be one cell per day, empty ones included, or the figures after them would slide
    // under the wrong headings.
    line << r.month.cells;
    line << QString::number(t.present) << QString::number(t.late) << QString::number(t.absent)
         << QString::number(t.marked()) << (t.marked() ? QString::number(t.pct()) + u"%"_s : QString());
    out << line;
  }
  return out;
}

QCoro::Task<void> AttendanceMonthlyReportScreen::exportGrid() {
  // The button is already disabled in these cases, but the method is public and can be called
  // directly.
  if (!shown_ || grid_->rowCount() == 0) co_return;
  QPointer self(this);
  try {
    // The name, header and rows are computed before the wait starts, so a change of filters while
    // the export runs does not mix two months.
    co_await exportCsv(this, exportName(), exportHeader(), exportRows());
  } catch (...) {
    // The click handler drops the task, so a failure has to be reported here; the message needs a
    // living screen to appear on.
    if (self) showSnack(this, u"Could not export: "_s + failureMessage(std::current_exception()));
  }
}

} // namespace kavrel::attendance
