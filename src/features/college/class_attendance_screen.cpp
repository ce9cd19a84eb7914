/*
 * Lets a teacher mark who attended one class of one course offering, and lists the classes already
 * held. The offering, day and class number pick what is loaded: changing one redraws the form and
 * calls reload(), fetch() gathers the classes and the register into one object, and present()
 * copies that into the members and draws it. Marks live in statuses_, with order_ for the sequence
 * of students; the toggles only mirror them and save() sends them. After a successful write the
 * screen loads again, so what it shows comes from the server.
 */
#include "features/college/class_attendance_screen.h"

#include "core/net/api_client.h"
#include "features/college/college_attendance_screen.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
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

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;
using college_core::allPresentButton;
using college_core::AttendanceMark;
using college_core::kAttendanceMarks;
using college_core::markCountsText;
using college_core::slotAndHours;
using college_core::Toggle;

namespace {

Tone standingTone(const QString &status) {
  if (status == u"ok") return tone::green;
  if (status == u"condoned") return tone::blue;
  if (status == u"condonable") return tone::amber;
  if (status == u"detained") return tone::red;
  return tone::grey;
}


// Used for both reads in fetch(), since either failure leaves no register to mark.
const QString registerFailure = u"The register could not be loaded."_s;

} // namespace

// The first hit wins and no hit gives a null Json, so callers test is_object(). The day is
// compared as text, so held_on must be spelt as day_ is, 2025-03-05 for instance.
Json matchingClass(const std::vector<Json> &classes, const QString &day, int slot) {
  for (const Json &c : classes)
    if (str(at(c, "held_on")) == day && wholeOf(at(c, "slot")) == slot) return c;
  return Json();
}

QString classHeldLine(const Json &row) {
  QString line = fmtDay(at(row, "held_on"));
  // The number is shown only from the second class on: slot 1 with 2 hours gives "05 Mar 2025 · 2
  // hours", slot 2 with 1 hour gives "05 Mar 2025 · class 2 · 1 hour".
  if (const qint64 slot = wholeOf(at(row, "slot")); slot >= 2) line += u" · class "_s + QString::number(slot);
  const qint64 hours = wholeOf(at(row, "hours"));
  return line + u" · "_s + QString::number(hours) + (hours == 1 ? u" hour"_s : u" hours"_s);
}

ClassAttendanceScreen::ClassAttendanceScreen(std::optional<QString> courseKey, QWidget *parent)
    : CollegePage(u"Class Attendance"_s, parent), wanted_(std::move(courseKey)), day_(isoDate(QDate::currentDate())) {
  setObjectName(u"classAttendanceScreen"_s);
  choices()->addWidget(college_core::lede(u"Record each class you take and who was there. Duty leave counts as present."_s));
  QVBoxLayout *box = nullptr;
  QWidget *formCard = college_core::card({}, &box);
  formCard->setObjectName(u"classForm"_s);
  form_ = new QVBoxLayout;
  form_->setSpacing(8);
  box->addLayout(form_);
  auto *topicLabel = plainLine(u"Topic"_s, nullptr, Kv::secondary, 12, 600);
  box->addWidget(topicLabel);
  // The topic field sits beside form_, not inside it, because drawForm() clears form_ on each
  // choice and would take the typed text with it.
  topic_ = new QLineEdit;
  topic_->setObjectName(u"topic"_s);
  topic_->setPlaceholderText(u"Unit 2: depreciation"_s);
  topic_->setAccessibleName(u"Topic"_s);
  limitLength(topic_, 200);
  topicLabel->setBuddy(topic_);
  box->addWidget(topic_);
  body()->addWidget(formCard);
  below_ = new QVBoxLayout;
  below_->setSpacing(0);
  body()->addLayout(below_);

  QPointer<ClassAttendanceScreen> self(this);
  save_ = bottomAction(u"save"_s, u"Save class"_s, u"saveClass"_s, [self] {
    if (self) self->save();
  });
  connect(topic_, &QLineEdit::returnPressed, this, [self] {
    if (self && self->save_->isEnabled()) self->save();
  });
  connect(this, &LoadingScreen::failed, this, [self] {
    if (self) self->refreshState();
  });
  drawForm();
  refreshState();
}

void ClassAttendanceScreen::chooseCourse(const QString &key) {
  if (key_ == key) return;
  key_ = key;
  // what the previous offering showed goes at once; the form's values stay for the next
  classes_.clear();
  // An empty register_ and an empty order_ each make save() return early, so marks made for the
  // old offering cannot be sent under the new key while its register loads.
  register_ = Json();
  registerError_.clear();
  order_.clear();
  drawForm();
  drawRegister();
  reload();
  refreshState();
}

void ClassAttendanceScreen::chooseDay(const QString &day) {
  // An empty day or the day already chosen does nothing, so unsaved marks survive picking the same
  // date again. A new day needs a reload, because day and slot together decide which recorded
  // class, if there is one, is being edited.
  if (day.isEmpty() || day == day_) return;
  day_ = day;
  drawForm();
  reload();
  refreshState();
}

void ClassAttendanceScreen::chooseSlot(int slot) {
  if (slot == slot_) return;
  slot_ = slot;
  drawForm();
  reload();
  refreshState();
}

// No reload here: the hours are part of what is saved, not of how a class is found. They are held
// within 1 and 4.
void ClassAttendanceScreen::chooseHours(int hours) { hours_ = std::clamp(hours, 1, 4); }

void ClassAttendanceScreen::openClass(const Json &row) {
  // Day and slot are both set before the single reload, so fetch() looks the class up by the pair.
  // Opening the class already shown also reloads, which puts the saved marks back over unsaved
  // ones.
  day_ = str(at(row, "held_on"));
  slot_ = int(std::clamp<qint64>(wholeOf(at(row, "slot")), 1, 6));
  drawForm();
  reload();
  refreshState();
}

void ClassAttendanceScreen::setStatus(const QString &registrationId, const QString &code) {
  // An id outside the loaded register is ignored, so statuses_ never gains a student that
  // present() did not put there.
  if (!statuses_.contains(registrationId)) return;
  statuses_.insert(registrationId, code);
  const QList<Toggle *> row = toggles_.value(registrationId);
  // Button i stands for kAttendanceMarks[i], so the button with this key is selected and the
  // others are cleared; drawRegister() must add them in that order.
  for (int i = 0; i < row.size() && i < 3; ++i) row[i]->setSelected(QStringView(kAttendanceMarks[i].key) == code);
  refreshState();
}

void ClassAttendanceScreen::allPresent() {
  for (const QString &id : order_) setStatus(id, u"present"_s);
}

QCoro::Task<Json> ClassAttendanceScreen::fetch() {
  ApiClient *api = reader();
  // what this load is for, taken before anything is awaited
  const std::optional<QString> chosen = key_, wanted = wanted_;
  const QString day = day_;
  const int slot = slot_;
  Json out = Json::object();
  if (!api) co_return out;
  const Json row = co_await readOffering(*api, chosen, wanted, out);
  if (!row.is_object()) co_return out;
  const QString course = str(at(row, "course_id")), batch = str(at(row, "batch_id"));
  const QString classesPath = u"/api/erp/college/courses/"_s + encodeComponent(course) + u"/classes?batch_id="_s + encodeComponent(batch);
  const college_core::ReadOutcome classes = co_await college_core::attempt(*api, classesPath);
  if (classes.failure) {
    // Stops here because without the classes held there is no telling whether this day and slot
    // are already recorded, and a recorded class would be offered as a new one.
    out["register_error"] = ss(failureMessage(classes.failure, registerFailure));
    co_return out;
  }
  const std::vector<Json> held = rowsOf(classes.value);
  out["classes"] = Json(held);
  const Json match = matchingClass(held, day, slot);
  QString registerPath = u"/api/erp/college/courses/"_s + encodeComponent(course) + u"/register?batch_id="_s + encodeComponent(batch);
  if (match.is_object()) registerPath += u"&class_id="_s + encodeComponent(str(at(match, "id")));
  const college_core::ReadOutcome reg = co_await college_core::attempt(*api, registerPath);
  // The classes already stored in out stay, so the list is still drawn under the error note.
  if (reg.failure) out["register_error"] = ss(failureMessage(reg.failure, registerFailure));
  else out["register"] = college_core::mapOf(reg.value);
  co_return out;
}

void ClassAttendanceScreen::present(const Json &data) {
  rows_ = rowsOf(at(data, "rows"));
  key_ = at(data, "key").is_null() ? std::nullopt : std::optional<QString>(str(at(data, "key")));
  classes_ = rowsOf(at(data, "classes"));
  registerError_ = str(at(data, "register_error"));
  register_ = at(data, "register").is_object() ? at(data, "register") : Json();
  order_.clear();
  statuses_.clear();
  for (const Json &s : rowsOf(at(register_, "students"))) {
    const QString id = str(at(s, "registration_id"));
    const QString status = str(at(s, "status"));
    // A registration id that comes twice keeps its first place in order_, while the later status
    // replaces the earlier.
    if (!statuses_.contains(id)) order_ << id;
    // A blank status counts as present, so a student without a mark starts as present and only the
    // exceptions need a click.
    statuses_.insert(id, status.trimmed().isEmpty() ? u"present"_s : status);
  }
  // Without a register the hours and topic are left as they were. A recorded class brings its own;
  // for a new one the topic is cleared but hours_ keeps its last value.
  if (register_.is_object()) {
    const Json &cls = at(register_, "class");
    if (cls.is_object()) {
      hours_ = int(std::clamp<qint64>(wholeOf(at(cls, "hours")), 1, 4));
      topic_->setText(str(at(cls, "topic")));
    } else {
      topic_->clear();
    }
  }
  drawForm();
  if (rows_.empty()) {
    clearLayout(below_);
    refreshState();
    showEmpty({.text = QString::fromUtf16(noCourses), .icon = KvIcon::document});
    return;
  }
  showContent();
  drawRegister();
}

void ClassAttendanceScreen::drawForm() {
  clearLayout(form_);
  QPointer<ClassAttendanceScreen> self(this);
  // a choice redraws the form, so it is acted on after the picker's own signal has returned
  const auto later = [self](std::function<void(ClassAttendanceScreen *)> act) {
    if (self) QMetaObject::invokeMethod(self, [self, act] { if (self) act(self); }, Qt::QueuedConnection);
  };
  form_->addWidget(offeringPicker(rows_, key_, [later](QString key) { later([key](ClassAttendanceScreen *s) { s->chooseCourse(key); }); }));
  auto *date = new QPushButton(u"Date: "_s + fmtDay(Json(ss(day_))));
  date->setObjectName(u"classDate"_s);
  date->setProperty("kind", u"outlined"_s);
  date->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::secondary)));
  date->setAccessibleName(date->text());
  connect(date, &QPushButton::clicked, this, [self] {
    if (!self) return;
    // The screen is passed as a parameter, not captured: a coroutine copies its parameters into
    // its own frame, while captures would be gone with this temporary lambda by the time the date
    // comes back.
    [](QPointer<ClassAttendanceScreen> s) -> QCoro::Task<void> {
      const QString current = s->day_;
      const std::optional<QDate> last = QDate::currentDate();
      const std::optional<QString> picked = co_await pickIsoDate(s, current, last);
      if (s && picked) s->chooseDay(*picked);
    }(self);
  });
  form_->addWidget(date);
  form_->addLayout(slotAndHours(
      slot_, hours_, [later](int k) { later([k](ClassAttendanceScreen *s) { s->chooseSlot(k); }); },
      [self](int k) {
        // Called straight away, unlike the other choices, because chooseHours() does not redraw
        // the form that is sending the signal.
        if (self) self->chooseHours(k);
      }));
}

void ClassAttendanceScreen::drawRegister() {
  clearLayout(below_);
  // toggles_ and counts_ point at widgets that were in below_, so they are reset together with it;
  // setStatus() and refreshState() would otherwise reach removed ones.
  toggles_.clear();
  counts_ = nullptr;
  QPointer<ClassAttendanceScreen> self(this);
  const Json match = matchingClass(classes_, day_, slot_);
  if (!registerError_.isEmpty()) {
    auto *note = new Note(registerError_, KvIcon::cloudOff);
    note->setObjectName(u"registerError"_s);
    below_->addWidget(note);
  } else if (register_.is_object()) {
    const QString day = fmtDay(Json(ss(day_)));
    const QString when = match.is_object() ? QString(u"class of "_s + day + u" already recorded"_s) : QString(u"new class on "_s + day);
    QVBoxLayout *box = nullptr;
    QWidget *c = college_core::card({}, &box);
    c->setObjectName(u"registerCard"_s);
    box->addWidget(strong(str(at(at(register_, "course"), "code")) + u" · "_s + when));
    const std::vector<Json> students = rowsOf(at(register_, "students"));
    if (students.empty()) {
      box->addWidget(new Note(u"Nobody is registered for this course yet."_s));
    } else {
      auto *line = new QHBoxLayout;
      counts_ = faint({});
      counts_->setObjectName(u"statusCounts"_s);
      line->addWidget(counts_, 1);
      auto *all = allPresentButton();
      connect(all, &QPushButton::clicked, this, [self] {
        if (self) self->allPresent();
      });
      line->addWidget(all);
      box->addLayout(line);
      for (const Json &s : students) {
        const QString id = str(at(s, "registration_id"));
        const QString name = str(at(s, "name"));
        auto *row = new QHBoxLayout;
        auto *left = new QVBoxLayout;
        left->setSpacing(3);
        left->addWidget(strong(name));
        // the standing goes under the number where the row is too narrow for both
        auto *sub = new FlowLayout(nullptr, 6);
        sub->addWidget(faint(college_core::regNo(s)));
        const Json &att = at(s, "attendance");
        if (att.is_object() && !at(att, "percent").is_null()) {
          auto *pill = tonePill(numText(at(att, "percent")) + u"%"_s, standingTone(str(at(att, "status"))));
          pill->setObjectName(u"standing"_s);
          pill->setMinimumSize(pill->sizeHint()); // the registration number wraps first
          pill->setToolTip(plainToolTip(str(at(att, "attended")) + u" of "_s + str(at(att, "held")) + u" hours"_s));
          sub->addWidget(pill);
        } else {
          sub->addWidget(faint(u"No classes yet"_s, nullptr, 11));
        }
        left->addLayout(sub);
        row->addLayout(left, 1);
        QList<Toggle *> buttons;
        for (const AttendanceMark &m : kAttendanceMarks) {
          const QString code = QString::fromUtf16(m.key);
          auto *t = new Toggle(QString::fromUtf16(m.letter), m.color, QString::fromUtf16(m.title));
          t->setAccessibleName(name + u" "_s + QString::fromUtf16(m.title));
          t->setFixedSize(36, 36);
          t->setObjectName(u"status_"_s + id + u"_"_s + code);
          t->setSelected(statuses_.value(id) == code);
          connect(t, &QToolButton::clicked, this, [self, id, code] {
            if (self) self->setStatus(id, code);
          });
          row->addWidget(t);
          buttons << t;
        }
        toggles_.insert(id, buttons);
        box->addLayout(row);
      }
    }
    below_->addWidget(c);
  }
  if (!classes_.empty()) {
    qint64 total = 0;
    // Adds up hours, not classes: three classes of 1, 2 and 1 hours read "4 hours".
    for (const Json &r : classes_) total += wholeOf(at(r, "hours"));
    QVBoxLayout *box = nullptr;
    QWidget *c = college_core::card(u"Classes held · "_s + QString::number(total) + u" hours"_s, &box);
    c->setObjectName(u"classesCard"_s);
    for (const Json &r : classes_) {
      auto *rowBox = new QFrame;
      rowBox->setObjectName(u"classRow"_s);
      if (match.is_object() && str(at(match, "id")) == str(at(r, "id")))
        rowBox->setStyleSheet(u"QFrame#classRow{background:rgba(231,238,254,128);border-radius:10px;}"_s);
      auto *row = new QHBoxLayout(rowBox);
      row->setContentsMargins(8, 6, 4, 6);
      auto *text = new QVBoxLayout;
      text->setSpacing(2);
      text->addWidget(plainLine(classHeldLine(r), rowBox, Kv::ink, 13.5, 700));
      const QString topic = str(at(r, "topic"));
      text->addWidget(faint(topic.trimmed().isEmpty() ? u"—"_s : topic, rowBox));
      // Duty leave counts as present here: 38 present and 2 on duty read "40 present".
      text->addWidget(faint(QString::number(wholeOf(at(r, "present")) + wholeOf(at(r, "duty"))) + u" present · "_s +
                                str(at(r, "absent")) + u" absent"_s,
                            rowBox));
      row->addLayout(text, 1);
      auto *open = new QPushButton(u"Open"_s, rowBox);
      open->setProperty("kind", u"text"_s);
      open->setAccessibleName(u"Open the class of "_s + fmtDay(at(r, "held_on")));
      // The buttons keep their own copy of the row, since r refers into classes_, which present()
      // replaces.
      const Json copy = r;
      connect(open, &QPushButton::clicked, this, [self, copy] {
        if (self) self->openClass(copy);
      });
      row->addWidget(open);
      auto *bin = new QToolButton(rowBox);
      bin->setIcon(kvIcon(KvIcon::trash, Kv::danger, 20));
      bin->setAutoRaise(true);
      const QString what = u"Remove the class of "_s + str(at(r, "held_on"));
      bin->setToolTip(plainToolTip(what));
      bin->setAccessibleName(what);
      connect(bin, &QToolButton::clicked, this, [self, copy] {
        if (self) self->remove(copy);
      });
      row->addWidget(bin);
      box->addWidget(rowBox);
    }
    below_->addWidget(c);
  }
  refreshState();
}

void ClassAttendanceScreen::refreshState() {
  const bool offering = current().is_object();
  save_->setVisible(offering);
  // A save under way comes first; otherwise a class recorded for this day and slot turns the
  // button into an update.
  save_->setText(saving_ ? u"Saving…"_s : matchingClass(classes_, day_, slot_).is_object() ? u"Update class"_s : u"Save class"_s);
  save_->setAccessibleName(save_->text());
  // The same conditions guard save(), and the two must be changed together. busy() keeps marks
  // from being sent while another register is on its way.
  save_->setEnabled(offering && !order_.isEmpty() && register_.is_object() && !saving_ && !busy());
  if (counts_) counts_->setText(markCountsText(order_, statuses_));
}

QCoro::Task<void> ClassAttendanceScreen::save() {
  const Json row = current();
  if (saving_ || busy() || order_.isEmpty() || !row.is_object() || !register_.is_object()) co_return;
  // Taken from the list as it was before the write, so the message can tell a new class from an
  // update.
  const bool existing = matchingClass(classes_, day_, slot_).is_object();
  // The body names the day and slot and no class id, so a new class and a changed one go to the
  // same path.
  const Json body = college_core::classSaveBody(
      {.batchId = at(row, "batch_id"), .day = day_, .slot = slot_, .hours = hours_, .topic = topic_->text()}, order_, statuses_);
  const QString path = u"/api/erp/college/courses/"_s + encodeComponent(str(at(row, "course_id"))) + u"/classes"_s;
  saving_ = true;
  refreshState();
  QPointer<ClassAttendanceScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite("PUT", path, body, u"Could not save the class"_s);
  if (!self) co_return;
  // saving_ stays set until the reload ends, so a second save cannot start from marks about to be
  // replaced. Without a reply the marks are left as they are and can be sent again.
  if (reply) {
    showSnack(this, college_core::classSavedText(*reply, existing));
    co_await reload();
    if (!self) co_return;
  }
  saving_ = false;
  refreshState();
}

// Takes the row by value because it is read again after the wait for the confirmation, when the
// list it came from may have been redrawn.
QCoro::Task<void> ClassAttendanceScreen::remove(Json row) {
  QPointer<ClassAttendanceScreen> self(this);
  const bool yes = co_await confirmAction(this, u"The class of "_s + fmtDay(at(row, "held_on")) + u" and its attendance will be removed."_s, u"Remove this class"_s);
  if (!self || !yes) co_return;
  const QString path = u"/api/erp/college/classes/"_s + encodeComponent(str(at(row, "id")));
  const std::optional<Json> done = co_await sendWrite("DELETE", path, Json(), u"Could not remove the class"_s);
  if (!self) co_return;
  if (done) showSnack(this, u"Class removed"_s);
  // Runs after a failed request too, so the list shows what the server holds. If the removed class
  // was the open one, the same day and slot then come up as a new class.
  co_await reload();
}

} // namespace kavrel::college_extras
