#pragma once
// The admission-fee invoice of a newly admitted student, less any seat confirmation paid.
#include "core/net/api_client.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

struct AdmissionFeeResult {
  bool issued = false;
  // Why nothing was issued when that is worth telling the user (a failed seat-payment read).
  std::optional<QString> problem;
  explicit operator bool() const { return issued; }
};

// Never throws: every failure ends in "not issued".
QCoro::Task<AdmissionFeeResult> raiseAdmissionFee(ApiClient &client, std::optional<QString> className,
                                                  Json settings, QString studentId, QString studentName,
                                                  std::optional<QString> enquiryId = std::nullopt,
                                                  std::optional<QString> recipientUserId = std::nullopt);

// What an admission says when its fee was due and not raised: `said` (the admission's own
// message), then the problem as a sentence of its own.
QString withFeeProblem(const QString &said, const QString &problem);
// The problem of an admission whose settings could not be read: the fee is not known.
QString unreadSettingsProblem();

// The seat-confirmation amount paid against an application; 0 on any failure.
QCoro::Task<double> seatConfirmationPaid(ApiClient &client, QString applicationId);

double admissionFeeOf(const Json &settings, const std::optional<QString> &className);
std::optional<QString> classFeeEntry(const Json &settings, const std::optional<QString> &className);

} // namespace kavrel
