#pragma once
// What the exam-hall screens (sitting plan, attendance sheets) share: rows found by id, their
// choices, the current session, and the Session, Class, Section and Exam Hall Plan pickers.
#include "core/values/json.h"
#include "core/values/kv_rules.h"

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kavrel::exams {

const Json *rowById(const std::vector<Json> &rows, const std::optional<QString> &id);
std::vector<Choice> rowChoices(const std::vector<Json> &rows, const std::function<QString(const Json &)> &label);
// The first current session, else the first, else none.
std::optional<QString> currentYearId(const std::vector<Json> &years);
// "Class 5 · Section A"; the class name alone when the section has no name.
QString hallSectionLabel(const Json *cls, const Json *section);

struct HallPickers {
  const std::vector<Json> &years, &classes, &sections, &plans;
  std::optional<QString> yearId, classId, sectionId, planId;
  std::function<void(QString)> onYear, onClass, onSection, onPlan;
};
// "Session", "Class", "Section" (the class's sections by name) and "Exam Hall Plan".
void addHallPickers(QVBoxLayout *box, const HallPickers &p);

} // namespace kavrel::exams
