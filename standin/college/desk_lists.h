#pragma once
// The college document's lists as the school-shaped reads walk them (college_extras_routes.cpp).
#include "service/http.h"

#include <QString>
#include <vector>

namespace kavrel::standin::college::desk {

// A list of the document by reference (rows point into it); an empty one when it has none.
const Json &listIn(const Json &doc, const char *key);
// The batch, when the college is running it.
const Json *runningBatchOf(const Json &doc, const QString &batchId);
// The courses a batch's students are registered for in its current semester, by code.
std::vector<const Json *> currentCoursesOf(const Json &doc, const Json &batch);

} // namespace kavrel::standin::college::desk
