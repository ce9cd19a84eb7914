/*
 * Works out what a newly admitted student still owes and issues a single invoice for it through
 * PaymentsApi. The fee comes from the settings, where the class's own entry goes before the
 * general one. The seat payment, when an enquiry id is given, is fetched from the server and
 * subtracted. Failed requests are caught and turned into text, so the caller reads the outcome
 * from AdmissionFeeResult: issued, nothing due (no problem set), or not issued with a reason.
 */
#include "core/finance/admission_fee.h"

#include "core/api/payments_api.h"
#include "core/values/clock.h"
#include "core/finance/money_text.h"

#include <cmath>

namespace kavrel {

namespace {

// A positive finite amount, else 0.
double amountOf(const Json &v) {
  // Numbers are taken directly and other values through their trimmed text, so settings may hold
  // 1500 or "1500". Null becomes an empty text.
  std::optional<double> n;
  if (v.is_number())
    n = v.get<double>();
  else
    n = readNumber((v.is_null() ? QString() : textOf(v)).trimmed());
  return n && std::isfinite(*n) && *n > 0 ? *n : 0;
}

double seatTotal(const Json &reply) {
  return reply.is_object() && reply.contains("total") ? amountOf(reply.at("total")) : 0;
}

QString admissionTitle(double paid) {
  if (!(paid > 0)) return u"Admission Fee"_s;
  return u"Admission Fee (less "_s + inrExact(paid) + u" seat confirmation paid)"_s;
}

// When `error` is set, a `paid` of 0 means "unknown", not "nothing paid", so check `error` before
// using the amount.
struct SeatRead {
  double paid = 0;
  std::optional<QString> error;
};

QCoro::Task<SeatRead> readSeatConfirmation(ApiClient &client, QString applicationId) {
  try {
    const QString path =
        u"/api/erp/admission-payments?application_id="_s + encodeComponent(applicationId) + u"&kind=seat"_s;
    const Json reply = co_await client.get(path);
    co_return SeatRead{seatTotal(reply), std::nullopt};
  } catch (const ApiError &e) {
    co_return SeatRead{0, e.message};
  } catch (const std::exception &e) {
    co_return SeatRead{0, QString::fromUtf8(e.what())};
  }
}

} // namespace

// A missing map, a null and a blank text all count as no entry, which is what sends admissionFeeOf
// on to the general fee.
std::optional<QString> classFeeEntry(const Json &settings, const std::optional<QString> &className) {
  if (!className || className->isEmpty() || !settings.is_object()) return std::nullopt;
  auto fees = settings.find("classFees");
  if (fees == settings.end() || !fees->is_object()) return std::nullopt;
  auto entry = fees->find(ss(*className));
  if (entry == fees->end() || entry->is_null()) return std::nullopt;
  const QString text = textOf(*entry).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// A non-blank class entry wins even when it reads as 0: with "0" for the class and a general fee
// of 5000 the result is 0, and raiseAdmissionFee then issues nothing.
double admissionFeeOf(const Json &settings, const std::optional<QString> &className) {
  if (const auto entry = classFeeEntry(settings, className)) return amountOf(Json(ss(*entry)));
  return settings.is_object() && settings.contains("fee") ? amountOf(settings.at("fee")) : 0;
}

QString withFeeProblem(const QString &said, const QString &problem) {
  QString out = said + u' ' + problem;
  if (!out.endsWith(u'.')) out += u'.';
  return out;
}

QString unreadSettingsProblem() {
  return u"The admission fee was not raised: the admission settings could not be read."_s;
}

// Drops the error of the read, so a caller that must tell "unpaid" from "unreadable" cannot use
// this one.
QCoro::Task<double> seatConfirmationPaid(ApiClient &client, QString applicationId) {
  co_return (co_await readSeatConfirmation(client, applicationId)).paid;
}

// The texts and settings are taken by value because the coroutine outlives the call that starts
// it; `client` is a reference and must live until the task ends.
QCoro::Task<AdmissionFeeResult> raiseAdmissionFee(ApiClient &client, std::optional<QString> className,
                                                  Json settings, QString studentId, QString studentName,
                                                  std::optional<QString> enquiryId,
                                                  std::optional<QString> recipientUserId) {
  const double fee = admissionFeeOf(settings, className);
  if (!(fee > 0)) co_return AdmissionFeeResult{};
  double paid = 0;
  if (enquiryId && !enquiryId->isEmpty()) {
    const SeatRead seat = co_await readSeatConfirmation(client, *enquiryId);
    // Not knowing what was paid is not "nothing paid": invoicing the full fee would bill the
    // seat confirmation twice.
    if (seat.error)
      co_return AdmissionFeeResult{false,
                                   u"The seat confirmation payment could not be read, so no admission fee "
                                   u"invoice was raised: "_s +
                                       *seat.error};
    paid = seat.paid;
  }
  // For a fee of 5000 with 1000 paid this is 500000 - 100000 = 400000 paise, an invoice of 4000. A
  // seat payment that covers the fee ends here with no problem to report.
  const qint64 duePaise = paiseOf(fee) - paiseOf(paid);
  if (duePaise <= 0) co_return AdmissionFeeResult{};

  Json body;
  body["title"] = ss(admissionTitle(paid));
  body["amount"] = rupeesOf(duePaise);
  body["student_id"] = ss(studentId);
  body["student_name"] = ss(studentName);
  if (recipientUserId && !recipientUserId->isEmpty()) body["recipient_user_id"] = ss(*recipientUserId);
  body["due_date"] = ss(isoDate(Clock::today()));
  std::optional<QString> failure;
  try {
    PaymentsApi payments(client);
    co_await payments.issueInvoice(body);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  AdmissionFeeResult out;
  out.issued = !failure;
  // a refused invoice is not "nothing due": the caller says so and offers to try again
  if (failure) out.problem = u"The admission fee invoice could not be raised: "_s + *failure;
  co_return out;
}

} // namespace kavrel
