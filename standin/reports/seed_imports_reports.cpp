// What the report pages need of the demo school beyond the other seeds: this year's admissions
// (the newest admission numbers joined since the session began) and one payment taken at the
// counter by mistake and reverted.
#include "service/db.h"
#include "service/seed_parts.h"

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

void seedImportsAndReports(School &s, const QDate &today) {
  const QDate start = yearStart();
  const qint64 span = std::max<qint64>(1, start.daysTo(today));
  QSqlQuery q = s.db.run(u"SELECT id FROM students WHERE school_id = ? ORDER BY admission_no DESC LIMIT 12"_s, {s.id});
  QStringList newest;
  while (q.next()) newest << q.value(0).toString();
  for (qsizetype i = 0; i < newest.size(); ++i) {
    // the newest admission number joined last
    const QDate on = today.addDays(-span * i / std::max<qsizetype>(1, newest.size()));
    s.db.run(u"UPDATE students SET profile = json_set(profile, '$.orig_admission_date', ?) WHERE id = ?"_s,
             {on.toString(Qt::ISODate), newest[i]});
  }
  // a reverted payment counts towards nothing: the invoice keeps what it had been paid
  QSqlQuery inv = s.db.run(u"SELECT id, student_id FROM invoices WHERE school_id = ? AND student_id IS NOT NULL ORDER BY seq DESC LIMIT 1"_s, {s.id});
  if (!inv.next()) return;
  const QDate on = today.addDays(-std::min<qint64>(6, span));
  s.db.run(u"INSERT INTO payments (id, school_id, invoice_id, student_id, receipt_no, amount, method, reference, status, created_at) "
           "VALUES (?, ?, ?, ?, ?, ?, 'cash', NULL, 'reverted', ?)"_s,
           {newId(), s.id, inv.value(0), inv.value(1), u"RCP/2026/REV001"_s, 50000,
            QDateTime(on, QTime(10, 15), Qt::UTC).toString(Qt::ISODateWithMs)});
}

} // namespace kavrel::standin::seeding
