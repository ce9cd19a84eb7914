/*
 * Three report pages share one pattern: a filter card on top, a results area below, and a fetch
 * that copies the filters into a Run before it reads anything. fetch parks the finished Run in
 * fetched_ and returns a Json handle. present trades that handle for the Run, moves it into shown_
 * and calls sync. Tables, headings and export names are built from shown_, so changing a filter
 * leaves the results on screen as they were until the next fetch. The coroutines hold a QPointer
 * to their screen and check it before they write their results to its members.
 */
#include "features/attendance/range_reports.h"

#include "core/api/erp_api.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/reads_together.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::attendance {

namespace {

// The app bar over a card holding `filters`; returns the layout the results go in.
QBoxLayout *reportPage(LoadingScreen *screen, const QString &title, QList<QWidget *> actions, QWidget *filters) {
  // The callers use the returned layout just to reach this header widget through parentWidget(),
  // which they hand to setHeader.
  auto *header = new QWidget(screen);
  auto *column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  actions << screen->refreshButton();
  column->addWidget(new KvAppBar({.title = title, .actions = actions}, header));
  auto *holder = new QWidget(header);
  auto *line = new QVBoxLayout(holder);
  line->setContentsMargins(16, 12, 16, 0);
  line->addWidget(new KvCard(filters));
  column->addWidget(holder);
  screen->refreshButton()->show();
  return column;
}

// Sets `slot` to an empty layout that the screen fills later. The stretch below it takes the spare
// height, so short results stay at the top of the page.
QWidget *resultsPage(QBoxLayout *&slot) {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 4, 16, 16);
  slot = new QVBoxLayout;
  column->addLayout(slot);
  column->addStretch(1);
  return readableScroll(page, 1200);
}

// The two ends of the range and the search button: in a line, or stacked on a narrow window.
class RangeRow : public QWidget {
public:
  // The widgets are added in reading order, so the same layout works in both directions: from, to,
  // then the button last.
  RangeRow(DateControl *from, DateControl *to, QPushButton *go, QWidget *parent) : QWidget(parent) {
    line_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    line_->setContentsMargins(0, 0, 0, 0);
    line_->setSpacing(8);
    line_->addWidget(from);
    line_->addWidget(to);
    line_->addStretch(1);
    line_->addWidget(go);
  }

protected:
  // At 639 pixels the row stacks and at 640 it returns to a single line. Nothing happens while the
  // direction stays the same, so ordinary resizing costs no extra layout work.
  void resizeEvent(QResizeEvent *e) override {
    QWidget::resizeEvent(e);
    const auto direction = width() < 640 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (line_->direction() == direction) return;
    line_->setDirection(direction);
    // Stacking changes the height this row needs. Each ancestor's layout may hold the old size
    // hint, so all of them up to the window are told to measure again.
    for (QWidget *w = this; w; w = w->parentWidget()) {
      if (w->layout()) w->layout()->invalidate();
      w->updateGeometry();
    }
  }

private:
  QBoxLayout *line_;
};

QWidget *rangeRow(DateControl *from, DateControl *to, QPushButton *go, QWidget *parent) {
  return new RangeRow(from, to, go, parent);
}

// A report's filter card: the pickers' place when it has pickers, then the range's two ends and
// its button, which the report connects.
struct RangeFilters {
  QWidget *card;
  // Null when the card was made without pickers.
  QBoxLayout *pickers;
  QPushButton *go;
};
// `from` and `to` are the screen's own date members. The date buttons keep references to them and
// write each new date straight back, so both must live as long as the card does. A new date starts
// no search by itself.
RangeFilters rangeFilters(const QString &text, const QString &name, QDate &from, QDate &to, bool withPickers) {
  auto *filters = new QWidget;
  auto *column = new QVBoxLayout(filters);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  QBoxLayout *pickers = nullptr;
  // Added before the range row so that the pickers stand above it, although the screen fills this
  // layout later.
  if (withPickers) {
    pickers = new QVBoxLayout;
    column->addLayout(pickers);
  }
  QPushButton *go = searchButton(text, filters);
  go->setObjectName(name);
  column->addWidget(rangeRow(dateButton(u"From"_s, from, [&from](QDate d) { from = d; }, filters),
                             dateButton(u"To"_s, to, [&to](QDate d) { to = d; }, filters), go, filters));
  return {filters, pickers, go};
}

// The name, header and rows are taken by value because the coroutine outlives the call that
// started it and its frame must own them. The button handlers drop the returned task, so a failure
// is caught here and shown as a snack, provided the widget still exists.
QCoro::Task<void> exportOf(QWidget *context, QString name, QStringList header, QList<QStringList> rows) {
  QPointer<QWidget> self(context);
  try {
    co_await exportCsv(context, name, header, rows);
  } catch (...) {
    if (self) showSnack(self, u"Could not export: "_s + failureMessage(std::current_exception()));
  }
}

// The percentage without its sign, since the column is already headed "%".
QString bare(const Tally &t) { return QString::number(t.pct()); }

} // namespace

// ---- one class's students over a range ------------------------------------------------

const QStringList StudentAttendanceDownloadScreen::columns{u"Student"_s, u"Section"_s, u"Roll"_s,   u"Admission"_s, u"Present"_s,
                                                           u"Late"_s,    u"Absent"_s,  u"Marked"_s, u"%"_s};

// The range starts out as 30 days counting both ends: with today as the 30th, 29 days back is the
// 1st. buildFilters needs pickerSlot_, and sync needs search_, export_ and tableSlot_, so those
// two calls come last.
StudentAttendanceDownloadScreen::StudentAttendanceDownloadScreen(QWidget *parent)
    : LoadingScreen(parent), from_(today().addDays(-29)), to_(today()) {
  setObjectName(u"studentDownloadScreen"_s);
  export_ = exportAction(u"Download CSV"_s, this);
  connect(export_, &QToolButton::clicked, this, [this] { exportTable(); });
  const RangeFilters filters = rangeFilters(u"Search"_s, u"search"_s, from_, to_, true);
  pickerSlot_ = filters.pickers;
  search_ = filters.go;
  connect(search_, &QPushButton::clicked, this, [this] { search(); });
  setHeader(reportPage(this, u"Download Student Attendance"_s, {export_}, filters.card)->parentWidget());
  setContent(resultsPage(tableSlot_));
  buildFilters();
  sync();
}

// Makes the pickers anew from ref_ and the current choice. It runs at construction, when the class
// list arrives and when a class is chosen.
void StudentAttendanceDownloadScreen::buildFilters() {
  // This can run inside the old pickers' own callback, so they are deleted later from the event
  // loop and not under the running call.
  if (pickers_) pickers_->deleteLater();
  pickers_ = ref_.pickers(this, classId_, sectionId_, [this](QString id) { chooseClass(id); },
                         [this](QString id) { chooseSection(id); });
  pickerSlot_->addWidget(pickers_);
}

// A section belongs to its class, so the old one is dropped and the pickers are rebuilt for the
// new class. The table keeps showing the last search.
void StudentAttendanceDownloadScreen::chooseClass(const QString &id) {
  classId_ = id;
  sectionId_.reset();
  buildFilters();
  sync();
}

// An empty id clears the section and is not stored as if it were one.
void StudentAttendanceDownloadScreen::chooseSection(const QString &id) {
  if (id.isEmpty()) sectionId_.reset();
  else sectionId_ = id;
}

void StudentAttendanceDownloadScreen::setRange(const QDate &from, const QDate &to) {
  from_ = from;
  to_ = to;
}

// Does nothing without a class or while a load is running. asked_ must be set before reload,
// because fetch reads no marks until it is true.
void StudentAttendanceDownloadScreen::search() {
  if (!classId_ || busy()) return;
  asked_ = true;
  reload();
  sync();
}

// The first run loads the classes and sections for the pickers. Marks are read once a search has
// been asked for and a class is chosen; until then it hands back nothing and the page stays
// without a table.
QCoro::Task<Json> StudentAttendanceDownloadScreen::fetch() {
  QPointer self(this);
  ErpApi erp = screenErp(this, freshRead());
  if (!booted_) {
    ClassSectionRef ref;
    co_await ref.load(erp);
    // The screen may have been closed during the wait, so members are touched after this check and
    // not before it. That is also why the load fills a local `ref` first.
    if (!self) co_return Json();
    // Set after the load has finished, so a load that throws is tried again by the next fetch.
    booted_ = true;
    ref_ = std::move(ref);
    buildFilters();
  }
  if (!asked_ || !classId_) co_return fetched_.nothing();
  // Class and range are copied before the wait. The user may change the filters meanwhile, and the
  // result must still carry what it was read for.
  Run run{*classId_, {from_, to_}, {}, {}};
  auto read = classMarksBetween(erp, ref_.sectionIds(*classId_, sectionId_), ymd(run.range.from), ymd(run.range.to));
  ClassMarks got = co_await std::move(read);
  run.students = std::move(got.students);
  run.tallies = tallyByPerson(got.rows);
  if (!self) co_return Json();
  // present can take just a Json, so the typed Run waits in fetched_ and the Json returned here is
  // the handle to it.
  co_return fetched_.put(std::move(run));
}

// When the handle carries no Run, as before the first search, shown_ keeps its value and just the
// buttons and table are brought up to date.
void StudentAttendanceDownloadScreen::present(const Json &data) {
  if (auto run = fetched_.take(data)) shown_ = std::move(*run);
  sync();
}

// One row for each student of the class, with cells in the order of `columns`. Both the table on
// screen and the CSV file are made from it, so they agree.
QList<QStringList> StudentAttendanceDownloadScreen::tableRows() const {
  QList<QStringList> out;
  if (!shown_) return out;
  for (const StudentRecord &s : shown_->students) {
    // A student with no marks in the range has no entry here, so value() gives a default Tally and
    // the student still gets a row.
    const Tally t = shown_->tallies.value(s.id);
    const QString section = ref_.sectionName(s.sectionId.value_or(QString()));
    out << QStringList{s.name(), section.isEmpty() ? u"—"_s : section, s.rollNo ? *s.rollNo : u"—"_s, s.admissionNo,
                       QString::number(t.present), QString::number(t.late), QString::number(t.absent),
                       QString::number(t.marked()), bare(t)};
  }
  return out;
}

// named after the search on screen: another class chosen since has not been searched yet
QString StudentAttendanceDownloadScreen::exportName() const {
  if (!shown_) return {};
  return u"student-attendance-"_s + ref_.className(shown_->classId) + u"-"_s + ymd(shown_->range.from) + u"_"_s +
         ymd(shown_->range.to) + u".csv"_s;
}

// Rows and name are worked out before the export is awaited, so a search that finishes meanwhile
// does not alter this file.
QCoro::Task<void> StudentAttendanceDownloadScreen::exportTable() {
  const QList<QStringList> rows = tableRows();
  if (rows.isEmpty()) co_return;
  co_await exportOf(this, exportName(), columns, rows);
}

// Brings the buttons and the table in line with the current state. It has to follow any change to
// classId_ or shown_.
void StudentAttendanceDownloadScreen::sync() {
  search_->setEnabled(classId_.has_value() && !busy());
  const QList<QStringList> rows = tableRows();
  export_->setEnabled(!rows.isEmpty());
  if (table_) table_->deleteLater();
  // deleteLater does not clear the pointer. Without this, a sync that builds no table would leave
  // table_ pointing at a widget about to go.
  table_ = nullptr;
  // No table at all before the first result; after a search that found no students, an empty table
  // with its message.
  if (shown_) {
    table_ = new KvTable(columns, rows, u"No students in that class."_s, this);
    tableSlot_->addWidget(table_);
  }
}

// ---- every employee over a range ------------------------------------------------------

const QStringList EmployeeAttendanceSummaryScreen::columns{u"Employee"_s, u"Emp No"_s, u"Designation"_s, u"Present"_s,
                                                           u"Late"_s,     u"Absent"_s, u"Marked"_s,      u"%"_s};

// Has no pickers, so the search button calls reload directly and needs no choice to be made first.
EmployeeAttendanceSummaryScreen::EmployeeAttendanceSummaryScreen(QWidget *parent)
    : LoadingScreen(parent), from_(today().addDays(-29)), to_(today()) {
  setObjectName(u"employeeSummaryScreen"_s);
  export_ = exportAction(u"Download CSV"_s, this);
  connect(export_, &QToolButton::clicked, this, [this] { exportTable(); });
  const RangeFilters filters = rangeFilters(u"Search"_s, u"search"_s, from_, to_, false);
  search_ = filters.go;
  connect(search_, &QPushButton::clicked, this, [this] { reload(); });
  setHeader(reportPage(this, u"All Employee Attendance"_s, {export_}, filters.card)->parentWidget());
  setContent(resultsPage(tableSlot_));
  sync();
}

void EmployeeAttendanceSummaryScreen::setRange(const QDate &from, const QDate &to) {
  from_ = from;
  to_ = to;
}

// Has no asked_ gate: each fetch reads the current range. The employee list is kept from earlier
// runs and read again just when it is empty.
QCoro::Task<Json> EmployeeAttendanceSummaryScreen::fetch() {
  QPointer self(this);
  // Disabled here for the length of the read; sync enables it again once present has run.
  search_->setEnabled(false);
  ErpApi erp = screenErp(this, freshRead());
  // Work is done on a local copy, so the code after the waits needs no member until `self` has
  // been checked.
  std::vector<StaffRecord> staff = staff_;
  Run run{{from_, to_}, {}};
  // The range read is started before the staff read is awaited, so the two overlap and do not run
  // one after the other.
  auto rangeRead = erp.attendanceRange(ymd(run.range.from), ymd(run.range.to), u"staff"_s);
  std::exception_ptr failure;
  // settle puts an error into `failure` and does not throw it at once. Both reads have therefore
  // ended before the error leaves this coroutine, and neither is dropped halfway.
  if (staff.empty()) staff = co_await settle(erp.allStaff(), failure);
  const std::vector<Json> rows = co_await settle(std::move(rangeRead), failure);
  if (failure) std::rethrow_exception(failure);
  // Names compare by character code, so "Zara" comes before "adam". Employees with equal names
  // keep the order they arrived in.
  std::stable_sort(staff.begin(), staff.end(), [](const StaffRecord &a, const StaffRecord &b) {
    return QString::compare(a.name(), b.name(), Qt::CaseSensitive) < 0;
  });
  run.tallies = tallyByPerson(rows);
  if (!self) co_return Json();
  // The list and the tallies travel as a pair, so present replaces staff_ and shown_ together and
  // the table does not mix two loads.
  co_return fetched_.put(std::pair{std::move(staff), std::move(run)});
}

void EmployeeAttendanceSummaryScreen::present(const Json &data) {
  if (auto taken = fetched_.take(data)) {
    staff_ = std::move(taken->first);
    shown_ = std::move(taken->second);
  }
  sync();
}

// Rows follow staff_, not the marks: an employee without marks still appears, while marks of a
// person missing from the list are left out.
QList<QStringList> EmployeeAttendanceSummaryScreen::tableRows() const {
  QList<QStringList> out;
  if (!shown_) return out;
  for (const StaffRecord &s : staff_) {
    const Tally t = shown_->tallies.value(s.id);
    out << QStringList{s.name(), s.employeeNo, s.designation.isEmpty() ? u"—"_s : s.designation,
                       QString::number(t.present), QString::number(t.late), QString::number(t.absent),
                       QString::number(t.marked()), bare(t)};
  }
  return out;
}

QString EmployeeAttendanceSummaryScreen::exportName() const {
  if (!shown_) return {};
  return u"employee-attendance-"_s + ymd(shown_->range.from) + u"_"_s + ymd(shown_->range.to) + u".csv"_s;
}

QCoro::Task<void> EmployeeAttendanceSummaryScreen::exportTable() {
  const QList<QStringList> rows = tableRows();
  if (rows.isEmpty()) co_return;
  co_await exportOf(this, exportName(), columns, rows);
}

// Builds a table even before the first result; it is then empty and shows its message.
void EmployeeAttendanceSummaryScreen::sync() {
  search_->setEnabled(true);
  const QList<QStringList> rows = tableRows();
  export_->setEnabled(!rows.isEmpty());
  if (table_) table_->deleteLater();
  table_ = new KvTable(columns, rows, u"No employees."_s, this);
  tableSlot_->addWidget(table_);
}

// ---- one employee's days ----------------------------------------------------------------

EmployeeAttendanceViewScreen::EmployeeAttendanceViewScreen(QWidget *parent)
    : LoadingScreen(parent), from_(today().addDays(-29)), to_(today()) {
  setObjectName(u"employeeViewScreen"_s);
  const RangeFilters filters = rangeFilters(u"Submit"_s, u"submit"_s, from_, to_, true);
  pickerSlot_ = filters.pickers;
  submit_ = filters.go;
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  setHeader(reportPage(this, u"Staff Attendance Report"_s, {}, filters.card)->parentWidget());
  setContent(resultsPage(resultSlot_));
  // Builds an empty picker at first, since staff_ is filled by the first fetch.
  buildPicker();
  sync();
}

// Runs again once the staff have loaded. Passing chosen_ as the value carries an earlier choice
// over to the new picker.
void EmployeeAttendanceViewScreen::buildPicker() {
  if (picker_) picker_->deleteLater();
  std::vector<Choice> choices;
  for (const StaffRecord &s : staff_)
    choices.push_back({s.id, staffChoiceLabel(s)});
  auto *picker = new KvPicker({.label = u"Employee"_s, .value = chosen_, .choices = choices,
                               .onChanged = [this](QString id) { choose(id); }, .hint = u"Select employee…"_s},
                              this);
  picker->setObjectName(u"employeePicker"_s);
  picker_ = picker;
  pickerSlot_->addWidget(picker_);
}

// Enables the submit button through sync, which also redraws the report from shown_, still for the
// employee last submitted.
void EmployeeAttendanceViewScreen::choose(const QString &staffId) {
  chosen_ = staffId;
  sync();
}

void EmployeeAttendanceViewScreen::setRange(const QDate &from, const QDate &to) {
  from_ = from;
  to_ = to;
}

// Ignored without an employee or during a load. asked_ goes first because fetch returns early
// while it is false.
void EmployeeAttendanceViewScreen::submit() {
  if (!chosen_ || busy()) return;
  asked_ = true;
  reload();
  sync();
}

// Absent parts are left out together with their separators. With no type and a time of 09:25 the
// text is " 09:25", and trimmed() takes off the leading space.
QString EmployeeAttendanceViewScreen::noteLine(const Json &data) {
  QString line = fieldText(data, "type");
  if (const QString time = fieldText(data, "time"); !time.isEmpty()) line += u' ' + time;
  if (const QString reason = fieldText(data, "reason"); !reason.isEmpty()) line += u" · "_s + reason;
  return line.trimmed();
}

// Loads the staff for the picker on the first run, then, once submitted, the marks of the range
// and the late and early log. Both answers cover more than one person, so they are narrowed to the
// chosen employee here.
QCoro::Task<Json> EmployeeAttendanceViewScreen::fetch() {
  QPointer self(this);
  Session *session = &signedIn(this);
  ErpApi erp(freshRead() ? session->client.fresh() : session->client); // a refresh reads past the GET cache
  if (!booted_) {
    auto staffRead = tryLoad<std::vector<StaffRecord>>([&erp] { return erp.allStaff(); }); // named: GCC 12 destroys a temporary in a co_await twice
    auto staff = co_await std::move(staffRead);
    if (!self) co_return Json();
    booted_ = true;
    staff_ = staff.value_or(std::vector<StaffRecord>{});
    std::stable_sort(staff_.begin(), staff_.end(), [](const StaffRecord &a, const StaffRecord &b) {
      return QString::compare(a.name(), b.name(), Qt::CaseSensitive) < 0;
    });
    buildPicker();
  }
  if (!asked_ || !chosen_) co_return fetched_.nothing();
  // Employee and range are fixed before the reads, so choosing someone else during the load does
  // not change whose days are collected.
  Run run{*chosen_, {from_, to_}, {}, {}};
  const std::vector<Json> rows = co_await erp.attendanceRange(ymd(run.range.from), ymd(run.range.to), u"staff"_s);
  ApiClient &client = session->client;
  auto logRead = tryLoad<Json>([&client] { return client.get(u"/api/erp/records/attendance-late-early?limit=100"_s); }); // named: GCC 12 destroys a temporary in a co_await twice
  const auto log = co_await std::move(logRead);
  if (!self) co_return Json();
  // The log is an addition to the report: when its read fails, the days are still shown, without
  // notes.
  if (log)
    for (const Json &entry : ApiClient::items(*log)) {
      // The fields sit in an inner "data" object. Its presence and type are checked before it is
      // used, and an entry without one is treated as empty.
      const Json data = entry.is_object() && entry.contains("data") && entry["data"].is_object() ? entry["data"] : Json::object();
      if (fieldText(data, "person_id") != run.staffId) continue;
      // Notes are grouped by day whatever the range. sync looks up the days that have a row, so
      // notes for other days stay unseen. Several notes on one day keep the log's order.
      run.notes[fieldText(data, "date")] << noteLine(data);
    }
  for (const Json &r : rows)
    if (fieldText(r, "person_id") == run.staffId) run.rows.push_back(r);
  // Compared as text with the sign turned round, so the greatest date comes first.
  std::stable_sort(run.rows.begin(), run.rows.end(), [](const Json &a, const Json &b) {
    return QString::compare(fieldText(a, "date"), fieldText(b, "date"), Qt::CaseSensitive) > 0;
  });
  co_return fetched_.put(std::move(run));
}

void EmployeeAttendanceViewScreen::present(const Json &data) {
  if (auto run = fetched_.take(data)) shown_ = std::move(*run);
  sync();
}

// Returns a reference, so the case without a report needs an object that outlives the call: a
// static empty one. A reference into shown_ lasts until the next result replaces it.
const QHash<QString, QStringList> &EmployeeAttendanceViewScreen::notes() const {
  static const QHash<QString, QStringList> none;
  return shown_ ? shown_->notes : none;
}

const std::vector<Json> &EmployeeAttendanceViewScreen::rows() const {
  static const std::vector<Json> none;
  return shown_ ? shown_->rows : none;
}

// Counted from the same rows that are listed, so the tiles and the days below them agree.
Tally EmployeeAttendanceViewScreen::tally() const {
  Tally t;
  for (const Json &r : rows()) t.add(fieldText(r, "status"));
  return t;
}

// named after the report on screen: its employee and the range it was made for
QString EmployeeAttendanceViewScreen::heading() const {
  if (!shown_) return {};
  QString name;
  for (const StaffRecord &s : staff_)
    if (s.id == shown_->staffId) name = s.name();
  return name + u" · "_s + ymd(shown_->range.from) + u" → "_s + ymd(shown_->range.to);
}

// Throws away the whole report and builds it again from shown_. Without one, the results area
// stays empty.
void EmployeeAttendanceViewScreen::sync() {
  submit_->setEnabled(chosen_.has_value() && !busy());
  if (result_) result_->deleteLater();
  result_ = nullptr;
  if (!shown_) return;
  result_ = new QWidget(this);
  auto *column = new QVBoxLayout(result_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto *title = plainLabel(heading(), 15, 700, Kv::ink, result_);
  title->setObjectName(u"reportHeading"_s);
  column->addWidget(title);
  const Tally t = tally();
  // With no marked days there is nothing to take a percentage of, so the last tile shows a dash in
  // place of a number.
  column->addWidget(new KpiRow({new KpiTile(u"Present"_s, QString::number(t.present), std::nullopt, inkOf(Mark::present)),
                                new KpiTile(u"Late"_s, QString::number(t.late), std::nullopt, inkOf(Mark::late)),
                                new KpiTile(u"Absent"_s, QString::number(t.absent), std::nullopt, inkOf(Mark::absent)),
                                new KpiTile(u"Attendance"_s, t.marked() ? QString::number(t.pct()) + u"%"_s : u"—"_s,
                                            std::nullopt, Kv::brand)},
                               result_));
  if (shown_->rows.empty()) column->addWidget(new Note(u"No attendance marked in this range."_s, std::nullopt, result_));
  for (const Json &r : shown_->rows) {
    const QString day = fieldText(r, "date");
    // A day without notes gives an empty list, and so an empty subtitle.
    column->addWidget(new PlatformRow({.icon = KvIcon::bell,
                                       .title = day,
                                       .subtitle = shown_->notes.value(day).join(u" · "_s),
                                       .trailing = statusBadge(fieldText(r, "status"))},
                                      result_));
  }
  resultSlot_->addWidget(result_);
}

} // namespace kavrel::attendance
