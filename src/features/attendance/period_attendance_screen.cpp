/*
 * Shows the timetable periods of one day, for a teacher's own periods or for one chosen class, and
 * lets each student in a period be marked present, late or absent. Choosing a day or class clears
 * the open sheet and reloads; fetch() reads the periods and present() turns them into tiles.
 * Tapping a tile runs open(), which reads the class list and seeds marks_, and save() writes the
 * marks back. marks_ is the one record of the choices: buttons and counts are repainted from it.
 * Replies arrive asynchronously, so coroutines check after an await that the screen still exists
 * before touching its members.
 */
#include "features/attendance/period_attendance_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/once_writes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::attendance {

namespace {

QString enc(const QString &s) { return QString::fromUtf8(QUrl::toPercentEncoding(s)); }

// True when the key exists, is not null and reads as non-empty text. The contains() test has to
// come before the index, as a const JSON object may not be indexed by a missing key. Inside the
// screen's methods this name finds the member present() instead, so it serves the free functions
// and the tile.
bool present(const Json &row, const char *key) {
  return row.is_object() && row.contains(key) && !row[key].is_null() && !fieldText(row, key).isEmpty();
}

// Class "7", section "B" and teacher "T1" give "7 - B · T1". The section hangs on the class name,
// so without class_name it is left out too, and with neither class nor teacher the result is empty
// and the tile drops the line.
QString placeOf(const Json &row) {
  QStringList parts;
  if (present(row, "class_name"))
    parts << fieldText(row, "class_name") + (present(row, "section_name") ? u" - "_s + fieldText(row, "section_name") : QString());
  if (present(row, "teacher")) parts << fieldText(row, "teacher");
  return parts.join(u" · "_s);
}

// Like placeOf() but without the teacher, for the title of the open sheet.
QString classPlace(const Json &row) {
  return fieldText(row, "class_name") + (present(row, "section_name") ? u" - "_s + fieldText(row, "section_name") : QString());
}

// Section and period number identify a period within one day. The day is not compared because
// reset() closes the open period whenever the day changes. Rows are compared by these fields
// because a reload replaces the row objects.
bool samePeriod(const Json &a, const Json &b) {
  return fieldText(a, "section_id") == fieldText(b, "section_id") && fieldText(a, "period_no") == fieldText(b, "period_no");
}

// One of the three marks: `status` is the value kept in marks_ and sent on saving, `letter` is the
// button's face, and `ink` colours its border and letter, or its fill when chosen.
struct MarkStyle {
  const char *status;
  const char *letter;
  Argb ink;
};
// The order is shared: showSheet() creates each student's buttons by walking this array and
// paintMarks() finds a button's style by its position, so both must keep using the same sequence.
constexpr MarkStyle markStyles[] = {{"present", "P", Kv::okText}, {"late", "L", Kv::warnText}, {"absent", "A", Kv::danger}};

// The tile of one period; a tap opens its sheet.
class PeriodTile : public QPushButton {
public:
  // A tile is a snapshot of its row. Nothing updates it afterwards; showPeriods() builds new tiles
  // when the counts or the open period change. `open` gives it the tinted background and the 2 px
  // border in place of 1 px.
  PeriodTile(const Json &row, bool open, QWidget *parent) : QPushButton(parent) {
    setObjectName(u"periodTile"_s);
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(220);
    // a button keeps to its one-line hint's height: the tile takes what its wrapped lines need
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(3);
    auto *head = new QHBoxLayout;
    auto *clock = new QLabel(this);
    clock->setPixmap(kvKeyPixmap(u"clock"_s, kvColor(Kv::muted), 14, devicePixelRatioF()));
    head->addWidget(clock);
    // a widget style sheet on the button replaces its children's palette colours, so each line
    // names its colour in the sheet below
    const auto line = [this](const QString &text, double size, int weight, const char *name) {
      QLabel *l = plainLabel(text, size, weight, Kv::ink, this);
      l->setObjectName(QString::fromLatin1(name));
      return l;
    };
    head->addWidget(line(periodHeading(row), 12, 500, "periodHeading"), 1);
    col->addLayout(head);
    const QString subject = present(row, "subject") ? fieldText(row, "subject") : u"—"_s;
    col->addWidget(line(subject, 14.5, 700, "periodSubject"));
    const QString place = placeOf(row);
    if (!place.isEmpty()) col->addWidget(line(place, 12, 400, "periodPlace"));
    const QString marked = periodMarkedText(row);
    col->addWidget(line(marked, 12, 600, "periodStatus"));
    // The button has no text of its own, since its words sit in child labels, so a screen reader
    // needs them joined here, for example "Period 3 · 09:00–09:45, Maths, 7 - B, Marked (28 of
    // 30)".
    setAccessibleName(periodHeading(row) + u", "_s + subject + (place.isEmpty() ? QString() : u", "_s + place) + u", "_s + marked);
    setAttribute(Qt::WA_StyledBackground);
    // The selectors match the object names set above, so renaming a label loses its colour. The
    // status colour is chosen by comparing with the exact text "Not marked" from
    // periodMarkedText(); a change of wording there has to be made here as well.
    setStyleSheet(u"QPushButton#periodTile { background: %1; border: %2px solid %3; border-radius: 14px; text-align: left; }"
                  "QPushButton#periodTile:focus { border-color: %4; }"_s.arg(kvCss(open ? Kv::brandTint : Kv::white))
                      .arg(open ? 2 : 1)
                      .arg(kvCss(open ? Kv::brand : Kv::rim))
                      .arg(kvCss(Kv::brand)) +
                  u"QLabel#periodHeading { color: %1; } QLabel#periodSubject { color: %2; } QLabel#periodPlace { color: %3; }"
                  " QLabel#periodStatus { color: %4; }"_s.arg(kvCss(Kv::muted), kvCss(Kv::ink), kvCss(Kv::secondary),
                                                           kvCss(marked == u"Not marked" ? Kv::warnText : Kv::okText)));
    setMinimumHeight(col->sizeHint().height());
  }
};

} // namespace

// Period 3 from 09:00 to 09:45 reads "Period 3 · 09:00–09:45". An end time without a start time is
// not shown.
QString periodHeading(const Json &row) {
  QString out = u"Period "_s + fieldText(row, "period_no");
  if (present(row, "start_time")) {
    out += u" · "_s + fieldText(row, "start_time");
    if (present(row, "end_time")) out += u"–"_s + fieldText(row, "end_time");
  }
  return out;
}

// `marked` is a count here. It is rounded down, and a missing count is taken as 0, so anything
// below 1 is "Not marked"; 28 with a strength of 30 gives "Marked (28 of 30)".
QString periodMarkedText(const Json &row) {
  const double marked = fieldNumber(row, "marked").value_or(0);
  const qint64 n = qint64(std::floor(marked));
  if (n < 1) return u"Not marked"_s;
  return u"Marked ("_s + QString::number(n) + u" of "_s + fieldText(row, "strength") + u")"_s;
}

// A mark already stored for the period wins over the daily register: a stored "late" stays late
// even if the student is absent for the day. Without one, a day status of "absent" starts as
// absent and any other value, or none, as present.
QString startingMark(const Json &student) {
  const QString stored = fieldText(student, "status");
  if (!stored.isEmpty()) return stored;
  return fieldText(student, "day_status") == u"absent" ? u"absent"_s : u"present"_s;
}

// Builds the fixed frame once; periods, sheet and class picker are filled in later and replaced as
// needed. showPeriods() and showSheet() must stay at the end, because they use the slots, message
// box, tile layout and bar buttons created before them.
PeriodAttendanceScreen::PeriodAttendanceScreen(bool mine, QWidget *parent)
    : LoadingScreen(parent), mine_(mine), day_(QDate::currentDate()) {
  setObjectName(u"periodAttendanceScreen"_s);
  setFailureSentence(u"Could not load the periods"_s);
  // the periods' own progress is the load screen's: its page before the first periods, its bar after
  setLoadingText(u"Loading periods"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Period Attendance"_s, .actions = {refreshButton()}}, this));

  // the class and the day stay above the periods, so a failed read can be left for another
  auto *controls = new QWidget;
  auto *top = new QVBoxLayout(controls);
  top->setContentsMargins(16, 12, 16, 0);
  top->setSpacing(12);
  top->addWidget(plainLabel(mine ? u"Mark who is in each of your periods. Students marked absent for the day start as absent."_s
                                 : u"Attendance in each period of the timetable, by subject, beside the daily register."_s,
                            13, 400, Kv::muted, controls));
  // Stays empty for a teacher's own periods; otherwise showPeriods() puts the class picker here.
  pickerSlot_ = new QVBoxLayout;
  top->addLayout(pickerSlot_);
  dayField_ = dateField(u"Day"_s, day_, [this](QDate d) { setDay(d); }, QDate::currentDate(), controls);
  top->addWidget(dayField_);
  setToolbar(readableBand(controls, 960));

  auto *content = new QWidget;
  auto *page = new QVBoxLayout(content);
  page->setContentsMargins(16, 12, 16, 16);
  page->setSpacing(12);
  messageBox_ = plainLabel({}, 13, 500, Kv::ink, content);
  messageBox_->setObjectName(u"periodMessage"_s);
  messageBox_->setMargin(10);
  messageBox_->setStyleSheet(u"QLabel#periodMessage { border: 1px solid %1; border-radius: 10px; background: %2; }"_s.arg(
      kvCss(Kv::rim), kvCss(Kv::white)));
  messageBox_->hide();
  page->addWidget(messageBox_);

  empty_ = plainLabel({}, 13.5, 500, Kv::muted, content);
  empty_->setObjectName(u"periodsEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setMargin(16);
  page->addWidget(empty_);
  periodsPane_ = new QWidget(content);
  periodsPane_->setObjectName(u"periodTiles"_s);
  tiles_ = new FlowLayout(periodsPane_, 8);
  page->addWidget(periodsPane_);
  sheetSlot_ = new QVBoxLayout;
  page->addLayout(sheetSlot_);
  page->addStretch(1);

  auto *body = new QWidget;
  auto *bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(0);
  bodyColumn->addWidget(readableScroll(content, 960), 1);
  // The bar sits below the scroll area, not inside it, so Save stays in view however long the
  // class list is.
  bar_ = new QWidget(body);
  bar_->setObjectName(u"periodBar"_s);
  auto *bar = new QHBoxLayout(bar_);
  bar->setContentsMargins(16, 8, 16, 10);
  all_ = new QPushButton(u"All present"_s, bar_);
  all_->setObjectName(u"allPresent"_s);
  all_->setProperty("kind", u"outlined"_s);
  connect(all_, &QPushButton::clicked, this, [this] { allPresent(); });
  bar->addWidget(all_, 1);
  save_ = filledButton(u"Save"_s, u"savePeriod"_s, bar_);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  bar->addWidget(save_, 1);
  bodyColumn->addWidget(bar_);
  setContent(body);

  if (mine_) periods_.reset(); // a teacher's own periods are read at once
  showPeriods();
  showSheet();
}

void PeriodAttendanceScreen::showEvent(QShowEvent *e) {
  LoadingScreen::showEvent(e); // the first load: a teacher's own periods, or nothing before a class
  // The screen can be shown many times, but the class choices are requested on the first showing
  // alone.
  if (choicesAsked_) return;
  choicesAsked_ = true; // the session is reached through the window, once the screen is in one
  if (!mine_)
    loadSectionChoices(this, [this](std::vector<Choice> choices) {
      // The choices arrive after the picker was first drawn, so it is rebuilt; until there are
      // choices it is disabled.
      sections_ = std::move(choices);
      showPeriods();
    });
}

// day_ has to change before reset(), since the reload builds its request from it. The field is set
// too, so that a call from code shows the same day as a choice made in the field.
void PeriodAttendanceScreen::setDay(const QDate &day) {
  day_ = day;
  dayField_->setValue(day);
  reset();
}

// An empty id is ignored and the current class stays chosen.
void PeriodAttendanceScreen::chooseSection(const QString &id) {
  if (id.isEmpty()) return;
  section_ = id;
  reset();
}

// another day or class: the tiles of the old choice never stand under the new one
void PeriodAttendanceScreen::reset() {
  open_.reset();
  sheet_.reset();
  marks_.clear();
  // A class list still being read for the old choice finds its ticket out of date in open() and is
  // dropped, so it cannot appear under the new day or class.
  sheetGen_.invalidate();
  // An unset list means "not read yet" and hides both the tiles and the empty note. With no class
  // chosen there is nothing to wait for, so the list is left alone and "Choose a class." does not
  // flicker away.
  if (mine_ || section_) periods_.reset();
  showPeriods();
  showSheet();
  reload();
}

// Reads the periods for the current day and either the teacher or the chosen class. The rows go
// into fetched_, and the returned Json is what present() uses to take them out again.
QCoro::Task<Json> PeriodAttendanceScreen::fetch() {
  // With no class chosen no request is made; the empty list leads showPeriods() to the "Choose a
  // class." text.
  if (!mine_ && !section_) co_return fetched_.put({});
  Session *session = sessionOf(this);
  if (!session) throw std::runtime_error("not signed in");
  QPointer self(this);
  const QString path = u"/api/erp/period-attendance/periods?date="_s + isoDay(day_) + u"&"_s +
                       (mine_ ? u"mine=true"_s : u"section_id="_s + enc(*section_));
  ApiClient &client = freshRead() ? session->client.fresh() : session->client;
  const Json reply = co_await client.get(path);
  // The screen may have been closed during the request, and fetched_ would have gone with it.
  if (!self) co_return Json();
  co_return fetched_.put(ApiClient::items(reply));
}

// When the handoff has no rows for this data, the periods already held are kept and redrawn.
void PeriodAttendanceScreen::present(const Json &data) {
  if (auto rows = fetched_.take(data)) periods_ = std::move(*rows);
  showPeriods();
}

// Redraws the picker, message and tiles from the current state, and can be called at any time
// after construction. Unset periods_ shows neither tiles nor empty note, an empty list shows the
// note, and a filled one shows the tiles.
void PeriodAttendanceScreen::showPeriods() {
  if (!mine_) {
    // Deleted later, not at once, because choosing a class in this very picker leads here through
    // chooseSection() and reset(). The same holds for the tiles below, whose click reaches this
    // method through open().
    if (picker_) picker_->deleteLater();
    auto *picker = new KvPicker({.label = u"Class"_s,
                                 .value = section_,
                                 .choices = sections_,
                                 .onChanged = [this](QString id) { chooseSection(id); },
                                 .hint = u"Choose…"_s,
                                 .enabled = !sections_.empty()},
                                this);
    picker->setObjectName(u"classPicker"_s);
    picker_ = picker;
    pickerSlot_->addWidget(picker_);
  }
  messageBox_->setText(message_);
  messageBox_->setVisible(!message_.isEmpty());
  while (QLayoutItem *item = tiles_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  setProperty("loading", open_ && !sheet_ && message_.isEmpty());
  const bool none = periods_ && periods_->empty();
  empty_->setVisible(none);
  empty_->setText(mine_ ? u"You have no periods on the timetable for this day."_s
                  : !section_ ? u"Choose a class."_s
                              : u"This class has no periods on the timetable for this day."_s);
  periodsPane_->setVisible(periods_ && !periods_->empty());
  if (periods_)
    for (const Json &row : *periods_) {
      auto *tile = new PeriodTile(row, open_ && samePeriod(*open_, row), periodsPane_);
      // The row is captured by value, as periods_ may be replaced while the tile still exists.
      connect(tile, &QPushButton::clicked, this, [this, row] { open(row); });
      tiles_->addWidget(tile);
    }
  periodsPane_->updateGeometry();
}

// Opens a period in two steps: the tile is highlighted and a loading card shown at once, then the
// sheet is drawn when the class list arrives. `row` is taken by value so that it lives in the
// coroutine, because the redraw below discards the tile that supplied it.
QCoro::Task<void> PeriodAttendanceScreen::open(Json row) {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  // Each tap takes a new ticket. If period 2 is tapped while period 1 is still loading, the late
  // reply for period 1 no longer matches and is ignored.
  const auto ticket = sheetGen_.next();
  open_ = row;
  sheet_.reset();
  marks_.clear();
  showPeriods();
  showSheet();
  const QString path = u"/api/erp/period-attendance/sheet?section_id="_s + enc(fieldText(row, "section_id")) +
                       u"&period_no="_s + enc(fieldText(row, "period_no")) + u"&date="_s + isoDay(day_);
  std::optional<Json> reply;
  try {
    Json got = co_await session->client.fresh().get(path);
    // A reply whose `students` is not an array counts as a failed read, because the later loops
    // walk it as a list of students. A missing `students` is accepted and treated as an empty
    // class.
    if (got.is_object() && (!got.contains("students") || got["students"].is_array())) reply = std::move(got);
  } catch (...) {
  }
  // another tap, day or class in the meantime wins
  if (!self || !self->sheetGen_.isCurrent(ticket)) co_return;
  if (!reply) {
    message_ = u"Could not load the class list"_s;
    setProperty("loading", false);
    showPeriods();
    co_return;
  }
  sheet_ = std::move(*reply);
  setProperty("loading", false);
  // Every listed student gets a starting mark before the sheet is drawn, so the buttons and the
  // absent count are right from the first paint.
  marks_.clear();
  if (sheet_->contains("students"))
    for (const Json &s : (*sheet_)["students"]) marks_.insert(fieldText(s, "student_id"), startingMark(s));
  showSheet();
}

// Changes the mark in memory; nothing is sent until save(). The repaint also matters when the
// chosen button is clicked again: being checkable it would switch itself off, and paintMarks()
// switches it back on.
void PeriodAttendanceScreen::setMark(const QString &studentId, const QString &status) {
  if (!sheet_) return;
  marks_[studentId] = status;
  paintMarks();
}

// Overwrites all marks on the sheet, including students who started as absent from the daily
// register.
void PeriodAttendanceScreen::allPresent() {
  if (!sheet_ || !sheet_->contains("students")) return;
  for (const Json &s : (*sheet_)["students"]) marks_[fieldText(s, "student_id")] = u"present"_s;
  paintMarks();
}

// Rebuilds the card from open_ and sheet_: no card without an open period, a loading line while
// the sheet is missing, else one row per student. Single mark changes go through paintMarks()
// instead, which keeps the existing buttons.
void PeriodAttendanceScreen::showSheet() {
  if (sheetCard_) sheetCard_->deleteLater();
  // These refer to widgets inside the discarded card, and paintMarks() would otherwise go on using
  // them.
  sheetCard_ = nullptr;
  sheetCounts_ = nullptr;
  markButtons_.clear();
  showBar();
  if (!open_) return;
  const Json &row = *open_;
  // The sheet's subject is preferred; the tile's fills in while loading or when the sheet names
  // none.
  QString subject = sheet_ ? fieldText(*sheet_, "subject") : QString();
  if (subject.isEmpty()) subject = fieldText(row, "subject");
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  if (!sheet_) {
    col->addWidget(plainLabel(u"Loading the class list…"_s, 13, 400, Kv::muted, body));
  } else {
    sheetCounts_ = plainLabel({}, 12.5, 500, Kv::secondary, body);
    sheetCounts_->setObjectName(u"sheetCounts"_s);
    col->addWidget(sheetCounts_);
    const Json students = sheet_->contains("students") ? (*sheet_)["students"] : Json::array();
    if (students.empty()) {
      col->addWidget(new Note(u"No students in this class."_s, KvIcon::users, body));
    }
    for (const Json &s : students) {
      const QString id = fieldText(s, "student_id"), name = fieldText(s, "name");
      auto *line = new QWidget(body);
      line->setObjectName(u"studentRow"_s);
      auto *h = new QHBoxLayout(line);
      h->setContentsMargins(0, 4, 0, 4);
      h->setSpacing(8);
      QLabel *roll = plainLabel(fieldText(s, "roll_no"), 12.5, 600, Kv::muted, line);
      roll->setFixedWidth(32);
      h->addWidget(roll);
      auto *who = new QVBoxLayout;
      who->setSpacing(0);
      QLabel *nameLabel = plainLabel(name, 14, 700, Kv::ink, line);
      // Limits a long name to two lines: with a line spacing of 18 the label is at most 38 pixels
      // high.
      nameLabel->setMaximumHeight(nameLabel->fontMetrics().lineSpacing() * 2 + 2);
      who->addWidget(nameLabel);
      if (fieldText(s, "day_status") == u"absent") who->addWidget(plainLabel(u"absent today"_s, 11.5, 600, Kv::danger, line));
      h->addLayout(who, 1);
      QList<QPushButton *> buttons;
      for (const MarkStyle &m : markStyles) {
        auto *b = new QPushButton(QString::fromLatin1(m.letter), line);
        b->setObjectName(u"mark_"_s + QString::fromLatin1(m.status));
        b->setFixedSize(36, 36);
        b->setCheckable(true);
        b->setAccessibleName(name + u' ' + QString::fromLatin1(m.status));
        connect(b, &QPushButton::clicked, this, [this, id, status = QString::fromLatin1(m.status)] { setMark(id, status); });
        h->addWidget(b);
        buttons << b;
      }
      markButtons_.insert(id, buttons);
      col->addWidget(line);
    }
  }
  const QString place = classPlace(row);
  auto *card = new KvCard(body, u"Period "_s + fieldText(row, "period_no") + u" · "_s + subject + u" · "_s + place, {14, 14, 14, 14});
  card->setObjectName(u"sheetCard"_s);
  sheetCard_ = card;
  sheetSlot_->addWidget(card);
  paintMarks();
}

// Makes the buttons and the counts line match marks_. While the sheet is loading there are no
// buttons or counts, so it just updates the bar.
void PeriodAttendanceScreen::paintMarks() {
  for (auto it = markButtons_.cbegin(); it != markButtons_.cend(); ++it) {
    // A student without a mark gives an empty string, which matches no style, so none of the three
    // buttons is on.
    const QString mark = marks_.value(it.key());
    for (int i = 0; i < it.value().size(); ++i) {
      QPushButton *b = it.value()[i];
      const MarkStyle &m = markStyles[i];
      const bool on = mark == QString::fromLatin1(m.status);
      b->setChecked(on);
      b->setStyleSheet(u"QPushButton { border: 1.5px solid %1; border-radius: 8px; background: %2; color: %3; font-weight: 700; }"_s
                           .arg(kvCss(m.ink), kvCss(on ? m.ink : Kv::white), kvCss(on ? Kv::white : m.ink)));
    }
  }
  if (sheetCounts_ && sheet_) {
    const Json students = sheet_->contains("students") ? (*sheet_)["students"] : Json::array();
    int absent = 0;
    for (const Json &s : students) absent += marks_.value(fieldText(s, "student_id")) == u"absent";
    // In the sheet `marked` is a yes or no, unlike the count of that name in a period row. The
    // type is tested first because get<bool>() throws on other types.
    bool already = sheet_->contains("marked") && (*sheet_)["marked"].is_boolean() && (*sheet_)["marked"].get<bool>();
    sheetCounts_->setText(QString::number(students.size()) + u" students · "_s + QString::number(absent) + u" absent"_s +
                          (already ? u" · already marked; saving updates it"_s : QString()));
  }
  showBar();
}

// Saving needs a loaded sheet with at least one student and no save under way; "All present" needs
// just the loaded sheet.
void PeriodAttendanceScreen::showBar() {
  bar_->setVisible(bool(open_));
  const bool loaded = bool(sheet_);
  const bool hasStudents = loaded && sheet_->contains("students") && !(*sheet_)["students"].empty();
  all_->setEnabled(loaded);
  save_->setEnabled(loaded && !saving_ && hasStudents);
  save_->setText(saving_ ? u"Saving…"_s : u"Save"_s);
}

// Sends the whole sheet, not just the changed marks, then shows the outcome in the message box.
// saving_ is set before the request and turns away a second call until the first has finished.
QCoro::Task<void> PeriodAttendanceScreen::save() {
  if (!open_ || !sheet_ || saving_) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  saving_ = true;
  message_.clear();
  showPeriods();
  showBar();
  // The row and the records are copied before the request, so a tap on another period while saving
  // does not alter what is sent.
  const Json row = *open_;
  Json records = Json::array();
  if (sheet_->contains("students"))
    for (const Json &s : (*sheet_)["students"]) {
      const QString mark = marks_.value(fieldText(s, "student_id"));
      // Ids are passed on as the JSON values received, keeping their type, with null for a missing
      // one. A student without a mark is sent as present.
      records.push_back(Json{{"student_id", s.contains("student_id") ? s["student_id"] : Json(nullptr)},
                             {"status", ss(mark.isEmpty() ? u"present"_s : mark)}});
    }
  Json body = Json::object();
  body["section_id"] = row.contains("section_id") ? row["section_id"] : Json(nullptr);
  body["date"] = ss(isoDay(day_));
  body["period_no"] = row.contains("period_no") ? row["period_no"] : Json(nullptr);
  body["records"] = std::move(records);
  std::optional<Json> reply;
  QString problem;
  try {
    Json got = co_await once(this, session->client).put(u"/api/erp/period-attendance/sheet"_s, body);
    if (got.is_object()) reply = std::move(got);
    else problem = u"Could not save"_s;
  } catch (...) {
    problem = errorText(std::current_exception(), u"Could not save"_s);
  }
  if (!self) co_return;
  // Reached after success and failure alike, since exceptions were turned into `problem` above;
  // otherwise Save would stay disabled.
  saving_ = false;
  if (reply) {
    message_ = u"Saved "_s + fieldText(*reply, "subject") + u": "_s + fieldText(*reply, "present") + u" present, "_s +
               fieldText(*reply, "late") + u" late, "_s + fieldText(*reply, "absent") + u" absent"_s;
    reload(); // the write cleared the GET cache, so the tiles read their new counts
  } else {
    message_ = problem;
    showPeriods();
  }
  // Shows the result straight away, without waiting for the reload to redraw the periods.
  messageBox_->setText(message_);
  messageBox_->setVisible(!message_.isEmpty());
  showBar();
}

} // namespace kavrel::attendance
