#include "features/exams/register_exams.h"

#include "features/exams/exams_screen.h"
#include "features/exams/mark_entry_screen.h"
#include "features/exams/publish_results_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::exams {

void registerExamsScreens() {
  const QString principal = u"principal"_s;
  registerRoute(principal, u"/exams"_s, [](QWidget *) -> QWidget * { return new ExamsScreen; });
  const ScreenBuilder marks = [](QWidget *) -> QWidget * { return new MarkEntryScreen; };
  // both addresses give the same screen: the paper is always picked on it
  registerRoute(principal, u"/result-management/add-exam-result"_s, marks);
  registerRoute(principal, u"/result-management/manage-exam-result"_s, marks);
  registerRoute(principal, u"/result-management/publish-exam-result"_s,
                [](QWidget *) -> QWidget * { return new PublishResultsScreen; });
}

} // namespace kavrel::exams
