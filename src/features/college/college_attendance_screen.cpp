/*
 * Records a class held for a course with a mark for each registered student, and lists the classes
 * already held so they can be opened or removed. Batch, course, date and class of the day select
 * what is loaded: fetch reads the classes, looks for one on that date and slot, and asks for its
 * register, and present copies the answer into order_ and marks_ and draws it. Taps change marks_
 * locally until save sends the whole register and reloads. The pair day_ and slot_ decides whether
 * the work counts as a new class or an update, and saving_ stops a save or removal from starting
 * during a save.
 */
#include "features/college/college_attendance_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

} // namespace

// A date and a slot together identify a class, so two rows on one date are told apart by slot. The
// first match wins, and callers test the result with is_object() to tell a recorded class from
// none.
Json existingClass(const std::vector<Json> &classes, const QString &day, int slot) {
  for (const Json &c : classes)
    if (str(at(c, "held_on")) == day && intOf(at(c, "slot")) == slot) return c;
  return Json();
}

// Duty leave is folded into the present figure: a reply with present 21, duty 2 and absent 2 reads
// "Saved: 23 present, 2 absent". If just one of present and duty arrives, the other counts as 0 in
// the sum.
QString classSavedText(const Json &reply, bool existing) {
  // a count the reply leaves out is not made up: only the figures it gave are written
  const std::optional<qint64> present = readWhole(at(reply, "present")), duty = readWhole(at(reply, "duty")),
                              absent = readWhole(at(reply, "absent"));
  QStringList figures;
  if (present || duty) figures << QString::number(present.value_or(0) + duty.value_or(0)) + u" present"_s;
  if (absent) figures << QString::number(*absent) + u" absent"_s;
  const QString done = existing ? u"Updated"_s : u"Saved"_s;
  return figures.isEmpty() ? done : done + u": "_s + figures.join(u", "_s);
}

// Rows follow order rather than the hash, whose iteration order is not fixed, so the same register
// gives the same body. The caller must fill marks for each id in order, as an id without a mark
// would go out with a blank status.
Json classSaveBody(const ClassSave &held, const QStringList &order, const QHash<QString, QString> &marks) {
  Json body = Json::object();
  body["batch_id"] = held.batchId;
  body["held_on"] = ss(held.day);
  body["slot"] = held.slot;
  body["hours"] = held.hours;
  // A topic of spaces alone trims to nothing and is sent as null, not as an empty string.
  const QString topic = held.topic.trimmed();
  body["topic"] = topic.isEmpty() ? Json() : Json(ss(topic));
  Json rows = Json::array();
  for (const QString &id : order) rows.push_back(Json{{"registration_id", ss(id)}, {"status", ss(marks.value(id))}});
  body["marks"] = std::move(rows);
  return body;
}

// The slot is named from the second class of a day on: slot 2 adds " (class 2)", while slot 1
// leaves the date to stand alone.
QString removeClassQuestion(const Json &row) {
  QString text = u"The class of "_s + fmtDay(at(row, "held_on"));
  if (intOf(at(row, "slot")) >= 2) text += u" (class "_s + QString::number(intOf(at(row, "slot"))) + u")"_s;
  return text + u" and its attendance will be removed, and everyone's percentage recounted."_s;
}

CollegeClassAttendanceScreen::CollegeClassAttendanceScreen(QWidget *parent)
    : CollegeScreen(u"Class Attendance"_s, parent), day_(isoDay(QDate::currentDate())) {
  // day_ already holds today as an ISO date here, and slot_ and hours_ start at 1, so the first
  // drawChoices has values to show.
  setObjectName(u"collegeClassAttendanceScreen"_s);
  choices()->addWidget(lede(u"Record each class held for a course and who was there. Duty leave counts as present."_s));
  QVBoxLayout *box = nullptr;
  // The callbacks hold a QPointer, which turns null when the screen is destroyed, so a late call
  // from the picker does nothing.
  QPointer<CollegeClassAttendanceScreen> self(this);
  picker_ = addPickerCard([self](QString b, std::optional<int> s, Json row) {
    if (self) self->picked(b, s, row);
  }, &box);
  // These two layouts stay for the life of the screen while drawChoices empties and refills them.
  // The topic field sits outside them, so a redraw of the choices does not lose typed text.
  courseBox_ = new QVBoxLayout;
  box->addLayout(courseBox_);
  whenBox_ = new QVBoxLayout;
  box->addLayout(whenBox_);
  box->addWidget(plainLine(u"Class of the day: when a course meets twice"_s, nullptr, Kv::muted, 12));
  topic_ = new QLineEdit;
  topic_->setObjectName(u"topic"_s);
  topic_->setPlaceholderText(u"Topic: Unit 2: depreciation"_s);
  topic_->setAccessibleName(u"Topic"_s);
  limitLength(topic_, 200);
  box->addWidget(topic_);
  drawChoices();

  // refreshState writes to save_, so the button has to exist before the first call to it.
  save_ = bottomAction(u"save"_s, u"Save class"_s, u"saveClass"_s, [this] { save(); });
  refreshState();
}

void CollegeClassAttendanceScreen::picked(QString batch, std::optional<int> semester, Json row) {
  choice_.pick(batch, semester, row);
  reload();
}

// The old register belongs to the previous course, so it is dropped before the reload brings the
// new one.
void CollegeClassAttendanceScreen::chooseCourse(const QString &id) {
  choice_.courseId = id;
  register_ = Json();
  reload();
}

// A new date can mean a different recorded class, so the choices are redrawn at once and the
// register is loaded again.
void CollegeClassAttendanceScreen::chooseDay(const QString &day) {
  day_ = day;
  drawChoices();
  reload();
}

void CollegeClassAttendanceScreen::chooseSlot(int slot) {
  // Out-of-range slots are pulled to the nearest end: 0 becomes 1 and 9 becomes 6.
  slot_ = std::clamp(slot, 1, 6);
  drawChoices();
  reload();
}

// Hours are not part of what identifies a class, so nothing is reloaded here and the value just
// waits for save. Loading a recorded class replaces it with that class's hours.
void CollegeClassAttendanceScreen::chooseHours(int hours) { hours_ = std::clamp(hours, 1, 4); }

// Ids outside the loaded register are ignored, so marks_ cannot gain a student that order_ lacks.
// The toggles of the row are matched to kAttendanceMarks by position, which relies on drawRegister
// adding them in that same order.
void CollegeClassAttendanceScreen::setMark(const QString &registrationId, const QString &key) {
  if (!marks_.contains(registrationId)) return;
  marks_.insert(registrationId, key);
  const QList<Toggle *> row = toggles_.value(registrationId);
  for (int i = 0; i < row.size() && i < 3; ++i) row[i]->setSelected(QStringView(kAttendanceMarks[i].key) == key);
  refreshState();
}

QCoro::Task<Json> CollegeClassAttendanceScreen::fetch() {
  // the picker's first choice starts the load that counts; this one waits for the batches
  const bool settled = co_await batchesSettled(picker_);
  if (!settled) co_return Json();
  Json out = Json::object();
  ApiClient *api = reader();
  // Batch, day and slot are copied before the reads below suspend, so the search for an existing
  // class uses the values this load began with even if the user picks others meanwhile.
  const QString batch = choice_.batchId, day = day_;
  const int slot = slot_;
  const QString course = co_await readCourses(api, choice_, out);
  // Without a course the result has no classes or register, and present shows "No courses this
  // semester."
  if (course.isEmpty()) co_return out;
  const QString classesPath = u"/api/erp/college/courses/"_s + encodeComponent(course) + u"/classes?batch_id="_s + encodeComponent(batch);
  const Json classes = co_await readOr(*api, classesPath, u"Could not load the classes."_s);
  out["classes"] = Json(rowsOf(classes));
  const Json existing = existingClass(rowsOf(classes), day, slot);
  QString registerPath = u"/api/erp/college/courses/"_s + encodeComponent(course) + u"/register?batch_id="_s + encodeComponent(batch);
  // With a class id the register asked for is that of the recorded class; without one it is the
  // register for a new class.
  if (existing.is_object()) registerPath += u"&class_id="_s + encodeComponent(str(at(existing, "id")));
  out["register"] = mapOf(co_await readOr(*api, registerPath, u"Could not load the register."_s));
  co_return out;
}

void CollegeClassAttendanceScreen::present(const Json &data) {
  // The null that fetch returns while the batches are unsettled has no courses_for, so it ends
  // here, and the picker's state chooses between the two messages.
  if (!data.contains("courses_for")) {
    showEmpty({.text = picker_->loading() ? u"Loading the batches…"_s : u"No batches yet. Open a batch first."_s,
               .icon = KvIcon::layers});
    return;
  }
  choice_.take(data);
  classes_ = rowsOf(at(data, "classes"));
  register_ = mapOf(at(data, "register"));
  order_.clear();
  marks_.clear();
  for (const Json &s : rowsOf(at(register_, "students"))) {
    const QString id = str(at(s, "registration_id"));
    const QString status = str(at(s, "status"));
    // A repeated registration id enters order_ once, so it is sent once, and its last status wins.
    if (!marks_.contains(id)) order_ << id;
    // A blank status starts as present, so for a new class the user marks just those who were not
    // there.
    marks_.insert(id, status.isEmpty() ? u"present"_s : status);
  }
  const Json &cls = at(register_, "class");
  if (cls.is_object()) {
    hours_ = int(std::clamp<qint64>(intOf(at(cls, "hours")), 1, 4));
    topic_->setText(str(at(cls, "topic")));
  } else {
    // For a new class the topic is cleared but hours_ keeps its last value.
    topic_->clear();
  }
  // hours_ may just have changed to the recorded value, and the hours control shows it after this
  // redraw.
  drawChoices();
  if (choice_.courseId.isEmpty()) {
    clearLayout(body());
    refreshState();
    showEmpty({.text = u"No courses this semester."_s, .icon = KvIcon::document});
    return;
  }
  showContent();
  drawRegister();
}

// Rebuilds the course, date, slot and hours controls from the current fields. A course, date or
// slot pick leads back here, which would delete the control still delivering its signal, so those
// handlers are queued to run after the signal returns. The hours handler redraws nothing and runs
// directly.
void CollegeClassAttendanceScreen::drawChoices() {
  clearLayout(courseBox_);
  clearLayout(whenBox_);
  QPointer<CollegeClassAttendanceScreen> self(this);
  courseBox_->addWidget(coursePicker(choice_.courses, choice_.courseId, [self](QString id) {
    if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseCourse(id); }, Qt::QueuedConnection);
  }));
  whenBox_->addWidget(dayBox(u"Date"_s, day_, [self](QString d) {
    if (self && !d.isEmpty()) QMetaObject::invokeMethod(self, [self, d] { if (self) self->chooseDay(d); }, Qt::QueuedConnection);
  }, QDate::currentDate(), false));
  whenBox_->addLayout(slotAndHours(
      slot_, hours_,
      [self](int k) {
        if (self) QMetaObject::invokeMethod(self, [self, k] { if (self) self->chooseSlot(k); }, Qt::QueuedConnection);
      },
      [self](int k) {
        if (self) self->chooseHours(k);
      }));
}

void CollegeClassAttendanceScreen::drawRegister() {
  clearLayout(body());
  // The toggles and the count label went with the old body, so both references are reset before
  // anything can reach them.
  toggles_.clear();
  counts_ = nullptr;
  const Json existing = existingClass(classes_, day_, slot_);
  QPointer<CollegeClassAttendanceScreen> self(this);
  if (!register_.empty()) {
    const Json course = mapOf(at(register_, "course"));
    const QString title = str(at(course, "code")) + u" "_s + str(at(course, "title")) + u" · "_s +
                          (existing.is_object() ? QString(u"class of "_s + fmtDay(Json(ss(day_))) + u" already recorded"_s)
                                                : QString(u"new class on "_s + fmtDay(Json(ss(day_)))));
    QVBoxLayout *box = nullptr;
    QWidget *c = card(title, &box);
    c->setObjectName(u"registerCard"_s);
    const std::vector<Json> students = rowsOf(at(register_, "students"));
    if (students.empty()) {
      box->addWidget(new Note(u"Nobody in this batch is registered for this course. Register them in Course Registration."_s));
    } else {
      auto *line = new QHBoxLayout;
      counts_ = plainLine({}, nullptr, Kv::secondary, 13, 600);
      counts_->setObjectName(u"markCounts"_s);
      line->addWidget(counts_, 1);
      auto *all = allPresentButton();
      connect(all, &QPushButton::clicked, this, [self] {
        if (!self) return;
        // setMark changes marks_ and leaves order_ alone, so order_ can be walked while it is
        // called.
        for (const QString &id : self->order_) self->setMark(id, u"present"_s);
      });
      line->addWidget(all);
      box->addLayout(line);
      for (const Json &s : students) {
        const QString id = str(at(s, "registration_id"));
        auto *row = new QHBoxLayout;
        auto *left = new QVBoxLayout;
        left->setSpacing(4);
        left->addWidget(studentHead(s));
        left->addWidget(attendanceBadge(at(s, "attendance").is_object() ? at(s, "attendance") : Json(), false), 0, Qt::AlignLeft);
        row->addLayout(left, 1);
        // Buttons are collected in the order of kAttendanceMarks, the order setMark counts on when
        // it selects by index.
        QList<Toggle *> buttons;
        for (const AttendanceMark &m : kAttendanceMarks) {
          const QString key = QString::fromUtf16(m.key);
          auto *t = new Toggle(QString::fromUtf16(m.letter), m.color, str(at(s, "name")) + u" "_s + QString::fromUtf16(m.title));
          t->setObjectName(u"mark_"_s + id + u"_"_s + key);
          t->setSelected(marks_.value(id) == key);
          connect(t, &QToolButton::clicked, this, [self, id, key] {
            if (self) self->setMark(id, key);
          });
          row->addWidget(t);
          buttons << t;
        }
        toggles_.insert(id, buttons);
        box->addLayout(row);
      }
    }
    body()->addWidget(c);
  }
  if (!classes_.empty()) {
    qint64 hours = 0;
    // Hours are summed rather than classes counted: classes of 1, 2 and 1 hours give "4 hours".
    for (const Json &r : classes_) hours += intOf(at(r, "hours"));
    QVBoxLayout *box = nullptr;
    QWidget *c = card(u"Classes held · "_s + QString::number(hours) + u" hours"_s, &box);
    c->setObjectName(u"classesCard"_s);
    for (const Json &r : classes_) {
      auto *rowBox = new QFrame;
      // The row whose register is open above is tinted.
      const bool current = existing.is_object() && str(at(existing, "id")) == str(at(r, "id"));
      if (current) rowBox->setStyleSheet(u"QFrame{background:#E7EEFE;border-radius:10px;}"_s);
      auto *row = new QHBoxLayout(rowBox);
      row->setContentsMargins(8, 6, 4, 6);
      auto *text = new QVBoxLayout;
      QString head = fmtDay(at(r, "held_on"));
      if (intOf(at(r, "slot")) >= 2) head += u" · class "_s + QString::number(intOf(at(r, "slot")));
      text->addWidget(plainLine(head, rowBox, Kv::ink, 13.5, 700));
      const QString topic = str(at(r, "topic"));
      text->addWidget(plainLine(plain(at(r, "hours")) + u" h · "_s + (topic.isEmpty() ? u"—"_s : topic) + u"\n"_s +
                                    QString::number(intOf(at(r, "present")) + intOf(at(r, "duty"))) + u" present · "_s +
                                    QString::number(intOf(at(r, "absent"))) + u" absent"_s,
                                rowBox, Kv::muted, 12));
      row->addLayout(text, 1);
      auto *open = new QPushButton(u"Open"_s, rowBox);
      open->setProperty("kind", u"text"_s);
      open->setAccessibleName(u"Open the class of "_s + fmtDay(at(r, "held_on")));
      const QString held = str(at(r, "held_on"));
      const int slot = int(std::clamp<qint64>(intOf(at(r, "slot")), 1, 6));
      connect(open, &QPushButton::clicked, this, [self, held, slot] {
        if (!self) return;
        // Day and slot are set together and loaded once; going through chooseDay and then
        // chooseSlot would load twice, the first time for a mixed pair.
        self->day_ = held;
        self->slot_ = slot;
        self->drawChoices();
        self->reload();
      });
      row->addWidget(open);
      auto *bin = new QToolButton(rowBox);
      bin->setIcon(kvIcon(KvIcon::trash, Kv::danger, 20));
      bin->setAutoRaise(true);
      bin->setToolTip(plainToolTip(u"Remove the class of "_s + held));
      bin->setAccessibleName(u"Remove the class of "_s + held);
      // The handler keeps its own copy of the row, since classes_ is replaced by the next load.
      const Json copy = r;
      connect(bin, &QToolButton::clicked, this, [self, copy] {
        if (self) self->remove(copy);
      });
      row->addWidget(bin);
      box->addWidget(rowBox);
    }
    body()->addWidget(c);
  }
  refreshState();
}

// Brings the save button and the counts into line with the fields. Saving needs at least one
// student and is held back during a save, a load or a load error, so a register that did not
// arrive cannot be sent.
void CollegeClassAttendanceScreen::refreshState() {
  const bool existing = existingClass(classes_, day_, slot_).is_object();
  save_->setText(existing ? u"Update class"_s : u"Save class"_s);
  save_->setAccessibleName(save_->text());
  save_->setEnabled(!order_.isEmpty() && !saving_ && !error() && !busy());
  if (counts_) counts_->setText(markCountsText(order_, marks_));
}

QCoro::Task<void> CollegeClassAttendanceScreen::save() {
  if (saving_ || order_.isEmpty() || choice_.courseId.isEmpty()) co_return;
  // Whether this is an update is settled before the write, because the reload afterwards finds the
  // class recorded either way.
  const bool existing = existingClass(classes_, day_, slot_).is_object();
  // The body is built before the first suspension, so marks tapped while the request runs do not
  // alter what is sent.
  const Json body = classSaveBody({.batchId = ss(choice_.batchId), .day = day_, .slot = slot_, .hours = hours_, .topic = topic_->text()},
                                  order_, marks_);
  const QString path = u"/api/erp/college/courses/"_s + encodeComponent(choice_.courseId) + u"/classes"_s;
  saving_ = true;
  refreshState();
  QPointer<CollegeClassAttendanceScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite("PUT", path, body, u"Could not save the class"_s);
  // The screen may be closed during the wait, so no member is touched until self has been checked;
  // the reload below needs the same check again.
  if (!self) co_return;
  if (reply) {
    showSnack(this, classSavedText(*reply, existing));
    co_await reload();
    if (!self) co_return;
  }
  // Cleared after the reload, so the button stays off until the saved register is back. After a
  // failed write there is no reload, and the marks stay as the user left them.
  saving_ = false;
  refreshState();
}

// The row is taken by value because it is read again after the dialog, when a reference into the
// caller's data might no longer hold.
QCoro::Task<void> CollegeClassAttendanceScreen::remove(Json row) {
  if (saving_) co_return;
  QPointer<CollegeClassAttendanceScreen> self(this);
  ConfirmArgs ask{.title = u"Remove this class"_s, .text = removeClassQuestion(row), .confirm = u"Remove"_s, .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  // Closing the screen or declining ends here with nothing sent.
  if (!self || !yes) co_return;
  const QString path = u"/api/erp/college/classes/"_s + encodeComponent(str(at(row, "id")));
  const std::optional<Json> done = co_await sendWrite("DELETE", path, Json(), u"Could not remove the class"_s);
  if (!self || !done) co_return;
  showSnack(this, u"Class removed"_s);
  co_await reload();
}

} // namespace kavrel::college_core
