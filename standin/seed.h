#pragma once
// The demo school with one account per role and a little reference data.
#include "db.h"

namespace kavrel::standin {

inline constexpr auto demoSchoolCode = "kavreldemo";

// Seeds once: a store that already holds the demo school is left as it is.
// `demoPassword`: one password for every account, or comma-separated ones for the principal,
// teacher, student and parent accounts in that order; the other accounts take the first.
void seedDemo(Db &db, const QString &demoPassword);

} // namespace kavrel::standin
