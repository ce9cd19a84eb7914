// The demo family's report cards of Term 1 are released, so a parent opens them filled.
#include "service/seed_parts.h"

#include <QDateTime>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

// Releases are made per section, so classmates of the family's children are covered too. DISTINCT
// gives one row for two children in the same section.
void seedFamilyReleases(School &s) {
  QSqlQuery q = s.db.run(u"SELECT DISTINCT st.section_id FROM students st JOIN student_guardians sg ON sg.student_id = st.id "
                         "JOIN guardians g ON g.id = sg.guardian_id WHERE st.school_id = ? AND g.user_id = ? AND st.section_id IS NOT NULL"_s,
                         {s.id, s.userOfRole.value(u"parent"_s)});
  QList<QVariantList> rows;
  const QString at = QDateTime(QDate(2026, 8, 25), QTime(10, 0), Qt::UTC).toString(Qt::ISODate);
  while (q.next()) rows.push_back({s.id, q.value(0).toString(), u"Term 1"_s, at});
  // A release already stored is kept with its own date. A parent without placed children yields no
  // rows.
  s.db.runMany(u"INSERT OR IGNORE INTO report_card_releases (school_id, section_id, term, published_at) VALUES (?, ?, ?, ?)"_s, rows);
}

} // namespace kavrel::standin::seeding
