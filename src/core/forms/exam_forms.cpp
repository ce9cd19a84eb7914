/*
 * Checks the submitted values of the exam forms, turns chosen names into ids and sends the result
 * to the school service. Problems with the values are raised before anything is written, and the
 * returned text is the confirmation. Keys starting with an underscore carry what the form already
 * held, and serve as fallbacks or to tell whether a choice changed. Scheduling writes one exam per
 * section, while the class-year form creates a single exam tied to a class's set-up.
 */
#include "core/forms/exam_forms.h"

#include "core/academic/exam_choices.h"
#include "core/academic/json_read.h"
#include "core/forms/exam_form_rules.h"
#include "core/forms/form_lookups.h"

namespace kavrel::forms {

using academic::textAt;

namespace {

// No scheme becomes an explicit null rather than a missing key. scheduleFormalExam sends that
// null, createClassYearExam strips it before sending.
Json idOrNull(const std::optional<QString> &id) { return id ? Json(ss(*id)) : Json(nullptr); }

void mergeInto(Json &body, const Json &extra) {
  for (auto it = extra.begin(); it != extra.end(); ++it)
    body[it.key()] = it.value();
}

// The references stay valid because callers await this in the statement that calls it, while their
// own frame holds values.
QCoro::Task<Json> schemeEdit(KavrelApi &api, const Json &values) {
  std::optional<QString> id;
  const QString choice = formText(values, "gradingScheme");
  // The look-up is skipped only when the choice is empty and a stored scheme id exists; id then
  // stays empty and schemeEditEntries has only the values to go by. With no stored id, even an
  // empty choice goes to gradingSchemeIdFor.
  if (!choice.isEmpty() || formText(values, "_grading_scheme_id").isEmpty())
    id = co_await academic::gradingSchemeIdFor(api, choice);
  co_return schemeEditEntries(values, id);
}

// id is taken by value so the coroutine's frame owns it: disableExam and enableExam return this
// task, and their own row is gone by then.
QCoro::Task<QString> patchExam(KavrelApi &api, QString id, bool enabled) {
  Json body{{"is_enabled", enabled}};
  co_await api.erp.updateFormalExam(id, body);
  co_return enabled ? u"Exam enabled"_s : u"Exam disabled — hidden from students and parents"_s;
}

} // namespace

QCoro::Task<QString> scheduleFormalExam(KavrelApi &api, FormValues values) {
  const QString name = formText(values, "name");
  if (name.isEmpty()) raise(u"Give the exam a name."_s);
  const QString term = formText(values, "examTerm");
  if (term.isEmpty()) raise(u"Please select an exam term"_s);
  const QString start = formText(values, "startDate");
  const QString end = formText(values, "endDate");
  if (auto problem = formalExamDatesProblem(start, end)) raise(*problem);

  const QString classId = formText(values, "_class_id");
  const QString className = formText(values, "_class_name");
  std::vector<Json> kept;
  for (const Json &s : co_await api.erp.sections())
    if (textAt(s, "class_id") == classId) kept.push_back(s);

  if (formText(values, "applyTo") == u"This section only"_s) {
    const QString choice = formText(values, "section");
    if (choice.isEmpty()) raise(u"Pick the section."_s);
    std::vector<Json> chosen;
    // The choice is a label, not the bare name: "Section A" keeps the section named "A", or
    // several if they share that name.
    for (const Json &s : kept)
      if (u"Section "_s + textAt(s, "name") == choice) chosen.push_back(s);
    if (chosen.empty()) raise(className + u" has no "_s + choice + u"."_s);
    kept = chosen;
  }
  if (kept.empty())
    raise(u"Add a section to "_s + (className.isEmpty() ? u"this class"_s : className) +
          u" first, then schedule the exam."_s);

  Json common = Json::object();
  common["name"] = ss(name);
  // An exam type that has no code falls back to unit_test instead of stopping the form.
  common["exam_type"] = ss(formalExamTypeCode(formText(values, "examType")).value_or(u"unit_test"_s));
  common["exam_term"] = ss(term);
  const QString scope = formText(values, "scope");
  common["subject_scope"] = ss(scope.isEmpty() ? u"All Subjects"_s : scope);
  std::optional<StaffRecord> coordinator = co_await staffNamed(api, formText(values, "coordinator"));
  common["coordinator_id"] = coordinator ? Json(ss(coordinator->id)) : Json(nullptr);
  std::optional<QString> scheme = co_await academic::gradingSchemeIdFor(api, formText(values, "gradingScheme"));
  common["grading_scheme_id"] = idOrNull(scheme);
  // Empty dates leave the key out here; editFormalExam sends null for them.
  if (!start.isEmpty()) common["start_date"] = ss(start);
  if (!end.isEmpty()) common["end_date"] = ss(end);

  // One exam per section, one after the other; a failure leaves the earlier ones created.
  for (const Json &section : kept) {
    const QString sectionId = textAt(section, "id");
    const auto students = co_await api.erp.allStudents(sectionId);
    // Each exam starts from a fresh copy, so only the shared values carry over from one section to
    // the next.
    Json body = common;
    body["section_id"] = academic::member(section, "id");
    body["total_students"] = qint64(students.size());
    co_await api.erp.createFormalExam(body);
  }
  co_return examsScheduledText(qsizetype(kept.size()));
}

QCoro::Task<QString> editFormalExam(KavrelApi &api, FormValues values) {
  const QString name = formText(values, "name");
  if (name.isEmpty()) raise(u"Give the exam a name."_s);
  const QString start = formText(values, "startDate");
  const QString end = formText(values, "endDate");
  if (auto problem = formalExamDatesProblem(start, end)) raise(*problem);
  const QString term = formText(values, "examTerm");
  if (term.isEmpty()) raise(u"Please select an exam term"_s);

  Json body = Json::object();
  body["name"] = ss(name);
  body["exam_term"] = ss(term);
  body["exam_type"] = ss(formalExamTypeCode(formText(values, "examType")).value_or(formText(values, "_exam_type")));
  const QString scope = formText(values, "scope");
  body["subject_scope"] = ss(scope.isEmpty() ? u"All Subjects"_s : scope);
  const QString coordinator = formText(values, "coordinator");
  const QString storedCoordinator = formText(values, "_coordinator_id");
  // An empty coordinator field keeps the stored id, so it does not clear the coordinator. A name
  // that matches nobody does: found is empty and null is sent.
  if (!coordinator.isEmpty()) {
    std::optional<StaffRecord> found = co_await staffNamed(api, coordinator);
    body["coordinator_id"] = found ? Json(ss(found->id)) : Json(nullptr);
  } else {
    body["coordinator_id"] = storedCoordinator.isEmpty() ? Json(nullptr) : Json(ss(storedCoordinator));
  }
  body["start_date"] = start.isEmpty() ? Json(nullptr) : Json(ss(start));
  body["end_date"] = end.isEmpty() ? Json(nullptr) : Json(ss(end));
  const Json scheme = co_await schemeEdit(api, values);
  mergeInto(body, scheme);
  co_await api.erp.updateFormalExam(formText(values, "_id"), body);
  co_return u"Exam updated"_s;
}

QCoro::Task<QString> createClassYearExam(KavrelApi &api, FormValues values) {
  const std::optional<QString> type = classYearExamTypeCode(formText(values, "examType"));
  // classYearExamProblem is told whether the type has a code and must report a missing one,
  // because *type is read below without another test.
  if (auto problem = classYearExamProblem(values, type.has_value())) raise(*problem);
  const QString className = formText(values, "className");
  if (className.isEmpty()) raise(u"Please select a class"_s);
  const QString session = formText(values, "session");

  Json body = classYearExamBody(values, *type);
  const std::optional<QString> scheme = co_await academic::gradingSchemeIdFor(api, formText(values, "gradingScheme"));
  body["grading_scheme_id"] = idOrNull(scheme);

  const QString passedDetail = formText(values, "_class_year_detail_id");
  // The passed ids belong to the class and session the form opened with, so both names must still
  // match. If "Grade 5" was changed to "Grade 6", the old ids would file the exam under the wrong
  // class, so the other branch looks them up again.
  if (!passedDetail.isEmpty() && className == formText(values, "_class_name") &&
      session == formText(values, "_session_name")) {
    body["class_id"] = ss(formText(values, "_class_id"));
    body["class_year_detail_id"] = ss(passedDetail);
    if (const QString year = formText(values, "_academic_year_id"); !year.isEmpty())
      body["academic_year_id"] = ss(year);
  } else {
    // The user changed the class or session: look both up by name. The two lists are read together.
    auto classesTask = api.erp.classes();
    auto yearsTask = api.erp.academicYears();
    const auto classes = co_await std::move(classesTask);
    const auto years = co_await std::move(yearsTask);
    // cls and year point into the lists above, so those must stay alive and unchanged until the
    // ids are in body.
    const Json *cls = nullptr;
    for (const Json &c : classes)
      if (textAt(c, "name") == className) {
        cls = &c;
        break;
      }
    if (!cls) raise(u"Class \""_s + className + u"\" was not found."_s);
    const Json *year = nullptr;
    for (const Json &y : years) {
      if (!session.isEmpty()) {
        // A year without a name goes by its code: an empty name with code "Y2" matches session
        // "Y2".
        const QString label = textAt(y, "name").isEmpty() ? textAt(y, "code") : textAt(y, "name");
        if (label == session) {
          year = &y;
          break;
        }
      } else if (academic::isTrueAt(y, "is_current")) {
        year = &y;
        break;
      }
    }
    // The first year stands in only when no session was given and none is marked current. A named
    // session that matches nothing leaves year null, so the set-up is read without a year and
    // academic_year_id is not sent.
    if (!year && session.isEmpty() && !years.empty()) year = &years.front();
    std::optional<QString> yearId;
    if (year) yearId = textAt(*year, "id");
    const auto details = co_await api.erp.classDetails(textAt(*cls, "id"), yearId);
    // This check also guards details.front() below, which needs at least one row.
    if (details.empty())
      raise(className + u" has no set-up for that session yet — add it under Class Management first."_s);
    body["class_id"] = academic::member(*cls, "id");
    body["class_year_detail_id"] = academic::member(details.front(), "id");
    if (year) body["academic_year_id"] = academic::member(*year, "id");
  }

  // Nulls are dropped, so an exam without a scheme gets the school's default from the facade.
  Json clean = Json::object();
  for (auto it = body.begin(); it != body.end(); ++it)
    if (!it->is_null()) clean[it.key()] = it.value();
  co_await api.erp.createFormalExam(clean);
  co_return u"Exam added"_s;
}

QCoro::Task<QString> updateClassYearExam(KavrelApi &api, FormValues values) {
  std::optional<QString> type = classYearExamTypeCode(formText(values, "examType"));
  // The stored type stands in for a label without a code, so type is empty only when neither is
  // there.
  if (!type && !formText(values, "_exam_type").isEmpty()) type = formText(values, "_exam_type");
  if (auto problem = classYearExamProblem(values, type.has_value())) raise(*problem);
  Json body = classYearExamBody(values, *type);
  const Json scheme = co_await schemeEdit(api, values);
  mergeInto(body, scheme);
  // Unlike on creation, nulls are not stripped from body before it is sent.
  co_await api.erp.updateFormalExam(formText(values, "_id"), body);
  co_return u"Exam updated"_s;
}

QCoro::Task<Json> examDefaults(KavrelApi &api) {
  const std::optional<QString> name = co_await academic::defaultGradingSchemeName(api);
  co_return Json{{"gradingScheme", name ? Json(ss(*name)) : Json(nullptr)}};
}

QCoro::Task<QString> disableExam(KavrelApi &api, Json row) { return patchExam(api, textAt(row, "id"), false); }

QCoro::Task<QString> enableExam(KavrelApi &api, Json row) { return patchExam(api, textAt(row, "id"), true); }

} // namespace kavrel::forms
