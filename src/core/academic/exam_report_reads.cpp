// The two exam reports over the ERP facade: pick the exam, read its papers or results, build.
#include "core/academic/exam_reports.h"

#include "core/api/kavrel_api.h"

namespace kavrel::academic {

// The label is taken by value so that the coroutine owns it while suspended; `api` is a reference
// and must outlive the task.
QCoro::Task<QStringList> examsOf(KavrelApi &api, QString sectionLabel) {
  const QList<ExamChoice> choices = co_await examChoicesForSectionLabel(api, sectionLabel);
  QStringList labels;
  for (const ExamChoice &c : choices)
    labels << c.label;
  co_return labels;
}

// An empty exam value ends here, before the section's choices are asked for.
QCoro::Task<std::optional<ExamChoice>> pickExam(KavrelApi &api, ExamReportFilters values) {
  const QString exam = values.value(u"exam"_s);
  if (exam.isEmpty()) co_return std::nullopt;
  const QList<ExamChoice> choices = co_await examChoicesForSectionLabel(api, values.value(u"section"_s));
  co_return choiceLabelled(choices, exam);
}

// Without a choice the papers call is skipped, and examScheduleTable turns the empty list into
// headings alone.
QCoro::Task<ExamTable> examScheduleReport(KavrelApi &api, ExamReportFilters values) {
  const std::optional<ExamChoice> choice = co_await pickExam(api, values);
  Json papers = Json::array();
  if (choice) {
    const ErpApi::List read = co_await api.erp.examPapers(choice->id);
    papers = Json(read);
  }
  co_return examScheduleTable(choice, papers, values.value(u"section"_s));
}

// Runs the same steps as examScheduleReport, but without a choice the table comes back with no
// columns either.
QCoro::Task<ExamTable> examResultReport(KavrelApi &api, ExamReportFilters values) {
  const std::optional<ExamChoice> choice = co_await pickExam(api, values);
  Json results = Json::array();
  if (choice) {
    const ErpApi::List read = co_await api.erp.formalExamResults(choice->id);
    results = Json(read);
  }
  co_return examResultReportTable(choice, results, values.value(u"section"_s));
}

} // namespace kavrel::academic
