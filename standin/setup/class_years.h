#pragma once
// A class's year or semester rows as the class-details read gives them, which its save keeps
// the ids of: the rows the principal saved for the class and year, else the derived ones.
#include "college/college_desk.h"
#include "service/db.h"
#include "service/http.h"

#include <optional>
#include <vector>

namespace kavrel::standin::classyears {

// Where a class's saved rows of a year (empty: none chosen) are kept.
QString ownerOf(const QString &classId, const QString &year);

// The rows of one class (a college's programme when `programme` is given) for `year`, or for the
// current year when none is chosen.
std::vector<Json> rowsOf(Db &db, const QString &school, const QString &classId,
                         const std::optional<college::DeskProgramme> &programme, const QString &year);

// The current academic year of the school, empty when it has none.
QString currentYear(Db &db, const QString &school);

} // namespace kavrel::standin::classyears
