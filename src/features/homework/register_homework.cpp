/*
 * Ties role and path pairs to factories that each return a new homework screen, and gives the
 * records feature two named row actions. The path /assignments is registered three times, so the
 * role decides which screen it leads to.
 */
#include "features/homework/register_homework.h"

#include "features/homework/child_homework_screen.h"
#include "features/homework/homework_form_screen.h"
#include "features/homework/homework_report_screen.h"
#include "features/homework/mark_homework_screen.h"
#include "features/homework/my_homework_screen.h"
#include "features/records/record_actions.h"
#include "features/shell/route_table.h"

namespace kavrel::homework {

void registerHomeworkScreens() {
  const QString principal = u"principal"_s;
  registerRoute(principal, u"/homework/create"_s, [](QWidget *) -> QWidget * {
    return new HomeworkFormScreen(HomeworkFormArgs{.principal = true});
  });
  registerRoute(principal, u"/homework/update-report"_s, [](QWidget *) -> QWidget * { return new HomeworkReportScreen; });
  // the teacher table serves every staff role
  registerRoute(u"teacher"_s, u"/assignments"_s, [](QWidget *) -> QWidget * { return new MarkHomeworkScreen; });
  // Built without a parent, although the factory is handed a widget, so the caller has to place or
  // own the screen.
  registerRoute(u"student"_s, u"/assignments"_s, [](QWidget *) -> QWidget * { return new MyHomeworkScreen; });
  registerRoute(u"parent"_s, u"/assignments"_s, [](QWidget *) -> QWidget * { return new ChildHomeworkScreen; });
  // the "Manage Homework" list's row actions that are screens
  records::provideScreenAction(u"_editHomework"_s, [](QWidget *context, KavrelApi &api, Json row) -> QCoro::Task<void> {
    // The row is held by value in the coroutine and moved on; context and api are plain references
    // and must outlive the wait.
    co_await editHomework(context, api, std::move(row));
  });
  records::provideScreenAction(u"_openSubmissions"_s, [](QWidget *context, KavrelApi &, Json row) -> QCoro::Task<void> {
    openSubmissions(context, row);
    // Nothing is awaited here; co_return makes the lambda a coroutine, as its Task return type
    // requires.
    co_return;
  });
}

} // namespace kavrel::homework
