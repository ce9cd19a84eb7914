#pragma once
// The term-remarks document "report_card_remarks": remarks by section and term under `byTerm`,
// and the older remarks without a term under `byStudent`.
#include "core/values/json.h"

#include <QMap>

namespace kavrel::academic {

using Remarks = QMap<QString, QString>; // student id -> remark

QString cardGroupKey(const QString &sectionId, const QString &term); // "s1::Term 1"
Remarks termRemarks(const Json &document, const QString &sectionId, const QString &term);
Remarks legacyRemarks(const Json &document);
// A new document: each remark trimmed and stored, a blank one removes the student's entry.
Json withTermRemarks(const Json &document, const QString &sectionId, const QString &term,
                     const Remarks &remarks);

} // namespace kavrel::academic
