#pragma once
// The certificates the office issues: which fields each kind asks for, how they are pre-filled
// from a record, the checks with their sentences, the figures sent with an issue, the printed
// rows and lead sentence, and whether an earlier certificate belongs to the same person.
// Plain values only; today's date comes from the shared clock.
#include "core/values/json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace kavrel {

struct CertField {
  QString key;
  QString label;
  QString type = u"text"_s; // "text", "number", "date" or "select"
  bool required = false;
  QStringList options;      // fixed choices of a select
  QString optionsFrom;      // "sessions", "classSections" or "designations"
  QString fill;             // key of the pre-fill map
  QString notBefore;        // key of the date this one may not precede
  bool notFuture = false;
  QString registerRole;     // "start", "end", "workingDays" or "present"
  bool count = false;       // digits only
  bool computed = false;
};

using CertValues = QHash<QString, QString>;
using CertRow = std::pair<QString, QString>;

struct CertKind {
  QString key;
  QString heading;
  bool student = true;
};

// The twelve kinds in catalogue order.
const std::vector<CertKind> &certificateKinds();
// The kind's heading, "Certificate" for a key not listed.
QString certificateHeading(const QString &kind);
// Staff certificates are exactly "experience" and "salary".
bool isStudentCertificate(const QString &kind);
// The kind's fields in order; none for a key not listed.
const std::vector<CertField> &certificateFields(const QString &kind);
const CertField &issueDateField();

std::optional<QString> missingCertField(const std::vector<CertField> &fields, const CertValues &values);
std::optional<QString> certFieldProblem(const CertField &field, const CertValues &values,
                                        const std::vector<CertField> &fields);
std::optional<QString> certCheck(const QString &kind, const CertValues &values);
QString certComputed(const CertField &field, const CertValues &values);

struct CertFillInput {
  QString admissionNo, createdAt, dateOfBirth, origAdmissionDate;
  Json profile = Json::object();
  QString rollNo;
  QString classSection = {};
  QString designation = {};
};
CertValues certFill(const CertFillInput &in);

QString certRegisterKey(const std::vector<CertField> &fields, const QString &role);
bool attendancePeriodOk(const QString &from, const QString &to);
QString certToday();
// (start, end) of an academic year, ending today at the latest.
std::optional<std::pair<QString, QString>> sessionPeriod(const std::optional<Json> &year);
std::optional<Json> attendanceFigures(const std::vector<CertField> &fields, const CertValues &values,
                                      const QString &start, const QString &end, bool fromRegister);
std::optional<Json> leavingDetails(const QString &kind, const CertValues &values);
std::vector<CertRow> certificateRows(const std::vector<CertField> &fields, const CertValues &values,
                                     const QString &className, const QString &sessionName);
QString certificateLead(const QString &name, bool student);
bool sameCertificateHolder(const Json &row, const QString &admissionNo, const QString &name,
                           const QString &personId);
std::optional<Json> existingCertificate(const std::vector<Json> &rows, const QString &admissionNo,
                                        const QString &name, const QString &personId);

// "05 Mar 2024" from a text whose first ten characters are a date; other texts unchanged.
QString certDay(const QString &text);

} // namespace kavrel
