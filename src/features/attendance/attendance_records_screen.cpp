/*
 * Shows one class's marks for one month as a table of students against marked days, with a
 * percentage for each student. Choosing a class or stepping the month clears the model and
 * reloads; fetch reads the teacher's sections the first time, then the students and records, and
 * present turns them into an AttendanceGrid for RecordsGridModel. The chosen class, the month and
 * the loaded_ flag are the shared state, and sync derives the labels and visibility from them, so
 * it has to run after each change. Because a reply can arrive after the choice has moved on, each
 * one carries the class and month it was read for.
 */
#include "features/attendance/attendance_records_screen.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "core/values/month_names.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/attendance/mark_attendance_screen.h"
#include "features/attendance/month_grid.h"
#include "features/common/reads_together.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel::attendance {

// Only days with at least one kept record become columns, so a month with marks on three days has
// three day columns. A second record for the same student and day replaces the first.
AttendanceGrid attendanceGrid(const std::vector<Json> &records, const QSet<QString> &studentIds, const QString &sectionId) {
  AttendanceGrid g;
  QSet<QString> days;
  for (const Json &r : records) {
    const QString student = r.contains("person_id") && !r["person_id"].is_null() ? fieldText(r, "person_id") : QString();
    if (!studentIds.contains(student)) continue;
    const QString section = r.contains("section_id") && !r["section_id"].is_null() ? fieldText(r, "section_id") : QString();
    // A record without a section is kept, while one that names another section is dropped, even if
    // the student is now in this class.
    if (!section.isEmpty() && section != sectionId) continue;
    // Cuts a timestamp down to its day: "2025-03-05T00:00:00" becomes "2025-03-05".
    const QString day = fieldText(r, "date").section(u'T', 0, 0);
    if (day.isEmpty()) continue;
    days.insert(day);
    // The status is stored as it came. An unknown one shows no letter in the grid but still counts
    // as a marked day in the percentage.
    g.byStudent[student].insert(day, fieldText(r, "status"));
  }
  g.days = QStringList(days.begin(), days.end());
  // A QSet has no order of its own; sorting year-month-day texts puts the columns in calendar
  // order.
  std::sort(g.days.begin(), g.days.end());
  return g;
}

// Late counts as attended, and days without a record for this student are not counted. Present,
// late and absent give 2 of 3, which rounds to 67. No days gives no value, which also avoids
// dividing by zero.
std::optional<qint64> attendancePercent(const QHash<QString, QString> &days) {
  if (days.isEmpty()) return std::nullopt;
  qsizetype attended = 0;
  for (const QString &s : days) attended += s == u"present" || s == u"late";
  return qint64(std::round(double(attended) * 100.0 / double(days.size())));
}

void sortByRoll(std::vector<StudentRecord> &students) {
  // The rule "by number when both read as numbers and differ, else by name" is no order at
  // all once some rolls are not numbers; numbered rolls first gives one that keeps its sense.
  const auto key = [](const StudentRecord &s) {
    bool ok = false;
    // "07" and "7" both read as 7 and tie, leaving the name to decide. "12A" or an empty roll does
    // not parse and goes to the group after the numbers.
    const qlonglong roll = s.rollNo.value_or(QString()).trimmed().toLongLong(&ok);
    return std::tuple(ok ? 0 : 1, ok ? roll : 0LL, s.name(), s.id);
  };
  // Rolls "10", "B1" and "2" come out as 2, 10, B1. The id is the last key, so students with the
  // same roll and name keep one order between loads.
  std::stable_sort(students.begin(), students.end(), [&](const StudentRecord &a, const StudentRecord &b) {
    const auto ka = key(a), kb = key(b);
    if (std::get<0>(ka) != std::get<0>(kb)) return std::get<0>(ka) < std::get<0>(kb);
    if (std::get<1>(ka) != std::get<1>(kb)) return std::get<1>(ka) < std::get<1>(kb);
    const int byName = QString::compare(std::get<2>(ka), std::get<2>(kb), Qt::CaseSensitive);
    if (byName != 0) return byName < 0;
    return QString::compare(std::get<3>(ka), std::get<3>(kb), Qt::CaseSensitive) < 0;
  });
}

// ---- the grid -------------------------------------------------------------------------

void RecordsGridModel::setGrid(std::vector<StudentRecord> students, AttendanceGrid grid) {
  // Rows and columns both change with a new class or month, so the views are told to start over.
  // Both members must change between the begin and end calls.
  beginResetModel();
  students_ = std::move(students);
  grid_ = std::move(grid);
  endResetModel();
}

int RecordsGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(students_.size()); }
int RecordsGridModel::columnCount(const QModelIndex &parent) const {
  // One column for the student, one for each marked day and one for the percentage. data,
  // headerData and the delegate all rely on this layout.
  return parent.isValid() ? 0 : 2 + int(grid_.days.size());
}

namespace {
QString letterFor(const QString &status) {
  if (status == u"present") return u"P"_s;
  if (status == u"late") return u"L"_s;
  if (status == u"absent") return u"A"_s;
  return {};
}
} // namespace

QVariant RecordsGridModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= int(students_.size())) return {};
  const StudentRecord &s = students_[size_t(index.row())];
  const int c = index.column();
  // A student with no records gets an empty hash here: blank day cells and a dash for the
  // percentage.
  const auto days = grid_.byStudent.value(s.id);
  QString text;
  if (c == 0) {
    const QString roll = s.rollNo.value_or(QString());
    text = (roll.isEmpty() ? QString() : roll + u". "_s) + s.name();
  } else if (c <= int(grid_.days.size())) {
    // Day columns start at 1, so column c shows days[c - 1].
    text = letterFor(days.value(grid_.days[c - 1]));
  } else {
    const auto pct = attendancePercent(days);
    text = pct ? QString::number(*pct) + u"%"_s : u"—"_s;
    // The limit is tested on the rounded figure: 74 is red, while 74.5 has already become 75 and
    // is not. A student without marks keeps the normal ink.
    if (role == Qt::ForegroundRole) return kvColor(pct && *pct < 75 ? 0xFFE11D48 : Kv::ink);
  }
  if (role == Qt::DisplayRole) return text;
  if (role == Qt::ToolTipRole && c == 0) return plainToolTip(text);
  // Day cells are spoken with their date, as in "2025-03-05, P", since a letter alone does not say
  // which day it belongs to.
  if (role == Qt::AccessibleTextRole && c > 0 && c <= int(grid_.days.size()))
    return QString(grid_.days[c - 1] + u", "_s + (text.isEmpty() ? u"not marked"_s : text));
  return {};
}

QVariant RecordsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::FontRole) return kvFont(12, 700);
  if (role != Qt::DisplayRole) return {};
  if (section == 0) return u"Student"_s;
  // Takes the day of the month from the date text: "2025-03-05" from position 8 is "05", shown as
  // 5.
  if (section <= int(grid_.days.size())) return QString::number(grid_.days[section - 1].mid(8).toInt());
  return u"Present"_s;
}

namespace {
class RecordsCellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Paints the cell entirely itself without calling the base class, so the style's own background,
  // selection and focus drawing do not appear.
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const QString text = index.data().toString();
    const QRect r = option.rect;
    const int last = index.model()->columnCount() - 1;
    if (index.column() == 0 || index.column() == last) {
      p->setFont(kvFont(13, index.column() == last ? 700 : 500));
      // The model gives a foreground only for the percentage column; the name column falls back to
      // the normal ink.
      p->setPen(index.data(Qt::ForegroundRole).isValid() ? index.data(Qt::ForegroundRole).value<QColor>() : kvColor(Kv::ink));
      const int align = index.column() == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
      // The 12 taken off the width matches the insets of 8 on the left and 4 on the right.
      p->drawText(r.adjusted(8, 0, -4, 0), align, option.fontMetrics.elidedText(text, Qt::ElideRight, r.width() - 12));
      return;
    }
    if (const auto tint = letterTint(text)) {
      // The square follows the shorter side of the cell: 28 by 30 gives a side of 22.
      const int side = std::min(r.width(), r.height()) - 6;
      p->fillRect(QRect(r.center().x() - side / 2 + 1, r.center().y() - side / 2 + 1, side, side), kvColor(*tint));
    }
    p->setFont(kvFont(12, 700));
    // An unmarked day is a pale dot, and "A" takes its own red in place of the one from letterInk.
    p->setPen(kvColor(text.isEmpty() ? 0xFFCBD5E1 : (text == u"A" ? 0xFFBE123C : letterInk(text))));
    p->drawText(r, Qt::AlignCenter, text.isEmpty() ? u"·"_s : text);
  }
};
} // namespace

// ---- the screen -------------------------------------------------------------------------

AttendanceRecordsScreen::AttendanceRecordsScreen(QWidget *parent)
    : LoadingScreen(parent), month_(QDate(today().year(), today().month(), 1)) {
  setObjectName(u"attendanceRecordsScreen"_s);
  model_ = new RecordsGridModel(this);
  refreshButton()->show();
  const auto [header, headerColumn] = barHeader(this, {.title = u"Attendance Records"_s, .actions = {refreshButton()}});
  auto *filters = new QWidget(header);
  auto *column = new QVBoxLayout(filters);
  column->setContentsMargins(16, 12, 16, 4);
  column->setSpacing(10);
  column->addWidget(plainLabel(u"What has been marked for your classes, a month at a time. Mark today's register on Attendance."_s,
                               13, 400, Kv::muted, filters));
  // A layout of its own holds the picker's place, so that buildPicker can add a new one in the
  // same spot above the month row.
  pickerSlot_ = new QVBoxLayout;
  column->addLayout(pickerSlot_);
  auto *monthRow = new QHBoxLayout;
  auto *prev = new QToolButton(filters);
  prev->setObjectName(u"previousMonth"_s);
  prev->setIcon(kvIcon(KvIcon::back, Kv::ink, 20));
  prev->setToolTip(u"Previous month"_s);
  prev->setAccessibleName(u"Previous month"_s);
  connect(prev, &QToolButton::clicked, this, [this] { shift(-1); });
  next_ = new QToolButton(filters);
  next_->setObjectName(u"nextMonth"_s);
  next_->setIcon(kvIcon(KvIcon::forward, Kv::ink, 20));
  next_->setToolTip(u"Next month"_s);
  next_->setAccessibleName(u"Next month"_s);
  connect(next_, &QToolButton::clicked, this, [this] { shift(1); });
  monthLabel_ = plainLabel({}, 15, 700, Kv::ink, filters);
  monthLabel_->setAlignment(Qt::AlignCenter);
  monthRow->addWidget(prev);
  monthRow->addWidget(monthLabel_, 1);
  monthRow->addWidget(next_);
  column->addLayout(monthRow);
  summary_ = plainLabel({}, 13, 600, Kv::secondary, filters);
  summary_->setObjectName(u"recordsSummary"_s);
  column->addWidget(summary_);
  headerColumn->addWidget(filters);
  setHeader(header);

  auto *content = new QWidget;
  auto *body = new QVBoxLayout(content);
  body->setContentsMargins(16, 4, 16, 12);
  body_ = plainLabel({}, 14, 500, Kv::muted, content);
  body_->setObjectName(u"recordsBody"_s);
  body_->setAlignment(Qt::AlignCenter);
  body->addWidget(body_, 1);
  table_ = new QTableView(content);
  table_->setObjectName(u"recordsGrid"_s);
  table_->setAccessibleName(u"Month records"_s);
  table_->setModel(model_);
  table_->setItemDelegate(new RecordsCellDelegate(table_));
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(30);
  table_->horizontalHeader()->setDefaultSectionSize(28);
  table_->setShowGrid(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setFrameShape(QFrame::NoFrame);
  body->addWidget(new KvCard(table_), 4);
  setContent(content);
  // The picker needs pickerSlot_, and sync touches the labels, the Next button, the model and the
  // table, so both come after everything is built.
  buildPicker();
  sync();
}

// The sections that are the teacher's own, ordered by their display name. Empty until the sections
// are loaded, which buildPicker tells apart from a teacher without classes by looking at teacher_.
std::vector<Json> AttendanceRecordsScreen::mine() const {
  std::vector<Json> out;
  if (!teacher_) return out;
  for (const Json &s : teacher_->sections)
    if (teacher_->own.contains(fieldText(s, "id"))) out.push_back(s);
  std::stable_sort(out.begin(), out.end(), [this](const Json &a, const Json &b) {
    return QString::compare(teacher_->of(fieldText(a, "id")), teacher_->of(fieldText(b, "id")), Qt::CaseSensitive) < 0;
  });
  return out;
}

void AttendanceRecordsScreen::buildPicker() {
  // Deleted later, not at once, so that any event the old picker is still handling can finish.
  if (picker_) picker_->deleteLater();
  const std::vector<Json> own = mine();
  const QString first = !teacher_ ? u"Loading your classes…"_s
                                  : (own.empty() ? u"No classes assigned to you yet"_s : u"Choose a class"_s);
  // The first choice has an empty id and doubles as the hint; picking it clears the class.
  std::vector<Choice> choices{{QString(), first}};
  for (const Json &s : own) choices.push_back({fieldText(s, "id"), teacher_->of(fieldText(s, "id"))});
  auto *picker = new KvPicker({.label = u"Class"_s, .value = chosen_, .choices = choices,
                               .onChanged = [this](QString id) { choose(id); }, .hint = first},
                              this);
  picker->setObjectName(u"classPicker"_s);
  picker_ = picker;
  pickerSlot_->addWidget(picker_);
}

// Picking the current class again does nothing. An empty id starts no read, and sync then asks for
// a class.
void AttendanceRecordsScreen::choose(const QString &sectionId) {
  if (sectionId == chosen_) return;
  chosen_ = sectionId;
  loaded_ = false;
  // Emptied before the reload, so the previous class's marks never stand under the new name.
  model_->setGrid({}, {});
  if (!chosen_.isEmpty()) reload();
  sync();
}

void AttendanceRecordsScreen::shift(int months) {
  // month_ always holds the first of a month, so adding months never has to shorten the day, and
  // ymd(month_) serves as the start of the range.
  month_ = month_.addMonths(months);
  loaded_ = false;
  model_->setGrid({}, {});
  reload();
  sync();
}

QString AttendanceRecordsScreen::failureText(const QString &) const {
  // The server's message is not shown. fetch sets teacher_ before it reads any attendance, so its
  // presence tells which step failed.
  return teacher_ ? u"Couldn't load the attendance."_s : u"Couldn't load your classes."_s;
}

QCoro::Task<Json> AttendanceRecordsScreen::fetch() {
  // The screen may be destroyed during any wait, so self is checked after a co_await before a
  // member is touched.
  QPointer self(this);
  ErpApi erp = screenErp(this, freshRead());
  // The sections are read once and kept for the screen's life, refreshes included. If that read
  // fails, teacher_ stays empty and the next load tries again.
  if (!teacher_) {
    TeacherSections sections = co_await loadTeacherSections(erp);
    if (!self) co_return Json();
    teacher_ = std::move(sections);
    buildPicker();
  }
  if (chosen_.isEmpty()) co_return fetched_.nothing();
  // Notes the class and month as they are now; both members can change while the reads are under
  // way.
  Loaded loaded{chosen_, month_, {}, {}};
  // The last day of the month: from 1 February 2025 one month on is 1 March, and a day back is 28
  // February.
  const QDate last = month_.addMonths(1).addDays(-1);
  // Both reads are called before either is awaited, so the second does not have to wait for the
  // first to end.
  auto studentsRead = erp.students(200, chosen_);
  auto rangeRead = erp.attendanceRange(ymd(month_), ymd(last), u"student"_s);
  std::exception_ptr failure;
  loaded.students = co_await settle(std::move(studentsRead), failure);
  loaded.records = co_await settle(std::move(rangeRead), failure);
  // Thrown only after both reads have been awaited, so a failure of the first does not abandon the
  // second halfway.
  if (failure) std::rethrow_exception(failure);
  // Works on the local result alone, so it may run before the check that the screen still exists.
  sortByRoll(loaded.students);
  if (!self) co_return Json();
  co_return fetched_.put(std::move(loaded));
}

void AttendanceRecordsScreen::present(const Json &data) {
  // Drops a late reply: if March's records arrive after the user has stepped to April, they do not
  // match month_ and the grid is left alone.
  if (auto loaded = fetched_.take(data); loaded && loaded->section == chosen_ && loaded->month == month_) {
    QSet<QString> ids;
    for (const StudentRecord &s : loaded->students) ids.insert(s.id);
    // Built before the students are moved into the model, and limited to their ids, so records of
    // anyone off this list leave no column behind.
    AttendanceGrid grid = attendanceGrid(loaded->records, ids, chosen_);
    model_->setGrid(std::move(loaded->students), std::move(grid));
    loaded_ = true;
    table_->setColumnWidth(0, 200);
    // The percentage column moves with the number of marked days, so its width is set again after
    // every load.
    table_->setColumnWidth(model_->columnCount() - 1, 72);
  }
  sync();
}

// The mean of the students' rounded percentages, leaving out those without marks. 100, 67 and one
// unmarked student give 167 / 2 = 83.5, which rounds to 84.
std::optional<qint64> AttendanceRecordsScreen::classAverage() const {
  double sum = 0;
  int n = 0;
  for (const StudentRecord &s : model_->students())
    if (const auto pct = attendancePercent(model_->grid().byStudent.value(s.id))) {
      sum += double(*pct);
      ++n;
    }
  if (n == 0) return std::nullopt;
  return qint64(std::round(sum / n));
}

// isHidden tells whether the label itself was hidden. isVisible would also be false while the
// window is not yet shown.
QString AttendanceRecordsScreen::summary() const { return summary_->isHidden() ? QString() : summary_->text(); }
QString AttendanceRecordsScreen::bodyText() const { return body_->isHidden() ? QString() : body_->text(); }

// Works everything out from the current state, so it can be called at any time and as often as
// needed.
void AttendanceRecordsScreen::sync() {
  monthLabel_->setText(monthName(month_.month()) + u' ' + QString::number(month_.year()));
  // Next is off in the device's current month, which is what keeps shift from stepping into the
  // future; shift has no check of its own.
  next_->setEnabled(!(month_.year() == today().year() && month_.month() == today().month()));
  const qsizetype days = model_->grid().days.size();
  // During a refresh loaded_ stays true and the old grid remains, so busy and error are tested
  // too, to keep the summary from showing over a running or failed read.
  const bool showSummary = !chosen_.isEmpty() && loaded_ && !busy() && !error();
  summary_->setVisible(showSummary);
  if (showSummary) {
    QString line = QString::number(days) + u" day"_s + (days == 1 ? u""_s : u"s"_s) + u" marked"_s;
    if (const auto avg = classAverage()) line += u" · class average "_s + QString::number(*avg) + u"%"_s;
    summary_->setText(line);
  }
  // The first case that fits gives the text. It stays empty only when a class is loaded and has
  // marked days, and that emptiness is what brings up the table.
  QString text;
  if (chosen_.isEmpty()) text = u"Choose a class to see its attendance."_s;
  else if (!loaded_) text = u"Loading…"_s;
  else if (days == 0) text = u"No attendance marked for this class in "_s + monthName(month_.month()) + u"."_s;
  body_->setText(text);
  body_->setVisible(!text.isEmpty());
  // Acts on the table's parent, so that the card around the table disappears with it and the
  // message has the space to itself.
  table_->parentWidget()->setVisible(text.isEmpty());
}

} // namespace kavrel::attendance
