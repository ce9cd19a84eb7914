/*
 * Ties route paths to screens by role, so one path can open different screens, as /online-exams
 * does for principal and student.
 */
#include "features/online_exams/register_online_exams.h"

#include "features/online_exams/my_exams_screen.h"
#include "features/online_exams/online_exams_screen.h"
#include "features/online_exams/take_exam_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::online_exams {

// No factory uses the widget it is passed. Student and parent share one class for /exams, told
// apart by its bool.
void registerOnlineExamScreens() {
  registerRoute(u"principal"_s, u"/online-exams"_s, [](QWidget *) -> QWidget * { return new OnlineExamsScreen; });
  registerRoute(u"student"_s, u"/online-exams"_s, [](QWidget *) -> QWidget * { return new TakeExamScreen; });
  registerRoute(u"student"_s, u"/exams"_s, [](QWidget *) -> QWidget * { return new MyExamsScreen(false); });
  registerRoute(u"parent"_s, u"/exams"_s, [](QWidget *) -> QWidget * { return new MyExamsScreen(true); });
}

} // namespace kavrel::online_exams
