#include "features/results/register_results.h"

#include "features/results/child_grades_screen.h"
#include "features/results/exam_sheets.h"
#include "features/online_exams/my_exams_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::results {

void registerResultsScreens() {
  registerRoute(u"parent"_s, u"/grades"_s, [](QWidget *) -> QWidget * { return new ChildGradesScreen; });
  // the family's exam cards open the admit card and the result sheet
  online_exams::provideExamCardSheets(
      {.results = [](QWidget *from, const Json &exam, std::optional<QString> child) { openExamResults(from, exam, std::move(child)); },
       .admitCard = [](QWidget *from, const Json &exam) { openAdmitCard(from, exam); }});
}

} // namespace kavrel::results
