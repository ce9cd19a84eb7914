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

} // namespace kavrel::standin
