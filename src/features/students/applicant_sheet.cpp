/*
 * Shows an applicant's details with the actions open to them, and asks the small questions some
 * actions need: enrolment details, a document status, or which applicant is meant. Each public
 * coroutine builds its dialog, waits for it, reads the answer only if it was accepted and still
 * exists, then schedules its deletion. An empty result means the user backed out. Nothing is saved
 * here: the caller gets a key, a status or a JSON body and acts on it.
 */
#include "features/students/applicant_sheet.h"

#include "core/records/options.h"
#include "core/values/field_read.h"
#include "core/values/name_rules.h"
#include "features/common/bottom_sheet.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/sheet_page.h"
#include "features/admissions/admissions_register_rules.h"
#include "features/students/ui_bits.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::students {

// The order of the keys is the order of the buttons on the sheet. A row at the offer stage that is
// neither enrolled nor linked to a student gets convert, enrol, visit, docs and delete, led by
// move if a next stage exists.
QStringList applicantActions(const Json &row) {
  QStringList out;
  const bool enrolled = isEnrolled(row);
  if (nextStage(rowStage(row))) out << u"move"_s;
  if (!enrolled) out << u"convert"_s;
  if (rowStage(row) == u"offer"_s && !enrolled) out << u"enrol"_s;
  // Depends on the stored student id and not on the stage, since there is a record to open only
  // when the id is present.
  if (!fieldText(row, "enrolled_student_id").isEmpty()) out << u"student"_s;
  out << u"visit"_s << u"docs"_s << u"delete"_s;
  return out;
}

namespace {
QString actionText(const QString &key, const Json &row) {
  // Dereferences nextStage without a test, so "move" may be passed only for a row that has a next
  // stage. applicantActions guarantees this by adding the key under that very condition.
  if (key == u"move"_s) return u"Move to "_s + stageLabel(*nextStage(rowStage(row)));
  if (key == u"convert"_s) return u"Convert to admission (full form)"_s;
  if (key == u"enrol"_s) return u"Admit → create student"_s;
  if (key == u"student"_s) return u"View student"_s;
  if (key == u"visit"_s) return u"Schedule visit"_s;
  if (key == u"docs"_s) return u"Update documents"_s;
  // Any key not handled above ends up here, so a new action needs its own line both here and in
  // actionIcon, or it would be labelled as a deletion.
  return u"Delete"_s;
}

QString actionIcon(const QString &key) {
  if (key == u"move"_s) return u"arrow-forward"_s;
  if (key == u"convert"_s) return u"file-text"_s;
  if (key == u"enrol"_s) return u"graduation-cap"_s;
  if (key == u"student"_s) return u"user"_s;
  if (key == u"visit"_s) return u"calendar"_s;
  if (key == u"docs"_s) return u"upload-file"_s;
  return u"trash"_s;
}

// Trims first, so a field holding only spaces also shows as a dash instead of an empty line.
QString dash(const Json &row, const char *key) {
  const QString v = fieldText(row, key).trimmed();
  return v.isEmpty() ? u"—"_s : v;
}

// Opens on the date already chosen, or on defaultBirthDate when there is none. The date is held by
// shared pointer, so it stays valid for this coroutine even if the enrol dialog and its caller
// finish first.
QCoro::Task<void> pickDob(QPointer<QDialog> d, std::shared_ptr<std::optional<QDate>> dob, QPushButton *button) {
  const QDate ceiling = dateCeiling(QStringLiteral("dob"), QStringLiteral("Date of Birth"));
  const auto picked = co_await pickDate(d, dateArgs(dob->value_or(defaultBirthDate()), dateFloor(), ceiling, QStringLiteral("Date of Birth")));
  // The button is a child of the dialog, so a dialog that has gone means the button has too.
  // Cancelling the picker keeps the earlier date and text.
  if (!d || !picked) co_return;
  *dob = *picked;
  button->setText(picked->toString(Qt::ISODate));
}

// Hands back the dialog and, through box, the layout to which callers add their fields below the
// title. The dialog belongs to the context's window, or to nobody when context is null, and is not
// shown yet.
QDialog *smallDialog(QWidget *context, const QString &title, QVBoxLayout **box) {
  auto *d = new QDialog(context ? context->window() : nullptr);
  d->setWindowTitle(title);
  d->setAccessibleName(title);
  *box = new QVBoxLayout(d);
  (*box)->setContentsMargins(20, 18, 20, 14);
  (*box)->setSpacing(10);
  auto *t = textLabel(title, 17, 700);
  t->setObjectName(u"dialogTitle"_s);
  (*box)->addWidget(t);
  return d;
}

// Both buttons end the dialog through its result code: Cancel gives Rejected and ok gives
// Accepted, which is what the waiting coroutines test. The fields are not validated before accept.
QHBoxLayout *buttonRow(QDialog *d, const QString &okLabel, QPushButton **ok) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = textButton(u"Cancel"_s, u"dialogCancel"_s);
  *ok = textButton(okLabel, u"dialogOk"_s, u"filled"_s);
  row->addWidget(cancel);
  row->addWidget(*ok);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(*ok, &QPushButton::clicked, d, &QDialog::accept);
  return row;
}
} // namespace

namespace {
BottomSheet *buildApplicantSheet(QWidget *context, const Json &row) {
  auto *sheet = new BottomSheet(context, 0.88);
  sheet->setObjectName(u"applicantSheet"_s);
  auto *box = scrollingSheetPage(sheet->body(), {20, 16, 20, 16}, 8);
  auto *head = new QHBoxLayout;
  const QString name = fieldText(row, "applicant_name").trimmed();
  auto *title = textLabel(name.isEmpty() ? u"—"_s : name, 20, 700, Kv::ink, true);
  title->setObjectName(u"applicantName"_s);
  head->addWidget(title, 1);
  const QString stage = rowStage(row);
  auto *pill = new KvChip(stageLabel(stage), stage == u"enrolled"_s ? KvTone::ok : KvTone::brand);
  head->addWidget(pill, 0, Qt::AlignTop);
  box->addLayout(head);
  box->addWidget(textLabel(dash(row, "application_no"), 12, 400, Kv::muted));
  auto *facts = new QGridLayout;
  facts->setHorizontalSpacing(12);
  facts->setVerticalSpacing(6);
  const QString fee = fieldText(row, "fee_status");
  // A list keeps the facts in this order on the sheet. Source and fee status turn stored codes
  // into labels; a fee status without a label is shown trimmed as it is, and a blank one as a
  // dash.
  const QList<std::pair<QString, QString>> lines{
      {u"Academic year"_s, dash(row, "academic_year")},
      {u"Class applied"_s, dash(row, "class_applied")},
      {u"Parent / guardian"_s, dash(row, "parent_name")},
      {u"Phone"_s, dash(row, "phone")},
      {u"Email"_s, dash(row, "email")},
      {u"Source"_s, fieldText(row, "source").trimmed().isEmpty() ? u"—"_s : admissionSourceLabel(fieldText(row, "source"))},
      {u"Documents"_s, admissionDocLabel(row)},
      {u"Fee status"_s, feeLabel(fee).value_or(fee.trimmed().isEmpty() ? u"—"_s : fee.trimmed())},
      {u"Enquiry date"_s, whenText(row, "created_at")},
      {u"Last update"_s, whenText(row, "updated_at")},
      {u"Notes"_s, dash(row, "notes")},
  };
  int r = 0;
  for (const auto &[label, value] : lines) {
    auto *l = textLabel(label, 13, 400, Kv::muted, true);
    // A fixed label width lines the values up in one column, and the stretch set on column 1 below
    // gives them the remaining width.
    l->setFixedWidth(136);
    facts->addWidget(l, r, 0, Qt::AlignTop);
    auto *v = textLabel(value, 13, 700, Kv::ink, true);
    v->setObjectName(u"fact-"_s + label);
    facts->addWidget(v, r, 1);
    ++r;
  }
  facts->setColumnStretch(1, 1);
  box->addLayout(facts);
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
  box->addWidget(line);
  for (const QString &key : applicantActions(row)) {
    const bool danger = key == u"delete"_s;
    auto *b = textButton(actionText(key, row), u"action-"_s + key);
    b->setIcon(kvKeyIcon(actionIcon(key), kvColor(danger ? Kv::danger : Kv::brand)));
    b->setStyleSheet(u"QPushButton { text-align: left; padding: 8px 4px; color: %1; }"_s.arg(kvCss(danger ? Kv::danger : Kv::ink)));
    // The key is captured by value because the loop variable is gone by the time of the click. It
    // becomes the sheet's value, which showApplicantSheet returns.
    QObject::connect(b, &QPushButton::clicked, sheet, [sheet, key] { sheet->finishWith(key); });
    box->addWidget(b);
  }
  box->addStretch(1);
  return sheet;
}
} // namespace

// Returns the key of the chosen action, one of those from applicantActions, or nothing when the
// sheet was dismissed. The row is taken by value, so the coroutine has its own copy while it
// waits.
QCoro::Task<std::optional<QString>> showApplicantSheet(QWidget *context, Json row) {
  // The sheet can be destroyed together with its window during the wait, so it is held by a
  // QPointer and tested before each use afterwards.
  QPointer<BottomSheet> sheet = buildApplicantSheet(context, row);
  const int result = co_await openAndWait(sheet);
  std::optional<QString> out;
  if (sheet && result == QDialog::Accepted && sheet->value()) out = sheet->value()->toString();
  // deleteLater leaves the deletion to the event loop, so any code of the sheet that is still
  // running can finish first.
  if (sheet) sheet->deleteLater();
  co_return out;
}

// Ten years before the latest birth date allowed, which saves scrolling back from today. It only
// positions the picker; no date is stored unless the user picks one. A ceiling on 29 February
// gives 28 February, as ten years earlier is never a leap year.
QDate defaultBirthDate() {
  const QDate ceiling = dateCeiling(u"dob"_s, u"Date of Birth"_s);
  return ceiling.addYears(-10);
}

namespace {
// What the enrol dialog collects. Date and gender are shared with the dialog's callbacks, and an
// empty optional means not given. The roll field is a plain pointer to a child of the dialog, so
// it may be read only while the dialog lives.
struct EnrolState {
  std::shared_ptr<std::optional<QDate>> dob = std::make_shared<std::optional<QDate>>();
  std::shared_ptr<std::optional<QString>> gender = std::make_shared<std::optional<QString>>();
  QLineEdit *roll = nullptr;
};

QDialog *buildEnrol(QWidget *context, const QString &name, EnrolState &st) {
  QVBoxLayout *box = nullptr;
  QPointer<QDialog> d = smallDialog(context, u"Enrol this applicant?"_s, &box);
  d->setObjectName(u"enrolDialog"_s);
  box->addWidget(textLabel(name + u" joins the roll as a student. This is the step that creates their record."_s, 14, 400, Kv::ink, true));
  box->addWidget(textLabel(u"The enquiry does not carry these. Add them now or leave them for the student's profile."_s, 12, 400,
                           Kv::muted, true));
  auto dob = st.dob;
  auto gender = st.gender;
  auto *dobButton = textButton(u"Not given"_s, u"dob"_s, u"outlined"_s);
  box->addWidget(new FieldLabel(u"Date of Birth"_s, dobButton));
  // The lambda holds its own shared pointer to the date, and the date picker runs as a separate
  // task that is not awaited. The enrol dialog can therefore close while the picker is still open.
  QObject::connect(dobButton, &QPushButton::clicked, d, [d, dob, dobButton] { pickDob(d, dob, dobButton); });
  // Picking "Not given" stores an empty optional, so a user who chose Male and changes back leaves
  // no gender behind.
  auto *choice = new KvChoice({.label = u"Gender"_s,
                               .value = u"Not given"_s,
                               .options = {u"Not given"_s, u"Male"_s, u"Female"_s, u"Other"_s},
                               .onChanged = [gender](QString v) { *gender = v == u"Not given"_s ? std::nullopt : std::optional<QString>(v); },
                               .labelAbove = true});
  choice->setObjectName(u"gender"_s);
  box->addWidget(choice);
  auto *roll = new QLineEdit;
  roll->setObjectName(u"rollNo"_s);
  roll->setPlaceholderText(u"Optional"_s);
  box->addWidget(new FieldLabel(u"Roll Number"_s, roll));
  st.roll = roll;
  QPushButton *ok = nullptr;
  box->addLayout(buttonRow(d, u"Enrol"_s, &ok));
  return d;
}
} // namespace

QCoro::Task<std::optional<Json>> askEnrolBody(QWidget *context, QString name) {
  EnrolState st;
  QPointer<QDialog> d = buildEnrol(context, name, st);
  const int result = co_await openAndWait(d);
  std::optional<Json> out;
  // Read before deleteLater and only if the dialog still exists, because the roll number is still
  // inside its line edit. Date and gender may be empty here.
  if (d && result == QDialog::Accepted) out = enrolBody(*st.dob, *st.gender, st.roll->text());
  if (d) d->deleteLater();
  co_return out;
}

namespace {
QDialog *buildDocs(QWidget *context, const QString &current, std::shared_ptr<QString> choice) {
  QVBoxLayout *box = nullptr;
  QPointer<QDialog> d = smallDialog(context, u"Update Documents"_s, &box);
  d->setObjectName(u"docsDialog"_s);
  // A status outside these three starts the picker on "complete". Since choice is filled before
  // the dialog opens, pressing Apply without touching the picker returns that starting value.
  const QStringList keys{u"complete"_s, u"pending"_s, u"missing"_s};
  *choice = keys.contains(current) ? current : u"complete"_s;
  auto *picker = new KvPicker({.label = u"Documents status"_s,
                               .value = *choice,
                               .choices = {{u"complete"_s, u"Complete"_s}, {u"pending"_s, u"Pending Review"_s}, {u"missing"_s, u"Missing"_s}},
                               .onChanged = [choice](QString v) {
                                 // An empty value from the picker is ignored, so the last real
                                 // status stays and Apply cannot return an empty one.
                                 if (!v.isEmpty()) *choice = v;
                               },
                               .labelAbove = true});
  picker->setObjectName(u"docStatus"_s);
  box->addWidget(picker);
  QPushButton *ok = nullptr;
  box->addLayout(buttonRow(d, u"Apply"_s, &ok));
  return d;
}
} // namespace

QCoro::Task<std::optional<QString>> askDocStatus(QWidget *context, QString current) {
  auto choice = std::make_shared<QString>();
  QPointer<QDialog> d = buildDocs(context, current, choice);
  const int result = co_await openAndWait(d);
  std::optional<QString> out;
  if (d && result == QDialog::Accepted) out = *choice;
  if (d) d->deleteLater();
  co_return out;
}

namespace {
QDialog *buildQuick(QWidget *context, const QString &title, const std::vector<Json> &rows,
                    std::shared_ptr<std::optional<QString>> chosen) {
  QVBoxLayout *box = nullptr;
  QPointer<QDialog> d = smallDialog(context, title, &box);
  d->setObjectName(u"quickDialog"_s);
  std::vector<Choice> choices;
  // The id is the value handed back; name and application number are joined in the label so that
  // applicants with the same name can be told apart.
  for (const Json &r : rows) choices.push_back({fieldText(r, "id"), fieldText(r, "applicant_name") + u" · "_s + fieldText(r, "application_no")});
  // Nothing is selected at first, and clearing the picker empties chosen again, so Next can be
  // pressed without an applicant.
  auto *picker = new KvPicker({.label = u"Applicant"_s,
                               .value = std::nullopt,
                               .choices = choices,
                               .onChanged = [chosen](QString v) { *chosen = v.isEmpty() ? std::nullopt : std::optional<QString>(v); },
                               .labelAbove = true});
  picker->setObjectName(u"applicant"_s);
  box->addWidget(picker);
  QPushButton *ok = nullptr;
  box->addLayout(buttonRow(d, u"Next"_s, &ok));
  return d;
}
} // namespace

// The two optionals answer different questions. An empty outer one means the dialog was cancelled
// or destroyed; a filled outer one with an empty inner one means Next was pressed without an
// applicant. Callers have to test both.
QCoro::Task<std::optional<std::optional<QString>>> askApplicant(QWidget *context, QString title, std::vector<Json> rows) {
  auto chosen = std::make_shared<std::optional<QString>>();
  QPointer<QDialog> d = buildQuick(context, title, rows, chosen);
  const int result = co_await openAndWait(d);
  std::optional<std::optional<QString>> out;
  // Assigning the inner optional always fills the outer one, even when chosen holds nothing, and
  // that keeps the two cases apart.
  if (d && result == QDialog::Accepted) out = *chosen;
  if (d) d->deleteLater();
  co_return out;
}

} // namespace kavrel::students
