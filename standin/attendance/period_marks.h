#pragma once
// A school pupil's period marks: every section's period sheet that holds a mark of hers, so a
// move keeps the periods she attended before it on every page that counts them.
#include "service/db.h"

#include <vector>

namespace kavrel::standin::attendance {

struct PeriodMark {
  QString date;
  Json periodNo;
  Json subject;
  QString status; // as marked: "present", "absent", "late", …
  // The subject as the reports name it: its text, a number written out, "" when there is none.
  QString subjectText() const;
};

// In the order the sheets were kept; sheets whose mark of her is not a word are passed over.
// A college keeps its hours elsewhere (its classes), not here.
std::vector<PeriodMark> pupilPeriodMarks(Db &db, const QString &school, const QString &student);

} // namespace kavrel::standin::attendance
