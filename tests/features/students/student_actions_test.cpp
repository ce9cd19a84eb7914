// The names the principal's student list leaves to the screens open those screens, and the
// list reads again only once they are gone.
#include "core/api/kavrel_api.h"
#include "features/admissions/admission_form_screen.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/migration/migration_screen.h"
#include "features/records/record_actions.h"
#include "features/students/student_actions.h"
#include "features/students/student_list_tools.h"
#include "features/students/student_profile_screen.h"
#include "support/fake_plugins.h"

#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace kavrel::students {
namespace {

using test::settle;

TEST(StudentListActions, EachNameOpensItsScreen) {
  test::installFakePlugins();
  test::ScopedWindow sw;
  sw.signIn(1);
  sw.window.show();
  registerStudentActions();
  KavrelApi api(sw.client);
  // what the callback pushed, looked at before it is closed again
  const auto pushedBy = [&](const char *name, Json data, const std::function<void(QWidget *)> &look) {
    sw.navigator.pushed.clear();
    auto task = records::runRecordCallback(&sw.window, api, QString::fromLatin1(name), std::move(data));
    settle();
    if (sw.navigator.pushed.size() != 1) return false;
    QWidget *page = sw.navigator.pushed[0];
    look(page);
    EXPECT_FALSE(task.isReady()) << name << ": the list would read again while the page is open";
    page->deleteLater();
    test::run(std::move(task));
    return true;
  };

  EXPECT_TRUE(pushedBy("_studentProfile", Json{{"id", " stu-9 "}, {"first_name", "Asha"}}, [](QWidget *page) {
    auto *profile = qobject_cast<StudentProfileScreen *>(page);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->studentId(), u"stu-9"_s);
  }));
  EXPECT_TRUE(pushedBy("_importStudents", Json::object(), [](QWidget *page) { EXPECT_TRUE(qobject_cast<migration::MigrationScreen *>(page)); }));
  EXPECT_TRUE(pushedBy("_admissionScreen", Json::object(),
                       [](QWidget *page) { EXPECT_TRUE(qobject_cast<admissions::AdmissionFormScreen *>(page)); }));

  // a row without an id says so and opens nothing
  clearLastSnack();
  EXPECT_FALSE(pushedBy("_studentProfile", Json{{"first_name", "Asha"}}, [](QWidget *) {}));
  EXPECT_EQ(lastSnack(), u"This student has no record id to open."_s);

  // quick add suggests the next admission number after the rows shown
  auto adding = records::runRecordCallback(&sw.window, api, u"_quickAdd"_s,
                                           Json{{"rows", Json::array({Json::object(), Json::object(), Json::object()})}});
  settle();
  auto *sheet = sw.window.findChild<QuickAddSheet *>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->admissionField()->text(), makeAdmissionNo(4));
  sheet->reject();
  test::run(std::move(adding));
}

} // namespace
} // namespace kavrel::students
