/*
 * Shows one day's attendance marks as a list of student cards, and a month grid whose days open
 * that list. The first load in fetch() reads classes and students, later ones just the marks of
 * date_, and the marks reach present() through fetched_. rows() then joins students_, ref_ and
 * statuses_ under the class filter; the tiles, the list and the CSV are built from its result, so
 * they agree. sync() redraws from that state and has to run after a change to it.
 */
#include "features/attendance/daily_register_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "core/values/month_names.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/attendance/report_parts.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::attendance {

namespace {
// The columns must stay in the order in which exportRows() fills them: name, label, roll,
// admission number, mark.
QStringList exportHeader() { return {u"Student"_s, u"Class/Section"_s, u"Roll"_s, u"Admission"_s, u"Status"_s}; }

// Roll 12 with admission number 1043 gives "Class 5 · A · Roll 12 · 1043"; a missing or empty roll
// is left out, so no bare "Roll" appears.
QString subtitleOf(const DailyRow &r) {
  QStringList parts{r.label};
  if (const QString roll = r.student.rollNo.value_or(QString()); !roll.isEmpty()) parts << u"Roll "_s + roll;
  parts << r.student.admissionNo;
  return parts.join(u" · "_s);
}

// Reads the name, the raw status and the subtitle through the display role, Qt::UserRole and
// Qt::UserRole + 1, which must keep matching DailyRowsModel::data().
class DailyRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(0, 3, 0, -3);
    paintRoundedBox(*p, card, 14, Kv::white, option.state & QStyle::State_HasFocus ? Kv::brand : Kv::rim, 1);
    kvPaintIcon(*p, u"user"_s, QRectF(card.left() + 14, card.center().y() - 10, 20, 20), kvColor(Kv::muted));
    const QString status = index.data(Qt::UserRole).toString();
    const PillColours c = markPillColours(status);
    const QString pill = capMark(status);
    const int w = statusPillWidth(pill);
    // The pill is placed from the right edge first, because its width depends on the status and
    // the text gets what is left. For a card from 0 to 300 and a pill 80 wide, the box starts at
    // 300 - 14 - 80 = 206, the text at 46, and the text is 206 - 10 - 46 = 150 wide.
    const QRectF box(card.right() - 14 - w, card.center().y() - 13, w, 26);
    paintStatusPill(*p, box, pill, c.ink, c.tint);
    const int left = int(card.left()) + 46, width = int(box.left()) - 10 - left;
    const QFont nameFont = kvFont(14, 600), lineFont = kvFont(12.5);
    p->setFont(nameFont);
    p->setPen(kvColor(Kv::ink));
    p->drawText(QRect(left, int(card.top()) + 8, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, width));
    p->setFont(lineFont);
    p->setPen(kvColor(Kv::muted));
    p->drawText(QRect(left, int(card.top()) + 28, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(lineFont).elidedText(index.data(Qt::UserRole + 1).toString(), Qt::ElideRight, width));
    p->restore();
  }
  // The height must fit what paint() draws: a gap of 3 above and below the card, 8 over the text,
  // two lines of 20 and 8 under it make 62.
  QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {300, 62}; }
};
} // namespace

QVariant DailyRowsModel::data(const QModelIndex &index, int role) const {
  const DailyRow *row = rowAt(index);
  if (!row) return {};
  const DailyRow &r = *row;
  switch (role) {
  case Qt::DisplayRole: return r.student.name();
  case Qt::UserRole: return r.status;
  case Qt::UserRole + 1: return subtitleOf(r);
  case Qt::ToolTipRole: return plainToolTip(r.student.name() + u" · "_s + subtitleOf(r));
  // The subtitle and the pill are painted, not widgets, so a screen reader gets them through this
  // role.
  case Qt::AccessibleTextRole: return QString(r.student.name() + u", "_s + subtitleOf(r) + u", "_s + capMark(r.status));
  default: return {};
  }
}

StudentDailyAttendanceScreen::StudentDailyAttendanceScreen(std::optional<QDate> day, QWidget *parent)
    : LoadingScreen(parent), date_(day.value_or(today())) {
  setObjectName(u"studentDailyScreen"_s);
  model_ = new DailyRowsModel(this);
  export_ = exportAction(u"Download CSV"_s, this);
  connect(export_, &QToolButton::clicked, this, [this]() -> void {
    // The lambda captures nothing and takes the screen as a parameter: parameters are copied into
    // the coroutine's frame, while captures would die with this temporary closure at the first
    // suspension. The QPointer turns null if the screen is destroyed during the export, and the
    // failure message is then skipped.
    [](QPointer<StudentDailyAttendanceScreen> self) -> QCoro::Task<void> {
      try {
        co_await exportCsv(self, self->exportName(), exportHeader(), self->exportRows());
      } catch (...) {
        if (self) showSnack(self, u"Could not export: "_s + failureMessage(std::current_exception()));
      }
    }(this);
  });
  refreshButton()->show();

  const auto [header, headerColumn] = barHeader(this, {.title = u"Student Daily Attendance"_s, .actions = {export_, refreshButton()}});
  auto *filters = new QWidget;
  auto *column = new QVBoxLayout(filters);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  dateButton_ = dateButton(u"Date"_s, date_, [this](QDate d) { setDate(d); }, filters);
  column->addWidget(dateButton_, 0, Qt::AlignLeft);
  pickerSlot_ = new QVBoxLayout;
  column->addLayout(pickerSlot_);
  auto *holder = new QWidget(header);
  auto *holderLine = new QVBoxLayout(holder);
  holderLine->setContentsMargins(16, 12, 16, 0);
  holderLine->addWidget(new KvCard(filters));
  tilesSlot_ = new QVBoxLayout;
  holderLine->addLayout(tilesSlot_);
  note_ = plainLabel({}, 13, 500, Kv::danger, holder);
  note_->setObjectName(u"errorNote"_s);
  holderLine->addWidget(note_);
  headerColumn->addWidget(holder);
  setHeader(header);

  auto *content = new QWidget;
  auto *body = new QVBoxLayout(content);
  body->setContentsMargins(16, 4, 16, 12);
  list_ = rowList(u"dailyRows"_s, u"Students"_s, content);
  list_->setModel(model_);
  list_->setItemDelegate(new DailyRowDelegate(list_));
  body->addWidget(list_, 1);
  more_ = plainLabel({}, 13, 400, Kv::muted, content);
  more_->setAlignment(Qt::AlignCenter);
  body->addWidget(more_);
  setContent(content);
  // These two come last because sync() uses the slots, the labels, the list and the model created
  // above. With nothing loaded yet they give a picker holding just "All classes", zero counts and
  // "No students."
  buildPicker();
  sync();
}

// Runs in the constructor and again when the first load has brought the classes, since the choices
// are fixed when a picker is made. classFilter_ lives outside the picker, so the selection carries
// over. The empty id means no filter, and setClassFilter() turns it back into an unset
// classFilter_.
void StudentDailyAttendanceScreen::buildPicker() {
  if (picker_) picker_->deleteLater();
  std::vector<Choice> choices{{QString(), u"All classes"_s}};
  for (const Json &c : ref_.classes) choices.push_back({fieldText(c, "id"), fieldText(c, "name")});
  auto *picker = new KvPicker({.label = u"Class"_s, .value = classFilter_.value_or(QString()), .choices = choices,
                               .onChanged = [this](QString id) { setClassFilter(id); }, .hint = u"Select…"_s},
                              this);
  picker->setObjectName(u"classPicker"_s);
  picker_ = picker;
  pickerSlot_->addWidget(picker_);
}

// The marks were requested without a class, so those already held suffice and a redraw replaces a
// load; setDate() does need one.
void StudentDailyAttendanceScreen::setClassFilter(const QString &classId) {
  if (classId.isEmpty()) classFilter_.reset();
  else classFilter_ = classId;
  sync();
}

void StudentDailyAttendanceScreen::setDate(const QDate &day) {
  date_ = day;
  dateButton_->setValue(day);
  reload();
}

// Builds the list afresh on each call. A student's class is found through the section: the student
// names a section, and classOf leads from it to the class. A student with no section, or one that
// ref_ doesn't know, has the label "—" and appears only while no class is chosen.
std::vector<DailyRow> StudentDailyAttendanceScreen::rows() const {
  QHash<QString, QString> classOf;
  for (const Json &s : ref_.sections) classOf.insert(fieldText(s, "id"), fieldText(s, "class_id"));
  std::vector<DailyRow> out;
  for (const StudentRecord &s : students_) {
    // one who left is listed only for a day marked while they attended
    if (hasLeft(s) && !statuses_.contains(s.id)) continue;
    const QString section = s.sectionId.value_or(QString());
    if (classFilter_ && (section.isEmpty() || classOf.value(section, QString()) != *classFilter_ || !classOf.contains(section)))
      continue;
    const QString label = section.isEmpty() || !classOf.contains(section)
                              ? u"—"_s
                              : ref_.className(classOf.value(section)) + u" · "_s + ref_.sectionName(section);
    out.push_back({s, label, statuses_.value(s.id)});
  }
  // Orders by label, then by name; equal pairs keep their order in students_. The "—" label has a
  // higher character code than Latin letters, so those students follow the ones whose class name
  // starts with such a letter.
  std::stable_sort(out.begin(), out.end(), [](const DailyRow &a, const DailyRow &b) {
    const int c = QString::compare(a.label, b.label, Qt::CaseSensitive);
    if (c != 0) return c < 0;
    return QString::compare(a.student.name(), b.student.name(), Qt::CaseSensitive) < 0;
  });
  return out;
}

// Counts what rows() returns, so the class filter applies but the shownRows limit doesn't. A
// status other than these three and empty is in none of the counts, so they can add up to less
// than the number of rows. sync() picks the texts by position and takes the part after the last
// space, "3" from "Not marked 3", so the order and the trailing number must stay.
QStringList StudentDailyAttendanceScreen::tileTexts() const {
  qsizetype present = 0, late = 0, absent = 0, none = 0;
  for (const DailyRow &r : rows()) {
    present += r.status == u"present";
    late += r.status == u"late";
    absent += r.status == u"absent";
    none += r.status.isEmpty();
  }
  return {u"Present "_s + QString::number(present), u"Late "_s + QString::number(late),
          u"Absent "_s + QString::number(absent), u"Not marked "_s + QString::number(none)};
}

// isHidden() reflects what sync() set on the label itself, so the answer holds even while the
// screen isn't on display.
QString StudentDailyAttendanceScreen::moreNote() const { return more_->isHidden() ? QString() : more_->text(); }

QString StudentDailyAttendanceScreen::exportName() const { return u"student-attendance-"_s + ymd(date_) + u".csv"_s; }

// Takes the whole of rows(), so the file also holds students past the shownRows limit of the list,
// under the chosen class.
QList<QStringList> StudentDailyAttendanceScreen::exportRows() const {
  QList<QStringList> out;
  for (const DailyRow &r : rows())
    out << QStringList{r.student.name(), r.label, r.student.rollNo ? *r.student.rollNo : u"—"_s, r.student.admissionNo,
                       capMark(r.status)};
  return out;
}

// The screen can be destroyed during an await, so results gather in locals and self is tested
// before members are written. If reading the classes throws, booted_ is still false and the next
// load tries them again. If reading the students throws, the message is kept for the note and the
// load goes on to the marks.
QCoro::Task<Json> StudentDailyAttendanceScreen::fetch() {
  QPointer self(this);
  ErpApi erp = screenErp(this, freshRead());
  if (!booted_) {
    ClassSectionRef ref;
    co_await ref.load(erp);
    std::vector<StudentRecord> students;
    std::optional<QString> problem;
    try {
      students = co_await erp.allStudents();
    } catch (const ApiError &e) {
      problem = e.message;
    } catch (...) {
      problem = u"Could not load students."_s;
    }
    if (!self) co_return Json();
    booted_ = true;
    ref_ = std::move(ref);
    students_ = std::move(students);
    bootError_ = problem;
    buildPicker();
  }
  const std::vector<Json> rows = co_await erp.attendanceOn(ymd(date_), u"student"_s);
  QHash<QString, QString> statuses;
  // Rows without a person are skipped; if a person has two rows, the later one replaces the
  // earlier.
  for (const Json &r : rows)
    if (r.is_object() && r.contains("person_id") && !r["person_id"].is_null())
      statuses.insert(fieldText(r, "person_id"), fieldText(r, "status"));
  if (!self) co_return Json();
  co_return fetched_.put(std::move(statuses));
}

// With a ticket that was already taken, statuses_ keeps its value and the screen is still redrawn.
void StudentDailyAttendanceScreen::present(const Json &data) {
  if (auto statuses = fetched_.take(data)) statuses_ = std::move(*statuses);
  sync();
}

// Derives the whole display from the current members, so it can be called again at will. The tiles
// are replaced, not updated, and deleteLater() leaves the old row alive until control returns to
// the event loop.
void StudentDailyAttendanceScreen::sync() {
  std::vector<DailyRow> all = rows();
  export_->setEnabled(!all.empty());
  if (tiles_) tiles_->deleteLater();
  const QStringList counts = tileTexts();
  tiles_ = new KpiRow({new KpiTile(u"Present"_s, counts[0].section(u' ', -1), std::nullopt, inkOf(Mark::present)),
                       new KpiTile(u"Late"_s, counts[1].section(u' ', -1), std::nullopt, inkOf(Mark::late)),
                       new KpiTile(u"Absent"_s, counts[2].section(u' ', -1), std::nullopt, inkOf(Mark::absent)),
                       new KpiTile(u"Not marked"_s, counts[3].section(u' ', -1), std::nullopt, Kv::muted)},
                      this);
  tilesSlot_->addWidget(tiles_);
  note_->setText(bootError_.value_or(QString()));
  note_->setVisible(bootError_.has_value());
  const qsizetype total = qsizetype(all.size());
  // With 1250 students the model gets the first 400 and the footer names 1250; with exactly 400
  // there is no footer. total is taken beforehand because the vector is cut here and moved away
  // next. The footer spells out 400, so it has to change together with shownRows.
  if (total > shownRows) all.resize(shownRows);
  model_->setRows(std::move(all));
  list_->setVisible(total > 0);
  if (total == 0) more_->setText(u"No students."_s);
  else if (total > shownRows)
    more_->setText(u"Showing 400 of "_s + QString::number(total) + u" — pick a class, or download the CSV for all."_s);
  more_->setVisible(total == 0 || total > shownRows);
}

// ---- the calendar ---------------------------------------------------------------------

namespace {
class DayCircle : public QPushButton {
public:
  DayCircle(int day, bool isToday, bool sunday, QWidget *parent)
      : QPushButton(QString::number(day), parent), today_(isToday), sunday_(sunday) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (today_ || sunday_) {
      p.setPen(Qt::NoPen);
      p.setBrush(kvColor(today_ ? 0xFF0A55EB : 0xFFFFF1F2));
      p.drawEllipse(c);
    }
    // Overriding paintEvent() drops the style's own focus mark, so keyboard users need this ring.
    if (hasFocus()) {
      p.setPen(QPen(kvColor(Kv::ink), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c.adjusted(-1, -1, 1, 1));
    }
    p.setFont(kvFont(13, 600));
    p.setPen(kvColor(today_ ? Kv::white : 0xFF0B1220));
    p.drawText(rect(), Qt::AlignCenter, text());
  }

private:
  bool today_, sunday_;
};
} // namespace

AttendanceCalendarScreen::AttendanceCalendarScreen(QWidget *parent)
    : QWidget(parent), month_(QDate(today().year(), today().month(), 1)) {
  setObjectName(u"attendanceCalendarScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new KvAppBar({.title = u"Attendance Calendar"_s}, this));
  auto *body = new QWidget(this);
  auto *bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(16, 12, 16, 16);
  auto *card = new QWidget;
  auto *cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  auto *row = new QHBoxLayout;
  auto *prev = new QToolButton(card);
  prev->setIcon(kvIcon(KvIcon::back, Kv::ink, 20));
  prev->setToolTip(u"Previous month"_s);
  prev->setAccessibleName(u"Previous month"_s);
  auto *next = new QToolButton(card);
  next->setIcon(kvIcon(KvIcon::forward, Kv::ink, 20));
  next->setToolTip(u"Next month"_s);
  next->setAccessibleName(u"Next month"_s);
  connect(prev, &QToolButton::clicked, this, [this] { shift(-1); });
  connect(next, &QToolButton::clicked, this, [this] { shift(1); });
  title_ = plainLabel({}, 15, 700, Kv::ink, card);
  title_->setAlignment(Qt::AlignCenter);
  row->addWidget(prev);
  row->addWidget(title_, 1);
  row->addWidget(next);
  cardColumn->addLayout(row);
  gridSlot_ = new QVBoxLayout;
  cardColumn->addLayout(gridSlot_);
  auto *cardBox = new KvCard(card);
  cardBox->setMaximumWidth(420);
  bodyColumn->addWidget(cardBox, 0, Qt::AlignHCenter);
  bodyColumn->addWidget(plainLabel(u"Tap any day to open that day’s attendance register."_s, 13, 400, Kv::muted, body), 0,
                        Qt::AlignHCenter);
  bodyColumn->addStretch(1);
  column->addWidget(body, 1);
  rebuild();
}

QString AttendanceCalendarScreen::title() const { return title_->text(); }

// month_ stays on the first of the month, so addMonths() has no day to shorten, as it would from a
// 31st, and it carries the year over from December to January.
void AttendanceCalendarScreen::shift(int months) {
  month_ = month_.addMonths(months);
  rebuild();
}

void AttendanceCalendarScreen::openDay(int day) {
  pushPageOrDrop(this, new StudentDailyAttendanceScreen(QDate(month_.year(), month_.month(), day)));
}

void AttendanceCalendarScreen::rebuild() {
  title_->setText(monthName(month_.month()) + u' ' + QString::number(month_.year()));
  if (grid_) grid_->deleteLater();
  grid_ = new QWidget(this);
  auto *grid = new QGridLayout(grid_);
  grid->setContentsMargins(0, 4, 0, 0);
  grid->setSpacing(4);
  for (int i = 0; i < 7; ++i) {
    // Qt numbers Monday 1 to Sunday 7, so the first column asks for 7 and the others for their own
    // index.
    auto *l = plainLabel(shortDayName(i == 0 ? 7 : i), 11.5, 600, Kv::muted, grid_);
    l->setAlignment(Qt::AlignCenter);
    grid->addWidget(l, 0, i);
  }
  // lead is the number of empty cells before the 1st. If the month starts on a Wednesday, lead is
  // 3: day 1 is cell 3, in row 1 and column 3, and day 5 is cell 3 + 5 - 1 = 7, in row 2 and
  // column 0, a Sunday. Row 0 holds the weekday names, hence the 1 added to the row.
  const int lead = month_.dayOfWeek() % 7; // Sunday is 0
  const int days = month_.daysInMonth();
  QPointer self(this);
  for (int d = 1; d <= days; ++d) {
    const int cell = lead + d - 1;
    const QDate date(month_.year(), month_.month(), d);
    auto *b = new DayCircle(d, date == today(), cell % 7 == 0, grid_);
    b->setObjectName(u"day-"_s + QString::number(d));
    b->setAccessibleName(longDate(date));
    connect(b, &QPushButton::clicked, this, [self, d] {
      if (self) self->openDay(d);
    });
    grid->addWidget(b, 1 + cell / 7, cell % 7, Qt::AlignCenter);
  }
  gridSlot_->addWidget(grid_);
}

} // namespace kavrel::attendance
