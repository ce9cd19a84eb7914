#pragma once
// Where a pupil has been placed, year by year: the class and section she was enrolled into and
// each promotion into the year it names. A move within a year changes that year's placement (her
// section as the year ends); it never rewrites another year.
#include "service/db.h"

namespace kavrel::standin::placements {

// The pupil's present section placed in `yearId` (empty: the year she is in, else the school's
// current year): the year she is in is moved to the section, another year is a promotion from
// her latest placement.
// Nothing for a pupil in no section.
void place(Db &db, const QString &school, const QString &studentId, const QString &yearId = {});

// Before her section changes: a pupil placed before placements were kept has her present
// placement kept as her current year's, so a promotion leaves it standing.
void settle(Db &db, const QString &school, const QString &studentId);

// Her placements, latest first, as "/api/erp/students/{id}/enrollments" lists them; a pupil never
// placed reads her present section in the current year.
Json history(Db &db, const QString &school, const QString &studentId);

} // namespace kavrel::standin::placements
