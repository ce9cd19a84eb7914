/*
 * Carries one admission through its steps in a fixed order: account, student, guardians, fee,
 * register. Each step first looks in the caller's AdmissionProgress and records its result there
 * once it has succeeded, so a second call with the same object skips what is done. Later steps
 * read the earlier replies from that object, which is why the order cannot be changed freely. When
 * a step throws after something was made, the error becomes a sentence built from the same
 * progress.
 */
#include "features/admissions/admit_student.h"

#include "core/api/kavrel_api.h"
#include "core/finance/admission_fee.h"
#include "core/forms/form_problem.h"
#include "core/forms/guardians.h"
#include "core/forms/student_forms.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"

#include <QStringList>
#include <utility>

namespace kavrel::admissions {

namespace {

// Trimmed, so that a field holding only spaces counts as empty in the tests below.
QString vAdmitStudent(const AdmissionValues &values, const char *key) { return values.value(QString::fromLatin1(key)).trimmed(); }

// The two own error types carry their text as a QString; any other exception is read from what()
// as UTF-8.
QString failureText(const std::exception &e) {
  if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->message;
  if (const auto *problem = dynamic_cast<const FormProblem *>(&e)) return problem->message;
  return QString::fromUtf8(e.what());
}

// Three items give "a, b and c", two give "a and b"; one stands alone and none gives empty text.
QString joinedList(const QStringList &items) {
  if (items.size() <= 1) return items.join(QString());
  return QStringList(items.mid(0, items.size() - 1)).join(u", "_s) + u" and "_s + items.last();
}

// What stands and what is left, for the sentence of a part-way failure.
QString progressSentence(const AdmissionProgress &p, bool converting, const QString &error) {
  // A missing account is not listed: that step comes first, and while it fails nothing is made, so
  // admitStudent() passes the original error on instead.
  QStringList made, missing;
  if (p.account) made << u"the sign-in account"_s;
  if (p.student) {
    const QString no = fieldText(*p.student, "admission_no");
    made << (no.isEmpty() ? u"the student record"_s : u"the student record "_s + no);
  } else missing << u"the student record"_s;
  (p.guardiansDone ? made : missing) << u"the guardians"_s;
  // Three states: not run yet is missing, true is made, and false is in neither list, because the
  // step ran without issuing an invoice.
  if (!p.invoiced) missing << u"the admission fee"_s;
  else if (*p.invoiced) made << u"the admission fee invoice"_s;
  const QString entry = converting ? u"the enquiry marked converted"_s : u"the admissions register entry"_s;
  (p.registerDone ? made : missing) << entry;
  // Adds a full stop only where one is lacking: "Timed out" becomes "Timed out.", and an empty
  // error stays empty.
  const QString said = error.endsWith(u'.') || error.isEmpty() ? error : error + u"."_s;
  return u"Could not admit: "_s + said + u" Made: "_s + joinedList(made) + u". Not made yet: "_s +
         joinedList(missing) + u". Press Save student again to finish — nothing made is made twice."_s;
}

} // namespace

Json enquiryConversionBody(const Json &enquiry, const Json &student, bool invoiced) {
  Json body = Json::object();
  body["enrolled_student_id"] = student.is_object() ? student.value("id", Json()) : Json();
  body["stage"] = "enrolled";
  if (invoiced) body["fee_status"] = "admission_invoiced";
  // The old notes go in front so that they are kept: "Called twice" gains a second line "Converted
  // to admission A-12". With no old notes the text starts with the line break, which trimmed()
  // removes.
  const QString notes = fieldText(enquiry, "notes") + u"\nConverted to admission "_s + fieldText(student, "admission_no");
  body["notes"] = ss(notes.trimmed());
  return body;
}

// Blank optional fields are left out of the entry altogether instead of being sent as empty text.
// The e-mail goes in only when it was fit for a login.
Json walkInRegisterEntry(const AdmissionValues &values, const Json &student, bool withLogin, bool invoiced) {
  Json entry = Json::object();
  entry["applicant_name"] = ss(vAdmitStudent(values, "name"));
  if (const QString s = vAdmitStudent(values, "session"); !s.isEmpty()) entry["academic_year"] = ss(s);
  if (const QString c = vAdmitStudent(values, "className"); !c.isEmpty()) entry["class_applied"] = ss(c);
  if (const QString p = admissionParentName(values); !p.isEmpty()) entry["parent_name"] = ss(p);
  if (const QString p = vAdmitStudent(values, "phone"); !p.isEmpty()) entry["phone"] = ss(p);
  if (withLogin) entry["email"] = ss(vAdmitStudent(values, "email"));
  entry["source"] = "walk_in";
  entry["stage"] = "enrolled";
  entry["enrolled_student_id"] = student.is_object() ? student.value("id", Json()) : Json();
  if (invoiced) entry["fee_status"] = "admission_invoiced";
  entry["notes"] = "Direct admission (Start Admission form)";
  return entry;
}

// `api` and `progress` are references and must outlive the task; the other arguments are copied
// into it. To resume, pass the same progress again; a different child needs a new one.
QCoro::Task<std::optional<Json>> admitStudent(KavrelApi &api, AdmissionValues values, Json payload,
                                              std::optional<Json> enquiry, std::optional<Json> settings,
                                              AdmissionProgress &progress) {
  const QString email = vAdmitStudent(values, "email");
  // Text that does not look like an e-mail address does not stop the admission: it goes on without
  // an account.
  const bool withLogin = isEmailish(email);
  // An enquiry without an id cannot be updated, so it is handled as a walk-in. The refusal below
  // is skipped once progress holds a student, which lets a resumed run finish an enquiry that
  // already names that student.
  const bool converting = enquiry && enquiry->is_object() && !fieldText(*enquiry, "id").isEmpty();
  // an enquiry that already names its student was converted before: a second student would
  // count the child twice
  if (converting && !progress.student && !fieldText(*enquiry, "enrolled_student_id").isEmpty())
    throw FormProblem(u"This enquiry was already converted to a student."_s);

  try {
    // `accountDone` is separate from `account` because the step is also complete when no login is
    // wanted and no reply exists.
    if (!progress.accountDone) {
      if (withLogin) {
        Json member = Json::object();
        member["email"] = ss(email);
        member["full_name"] = ss(vAdmitStudent(values, "name"));
        member["role"] = "student";
        const Json reply = co_await api.tenancy.addMember(member);
        progress.account = reply;
      }
      progress.accountDone = true;
    }

    if (!progress.student) {
      // The payload is copied and then tied to the account through `user_id`. The profile's other
      // entries are kept; only the two login fields are set.
      Json body = payload;
      if (progress.account) {
        body["user_id"] = progress.account->is_object() ? progress.account->value("user_id", Json()) : Json();
        Json profile = payload.value("profile", Json::object());
        profile["loginEmail"] = ss(email);
        profile["username"] = ss(email);
        body["profile"] = profile;
      }
      const Json reply = co_await api.erp.createStudent(body);
      progress.student = reply;
    }
    // Read from progress, so it is there as well when an earlier run made the student.
    const QString studentId = fieldText(*progress.student, "id");

    // The flag is set after the whole list went through. If syncGuardians() throws, the next run
    // hands it the complete list again.
    if (!progress.guardiansDone) {
      const AdmissionValues &raw = values;
      const FormReader read = [&raw](const QString &key) { return raw.value(key); };
      std::vector<ParentEntry> parents = parentsFrom(read);
      co_await syncGuardians(api, studentId, std::move(parents));
      progress.guardiansDone = true;
    }

    // This tests whether the step ran, not whether an invoice was issued: a stored false is not
    // tried again. A fee that comes back with a problem does not stop the admission; its reason is
    // kept in `feeProblem`.
    if (!progress.invoiced) {
      const QString className = vAdmitStudent(values, "className");
      std::optional<QString> recipient;
      if (progress.account) recipient = fieldText(*progress.account, "user_id");
      const std::optional<QString> klass = className.isEmpty() ? std::nullopt : std::optional<QString>(className);
      const AdmissionFeeResult fee = co_await raiseAdmissionFee(api.client, klass, settings.value_or(Json()), studentId,
                                                                vAdmitStudent(values, "name"), std::nullopt, recipient);
      progress.invoiced = fee.issued;
      progress.feeProblem = fee.problem;
    }

    if (!progress.registerDone) {
      // The two branches treat failure differently. A failed enquiry update reaches the outer
      // catch and leaves the step open for the next run, while a failed walk-in entry is dropped
      // and the step still counts as done. `invoiced` is always set by now, so reading it is
      // valid.
      if (converting) {
        const Json body = enquiryConversionBody(*enquiry, *progress.student, *progress.invoiced);
        co_await api.erp.updateAdmission(fieldText(*enquiry, "id"), body);
      } else {
        try {
          const Json entry = walkInRegisterEntry(values, *progress.student, withLogin, *progress.invoiced);
          co_await api.erp.createAdmission(entry);
        } catch (const std::exception &) {
          // the register records the admission; it is no reason to fail it
        }
      }
      progress.registerDone = true;
    }
  } catch (const std::exception &e) {
    // With nothing made, the bare throw passes the original exception on with its type intact.
    // Otherwise both lists in the sentence have content: something stands, and the failed step is
    // still open.
    if (!progress.anythingMade()) throw;
    throw FormProblem(progressSentence(progress, converting, failureText(e)));
  }
  co_return std::as_const(progress.account); // a copy: the caller keeps its progress
}

} // namespace kavrel::admissions
