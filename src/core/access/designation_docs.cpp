/*
 * Reads the entries out of stored settings values and builds the documents to store in their
 * place. Both builders start from a copy of the stored object and replace one list in it, which is
 * how unknown keys survive a save. Readers drop elements that are not objects, so the code after
 * them can look up keys freely.
 */
#include "core/access/designation_docs.h"

#include <cmath>

namespace kavrel {

namespace {

// The whole part of a numeric id, so 7.9 counts as 7. A missing, non-numeric or non-finite id
// gives 0, which cannot raise the maximum in nextDesignationId.
qint64 idNumber(const Json &entry) {
  const Json id = entry.is_object() ? entry.value("id", Json()) : Json();
  if (!id.is_number()) return 0;
  const double v = id.get<double>();
  return std::isfinite(v) ? qint64(std::trunc(v)) : 0;
}

} // namespace

std::optional<std::vector<Json>> designationList(const Json &value) {
  const Json *list = &value;
  if (value.is_object()) {
    const auto it = value.find("designations");
    if (it == value.end()) return std::nullopt;
    list = &*it;
  }
  if (!list->is_array()) return std::nullopt;
  std::vector<Json> out;
  for (const Json &e : *list)
    if (e.is_object()) out.push_back(e);
  return out;
}

qint64 nextDesignationId(const std::vector<Json> &entries) {
  // Starting at 0 means negative ids have no effect: a list holding only -3 yields 1.
  qint64 top = 0;
  for (const Json &e : entries) top = std::max(top, idNumber(e));
  return top + 1;
}

Json designationDoc(const Json &stored, const std::vector<Json> &entries) {
  Json doc = stored.is_object() ? stored : Json::object();
  std::vector<Json> placed;
  for (const Json &e : entries) {
    Json entry = e;
    if (!entry.value("id", Json()).is_number()) {
      // Both the input entries and those already placed are searched, so a fresh id avoids ids
      // further down the list as well as ones just handed out. Entries with ids 4, none, none are
      // saved as 4, 5, 6.
      std::vector<Json> seen = entries;
      seen.insert(seen.end(), placed.begin(), placed.end());
      entry["id"] = nextDesignationId(seen);
    }
    placed.push_back(std::move(entry));
  }
  Json list = Json::array();
  for (Json &e : placed) list.push_back(std::move(e));
  doc["designations"] = std::move(list);
  return doc;
}

std::vector<Json> employeeEntries(const Json &value) {
  std::vector<Json> out;
  if (!value.is_object()) return out;
  const auto it = value.find("employees");
  if (it == value.end() || !it->is_array()) return out;
  for (const Json &e : *it)
    if (e.is_object()) out.push_back(e);
  return out;
}

Json employeeDoc(const Json &stored, const QString &staffId, const QString &name,
                 const std::optional<QStringList> &granted) {
  Json doc = stored.is_object() ? stored : Json::object();
  Json list = Json::array();
  if (granted) {
    Json ids = Json::array();
    for (const QString &g : *granted) ids.push_back(ss(g));
    list.push_back(Json{{"id", ss(staffId)}, {"name", ss(name)}, {"granted", ids}});
  }
  for (const Json &e : employeeEntries(stored)) {
    const Json id = e.value("id", Json());
    // Drops each older entry of this employee, duplicates included, so that the one added above
    // replaces them or a reset leaves none. Entries with no id are kept.
    if (!id.is_null() && textOf(id) == staffId) continue;
    list.push_back(e);
  }
  doc["employees"] = std::move(list);
  return doc;
}

} // namespace kavrel
