#pragma once
// A paper's marks as every reader of the stand-in takes them: a maximum left out is 100 and a pass
// mark left out is 33, so a paper stored without them and one sent with 100 and 33 are the same.
#include "service/routes.h"

namespace kavrel::standin {

inline double paperMaxMarks(const Json &paper) {
  return valueNumber(paper.is_object() ? paper.value("max_marks", Json()) : Json()).value_or(100.0);
}
inline double paperPassMarks(const Json &paper) {
  return valueNumber(paper.is_object() ? paper.value("pass_marks", Json()) : Json()).value_or(33.0);
}

} // namespace kavrel::standin
