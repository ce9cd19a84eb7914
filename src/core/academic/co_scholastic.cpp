/*
 * Reads the grades of one section and term out of a settings object and builds the whole document
 * to write back after an edit. The write path starts from the stored document, so its other groups
 * and keys survive, then lays the given grades over the stored group. A level that is absent or no
 * object is treated as empty. Whatever `stored` lacks is missing from the result too, so it has to
 * be read shortly before the write.
 */
#include "core/academic/co_scholastic.h"

#include "core/academic/card_remarks.h"
#include "core/academic/json_read.h"

namespace kavrel::academic {

const QStringList &coScholasticAreas() {
  static const QStringList areas{u"Work Education"_s, u"Art Education"_s, u"Health & Physical Education"_s,
                                 u"Discipline"_s, u"Attitude & Values"_s};
  return areas;
}

const QStringList &coScholasticGrades() {
  static const QStringList grades{u"A+"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s};
  return grades;
}

QStringList coScholasticTerms(const std::vector<Json> &exams) {
  QStringList terms{u"Term 1"_s, u"Term 2"_s, u"Term 3"_s, u"Annual"_s};
  for (const Json &e : exams) {
    const QString t = textAt(e, "exam_term");
    // The comparison is exact: an exam term "annual" is listed beside "Annual".
    if (!t.isEmpty() && !terms.contains(t)) terms << t;
  }
  return terms;
}

namespace {

// Returns a reference to the argument or to one shared empty object, so the separate begin() and
// end() calls in the loops below belong to the same object.
const Json &objectOrCoScholastic(const Json &v) {
  static const Json empty = Json::object();
  return v.is_object() ? v : empty;
}

// Student id → area → grade as texts; a student whose value is null holds no grades.
Json textGroup(const Json &group) {
  Json out = Json::object();
  for (auto it = objectOrCoScholastic(group).begin(); it != objectOrCoScholastic(group).end(); ++it) {
    Json grades = Json::object();
    for (auto g = objectOrCoScholastic(it.value()).begin(); g != objectOrCoScholastic(it.value()).end(); ++g)
      grades[g.key()] = ss(textOf(g.value()));
    out[it.key()] = std::move(grades);
  }
  return out;
}

const Json &storedValue(const std::optional<Json> &stored) {
  static const Json none;
  return stored ? member(*stored, "value") : none;
}

} // namespace

Json coScholasticGroup(const std::optional<Json> &stored, const QString &sectionId, const QString &term) {
  const Json &byGroup = member(storedValue(stored), "byGroup");
  const Json &group = member(byGroup, cardGroupKey(sectionId, term).toStdString().c_str());
  return group.is_object() ? textGroup(group) : Json::object();
}

Json coScholasticDocument(const std::optional<Json> &stored, const QString &sectionId, const QString &term,
                          const Json &grades) {
  const Json &value = storedValue(stored);
  Json doc = value.is_object() ? value : Json::object();
  Json byGroup = objectOrCoScholastic(member(doc, "byGroup"));
  Json merged = coScholasticGroup(stored, sectionId, term);
  for (auto it = objectOrCoScholastic(grades).begin(); it != objectOrCoScholastic(grades).end(); ++it) {
    Json &student = merged[it.key()];
    // A student new to the group arrives as null and becomes an object even if no grade follows;
    // the filter below drops such a student again.
    if (!student.is_object()) student = Json::object();
    for (auto g = objectOrCoScholastic(it.value()).begin(); g != objectOrCoScholastic(it.value()).end(); ++g) {
      const QString grade = textOf(g.value());
      // With "A" stored, an empty grade leaves "A" and "B" replaces it.
      if (!grade.isEmpty()) student[g.key()] = ss(grade);
    }
  }
  // The filter runs over the merged group, since stored grades can be empty texts too. If no
  // student is left, the group is written as an empty object.
  Json group = Json::object();
  for (auto it = merged.begin(); it != merged.end(); ++it) {
    Json kept = Json::object();
    for (auto g = it.value().begin(); g != it.value().end(); ++g)
      if (!textOf(g.value()).isEmpty()) kept[g.key()] = g.value();
    if (!kept.empty()) group[it.key()] = std::move(kept);
  }
  byGroup[cardGroupKey(sectionId, term).toStdString()] = std::move(group);
  doc["byGroup"] = std::move(byGroup);
  return doc;
}

} // namespace kavrel::academic
