/*
 * Works out admission and roll numbers, and runs the sheet that adds one student and puts the
 * section's rolls in alphabetical order. Picking a class narrows the sections, and picking a
 * section loads its students, against which the typed name is ranked to suggest a roll. Saving
 * creates the student first, then reads the section again and patches the rolls that are out of
 * place. The sheet can be destroyed during any wait, so its coroutines hold a QPointer to it and
 * check that before touching members again.
 */
#include "features/students/student_list_tools.h"

#include "core/api/erp_api.h"
#include "core/api/shapes.h"
#include "core/session/session.h"
#include "core/values/class_order.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/students/ui_bits.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::students {

namespace {

QString textStudentList(const Json &o, const char *key) { return fieldText(o, key); }

// Keeps just the fields that ranking and renumbering read. A missing last name or roll becomes
// null, not an empty string.
Json keptStudent(const StudentRecord &s) {
  Json j = Json::object();
  j["id"] = ss(s.id);
  j["first_name"] = ss(s.firstName);
  j["last_name"] = s.lastName ? Json(ss(*s.lastName)) : Json(nullptr);
  j["roll_no"] = s.rollNo ? Json(ss(*s.rollNo)) : Json(nullptr);
  return j;
}

std::vector<Json> keptStudents(const std::vector<StudentRecord> &rows) {
  std::vector<Json> out;
  for (const StudentRecord &s : rows) out.push_back(keptStudent(s));
  return out;
}

} // namespace

// ---- rules ------------------------------------------------------------------------------------

QString makeAdmissionNo(qint64 n) {
  // Padding never cuts digits: in 2025, 7 gives "ADM-2025-0007" and 12345 gives "ADM-2025-12345".
  return u"ADM-"_s + QString::number(Clock::today().year()) + u'-' + QString::number(n).rightJustified(4, u'0');
}

// Builds the lower-case full name, "Asha" and "Rao" giving "asha rao". The trim matters for
// students with no last name: a trailing space would stop their key from equalling the typed name,
// which alphabeticRoll() trims as well.
QString rollSortKey(const Json &student) { return QString(textStudentList(student, "first_name") + u' ' + textStudentList(student, "last_name")).trimmed().toLower(); }

// Counts the students whose key sorts strictly before the typed name and adds one. With "amit" and
// "ravi" in the section, "Neha" gets 2. An equal name is not counted, so typing "Ravi" also gives
// 2. A blank name gives an empty roll.
QString alphabeticRoll(const QString &typedName, const std::vector<Json> &students) {
  const QString key = typedName.trimmed().toLower();
  if (key.isEmpty()) return {};
  qint64 before = 0;
  for (const Json &s : students)
    if (QString::compare(rollSortKey(s), key, Qt::CaseSensitive) < 0) ++before;
  return QString::number(before + 1);
}

// Sorts a copy and returns only the students whose roll differs from their place. Amit "3", Neha
// "1" and Ravi "3" sort to places 1, 2 and 3, so Amit changes to "1", Neha to "2", and Ravi is
// left out. The stable sort keeps students of equal name in the order given, so repeated runs on
// the same list agree.
std::vector<RollChange> rollResequence(const std::vector<Json> &students) {
  std::vector<Json> sorted = students;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Json &a, const Json &b) { return QString::compare(rollSortKey(a), rollSortKey(b), Qt::CaseSensitive) < 0; });
  std::vector<RollChange> out;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const QString position = QString::number(i + 1);
    // Rolls are compared as text, so "01" counts as different from "1" and is rewritten.
    if (textStudentList(sorted[i], "roll_no") != position) out.push_back({textStudentList(sorted[i], "id"), position});
  }
  return out;
}

// The first word becomes the first name and the rest the last name: "Asha Devi Rao" gives "Asha"
// and "Devi Rao", while a single word gives a null last name. Blank optional fields are sent as
// null at the top level, but the profile part keeps them as empty strings, so an empty birth date
// appears in both forms.
Json quickAddBody(const QString &fullName, const QString &admissionNo, const QString &gender, const QString &dob, const QString &roll,
                  const std::optional<QString> &sectionId, const QString &contact, const QString &father) {
  static const QRegularExpression space(u"\\s+"_s);
  const QStringList words = fullName.trimmed().split(space, Qt::SkipEmptyParts);
  Json body = Json::object();
  body["admission_no"] = ss(admissionNo.trimmed());
  body["first_name"] = words.isEmpty() ? "" : ss(words.front());
  body["last_name"] = words.size() > 1 ? Json(ss(words.mid(1).join(u' '))) : Json(nullptr);
  body["gender"] = ss(gender);
  body["date_of_birth"] = dob.isEmpty() ? Json(nullptr) : Json(ss(dob));
  body["roll_no"] = roll.trimmed().isEmpty() ? Json(nullptr) : Json(ss(roll.trimmed()));
  body["section_id"] = sectionId ? Json(ss(*sectionId)) : Json(nullptr);
  body["status"] = "active";
  body["profile"] = Json{{"contact", ss(contact.trimmed())}, {"fatherName", ss(father.trimmed())}, {"dob", ss(dob)}};
  return body;
}

// ---- the sheet --------------------------------------------------------------------------------

QuickAddSheet::QuickAddSheet(ApiClient &client, int shownRows, QWidget *parent) : BottomSheet(parent, 0.9), client_(client) {
  setObjectName(u"quickAddSheet"_s);
  setWindowTitle(u"Add Student"_s);
  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto *content = new QWidget;
  auto *box = new QVBoxLayout(content);
  box->setContentsMargins(16, 12, 16, 16);
  box->setSpacing(8);
  box->addWidget(textLabel(u"Add Student"_s, 18, 700));
  const auto field = [&](const char *name, const QString &caption) {
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    box->addWidget(new FieldLabel(caption, e));
    return e;
  };
  name_ = field("fullName", u"Full Name *"_s);
  connect(name_, &QLineEdit::textChanged, this, [this] { autoRoll(); });
  box->addWidget(new KvChoice({.label = u"Gender"_s,
                               .value = gender_,
                               .options = {u"male"_s, u"female"_s, u"other"_s},
                               .onChanged = [this](const QString &g) { gender_ = g; },
                               .labelAbove = true}));
  dob_ = field("dateOfBirth", u"Date of Birth"_s);
  setPickerField(dob_);
  dob_->addAction(kvKeyIcon(u"calendar"_s, kvColor(Kv::muted)), QLineEdit::TrailingPosition);
  auto *dobButton = textButton(u"Pick date of birth"_s, u"pickDob"_s, u"outlined"_s);
  connect(dobButton, &QPushButton::clicked, this, [this] { pickDob(); });
  box->addWidget(dobButton, 0, Qt::AlignLeft);
  pickers_ = new QVBoxLayout;
  box->addLayout(pickers_);
  roll_ = field("rollNo", u"Roll No"_s);
  roll_->setInputMethodHints(Qt::ImhDigitsOnly);
  // textEdited fires for the user's typing but not for setText(), so the suggestion written by
  // autoRoll() does not count as a hand-made entry.
  connect(roll_, &QLineEdit::textEdited, this, [this] { rollByHand_ = true; });
  box->addWidget(textLabel(u"Auto-assigned alphabetically. Section is re-ordered A→Z on save."_s, 12, 400, Kv::muted, true));
  admission_ = field("admissionNo", u"Admission No *"_s);
  // A starting suggestion that stays editable: 41 rows shown suggest a number ending in 0042.
  admission_->setText(makeAdmissionNo(shownRows + 1));
  contact_ = field("contact", u"Contact"_s);
  contact_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  father_ = field("fatherName", u"Father's Name"_s);
  errorLabel_ = textLabel({}, 13, 400, Kv::danger, true);
  errorLabel_->setObjectName(u"quickAddError"_s);
  box->addWidget(errorLabel_);
  save_ = textButton(u"Add Student"_s, u"quickAddSave"_s, u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  box->addWidget(save_);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  outer->addWidget(scroll);
  // These two calls come last because they use the picker layout, error label and save button made
  // above. The pickers start out empty and are filled once load() has its answers.
  rebuildPickers();
  sync();
}

QCoro::Task<void> QuickAddSheet::pickDob() {
  QPointer self(this);
  const QDate today = Clock::today();
  const std::optional<QDate> d = co_await pickDate(this, dateArgs(QDate(2015, 1, 1), QDate(1990, 1, 1), today));
  // The ISO form, such as 2015-01-01, is sent to the service exactly as it stands in the field.
  // Leaving the picker without a date keeps the earlier text.
  if (self && d) dob_->setText(d->toString(Qt::ISODate));
}

// Starts both reads before awaiting either. If one of them brings nothing, neither list is stored
// and the pickers stay as they were.
QCoro::Task<void> QuickAddSheet::load() {
  QPointer self(this);
  ErpApi api(client_);
  auto classes = orNothing(api.classes());
  auto sections = orNothing(api.sections());
  const std::optional<ErpApi::List> c = co_await std::move(classes);
  const std::optional<ErpApi::List> s = co_await std::move(sections);
  if (!self || !c || !s) co_return;
  classes_ = classesInOrder(*c);
  sections_ = *s;
  rebuildPickers();
}

// Makes both pickers anew from the chosen ids and loaded lists, so it must run after either
// changes. Only sections whose class_id equals the chosen class are offered; with no class chosen
// the section picker is empty and shows a hint.
void QuickAddSheet::rebuildPickers() {
  clearBox(pickers_);
  std::vector<Choice> classChoices;
  for (const Json &c : classes_) classChoices.push_back({textStudentList(c, "id"), textStudentList(c, "name")});
  auto *classPicker = new KvPicker({.label = u"Class"_s,
                                    .value = classId_,
                                    .choices = classChoices,
                                    .onChanged = [this](QString id) { pickClass(id); },
                                    .labelAbove = true});
  classPicker->setObjectName(u"quickAddClass"_s);
  pickers_->addWidget(classPicker);
  std::vector<Json> mine;
  if (classId_)
    for (const Json &s : sections_)
      if (textStudentList(s, "class_id") == *classId_) mine.push_back(s);
  std::stable_sort(mine.begin(), mine.end(), [](const Json &a, const Json &b) { return textStudentList(a, "name") < textStudentList(b, "name"); });
  std::vector<Choice> sectionChoices;
  for (const Json &s : mine) sectionChoices.push_back({textStudentList(s, "id"), textStudentList(s, "name")});
  KvPickerArgs args{.label = u"Section"_s,
                    .value = sectionId_,
                    .choices = sectionChoices,
                    .onChanged = [this](QString id) { pickSection(id); },
                    .labelAbove = true};
  if (!classId_) args.emptyHint = u"Pick a class first"_s;
  auto *sectionPicker = new KvPicker(args);
  sectionPicker->setObjectName(u"quickAddSection"_s);
  pickers_->addWidget(sectionPicker);
}

// The old section and its students belong to the previous class, so both are dropped. The rebuild
// is queued because it removes the very picker whose callback is running, and a queued call is
// discarded if the sheet is destroyed first.
void QuickAddSheet::pickClass(const QString &classId) {
  classId_ = classId;
  sectionId_.reset();
  students_.clear();
  // the pickers are rebuilt once the choice in hand is done
  QMetaObject::invokeMethod(this, [this] { rebuildPickers(); }, Qt::QueuedConnection);
}

QCoro::Task<void> QuickAddSheet::pickSection(std::optional<QString> sectionId) {
  sectionId_ = sectionId;
  students_.clear();
  if (!sectionId) co_return;
  QPointer self(this);
  ErpApi api(client_);
  const std::optional<std::vector<StudentRecord>> rows = co_await orNothing(api.students(100, *sectionId));
  // Drops an answer that arrives too late: if section A is picked and then B before A has
  // answered, A's students must not be ranked as B's.
  if (!self || !rows || sectionId_ != sectionId) co_return;
  students_ = keptStudents(*rows);
  autoRoll();
}

// Runs when the name changes and when a section's students arrive. Once the user has typed a roll,
// it is never replaced.
void QuickAddSheet::autoRoll() {
  if (rollByHand_ || !sectionId_) return;
  roll_->setText(alphabeticRoll(name_->text(), students_));
}

// Copies error_ and busy_ to the widgets; call it after changing either, as nothing else refreshes
// them.
void QuickAddSheet::sync() {
  errorLabel_->setText(error_);
  errorLabel_->setVisible(!error_.isEmpty());
  save_->setEnabled(!busy_);
  save_->setText(busy_ ? u"Saving…"_s : u"Add Student"_s);
}

// Ignores a second call while one is running, then checks the two required fields before anything
// is sent. A failed write reopens the button with the reason shown, so the user can try again in
// the same sheet.
QCoro::Task<void> QuickAddSheet::save() {
  if (busy_) co_return;
  if (name_->text().trimmed().isEmpty()) {
    error_ = u"Student's full name is required."_s;
    sync();
    co_return;
  }
  if (admission_->text().trimmed().isEmpty()) {
    error_ = u"Admission number is required."_s;
    sync();
    co_return;
  }
  busy_ = true;
  error_.clear();
  sync();
  // The body and the section are captured before the first wait. The fields stay editable while
  // saving, and the renumbering must apply to the section the student was created in.
  const Json body = quickAddBody(name_->text(), admission_->text(), gender_, dob_->text(), roll_->text(), sectionId_, contact_->text(),
                                 father_->text());
  const std::optional<QString> section = sectionId_;
  QPointer self(this);
  std::optional<QString> failure;
  try {
    // a retry after a part-way failure replays the student made, and numbers the rolls again
    ErpApi api(onceParts(this, client_));
    co_await api.createStudent(body);
    // the sheet holds the write keys: each step goes on only while it is there
    if (!self) co_return;
    if (section) {
      // Read again after the create, because students_ was loaded when the section was picked and
      // lacks the new student.
      const std::vector<StudentRecord> rows = co_await api.students(100, *section);
      const std::vector<RollChange> changes = rollResequence(keptStudents(rows));
      // The patches go one at a time. If one fails, the earlier ones stay in place, and the next
      // attempt compares the section afresh and sends only the rolls still out of place.
      for (const RollChange &c : changes) {
        if (!self) co_return;
        Json patch = Json::object();
        patch["roll_no"] = ss(c.roll);
        co_await onceParts(this, client_).patch(u"/api/erp/students/"_s + shapes::idPart(c.id), patch);
      }
    }
    if (!self) co_return;
    // Reached only when the create and all patches succeeded; a failure jumps past it, leaving the
    // write keys for the retry.
    onceDone(this);
  } catch (...) {
    // Must be called inside the handler, while the exception is still current. The sheet is
    // updated further down, after the check that it still exists.
    failure = currentFailure();
  }
  if (!self) co_return;
  if (failure) {
    busy_ = false;
    error_ = u"Could not add: "_s + *failure;
    sync();
    co_return;
  }
  // busy_ stays true on success, so the button cannot start another create while the sheet closes.
  finishWith(true);
}

// load() is not awaited, so the sheet opens at once and the pickers fill in later. The result is
// read before the sheet schedules its own deletion, so callers must not delete it or use it
// afterwards. A sheet destroyed while open counts as not saved.
QCoro::Task<bool> QuickAddSheet::run() {
  QPointer self(this);
  load();
  const int result = co_await openAndWait(this);
  const bool saved = self && result == QDialog::Accepted && value() && value()->toBool();
  if (self) deleteLater();
  co_return saved;
}

// Does nothing without a session. The sheet is a child of the context widget, which may itself be
// gone by the time the sheet closes, so the message is shown only if it still exists.
QCoro::Task<void> quickAddStudent(QWidget *context, int shownRows) {
  AppScope *scope = AppScope::of(context);
  if (!scope || !scope->session) co_return;
  QPointer<QWidget> ctx(context);
  auto *sheet = new QuickAddSheet(scope->session->client, shownRows, context);
  const bool saved = co_await sheet->run();
  if (saved && ctx) showSnack(ctx, u"Student added ✓ · roll numbers re-ordered A→Z"_s);
}

} // namespace kavrel::students
