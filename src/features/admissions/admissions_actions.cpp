// What the admissions register does to applicants: the card and sheet actions, enrolment with
// the admission fee, the quick actions, export and the two imports.
#include "features/admissions/admissions_screen.h"

#include "core/values/count_text.h"
#include "core/api/erp_api.h"
#include "core/finance/admission_fee.h"
#include "core/forms/entity_form.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/json.h"
#include "features/admissions/admission_form_screen.h"
#include "features/common/app_scope.h"
#include "features/common/card_list.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pick.h"
#include "features/common/paste_dialog.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/once_writes.h"
#include "features/imports/import_screen.h"
#include "features/shell/engine_form_screen.h"
#include "features/shell/open_by_href.h"
#include "features/students/applicant_sheet.h"
#include "features/students/student_profile_screen.h"
#include "features/students/ui_bits.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::students {

namespace {
// Outside the coroutines: g++ 12 cannot build a braced JSON object inside one.
Json member(const char *key, const Json &value) {
  // Builds a body with a single field: member("stage", "offer") gives {"stage": "offer"}, so patch
  // sends the changed field and leaves the rest of the record out of the request.
  Json out = Json::object();
  out[key] = value;
  return out;
}
} // namespace

// `row` counts the filtered list, so it is mapped to the source model before the record is read; a
// row outside the list maps to an invalid index and is ignored. Keys without a branch here, such
// as the card's "roll", do nothing. The tasks started here are not awaited: a QCoro task starts at
// once and runs on after its handle is dropped.
void AdmissionsScreen::onAction(int row, const QString &key) {
  const QModelIndex source = filterModel_->mapToSource(filterModel_->index(row, 0));
  if (!source.isValid()) return;
  // A copy, because setRows replaces the model's vector on the next load while an action may still
  // be waiting on a dialog or a reply.
  const Json r = rowsModel_->rows()[size_t(source.row())];
  if (key == u"open"_s || key == u"details"_s) details(r);
  else if (key == u"move"_s) {
    if (const auto next = nextStage(rowStage(r))) moveTo(r, *next);
  } else if (key == u"convert"_s) convert(r);
  else if (key == u"student"_s) viewStudent(r);
}

// Shows the applicant's sheet and runs the action whose key it returns; no key means nothing was
// chosen. The record is taken by value so that the coroutine frame owns it across each wait. The
// screen can be destroyed during a wait, so the QPointer is tested before `this` is used again;
// the other coroutines here keep the same rule.
QCoro::Task<void> AdmissionsScreen::details(Json row) {
  QPointer self(this);
  const auto key = co_await showApplicantSheet(this, row);
  if (!self || !key) co_return;
  if (*key == u"move"_s) {
    if (const auto next = nextStage(rowStage(row))) co_await moveTo(row, *next);
  } else if (*key == u"convert"_s) convert(row);
  else if (*key == u"enrol"_s) co_await enrol(row);
  else if (*key == u"student"_s) viewStudent(row);
  else if (*key == u"visit"_s) co_await scheduleVisit(row);
  else if (*key == u"docs"_s) co_await updateDocs(row);
  else if (*key == u"delete"_s) co_await drop(row);
}

// Enrolment is more than a stage change: it needs the details asked by enrol and is followed by
// the fee step, so "enrolled" is sent that way and not as a plain patch. An applicant at "offer"
// takes this branch, since nextStage gives "enrolled".
QCoro::Task<void> AdmissionsScreen::moveTo(Json row, QString stage) {
  if (stage == u"enrolled"_s) {
    co_await enrol(row);
    co_return;
  }
  co_await patch(row, member("stage", ss(stage)), u"Moved to "_s + stageLabel(stage) + u"."_s);
}

// The common write behind stage moves, document status and visit notes. It reports the result in a
// snack and reloads only after a success, so a refused change leaves the list as it was. Without a
// client it ends silently.
QCoro::Task<void> AdmissionsScreen::patch(Json row, Json body, QString message) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  std::optional<QString> failure;
  try {
    ErpApi api(once(this, *c));
    co_await api.updateAdmission(fieldText(row, "id"), body);
  } catch (...) {
    // The handler only records the text, while the exception is still the current one; the snack
    // waits until the screen is known to exist.
    failure = currentFailure();
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, u"Could not save: "_s + *failure);
    co_return;
  }
  showSnack(this, message);
  reload();
}

QCoro::Task<void> AdmissionsScreen::updateDocs(Json row) {
  QPointer self(this);
  // The dialog starts from the record's present status; closing it without a choice sends nothing.
  const auto choice = co_await askDocStatus(this, fieldText(row, "doc_status"));
  if (!self || !choice) co_return;
  co_await patch(row, member("doc_status", ss(*choice)), u"Documents updated."_s);
}

QCoro::Task<void> AdmissionsScreen::scheduleVisit(Json row) {
  QPointer self(this);
  const auto day = co_await pickDate(this, dateArgs(Clock::today(), QDate(2000, 1, 1), QDate(2100, 1, 1), u"Visit date"_s));
  if (!self || !day) co_return;
  // The patch carries the whole notes field, so the old text is kept in front and the visit goes
  // on a line of its own. Notes of "Called twice" become two lines; empty notes gain no leading
  // line break.
  QString notes = fieldText(row, "notes");
  if (!notes.isEmpty()) notes += u'\n';
  notes += u"Campus visit scheduled for "_s + isoDate(*day);
  co_await patch(row, member("notes", ss(notes)), u"Visit scheduled."_s);
}

QCoro::Task<void> AdmissionsScreen::drop(Json row) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  const QString name = fieldText(row, "applicant_name");
  // The second sentence depends on the stored stage: for an enrolled applicant it says that the
  // student stays and only the application goes.
  const QString text = u"Delete the application for "_s + (name.isEmpty() ? u"this applicant"_s : name) + u"? "_s +
                       (fieldText(row, "stage") == u"enrolled"_s
                            ? u"The enrolled student stays on the roster — only this application record is removed."_s
                            : u"This removes the application record."_s);
  ConfirmArgs ask{.title = u"Delete this application?"_s, .text = text, .confirm = u"Delete"_s};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  std::optional<QString> failure;
  try {
    ErpApi api(once(this, *c));
    co_await api.deleteAdmission(fieldText(row, "id"));
  } catch (...) {
    failure = currentFailure();
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, u"Could not delete: "_s + *failure);
    co_return;
  }
  showSnack(this, u"Application deleted."_s);
  reload();
}

// Asks for the enrolment details, sends them, and passes the service's reply to raiseFee. A
// cancelled dialog or a refused enrolment ends here, so no fee is raised without an accepted
// enrolment.
QCoro::Task<void> AdmissionsScreen::enrol(Json row) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  const QString name = fieldText(row, "applicant_name");
  QString who = name;
  if (who.isEmpty()) who = u"They"_s;
  const auto body = co_await askEnrolBody(this, who);
  if (!self || !body) co_return;
  Json reply;
  std::optional<QString> failure;
  try {
    ErpApi api(once(this, *c));
    reply = co_await api.enrollAdmission(fieldText(row, "id"), *body);
  } catch (...) {
    failure = currentFailure();
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, u"Could not enrol: "_s + *failure);
    co_return;
  }
  // The success message and the reload are left to raiseFee, because the wording depends on
  // whether an invoice was issued.
  co_await raiseFee(row, reply);
}

// The fee step never fails the enrolment; a refused invoice is said, with a way to try again.
QCoro::Task<void> AdmissionsScreen::raiseFee(Json row, Json reply) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  bool invoiced = false;
  std::optional<QString> feeProblem;
  // Presence and type are tested before the value is read, so a reply without the flag, or with a
  // non-boolean one, counts as a new enrolment. When the flag is true the whole fee block is
  // skipped and nobody is invoiced a second time from here.
  const bool already = reply.is_object() && reply.contains("already_enrolled") && reply["already_enrolled"].is_boolean() &&
                       reply["already_enrolled"].get<bool>();
  if (!already) {
    ErpApi api(once(this, *c));
    const auto stored = co_await orNothing(api.setting(u"admission_settings"_s));
    if (!self) co_return;
    if (!stored) {
      // without the settings the fee is unknown: say so rather than report a plain enrolment
      offerFeeRetry(withFeeProblem(enrolMessage(reply, false), unreadSettingsProblem()), row, reply);
      reload();
      co_return;
    }
    Json settings;
    // Two levels of empty: no outer value was handled above as a failed read, while an empty inner
    // one means the read worked but gave no record. In that case, or when "value" is not an
    // object, `settings` stays null and is passed on like that.
    if (*stored && (*stored)->is_object()) {
      const auto v = (*stored)->find("value");
      if (v != (*stored)->end() && v->is_object()) settings = *v;
    }
    const QString cls = fieldText(row, "class_applied");
    // The name in the reply wins; the applicant's own name stands in when the reply has none.
    QString studentName = fieldText(reply, "student_name");
    if (studentName.isEmpty()) studentName = fieldText(row, "applicant_name");
    std::optional<QString> className;
    if (!cls.isEmpty()) className = cls;
    const QString studentId = fieldText(reply, "student_id");
    std::optional<QString> enquiryId = fieldText(row, "id");
    const AdmissionFeeResult fee = co_await raiseAdmissionFee(*c, className, settings, studentId, studentName, enquiryId);
    invoiced = fee.issued;
    feeProblem = fee.problem;
    // The record is marked only once an invoice exists. A failure of this write is swallowed, so
    // the message below still reports the invoice that was issued.
    if (invoiced) {
      try {
        co_await api.updateAdmission(fieldText(row, "id"), member("fee_status", "admission_invoiced"));
      } catch (...) {
      }
    }
  }
  if (!self) co_return;
  const QString message = enrolMessage(reply, invoiced);
  // A fee problem is added to the enrolment message and comes with a retry; the list reloads
  // either way, since the enrolment itself has gone through.
  if (feeProblem) offerFeeRetry(withFeeProblem(message, *feeProblem), row, reply);
  else showSnack(this, message);
  reload();
}

void AdmissionsScreen::offerFeeRetry(const QString &message, const Json &row, const Json &reply) {
  QPointer self(this);
  // Retry goes back to raiseFee with the first reply, not to enrol: the student is already
  // enrolled and only the fee step is repeated. The snack can outlive the screen, hence the
  // guarded pointer.
  showSnack(this, message, u"Retry"_s, [self, row, reply] {
    if (self) self->raiseFee(row, reply);
  });
}

// Opens a page over the register and reloads the list when that page is destroyed, whether or not
// anything was saved on it.
void AdmissionsScreen::openPage(QWidget *page) {
  AppScope *scope = AppScope::of(this);
  QPointer self(this);
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->reload();
  });
  if (scope && scope->navigator) {
    scope->navigator->push(page);
  } else {
    // With no navigator the page is a window of its own. Closing a widget normally just hides it;
    // this attribute makes closing destroy it, which is what triggers the reload above.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
  }
}

void AdmissionsScreen::newApplicant() {
  const EntityForm *form = entityFormFor(u"/admissions/new"_s);
  if (!form) return;
  openPage(entityFormBuilder(*form)(this));
}

void AdmissionsScreen::convert(const Json &row) {
  // the admission form reads the enquiry itself and marks it converted once the student stands
  const QString id = fieldText(row, "id");
  // The form is opened by enquiry id, so a record without one has nothing to convert.
  if (id.isEmpty()) return;
  openPage(new admissions::AdmissionFormScreen(id));
}

void AdmissionsScreen::viewStudent(const Json &row) {
  const QString id = fieldText(row, "enrolled_student_id");
  if (id.isEmpty()) return;
  openPage(new StudentProfileScreen(id));
}

// Runs one of the quick actions on an applicant picked from all loaded rows, not just the filtered
// ones. Actions other than interview, offer and visit fall through to the document status.
QCoro::Task<void> AdmissionsScreen::quick(QString action) {
  const std::vector<Json> all = rowsModel_->rows();
  if (all.empty()) {
    showSnack(this, u"No applicants yet."_s);
    co_return;
  }
  QPointer self(this);
  const auto picked = co_await askApplicant(this, action, all);
  if (!self || !picked) co_return;
  // The outer optional is empty when the dialog was dismissed, which ends quietly; the inner one
  // is empty when it was confirmed without an applicant, which earns a hint.
  if (!*picked) {
    showSnack(this, u"Search and select an applicant."_s);
    co_return;
  }
  std::optional<Json> row;
  // The id is looked up in the copy the dialog was given, so a reload in the meantime cannot
  // change which record is found.
  for (const Json &r : all)
    if (fieldText(r, "id") == **picked) {
      row = r;
      break;
    }
  if (!row) co_return;
  if (action == u"Assign Interview"_s) co_await patch(*row, member("stage", "interview"), u"Saved ✓"_s);
  else if (action == u"Generate Offer"_s) co_await patch(*row, member("stage", "offer"), u"Saved ✓"_s);
  else if (action == u"Schedule Visit"_s) co_await scheduleVisit(*row);
  else co_await updateDocs(*row);
}

QCoro::Task<void> AdmissionsScreen::exportCsvFile() {
  // The visible rows are taken before the question, so the count in the dialog and the rows in the
  // file agree even if the filters change while it is open.
  const std::vector<Json> rows = filterModel_->visible();
  QPointer self(this);
  ConfirmArgs ask{.title = u"Export admissions"_s,
                                                 .text = exportQuestion(int(rows.size())),
                                                 .confirm = u"Download CSV"_s};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  ExportRows out;
  for (const QStringList &r : admissionExportRows(rows)) out << r;
  try {
    co_await exportCsv(this, u"admissions.csv"_s, admissionExportHeader(), out);
  } catch (...) {
    if (self) showSnack(this, u"Could not save the file: "_s + currentFailure());
  }
}

namespace {
// Made outside the coroutine: g++ 12 mishandles lambdas inside coroutines.
std::function<QCoro::Task<PasteOutcome>(QString)> importerOf(QPointer<AdmissionsScreen> self) {
  return [self](QString text) -> QCoro::Task<PasteOutcome> {
    // Captures belong to the closure, not to the coroutine frame, so the pointer is copied into a
    // local that lives as long as the coroutine does.
    QPointer<AdmissionsScreen> screen = self;
    if (!screen) co_return PasteOutcome{};
    co_return co_await screen->importPasted(std::move(text));
  };
}
} // namespace

QCoro::Task<void> AdmissionsScreen::bulkImport() {
  QPointer self(this);
  PasteArgs ask{.name = u"bulkImportDialog"_s,
                .title = u"Bulk Import"_s,
                .help = u"One applicant per line — Name, Class, Parent, Phone, Email, Source"_s,
                .placeholder = u"Aanya Rao, Nursery, Kiran Rao, 9876543210, kiran.rao@mail.example, Website"_s,
                .boxName = u"Applicants to import"_s,
                .width = 320};
  // Submitting the dialog runs importPasted, whose outcome carries a message and the text to leave
  // in the box; both are empty after a full success.
  ask.submit = importerOf(self);
  co_await askPastedText(this, ask);
}

QCoro::Task<PasteOutcome> AdmissionsScreen::importPasted(QString text) {
  // Each applicant gets the academic year of the current filter, if one is set.
  const std::vector<Json> bodies = parseAdmissionImport(text, filters_.academicYear);
  if (bodies.empty()) co_return PasteOutcome{u"No rows to import."_s, std::nullopt};
  // Bodies go out in the order of their lines, so `sent` is also the index of the refused one.
  // With three applicants and the second refused, `sent` is 1 and admissionImportFrom returns the
  // text from the second applicant on.
  const ImportRun run = co_await sendImport(bodies);
  if (!run.failure) co_return PasteOutcome{};
  // the rows already made are not sent again: the box keeps the refused line and those after it
  co_return PasteOutcome{u"Import stopped after "_s + QString::number(run.sent) + u": "_s + *run.failure +
                             u". The lines not yet imported are kept below."_s,
                         admissionImportFrom(text, run.sent)};
}

// Posts the applicants one at a time and stops at the first failure, which keeps the accepted ones
// an unbroken run from the start. importPasted relies on that to work out which lines remain.
QCoro::Task<AdmissionsScreen::ImportRun> AdmissionsScreen::sendImport(std::vector<Json> bodies) {
  ApiClient *c = client();
  if (!c) co_return ImportRun{0, u"You are signed out."_s};
  QPointer self(this);
  int sent = 0;
  std::optional<QString> failure;
  for (const Json &body : bodies) {
    try {
      co_await once(this, *c).post(u"/api/erp/admissions"_s, body);
      ++sent;
    } catch (...) {
      failure = currentFailure();
      break;
    }
    // Tested after each post because the next turn uses `this` again; the failure path leaves the
    // loop before this line and is covered by the test below it.
    if (!self) co_return ImportRun{sent, failure};
  }
  if (!self) co_return ImportRun{sent, failure};
  if (failure)
    showSnack(this, u"Import stopped after "_s + QString::number(sent) + u": "_s + *failure);
  else
    showSnack(this, countText(sent, u"application"_s) + u" imported ✓"_s);
  // Reloaded after a failure too, since the applicants before the refused one have been created.
  reload();
  co_return ImportRun{sent, failure};
}

// Opens the import page only if a spec is registered for this address; otherwise the action does
// nothing.
void AdmissionsScreen::uploadEnquiry() {
  if (const ImportSpec *spec = importSpecFor(u"/admissions/upload-enquiry"_s)) openPage(new ImportScreen(*spec));
}

} // namespace kavrel::students
