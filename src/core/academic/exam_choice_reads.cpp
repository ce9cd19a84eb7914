// The exam choice rules over the ERP facade: each reads its lists, then applies the rule.
#include "core/academic/exam_choices.h"

#include "core/api/kavrel_api.h"
#include "core/records/options.h"

namespace kavrel::academic {

namespace {

// Takes the task by value so that the coroutine frame owns it while suspended, and turns the typed
// list into the Json the rules work on.
QCoro::Task<Json> arrayOf(QCoro::Task<ErpApi::List> read) { co_return Json(co_await std::move(read)); }

QCoro::Task<Json> schemesOf(KavrelApi &api) { return arrayOf(api.erp.gradingSchemes()); }

} // namespace

// Inside, the Json argument selects the rule overload, so this is not recursion.
QCoro::Task<Json> examGradingSchemes(KavrelApi &api) {
  const Json all = co_await schemesOf(api);
  co_return examGradingSchemes(all);
}

// `name` is a copy because it is used after the suspension, when a caller's reference could
// already be gone.
QCoro::Task<std::optional<QString>> gradingSchemeIdFor(KavrelApi &api, QString name) {
  const Json all = co_await schemesOf(api);
  co_return gradingSchemeIdFor(all, name);
}

QCoro::Task<std::optional<QString>> defaultGradingSchemeName(KavrelApi &api) {
  const Json all = co_await schemesOf(api);
  co_return defaultGradingSchemeName(all);
}

// Nothing is read until one of the functions is called. They hold a reference into `api`, which
// must therefore outlive them and the tasks they start.
SubjectReads subjectReads(KavrelApi &api) {
  ErpApi &erp = api.erp;
  return {
      .sections = [&erp] { return arrayOf(erp.sections()); },
      .subjects = [&erp] { return arrayOf(erp.subjects()); },
      .subjectsOfClass = [&erp](QString classId) { return arrayOf(erp.subjectsOfClass(std::move(classId))); },
      .academicYears = [&erp] { return arrayOf(erp.academicYears()); },
  };
}

// Not a coroutine itself: it hands back the rule's task, whose frame owns the reads, the exam and
// the kept ids.
QCoro::Task<Json> examSubjects(KavrelApi &api, Json exam, QStringList keep) {
  return examSubjects(subjectReads(api), std::move(exam), std::move(keep));
}

QCoro::Task<QList<ExamChoice>> sectionExamChoices(KavrelApi &api, QString sectionId) {
  if (sectionId.isEmpty()) co_return QList<ExamChoice>{};
  ErpApi::ExamFilter filter;
  filter.sectionId = sectionId;
  const ErpApi::List exams = co_await api.erp.formalExams(filter);
  co_return examChoicesFrom(Json(exams));
}

QCoro::Task<QList<ExamChoice>> examChoicesForSectionLabel(KavrelApi &api, QString sectionLabel) {
  if (sectionLabel.trimmed().isEmpty()) co_return QList<ExamChoice>{};
  const std::optional<QString> sectionId = co_await resolveSectionId(api, sectionLabel);
  if (!sectionId) co_return QList<ExamChoice>{};
  // The label is trimmed only for the blank test above; the resolver receives it as given.
  QList<ExamChoice> choices = co_await sectionExamChoices(api, *sectionId);
  co_return choices;
}

} // namespace kavrel::academic
