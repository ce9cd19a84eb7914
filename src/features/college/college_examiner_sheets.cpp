/*
 * Collects the details of an examiner appointment in two forms and sends them to the college API
 * as a create, a change or a delete. In both forms an edit of the fee runs recheck(), which shows
 * what is wrong with it and sets whether the submit button can be pressed; firstProblem() makes
 * the same tests again for the submit path. Submitting reads the fields into a JSON body, waits
 * for the write, then closes through finishWith() or throws an ApiError. Each coroutine holds a
 * QPointer to its sheet, because the sheet may be destroyed during the wait.
 */
#include "features/college/college_examiner_sheets.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/bounded_number.h"
#include "features/college/college_departments_screen.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

// Built on the first call and kept for the life of the program, so the returned reference never
// goes stale. "invited" has to stay first: examinerStatus() falls back to the front entry.
const std::vector<ExaminerStatus> &examinerStatuses() {
  static const std::vector<ExaminerStatus> all{
      {u"invited"_s, u"Invited"_s, opaque(0x4B5A75), opaque(0xF5F8FF)},
      {u"accepted"_s, u"Accepted"_s, opaque(0x047857), opaque(0xECFDF5)},
      {u"declined"_s, u"Declined"_s, opaque(0xE11D48), opaque(0xFFF1F2), true},
      {u"completed"_s, u"Completed"_s, opaque(0x0891B2), opaque(0xE0F2FE)},
  };
  return all;
}

// Returns a copy of the matching entry. For an id such as "withdrawn" the whole "invited" entry
// comes back, its id included, so a caller that needs the stored status must read it from its own
// data.
ExaminerStatus examinerStatus(const QString &id) {
  for (const ExaminerStatus &s : examinerStatuses())
    if (s.id == id) return s;
  return examinerStatuses().front();
}

std::optional<QString> feeProblem(const QString &typed) {
  // grouping commas read as another number in the fee than the one meant: refused, not dropped
  if (typed.contains(u',')) return u"Fee must be a number"_s;
  return readBounded(typed, u"Fee"_s, optionalRule(amountRule())).problem;
}

// Applies the same rule as the last step of feeProblem(), but has no way to report an error: text
// that yields no number becomes null, just like an empty field. Run feeProblem() first, since the
// comma test is made only there.
Json feeValue(const QString &typed) {
  const BoundedNumber n = readBounded(typed, u"Fee"_s, optionalRule(amountRule()));
  return n.value ? n.json() : Json();
}

namespace {

QLineEdit *lineField(FormSheet *sheet, QVBoxLayout *into, const QString &name, const QString &caption, int maxLength,
                     const QString &hint = {}) {
  auto *edit = new QLineEdit;
  edit->setObjectName(name);
  limitLength(edit, maxLength);
  edit->setPlaceholderText(hint);
  into->addWidget(new FieldLabel(caption, edit, sheet->body()));
  return edit;
}

// A click on a checkable button flips its state before clicked is emitted, so pressing the chip
// already chosen would switch it off. setOutside() therefore sets both chips again after each
// click.
QPushButton *chip(const QString &label, const QString &name, QWidget *parent) {
  auto *b = new QPushButton(label, parent);
  b->setObjectName(name);
  b->setProperty("kind", u"chip"_s);
  b->setCheckable(true);
  b->setAccessibleName(label);
  return b;
}

// Trimmed text, which is an empty string and not null when nothing was typed. The name uses it
// because firstProblem() asks for at least two characters.
QString orNull(const QLineEdit *e) { return e->text().trimmed(); }
// For the optional fields: "   " trims to nothing and is sent as null, not as an empty string.
Json textOrNull(const QLineEdit *e) {
  const QString t = e->text().trimmed();
  return t.isEmpty() ? Json() : Json(ss(t));
}

} // namespace

// --- the appointment sheet

AppointExaminerSheet::AppointExaminerSheet(QString session, Json course, QString role, QString roleLabel, QWidget *parent)
    : CollegeSheet(roleLabel + u" · "_s + str(at(course, "code")) + u" "_s + str(at(course, "title")), u"Appoint"_s, parent),
      session_(std::move(session)), course_(std::move(course)), role_(std::move(role)), roleLabel_(std::move(roleLabel)),
      outside_(role_ == u"external_examiner") {
  // The base class is built before the members, so the title above is made from course and
  // roleLabel before they are moved from. outside_ reads role_, the member, which works because
  // role_ is declared ahead of it.
  setObjectName(u"appointExaminerSheet"_s);
  // titles carry course titles and names of any length: they wrap in a narrow window
  if (auto *title = findChild<QLabel *>(u"sheetTitle"_s)) title->setWordWrap(true);
  setFailureInSheet(true);
  addWidget(plainLine(session_, nullptr, Kv::secondary, 13));
  QPointer<AppointExaminerSheet> self(this);
  // The external examiner role offers no choice of origin, so no chips are made and both chip
  // pointers stay null.
  if (role_ != u"external_examiner") {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    inside_ = chip(u"From this college"_s, u"fromCollege"_s, row);
    outsideChip_ = chip(u"From outside"_s, u"fromOutside"_s, row);
    line->addWidget(inside_);
    line->addWidget(outsideChip_);
    line->addStretch(1);
    connect(inside_, &QPushButton::clicked, this, [self] {
      if (self) self->setOutside(false);
    });
    connect(outsideChip_, &QPushButton::clicked, this, [self] {
      if (self) self->setOutside(true);
    });
    addWidget(row);
  }
  // Both parts are built whatever the role, and setOutside() only shows one and hides the other.
  // What was typed or picked in the hidden part is still there after switching back.
  insidePart_ = new QWidget;
  staffBox_ = new QVBoxLayout(insidePart_);
  staffBox_->setContentsMargins(0, 0, 0, 0);
  addWidget(insidePart_);
  outsidePart_ = new QWidget;
  auto *out = new QVBoxLayout(outsidePart_);
  out->setContentsMargins(0, 0, 0, 0);
  out->setSpacing(12);
  name_ = lineField(this, out, u"externalName"_s, u"Name"_s, 160, u"Dr. Kavita Menon"_s);
  institution_ = lineField(this, out, u"externalInstitution"_s, u"Institution"_s, 200, u"St. Xavier's College"_s);
  email_ = lineField(this, out, u"externalEmail"_s, u"Email"_s, 160);
  phone_ = lineField(this, out, u"externalPhone"_s, u"Phone"_s, 30);
  addWidget(outsidePart_);
  auto *feeBox = new QWidget;
  auto *feeCol = new QVBoxLayout(feeBox);
  feeCol->setContentsMargins(0, 0, 0, 0);
  fee_ = lineField(this, feeCol, u"examinerFee"_s, u"Fee (₹, optional)"_s, 16);
  // Only a hint to on-screen keyboards: other characters can still be typed or pasted, so
  // feeProblem() has to judge the text.
  fee_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  feeProblem_ = formError(feeBox);
  feeCol->addWidget(feeProblem_);
  addWidget(feeBox);
  // Of the outside person's fields only the name decides whether the form can be sent, so the
  // other three are not watched.
  connect(name_, &QLineEdit::textChanged, this, [self] {
    if (self) self->recheck();
  });
  connect(fee_, &QLineEdit::textChanged, this, [self] {
    if (self) self->recheck();
  });
  // The order matters: setOutside() ends in recheck(), which reads the name and fee fields and
  // writes to the fee's error label, so all of them must exist by now. The picker starts without
  // choices and is drawn again once loadStaff() has its reply.
  drawStaff();
  setOutside(outside_);
  loadStaff();
}

void AppointExaminerSheet::setOutside(bool on) {
  // an external examiner always comes from outside
  outside_ = role_ == u"external_examiner" ? true : on;
  // The chips are null for an external examiner. setChecked() does not emit clicked, so this
  // cannot call back into setOutside().
  if (inside_) inside_->setChecked(!outside_);
  if (outsideChip_) outsideChip_->setChecked(outside_);
  insidePart_->setVisible(!outside_);
  outsidePart_->setVisible(outside_);
  recheck();
}

void AppointExaminerSheet::chooseStaff(const QString &id) {
  staffId_ = id;
  recheck();
}

// The choices are stored before drawStaff() reads them. A staff id chosen earlier is kept and
// handed to the new picker as its value.
void AppointExaminerSheet::takeStaff(const std::vector<Choice> &staff) {
  staffChoices_ = staff;
  drawStaff();
  recheck();
}

// Replaces the picker instead of updating it, so a pointer taken from staffPicker() before this
// call is no longer the one shown.
void AppointExaminerSheet::drawStaff() {
  clearLayout(staffBox_);
  QPointer<AppointExaminerSheet> self(this);
  staff_ = new KvPicker({.label = u"Staff member"_s,
                         .value = staffId_.isEmpty() ? std::nullopt : std::optional<QString>(staffId_),
                         .choices = staffChoices_,
                         .onChanged = [self](QString id) {
                           if (self) self->chooseStaff(id);
                         },
                         .hint = u"Choose…"_s,
                         .emptyHint = u"No active staff"_s});
  staff_->setObjectName(u"examinerStaff"_s);
  staffBox_->addWidget(staff_);
}

QCoro::Task<void> AppointExaminerSheet::loadStaff() {
  ApiClient *api = sessionClientOf(parentWidget());
  if (!api) co_return;
  QPointer<AppointExaminerSheet> self(this);
  std::function<QCoro::Task<std::vector<Choice>>()> read = [api]() { return sessionStaff(*api); };
  const std::optional<std::vector<Choice>> staff = co_await tryLoad<std::vector<Choice>>(read);
  // Without a staff list the picker keeps the choices it had, and an outside person can still be
  // appointed where the role allows it.
  if (!self || !staff) co_return;
  takeStaff(*staff);
}

// An empty message clears the error label. Outside, a name of "A" leaves the button off and "Al"
// turns it on if the fee is fine; inside, a staff id is needed instead.
void AppointExaminerSheet::recheck() {
  const std::optional<QString> fee = feeProblem(fee_->text());
  setFormError(feeProblem_, fee.value_or(QString()));
  const bool who = outside_ ? name_->text().trimmed().size() >= 2 : !staffId_.isEmpty();
  submitButton()->setEnabled(!busy() && !fee && who);
}

// Sends both "staff_id" and "external" with one of them null, according to outside_. The fields
// are not checked here, so firstProblem() must have passed first.
Json AppointExaminerSheet::appointBody() const {
  Json body = Json::object();
  body["session"] = ss(session_);
  body["course_id"] = at(course_, "id");
  body["role"] = ss(role_);
  if (outside_) {
    // a staff member chosen before switching to outside is not sent
    body["staff_id"] = nullptr;
    Json ext = Json::object();
    ext["name"] = ss(orNull(name_));
    ext["institution"] = textOrNull(institution_);
    ext["email"] = textOrNull(email_);
    ext["phone"] = textOrNull(phone_);
    body["external"] = ext;
  } else {
    body["staff_id"] = ss(staffId_);
    body["external"] = nullptr;
  }
  body["fee"] = feeValue(fee_->text());
  return body;
}

// Works from the fields, not from the values passed in. The limits match those in recheck();
// change one and the other must follow, or the button and the message will disagree.
std::optional<QString> AppointExaminerSheet::firstProblem(const Json &) const {
  if (const auto fee = feeProblem(fee_->text())) return fee;
  if (outside_ && name_->text().trimmed().size() < 2) return u"Name needs at least 2 characters"_s;
  if (!outside_ && staffId_.isEmpty()) return u"Choose a staff member"_s;
  return std::nullopt;
}

QCoro::Task<void> AppointExaminerSheet::submit(Json) {
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not appoint"_s);
  // Taken before the wait, so typing while the request runs cannot alter what is sent.
  const Json body = appointBody();
  submitButton()->setText(u"Saving…"_s);
  QPointer<AppointExaminerSheet> self(this);
  // The exception is kept and handled after the try block, so that one test of self covers success
  // and failure before any member is touched.
  std::exception_ptr failure;
  Json reply;
  try {
    const QString path = u"/api/erp/college/examiners"_s;
    reply = co_await sheetWrites(*base).post(path, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    submitButton()->setText(u"Appoint"_s);
    throw ApiError(0, failureMessage(failure, u"Could not appoint"_s));
  }
  // The name comes from the reply, since for a staff member the form holds just an id.
  finishWith(QString(str(at(reply, "name")) + u" appointed "_s + roleLabel_.toLower() + u" for "_s + str(at(course_, "code"))));
}

// --- the change sheet

EditExaminerSheet::EditExaminerSheet(Json appointment, QWidget *parent)
    : CollegeSheet(str(at(appointment, "name")) + u" · "_s + str(at(appointment, "role_label")), u"Save"_s, parent),
      appointment_(std::move(appointment)) {
  setObjectName(u"editExaminerSheet"_s);
  // titles carry course titles and names of any length: they wrap in a narrow window
  if (auto *title = findChild<QLabel *>(u"sheetTitle"_s)) title->setWordWrap(true);
  setFailureInSheet(true);
  // Starting from the stored status means that saving a new fee alone sends the status back
  // unchanged.
  status_ = str(at(appointment_, "status"));
  addWidget(plainLine(str(at(appointment_, "code")) + u" "_s + str(at(appointment_, "title")) + u" · "_s +
                          str(at(appointment_, "session")),
                      nullptr, Kv::secondary, 13));
  // Matches the JSON boolean true only; a string "true" would not count. Blank details are
  // skipped, so a person with just an email and a phone gets those two joined by one dot.
  if (at(appointment_, "external") == Json(true)) {
    QStringList parts;
    for (const char *k : {"institution", "email", "phone"})
      if (const QString t = str(at(appointment_, k)).trimmed(); !t.isEmpty()) parts << t;
    QLabel *from = plainLine(parts.isEmpty() ? u"From outside the college"_s : parts.join(u" · "_s), nullptr, Kv::muted, 12.5);
    from->setObjectName(u"externalDetails"_s);
    addWidget(from);
  }
  std::vector<Choice> statuses;
  bool known = false;
  for (const ExaminerStatus &s : examinerStatuses()) {
    statuses.push_back({s.id, s.label});
    known = known || s.id == status_;
  }
  QPointer<EditExaminerSheet> self(this);
  // a status none of the four shows no choice and goes back as it was unless another is picked
  statusPicker_ = new KvPicker({.label = u"Status"_s,
                                .value = known ? std::optional<QString>(status_) : std::nullopt,
                                .choices = statuses,
                                .onChanged = [self](QString id) {
                                  if (self) self->chooseStatus(id);
                                }});
  statusPicker_->setObjectName(u"examinerStatus"_s);
  addWidget(statusPicker_);
  auto *feeBox = new QWidget;
  auto *feeCol = new QVBoxLayout(feeBox);
  feeCol->setContentsMargins(0, 0, 0, 0);
  fee_ = lineField(this, feeCol, u"examinerFee"_s, u"Fee (₹)"_s, 16);
  fee_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Filled in before textChanged is connected: the signal would otherwise run recheck(), which
  // uses the remove button, and that is not created until further down.
  if (!at(appointment_, "fee").is_null()) fee_->setText(plain(at(appointment_, "fee")));
  feeProblem_ = formError(feeBox);
  feeCol->addWidget(feeProblem_);
  addWidget(feeBox);
  connect(fee_, &QLineEdit::textChanged, this, [self] {
    if (self) self->recheck();
  });
  remove_ = new QPushButton(u"Remove appointment"_s, body());
  remove_->setObjectName(u"removeAppointment"_s);
  remove_->setProperty("kind", u"text"_s);
  remove_->setStyleSheet(u"color:#E11D48;"_s);
  remove_->setAccessibleName(u"Remove appointment of "_s + str(at(appointment_, "name")));
  connect(remove_, &QPushButton::clicked, this, [self] {
    if (self) self->remove();
  });
  // The button is already a child of the body; this gives it a place under the fields.
  if (auto *box = qobject_cast<QVBoxLayout *>(body()->layout())) box->addWidget(remove_, 0, Qt::AlignLeft);
  recheck();
}

// No recheck() is needed, as the status plays no part in whether the form can be saved.
void EditExaminerSheet::chooseStatus(const QString &id) { status_ = id; }

void EditExaminerSheet::recheck() {
  const std::optional<QString> fee = feeProblem(fee_->text());
  setFormError(feeProblem_, fee.value_or(QString()));
  submitButton()->setEnabled(!busy() && !removing_ && !fee);
  remove_->setEnabled(!busy() && !removing_);
}

// Changes the two buttons only; it sets neither removing_ nor what busy() reports. The fee is
// tested again when the work ends, so after a failed removal with "1,500" in the field Save stays
// off.
void EditExaminerSheet::setBusy(bool on) {
  submitButton()->setText(on ? u"Saving…"_s : u"Save"_s);
  remove_->setEnabled(!on);
  submitButton()->setEnabled(!on && !feeProblem(fee_->text()));
}

// Both keys are present in each change, so emptying the fee field sends null for the fee and does
// not leave it out.
Json EditExaminerSheet::changeBody() const {
  Json body = Json::object();
  body["status"] = status_.isEmpty() ? Json() : Json(ss(status_));
  body["fee"] = feeValue(fee_->text());
  return body;
}

std::optional<QString> EditExaminerSheet::firstProblem(const Json &) const { return feeProblem(fee_->text()); }

QCoro::Task<void> EditExaminerSheet::submit(Json) {
  ApiClient *base = sessionClientOf(parentWidget());
  // A removal under way blocks saving, so that a change is not sent for an appointment that is
  // being deleted.
  if (!base || removing_) throw ApiError(0, u"Could not save"_s);
  setBusy(true);
  QPointer<EditExaminerSheet> self(this);
  std::exception_ptr failure;
  try {
    // The id is encoded so that a character such as "/" in it cannot alter the path.
    const QString path = u"/api/erp/college/examiners/"_s + encodeComponent(str(at(appointment_, "id")));
    const Json change = changeBody();
    co_await sheetWrites(*base).patch(path, change);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    setBusy(false);
    throw ApiError(0, failureMessage(failure, u"Could not save"_s));
  }
  finishWith(QString(str(at(appointment_, "name")) + u": saved"_s));
}

// Runs from its own button and not through submit(), so it has its own guard against a second
// start, its own busy state and its own error display.
QCoro::Task<void> EditExaminerSheet::remove() {
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base || busy() || removing_) co_return;
  // Set before the wait, because recheck() reads it: editing the fee during the removal would
  // otherwise enable both buttons again.
  removing_ = true;
  setBusy(true);
  problemLabel()->hide();
  QPointer<EditExaminerSheet> self(this);
  std::exception_ptr failure;
  try {
    const QString path = u"/api/erp/college/examiners/"_s + encodeComponent(str(at(appointment_, "id")));
    co_await once(this, *base).del(path);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  removing_ = false;
  // Shown in the sheet and not thrown, since the click handler drops the returned task and nobody
  // would catch the exception.
  if (failure) {
    setBusy(false);
    problemLabel()->setText(failureMessage(failure, u"Could not remove"_s));
    problemLabel()->show();
    co_return;
  }
  finishWith(QString(str(at(appointment_, "name")) + u" removed from "_s + str(at(appointment_, "code"))));
}

} // namespace kavrel::college_core
