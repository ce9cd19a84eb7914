#pragma once
// The school's audit trail: who changed what. Every logged office write adds one event through
// here, inside the write's own work, so a refused write or a trial that is undone leaves none.
#include "service/db.h"
#include "service/http.h"

namespace kavrel::standin::audit {

struct Event {
  QString action;     // "fee.pay", "grade.record", "library.issue", "library.return", "settings.update", ...
  QString summary;    // one line
  QString entityType; // "invoice", "exam_paper", "library_loan", "setting", ...
  QString entityId;
};

// The event by the signed-in user of `who` (their login's e-mail) in `school`.
void record(Db &db, const QString &school, const Claims &who, const Event &event);

// Whether a write changed a document: the same members with the same values, in any order.
bool same(const Json &a, const Json &b);

// An amount of paise as the summaries write it: "₹18,500", "₹1,200.5".
QString rupees(qint64 paise);

} // namespace kavrel::standin::audit
