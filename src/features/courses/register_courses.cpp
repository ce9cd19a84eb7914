/*
 * Ties each pair of role and path to the courses screen that serves it. One call hands the route
 * table a factory per pair, and a screen is built only when its factory runs. A screen class may
 * serve several routes, told apart by a constructor argument.
 */
#include "features/courses/register_courses.h"

#include "features/courses/content_bank_screen.h"
#include "features/courses/my_courses_screen.h"
#include "features/courses/principal_courses_screen.h"
#include "features/courses/study_documents_screen.h"
#include "features/courses/study_material_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::courses {

void registerCourseScreens() {
  // Every factory here ignores its parent argument and returns a screen without one, so whoever
  // runs it has to take ownership.
  registerRoute(u"principal"_s, u"/courses"_s, [](QWidget *) -> QWidget * { return new PrincipalCoursesScreen; });
  registerRoute(u"principal"_s, u"/study-documents/view"_s, [](QWidget *) -> QWidget * { return new StudyDocumentsScreen(false); });
  // True makes the screen open the new-document sheet by itself once its lists are in.
  registerRoute(u"principal"_s, u"/study-documents/create"_s, [](QWidget *) -> QWidget * { return new StudyDocumentsScreen(true); });
  registerRoute(u"superadmin"_s, u"/content-library"_s,
                [](QWidget *) -> QWidget * { return new ContentBankScreen(ContentBankMode::library); });
  registerRoute(u"principal"_s, u"/academics/syllabus-bank"_s,
                [](QWidget *) -> QWidget * { return new ContentBankScreen(ContentBankMode::bank); });
  // the teacher's table serves every other staff role too
  registerRoute(u"teacher"_s, u"/syllabus"_s,
                [](QWidget *) -> QWidget * { return new ContentBankScreen(ContentBankMode::syllabus); });
  registerRoute(u"student"_s, u"/courses"_s, [](QWidget *) -> QWidget * { return new MyCoursesScreen; });
  registerRoute(u"student"_s, u"/study-material"_s, [](QWidget *) -> QWidget * { return new StudyMaterialScreen(false); });
  registerRoute(u"parent"_s, u"/study-material"_s, [](QWidget *) -> QWidget * { return new StudyMaterialScreen(true); });
}

} // namespace kavrel::courses
