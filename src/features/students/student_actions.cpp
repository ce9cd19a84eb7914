/*
 * Supplies the handlers that the student list calls by name to open a page or sheet.
 * registerStudentActions hands them over, so it has to run before the list asks for one. They
 * share one signature, context, API and row or list data, and ignore what they do not need.
 */
#include "features/students/student_actions.h"

#include "core/values/field_read.h"
#include "features/admissions/admission_form_screen.h"
#include "features/common/page_wait.h"
#include "features/common/snack.h"
#include "features/migration/migration_screen.h"
#include "features/records/record_actions.h"
#include "features/students/student_list_tools.h"
#include "features/students/student_profile_screen.h"

namespace kavrel::students {

namespace {

// Each waits until its page or sheet is gone, so that the list reads again after it.
QCoro::Task<void> openProfile(QWidget *context, KavrelApi &, Json row) {
  // A blank id ends here with a notice, because the profile page is built from the id alone.
  const QString id = fieldText(row, "id").trimmed();
  if (id.isEmpty()) {
    showSnack(context, u"This student has no record id to open."_s);
    co_return;
  }
  co_await pushPageAndWait(context, new StudentProfileScreen(id));
}

QCoro::Task<void> quickAdd(QWidget *context, KavrelApi &, Json data) {
  // The default covers a missing key and is_array() a value of another type; either way the sheet
  // is told 0 rows.
  const Json rows = data.value("rows", Json::array());
  co_await quickAddStudent(context, rows.is_array() ? int(rows.size()) : 0);
}

QCoro::Task<void> importStudents(QWidget *context, KavrelApi &, Json) {
  co_await pushPageAndWait(context, new migration::MigrationScreen());
}

QCoro::Task<void> admit(QWidget *context, KavrelApi &, Json) {
  co_await pushPageAndWait(context, new admissions::AdmissionFormScreen());
}

} // namespace

void registerStudentActions() {
  records::provideScreenAction(u"_studentProfile"_s, openProfile);
  records::provideScreenAction(u"_quickAdd"_s, quickAdd);
  records::provideScreenAction(u"_importStudents"_s, importStudents);
  records::provideScreenAction(u"_admissionScreen"_s, admit);
}

} // namespace kavrel::students
