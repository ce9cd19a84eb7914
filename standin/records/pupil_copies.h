#pragma once
// The pages that keep a copy of a pupil's name or class when they write a row (her bills, her
// hostel stay, registration and passes, her leave requests, her library loans, her homework
// hand-ins) are brought to her record as it is now whenever its name or section changes. A
// document already issued (a certificate, a printed card, an award) keeps the name printed on it.
#include "service/db.h"

#include <QString>

namespace kavrel::standin {

void refreshPupilCopies(Db &db, const QString &schoolId, const QString &studentId);

} // namespace kavrel::standin
