/*
 * Turns the server's year rows into editable texts and back into the save body. Numbers stay as
 * text while edited, so classDetailsProblem() has to run before classDetailsBody(): the conversion
 * itself reports nothing and turns unreadable counts into null.
 */
#include "features/academics/class_details_logic.h"

#include "core/values/bounded_number.h"
#include "core/values/class_order.h"

namespace kavrel::academics {

namespace {

QString textAt(const Json &j, const char *key) {
  if (!j.is_object() || !j.contains(key) || j[key].is_null()) return {};
  return textOf(j[key]);
}

// Surrounding spaces are ignored. Empty text, "2.5" and numbers beyond 64 bits all give no value,
// so callers must decide what that means.
std::optional<qint64> whole(const QString &text) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

Json wholeOrNull(const QString &text) {
  const std::optional<qint64> v = whole(text);
  return v ? Json(*v) : Json();
}

} // namespace

ClassYearRow ClassYearRow::fromJson(const Json &j) {
  ClassYearRow r;
  r.yearNo = textAt(j, "year_no");
  r.name = textAt(j, "name");
  r.code = textAt(j, "code");
  r.maxInternalExam = textAt(j, "max_internal_exam");
  r.bestInternalCount = textAt(j, "best_internal_count");
  r.electiveSubjectCount = textAt(j, "elective_subject_count");
  // A missing or null flag counts as enabled, matching the default of a blank row.
  const bool missing = !j.is_object() || !j.contains("is_enabled") || j["is_enabled"].is_null();
  r.isEnabled = missing ? u"true"_s : textOf(j["is_enabled"]);
  return r;
}

ClassYearRow ClassYearRow::blank(int n) {
  ClassYearRow r;
  r.yearNo = QString::number(n);
  return r;
}

Json ClassYearRow::toJson() const {
  Json j = Json::object();
  // The year number falls back to 1, whereas an empty count is sent as null.
  j["year_no"] = whole(yearNo).value_or(1);
  j["name"] = ss(name);
  j["code"] = ss(code);
  j["max_internal_exam"] = wholeOrNull(maxInternalExam);
  j["best_internal_count"] = wholeOrNull(bestInternalCount);
  j["elective_subject_count"] = wholeOrNull(electiveSubjectCount);
  j["is_enabled"] = isEnabled != u"false";
  return j;
}

std::optional<QString> classDetailsProblem(const QList<ClassYearRow> &rows) {
  for (const ClassYearRow &r : rows) {
    // a count too long to hold is told instead of being sent as null over the stored one
    for (const auto &[text, label] : {std::pair{r.yearNo, u"Year No"_s}, std::pair{r.maxInternalExam, u"Max Internal Exam"_s},
                                      std::pair{r.bestInternalCount, u"Best Internal Count"_s},
                                      std::pair{r.electiveSubjectCount, u"No of Elective Subject"_s}})
      if (auto problem = wholeTextProblem(text, label, countRule(kMaxCount, -kMaxCount))) return *problem + u'.';
    const std::optional<qint64> most = whole(r.maxInternalExam);
    const std::optional<qint64> best = whole(r.bestInternalCount);
    // Compared only when both counts are filled in. With 3 exams, a best-of count of 3 passes and
    // 4 is refused.
    if (most && best && *best > *most)
      return u"Best-of count ("_s + QString::number(*best) + u") can't exceed the number of internal exams ("_s +
             QString::number(*most) + u")."_s;
  }
  return std::nullopt;
}

Json classDetailsBody(const QString &classId, const std::optional<QString> &yearId, const QList<ClassYearRow> &rows) {
  Json body = Json::object();
  // An id that stands for a named class is sent as class_name, any other as class_id, so the body
  // carries just one of the two.
  if (const std::optional<QString> named = namedClassName(classId))
    body["class_name"] = ss(*named);
  else
    body["class_id"] = ss(classId);
  // Without a chosen year the key is left out, not sent as null.
  if (yearId) body["academic_year_id"] = ss(*yearId);
  Json years = Json::array();
  for (const ClassYearRow &r : rows) years.push_back(r.toJson());
  body["years"] = years;
  return body;
}

// Only 1 takes the singular: 0 gives "0 year/semester rows".
QString classYearRowCount(qsizetype n) {
  return QString::number(n) + u" year/semester row"_s + (n == 1 ? QString() : u"s"_s);
}

} // namespace kavrel::academics
