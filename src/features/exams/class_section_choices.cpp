/*
 * Turns class and section records into picker choices, keeping only the chosen class's sections.
 */
#include "features/exams/class_section_choices.h"

#include "core/academic/json_read.h"

#include <algorithm>

namespace kavrel::exams {

using namespace academic;

std::vector<Choice> classChoices(const Json &classes) {
  std::vector<Choice> out;
  for (const Json &c : listOr(classes)) out.push_back({textAt(c, "id"), textAt(c, "name")});
  return out;
}

std::vector<Choice> sectionChoices(const Json &sections, const std::optional<QString> &classId) {
  std::vector<Json> mine;
  // Without a class there is nothing to offer, so the list is empty rather than holding every
  // section.
  if (!classId) return {};
  for (const Json &s : listOr(sections))
    if (textAt(s, "class_id") == *classId) mine.push_back(s);
  // Names compare as text, so "10" comes before "2"; sections with equal names keep their received
  // order.
  std::stable_sort(mine.begin(), mine.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "name") < textAt(b, "name"); });
  std::vector<Choice> out;
  for (const Json &s : mine) out.push_back({textAt(s, "id"), u"Section "_s + textAt(s, "name")});
  return out;
}

} // namespace kavrel::exams
