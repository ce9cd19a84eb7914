#include "core/reports/exam_report_builders.h"

#include "core/api/kavrel_api.h"
#include "core/records/options.h"

namespace kavrel::reports {

namespace {

QCoro::Task<QList<academic::ExamChoice>> choicesFor(KavrelApi &api, QString sectionLabel) {
  const std::optional<QString> sectionId = co_await resolveSectionId(api, sectionLabel);
  if (!sectionId) co_return QList<academic::ExamChoice>{};
  ErpApi::ExamFilter filter;
  filter.sectionId = *sectionId;
  const std::vector<Json> exams = co_await api.erp.formalExams(filter);
  co_return academic::examChoicesFrom(Json(exams));
}

QCoro::Task<std::optional<academic::ExamChoice>> chosenExam(KavrelApi &api, FilterValues values) {
  const QString exam = valueOf(values, u"exam"_s);
  if (exam.isEmpty()) co_return std::nullopt;
  const QList<academic::ExamChoice> choices = co_await choicesFor(api, valueOf(values, u"section"_s));
  co_return academic::choiceLabelled(choices, exam);
}

} // namespace

ReportTable fromExamTable(academic::ExamTable table) {
  ReportTable t;
  t.columns = std::move(table.columns);
  t.rows = std::move(table.rows);
  t.title = std::move(table.title);
  t.note = std::move(table.note);
  t.facts = std::move(table.facts);
  return t;
}

QCoro::Task<ReportTable> examScheduleReport(KavrelApi &api, FilterValues values) {
  const std::optional<academic::ExamChoice> choice = co_await chosenExam(api, values);
  Json papers = Json::array();
  if (choice) {
    const std::vector<Json> read = co_await api.erp.examPapers(choice->id);
    papers = Json(read);
  }
  co_return fromExamTable(academic::examScheduleTable(choice, papers, valueOf(values, u"section"_s)));
}

QCoro::Task<ReportTable> examResultReport(KavrelApi &api, FilterValues values) {
  const std::optional<academic::ExamChoice> choice = co_await chosenExam(api, values);
  Json results = Json::array();
  if (choice) {
    const std::vector<Json> read = co_await api.erp.formalExamResults(choice->id);
    results = Json(read);
  }
  co_return fromExamTable(academic::examResultReportTable(choice, results, valueOf(values, u"section"_s)));
}

QCoro::Task<QStringList> examsOf(KavrelApi &api, QString sectionLabel) {
  const QList<academic::ExamChoice> choices = co_await choicesFor(api, sectionLabel);
  QStringList labels;
  for (const academic::ExamChoice &c : choices)
    labels << c.label;
  co_return labels;
}

} // namespace kavrel::reports
