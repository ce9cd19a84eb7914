/*
 * Small helpers for screens that pick from lists of JSON rows: they find a row, turn rows into
 * choices, word a label and fill a box with four pickers. They keep no state of their own, so the
 * caller holds the rows and picks, passes them in and acts on the callbacks.
 */
#include "features/exams/exam_hall_kit.h"

#include "core/academic/json_read.h"
#include "features/common/kv_picker.h"

#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::exams {

using namespace academic;

// Gives null when there is no id or no match. The pointer leads into the caller's vector, so it
// must not outlive that vector or a change to it.
const Json *rowById(const std::vector<Json> &rows, const std::optional<QString> &id) {
  if (!id) return nullptr;
  for (const Json &r : rows)
    if (textAt(r, "id") == *id) return &r;
  return nullptr;
}

std::vector<Choice> rowChoices(const std::vector<Json> &rows, const std::function<QString(const Json &)> &label) {
  std::vector<Choice> out;
  for (const Json &r : rows) out.push_back({textAt(r, "id"), label(r)});
  return out;
}

// The first year flagged as current wins, else the first in the list. With three years and only
// the second flagged, the second's id is returned. An empty list gives none.
std::optional<QString> currentYearId(const std::vector<Json> &years) {
  for (const Json &y : years)
    if (isTrueAt(y, "is_current")) return textAt(y, "id");
  if (!years.empty()) return textAt(years.front(), "id");
  return std::nullopt;
}

QString hallSectionLabel(const Json *cls, const Json *section) {
  QString label = cls ? textAt(*cls, "name") : QString();
  // A section without a name adds nothing, so the class name stands alone.
  if (section && !textAt(*section, "name").isEmpty()) label += u" · Section "_s + textAt(*section, "name");
  return label;
}

void addHallPickers(QVBoxLayout *box, const HallPickers &p) {
  std::vector<Json> classSections;
  for (const Json &s : p.sections)
    if (p.classId && textAt(s, "class_id") == *p.classId) classSections.push_back(s);
  // Sorts by text, so "10" comes before "2". Sections with equal names keep the order they came
  // in.
  std::stable_sort(classSections.begin(), classSections.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "name") < textAt(b, "name"); });
  const auto add = [box](const char *name, KvPickerArgs args) {
    auto *picker = new KvPicker(std::move(args));
    picker->setObjectName(QString::fromLatin1(name));
    box->addWidget(picker);
  };
  const auto name = [](const Json &r) { return textAt(r, "name"); };
  add("sessionPicker", {.label = u"Session"_s,
                        .value = p.yearId,
                        .choices = rowChoices(p.years,
                                              [](const Json &y) {
                                                const QString n = textAt(y, "name");
                                                // A session without a name is listed by its code, so
                                                // its line is not blank.
                                                return n.isEmpty() ? textAt(y, "code") : n;
                                              }),
                        .onChanged = p.onYear});
  add("classPicker", {.label = u"Class"_s, .value = p.classId, .choices = rowChoices(p.classes, name), .onChanged = p.onClass});
  add("sectionPicker", {.label = u"Section"_s,
                        .value = p.sectionId,
                        .choices = rowChoices(classSections, [](const Json &s) -> QString { return u"Section "_s + textAt(s, "name"); }),
                        .onChanged = p.onSection,
                        .emptyHint = p.classId ? u"No sections in this class"_s : u"Pick a class first"_s});
  add("hallPlanPicker", {.label = u"Exam Hall Plan"_s, .value = p.planId, .choices = rowChoices(p.plans, name),
                         .onChanged = p.onPlan});
}

} // namespace kavrel::exams
