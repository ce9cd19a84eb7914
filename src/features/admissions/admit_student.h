#pragma once
// One admission, step by step: the student's sign-in account (only with an e-mail), the student
// record, the parents as guardians, the admission-fee invoice and the admissions register. What a
// run made is kept in its progress, so pressing save again after a part-way failure goes on from
// the first step not yet done and never makes an account, a student or an invoice twice.
#include "features/admissions/admission_rules.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class KavrelApi;
}

namespace kavrel::admissions {

struct AdmissionProgress {
  bool accountDone = false;
  std::optional<Json> account; // the account reply, when one was made
  std::optional<Json> student; // the student creation reply
  bool guardiansDone = false;
  std::optional<bool> invoiced; // set once the fee step ran
  std::optional<QString> feeProblem; // why a fee that was due was not raised
  bool registerDone = false;

  bool anythingMade() const { return account.has_value() || student.has_value(); }
};

// The enquiry's body that marks it converted to `student`.
Json enquiryConversionBody(const Json &enquiry, const Json &student, bool invoiced);
// The register entry of a walk-in admission.
Json walkInRegisterEntry(const AdmissionValues &values, const Json &student, bool withLogin, bool invoiced);

// The account reply when a login was made, else nothing. A failure after the account or the
// student was made is a sentence (FormProblem) that names what stands and what is still to do.
QCoro::Task<std::optional<Json>> admitStudent(KavrelApi &api, AdmissionValues values, Json payload,
                                              std::optional<Json> enquiry, std::optional<Json> settings,
                                              AdmissionProgress &progress);

} // namespace kavrel::admissions
