#pragma once
// What a member of staff is on, left with no one on it when they go: Delete employee clears all
// of it, the end of a leaving clears the work they hold and keeps the rows that name them as
// their author, since a leaver's history stays.
#include "service/routes.h"

namespace kavrel::standin {

// The sections they are class or assistant teacher of, their periods, the subjects they teach,
// the courses they teach, the routes they drive, the exams they coordinate, and at a college the
// course teachers and the grievance committee.
void unassignStaffWork(Service &s, const QString &school, const QString &staffId);
// The homework, materials and online classes they set, and the meetings they held.
void unassignStaffAuthorship(Service &s, const QString &school, const QString &staffId);

} // namespace kavrel::standin
