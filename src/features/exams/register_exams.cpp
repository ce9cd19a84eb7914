/*
 * Fills the route table with the exam screens, pairing a role and an address with a function that
 * creates the widget. The screens are not built here but when a builder is called, and several
 * addresses may share one builder.
 */
#include "features/exams/register_exams.h"

#include "features/exams/all_subjects_marks_screen.h"
#include "features/exams/attendance_card_screen.h"
#include "features/exams/exam_attendance_screen.h"
#include "features/exams/exams_screen.h"
#include "features/exams/grading_setup_screen.h"
#include "features/exams/hall_ticket_screen.h"
#include "features/exams/manage_schedule_screen.h"
#include "features/exams/manage_exam_screen.h"
#include "features/exams/mark_entry_screen.h"
#include "features/exams/nonsubject_result_screen.h"
#include "features/exams/publish_results_screen.h"
#include "features/exams/publish_schedule_screen.h"
#include "features/exams/report_cards_screen.h"
#include "features/exams/staff_exams_screen.h"
#include "features/exams/sitting_plan_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::exams {

// Has to run before any of these addresses is looked up. The builders ignore the widget they are
// handed and return a new screen each time, so two visits share no state through the screen
// object, and placing it in a parent is left to the caller.
void registerExamsScreens() {
  const QString principal = u"principal"_s;
  registerRoute(principal, u"/exams"_s, [](QWidget *) -> QWidget * { return new ExamsScreen; });
  // Kept in a variable because it is registered twice; a change here reaches both the add and the
  // manage address.
  const ScreenBuilder marks = [](QWidget *) -> QWidget * { return new MarkEntryScreen; };
  // both addresses give the same screen: the paper is always picked on it
  registerRoute(principal, u"/result-management/add-exam-result"_s, marks);
  registerRoute(principal, u"/result-management/manage-exam-result"_s, marks);
  registerRoute(principal, u"/result-management/publish-exam-result"_s,
                [](QWidget *) -> QWidget * { return new PublishResultsScreen; });
  // one desk for generating, viewing and releasing a section's cards
  const ScreenBuilder cards = [](QWidget *) -> QWidget * { return new ReportCardsScreen; };
  // The three card addresses differ only in their text: the builder receives nothing that tells it
  // which one was opened, so the screen cannot start in a different mode for each.
  registerRoute(principal, u"/result-management/generate-report-card"_s, cards);
  registerRoute(principal, u"/result-management/view-report-card"_s, cards);
  registerRoute(principal, u"/result-management/publish-report-card"_s, cards);
  registerRoute(principal, u"/exam-management/grading-setup"_s,
                [](QWidget *) -> QWidget * { return new GradingSetupScreen; });
  registerRoute(principal, u"/exam-management/manage-schedule"_s,
                [](QWidget *) -> QWidget * { return new ManageScheduleScreen; });
  registerRoute(principal, u"/exam-management/publish-schedule"_s,
                [](QWidget *) -> QWidget * { return new PublishScheduleScreen; });
  // every paper of an exam in one grid; co-scholastic grades kept or only shown
  registerRoute(principal, u"/result-management/manage-all-exam-result"_s,
                [](QWidget *) -> QWidget * { return new AllSubjectsMarksScreen; });
  // True makes the grades editable; the view address below opens the same class with false.
  registerRoute(principal, u"/result-management/manage-nonsubject-result"_s,
                [](QWidget *) -> QWidget * { return new NonSubjectResultScreen(true); });
  registerRoute(principal, u"/result-management/view-nonsubject-result"_s,
                [](QWidget *) -> QWidget * { return new NonSubjectResultScreen(false); });
  registerRoute(principal, u"/exam-management/manage-exam"_s,
                [](QWidget *) -> QWidget * { return new ManageExamScreen; });
  // the staff roles' own exam desk
  registerRoute(u"teacher"_s, u"/exams"_s, [](QWidget *) -> QWidget * { return new StaffExamsScreen; });
  // the exam hall: tickets, seats, the sheets to sign and who sat each paper
  registerRoute(principal, u"/exam-management/hall-ticket"_s, [](QWidget *) -> QWidget * { return new HallTicketScreen; });
  registerRoute(principal, u"/exam-management/sitting-plan"_s, [](QWidget *) -> QWidget * { return new SittingPlanScreen; });
  registerRoute(principal, u"/exam-management/attendance-card"_s,
                [](QWidget *) -> QWidget * { return new AttendanceCardScreen; });
  // Both attendance addresses open one class and differ only in the flag. Mind its direction: here
  // the view address passes true, while for the co-scholastic grades above the view address passes
  // false, so the values cannot be copied from one pair to the other.
  registerRoute(principal, u"/exam-management/student-exam-attendance"_s,
                [](QWidget *) -> QWidget * { return new ExamAttendanceScreen(false); });
  registerRoute(principal, u"/exam-management/view-exam-attendance"_s,
                [](QWidget *) -> QWidget * { return new ExamAttendanceScreen(true); });
}

} // namespace kavrel::exams
