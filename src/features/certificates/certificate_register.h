#pragma once
// The office's certificate register: its short wording of a certificate, the preview with its
// one-page print, verifying a number, revoking an issued certificate, the summary by type, and
// the family's view of the server's own document of an issued certificate.
#include "core/values/json.h"
#include "features/print/pdf_element.h"

#include <QDate>
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace kavrel {

class KavrelApi;

// The day a certificate speaks from: its issue date, else the day it was requested, else today
// by the shared clock. Never the day it is looked at, once it has one of its own.
QDate certificateDay(const Json &record);
// The academic year of `day`: the school's year whose start and end dates hold it, by its name
// (else its code), else the April-to-March year that holds it, as "2026–27".
QString certificateYearLabel(const std::vector<Json> &years, const QDate &day);
// "05 Mar 2026" from a date or a timestamp (its own fields, not moved to local time); "—"
// when it does not read as one.
QString certificateDate(const Json &value);
// The register's sentence for a certificate, in the given academic year.
QString certificateBody(const Json &record, const QString &year);
PdfSection registerCertificatePage(const Json &record, const QString &schoolName, const QString &year);
// What the preview's Share hands on, and under which subject.
QString certificateShareText(const Json &record, const QString &schoolName);
QString certificateShareSubject(const Json &record);
QString certificateFileName(const Json &record);
QString familyCertificateStatus(const Json &record);
// Issued means the status "issued" or "verified".
bool certificateIssued(const Json &record);

// The first row whose number equals `number`, trimmed and case-blind; nothing else matches.
std::optional<Json> matchCertificateNo(const std::vector<Json> &rows, const QString &number);
// What the verification dialog says of a matched record: only an issued or verified certificate
// that was not withdrawn reads as valid; `valid` tells the colour.
struct CertificateVerdict {
  QString text;
  bool valid = false;
};
CertificateVerdict certificateVerdict(const std::optional<Json> &match);
QString revokeCertificateMessage(const Json &record);
bool revokeReasonOk(const QString &reason);
// "Heading: count" for each kind the summary counts more than none of, in the server's order.
QStringList certificateSummaryLines(const Json &summary);

// The register's row action and tools; each completes when its sheet or dialog closes.
QCoro::Task<void> viewCertificate(QWidget *context, KavrelApi &api, Json record);
QCoro::Task<void> revokeCertificate(QWidget *context, KavrelApi &api, Json record);
QCoro::Task<void> verifyCertificate(QWidget *context, KavrelApi &api, Json data);
QCoro::Task<void> certificateSummary(QWidget *context, KavrelApi &api, Json data);

// The server's own document of an issued certificate, for the student and the parent: a page
// over the current screen with Download and Print while it holds any HTML.
QCoro::Task<void> viewFamilyCertificate(QWidget *context, KavrelApi &api, QString childId, Json record);
QCoro::Task<void> viewMyCertificate(QWidget *context, KavrelApi &api, Json record);
// True when the document went to the share sheet; every failure, an empty document and a
// closed screen give false, and nothing is shown here.
QCoro::Task<bool> saveFamilyCertificate(QWidget *context, KavrelApi &api, QString childId, Json record);
// False when there was nothing to print or the device cannot print HTML.
QCoro::Task<bool> printFamilyCertificate(QWidget *context, KavrelApi &api, QString childId, Json record);

} // namespace kavrel
