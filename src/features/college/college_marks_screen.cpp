/*
 * Loads one course's mark sheet for a batch, shows a text cell per student and component, and
 * sends back the cells whose text differs from what was loaded. A pick of batch, semester or
 * course starts a reload; fetch() gathers the courses and the sheet into one Json, and present()
 * spreads it over the members that drawSheet() builds the cells from. The cell maps share keys of
 * the form "registration:component". Typing changes typed_ alone, and refreshState() compares it
 * with loaded_ to set the tints, the error line and the Save button.
 */
#include "features/college/college_marks_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/bounded_number.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

// Registration "7" and component "3" give "7:3", the same form markCellTexts() builds from the
// sheet, so drawn cells find their loaded text. The ids must hold no colon, because the key is
// split on it again for checking and saving.
QString cellKey(const Json &student, const Json &component) {
  return str(at(student, "registration_id")) + u":"_s + str(at(component, "id"));
}

QString componentOf(const QString &key) { return key.section(u':', 1, 1); }

} // namespace

// A student without a marks object adds no keys; later lookups then read as empty text, the same
// as a blank cell. `number` decides how a numeric mark is written.
QHash<QString, QString> markCellTexts(const Json &sheet, const std::function<QString(const Json &)> &number) {
  QHash<QString, QString> out;
  for (const Json &s : rowsOf(at(sheet, "students"))) {
    const Json &marks = at(s, "marks");
    if (!marks.is_object()) continue;
    const QString reg = str(at(s, "registration_id"));
    for (auto it = marks.begin(); it != marks.end(); ++it) {
      const QString key = reg + u":"_s + qs(it.key());
      const Json &e = it.value();
      // The order matters: absence is tested before the mark, so an absent entry that also carries
      // a number shows "AB".
      if (!e.is_object()) out.insert(key, QString());
      else if (at(e, "absent") == Json(true)) out.insert(key, u"AB"_s);
      else if (at(e, "marks").is_null()) out.insert(key, QString());
      else out.insert(key, number(at(e, "marks")));
    }
  }
  return out;
}

QHash<QString, QString> loadedMarkTexts(const Json &sheet) { return markCellTexts(sheet, plain); }

// Both the comparison and the save go through this, so " ab " counts as "AB" and stray spaces
// alone don't make a blank cell a change.
QString markValue(const QString &typed) { return typed.trimmed().toUpper(); }

// Compares text, not numbers: "15.0" typed over a loaded "15" is a change, while typing "15" again
// undoes it. Drawn cells come first in their order, then loaded keys that have no cell. A key
// missing from either map counts as empty.
QStringList changedMarkCells(const QStringList &order, const QHash<QString, QString> &typed,
                             const QHash<QString, QString> &loaded) {
  QStringList keys = order;
  for (auto it = loaded.begin(); it != loaded.end(); ++it)
    if (!keys.contains(it.key())) keys << it.key();
  QStringList out;
  for (const QString &k : keys)
    if (markValue(typed.value(k)) != loaded.value(k).toUpper()) out << k;
  return out;
}

// A blank and "AB" pass without being read as numbers. The bound comes from the component whose id
// is the key's second half, so for "7:3" it is component 3's max_marks; kMaxMark stands in when no
// component matches.
std::optional<QString> markProblem(const QString &value, const Json &components, const QString &key) {
  if (value.isEmpty() || value == u"AB") return std::nullopt;
  std::optional<double> max;
  for (const Json &c : rowsOf(components))
    if (str(at(c, "id")) == componentOf(key)) max = numOf(at(c, "max_marks"));
  const BoundedNumber n = readBounded(value, u"A mark"_s, markRule(max.value_or(kMaxMark)));
  return n.problem;
}

// Blank and "AB" both send null marks, and `absent` tells them apart. Text that can't be read as a
// number would also become null, so callers must have passed it through markProblem() first.
Json markEntry(const QString &registrationId, const QString &componentId, const QString &value, bool pointKeepsFraction) {
  Json e = Json::object();
  e["registration_id"] = ss(registrationId);
  e["component_id"] = ss(componentId);
  const std::optional<double> n = (value.isEmpty() || value == u"AB") ? std::nullopt : readNumber(value);
  if (n) {
    const auto whole = wholeNumber(*n);
    // "15.0" goes out as the integer 15, or as a floating-point number when pointKeepsFraction is
    // set, because the text has a point; "82.5" is always sent with its fraction.
    const bool sendWhole = whole && double(*whole) == *n && !(pointKeepsFraction && value.contains(u'.'));
    e["marks"] = sendWhole ? Json(*whole) : Json(*n);
  } else {
    e["marks"] = nullptr;
  }
  e["absent"] = value == u"AB";
  return e;
}

Json marksSaveBody(const QStringList &changed, const QHash<QString, QString> &typed) {
  Json entries = Json::array();
  for (const QString &key : changed)
    entries.push_back(markEntry(key.section(u':', 0, 0), componentOf(key), markValue(typed.value(key)), false));
  Json body = Json::object();
  body["entries"] = std::move(entries);
  return body;
}

CollegeMarksScreen::CollegeMarksScreen(QWidget *parent) : CollegeScreen(u"Marks Entry"_s, parent) {
  setObjectName(u"collegeMarksScreen"_s);
  choices()->addWidget(lede(u"Enter each component's marks for a course. AB marks a student absent; a blank leaves it to be entered."_s));
  QVBoxLayout *box = nullptr;
  QPointer<CollegeMarksScreen> self(this);
  picker_ = addPickerCard([self](QString b, std::optional<int> s, Json row) {
    if (self) self->picked(b, s, row);
  }, &box);
  // The course picker has a layout of its own, so drawCourses() can clear and rebuild it without
  // touching the batch picker in the same card.
  coursesBox_ = new QVBoxLayout;
  box->addLayout(coursesBox_);
  drawCourses();

  save_ = bottomAction(u"save"_s, u"Save"_s, u"saveMarks"_s, [this] { save(); });
  // Must follow bottomAction(), since refreshState() uses save_ without a null check. With nothing
  // loaded it leaves the button disabled.
  refreshState();
}

void CollegeMarksScreen::picked(QString batch, std::optional<int> semester, Json row) {
  choice_.pick(batch, semester, row);
  reload();
}

// The semester stays as it was, so the reload keeps the course list and reads just the new
// course's sheet.
void CollegeMarksScreen::chooseCourse(const QString &id) {
  choice_.courseId = id;
  reload();
}

QCoro::Task<Json> CollegeMarksScreen::fetch() {
  // the picker's first choice starts the load that counts; this one waits for the batches
  const bool settled = co_await batchesSettled(picker_);
  if (!settled) co_return Json();
  Json out = Json::object();
  ApiClient *api = reader();
  // Copied before the wait: choice_ may change while the courses are read, and the sheet's path
  // must pair the course with the batch it was chosen for.
  const QString batch = choice_.batchId;
  const QString course = co_await readCourses(api, choice_, out);
  if (!course.isEmpty()) {
    const QString path = u"/api/erp/college/courses/"_s + encodeComponent(course) + u"/marks?batch_id="_s + encodeComponent(batch);
    out["sheet"] = co_await readOr(*api, path, u"Could not load the marks."_s);
  }
  co_return out;
}

void CollegeMarksScreen::present(const Json &data) {
  if (!data.contains("courses_for")) {
    showEmpty({.text = picker_->loading() ? u"Loading the batches…"_s : u"No batches yet. Open a batch first."_s,
               .icon = KvIcon::layers});
    return;
  }
  choice_.take(data);
  sheet_ = mapOf(at(data, "sheet"));
  loaded_ = loadedMarkTexts(sheet_);
  // Each load makes the loaded texts the new baseline, which drops unsaved typing and leaves no
  // cell changed.
  typed_ = loaded_;
  order_.clear();
  drawCourses();
  if (choice_.courseId.isEmpty()) {
    // Drops the previous sheet, and drawSheet() then clears its cells and returns early because no
    // course is chosen.
    sheet_ = Json::object();
    drawSheet();
    showEmpty({.text = u"No courses this semester."_s, .icon = KvIcon::document});
    return;
  }
  showContent();
  drawSheet();
}

void CollegeMarksScreen::drawCourses() {
  clearLayout(coursesBox_);
  QPointer<CollegeMarksScreen> self(this);
  coursesBox_->addWidget(coursePicker(choice_.courses, choice_.courseId, [self](QString id) {
    // Queued because the reload ends in drawCourses(), which clears the very picker that is
    // calling; its handler gets to return first.
    if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseCourse(id); }, Qt::QueuedConnection);
  }));
}

void CollegeMarksScreen::drawSheet() {
  clearLayout(body());
  // fields_ and bad_ point at widgets of the layout just cleared, so both are reset before
  // refreshState() walks them.
  fields_.clear();
  bad_ = nullptr;
  if (choice_.courseId.isEmpty()) return refreshState();
  const Json course = mapOf(at(sheet_, "course"));
  const std::vector<Json> students = rowsOf(at(sheet_, "students"));
  const std::vector<Json> components = rowsOf(at(course, "components"));
  body()->addWidget(plainLine(str(at(course, "code")) + u" "_s + str(at(course, "title")) + u" · "_s +
                                  QString::number(students.size()) + u" students"_s,
                              nullptr, Kv::ink, 15, 700));
  bad_ = formError();
  body()->addWidget(bad_);
  if (students.empty()) {
    body()->addWidget(new Note(u"Nobody in this batch is registered for this course. Register them in Course Registration."_s));
    return refreshState();
  }
  QPointer<CollegeMarksScreen> self(this);
  for (const Json &s : students) {
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    // A first attempt goes unmentioned; from the second on, the head shows "attempt 2" and so
    // forth.
    const qint64 attempt = intOf(at(s, "attempt"));
    col->addWidget(studentHead(s, attempt >= 2 ? QString(u"attempt "_s + QString::number(attempt)) : QString()));
    const Json attendance = mapOf(at(s, "attendance"));
    // The pill only informs: a detained student's cells are still drawn and can be edited.
    if (at(attendance, "blocked") == Json(true)) {
      auto *pill = collegePill(u"Detained · "_s + plain(at(attendance, "percent")) + u"% attendance"_s, Kv::danger, Kv::dangerFill);
      pill->setObjectName(u"detainedPill"_s);
      pill->setToolTip(u"Kept from the exam by the attendance rule; the result will be DT"_s);
      col->addWidget(pill, 0, Qt::AlignLeft);
    }
    auto *cells = new QWidget;
    auto *flow = new FlowLayout(cells, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Json &c : components) {
      const QString key = cellKey(s, c);
      auto *cellBox = new QWidget;
      auto *cb = new QVBoxLayout(cellBox);
      cb->setContentsMargins(0, 0, 0, 0);
      cb->setSpacing(2);
      const QString name = str(at(c, "name"));
      cb->addWidget(plainLine(name, cellBox, Kv::secondary, 12, 600));
      auto *edit = new QLineEdit(typed_.value(key), cellBox);
      edit->setObjectName(u"cell_"_s + key);
      edit->setFixedWidth(108);
      edit->setAlignment(Qt::AlignCenter);
      limitLength(edit, 12);
      edit->setAccessibleName(str(at(s, "name")) + u", "_s + name);
      cb->addWidget(edit);
      cb->addWidget(plainLine(str(at(c, "part")) + u" · /"_s + plain(at(c, "max_marks")), cellBox, Kv::muted, 11));
      fields_.insert(key, edit);
      // Keeps each key once, so a changed cell is counted and sent a single time.
      if (!order_.contains(key)) order_ << key;
      // textEdited fires for the user's typing and not for text set by code.
      connect(edit, &QLineEdit::textEdited, this, [self, key](const QString &t) {
        if (self) self->typed(key, t);
      });
      flow->addWidget(cellBox);
    }
    col->addWidget(cells);
    body()->addWidget(new KvCard(inner));
  }
  refreshState();
}

// Keeps the text as typed; markValue() normalises it at each comparison, so the field isn't
// rewritten while the user is in it.
void CollegeMarksScreen::typed(const QString &key, const QString &text) {
  typed_.insert(key, text);
  refreshState();
}

void CollegeMarksScreen::refreshState() {
  const QStringList changed = changedMarkCells(order_, typed_, loaded_);
  // A copy, not a reference: mapOf() returns a temporary, and what at() refers to inside it is
  // gone after this statement.
  const Json components = at(mapOf(at(sheet_, "course")), "components");
  bool bad = false;
  // Only changed cells are checked, so a loaded mark that breaks the rule doesn't block saving
  // others until it is edited.
  for (const QString &k : changed)
    if (markProblem(markValue(typed_.value(k)), components, k)) bad = true;
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    const bool differs = changed.contains(it.key());
    it.value()->setStyleSheet(differs ? u"QLineEdit{background:#FFFBEB;}"_s : QString());
  }
  if (bad_) setFormError(bad_, bad ? u"A mark is not a number or is above its component's maximum."_s : QString());
  save_->setText(changed.isEmpty() ? u"Save"_s : QString(u"Save "_s + QString::number(changed.size())));
  save_->setAccessibleName(save_->text());
  // nothing is saved over a sheet whose read failed
  save_->setEnabled(!changed.isEmpty() && !bad && !saving_ && !error() && !choice_.courseId.isEmpty());
}

QCoro::Task<void> CollegeMarksScreen::save() {
  const QStringList changed = changedMarkCells(order_, typed_, loaded_);
  if (saving_ || changed.isEmpty() || !save_->isEnabled()) co_return;
  // Body and path are fixed before the wait, so a later edit or course pick can't alter the
  // request being sent.
  const Json body = marksSaveBody(changed, typed_);
  const QString path = u"/api/erp/college/courses/"_s + encodeComponent(choice_.courseId) + u"/marks"_s;
  // Together with refreshState() this disables the button, and the check above turns away a second
  // call while the write is out.
  saving_ = true;
  refreshState();
  QPointer<CollegeMarksScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite("PUT", path, body, u"Could not save the marks"_s);
  if (!self) co_return;
  // After a failed write this is skipped: typed_ and loaded_ stay as they are, so the same changes
  // can be saved again.
  if (reply) {
    QString text = u"Saved "_s + str(at(*reply, "saved")) + u" marks"_s;
    // Saved 5 and cleared 2 reads "Saved 5 marks, cleared 2"; a cleared count of zero is left out.
    if (intOf(at(*reply, "cleared")) >= 1) text += u", cleared "_s + str(at(*reply, "cleared"));
    showSnack(this, text);
    // Awaited while saving_ is still set, so Save stays disabled until the reload has finished.
    co_await reload();
    if (!self) co_return;
  }
  saving_ = false;
  refreshState();
}

} // namespace kavrel::college_core
