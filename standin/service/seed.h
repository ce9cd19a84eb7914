#pragma once
// The demo school: a dozen classes, about 500 students with their families and parent
// accounts, 40 staff, the year's terms and holidays, its attendance so far, and one account
// per role.
#include "service/db.h"

namespace kavrel::standin {

inline constexpr auto demoSchoolCode = "kavreldemo";

// Seeds once: a store that already holds the demo school is left as it is.
// `demoPassword`: one password for every account, or comma-separated ones for the principal,
// teacher, student and parent accounts in that order; the other accounts take the first.
void seedDemo(Db &db, const QString &demoPassword);

// The same school, copied from the file `templatePath` when that is a copy this program seeded
// in the last minutes of today with the same passwords; otherwise seeded afresh, and then copied
// to that file for the next start (written aside and renamed, so a reader never sees half).
// What is seeded relative to now (the class running now, the quiz open now) still holds in a
// copy that young. A store that holds the school already is left as it is.
void seedDemoFrom(Db &db, const QString &demoPassword, const QString &templatePath);

} // namespace kavrel::standin
