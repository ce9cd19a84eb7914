// The platform roll's pages on a scripted service: the edit forms send back what they did not
// change (a capitalised gender, an employee's leave), required fields stop the send, a refused
// save keeps the form, and the student record reads its failures plainly.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/date_control.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/superadmin/platform_roll_screens.h"
#include "features/superadmin/platform_staff_screens.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::FakeTransport;
using test::run;
using test::settle;

struct Roll : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    // The last snack is held outside the fixture, so without this a message from an earlier test
    // could satisfy a check in the next one.
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  // Hands the form to the window, which then owns and deletes it. Qt hides a widget when its
  // parent is set, so show() has to come after setParent().
  template <typename S> S *show(S *s) {
    s->setParent(&sw.window);
    s->resize(700, 700);
    s->show();
    settle(4);
    return s;
  }
  // Lists the matching requests in the order they were sent. The path includes the query, so
  // "?source=platform" has to be part of it.
  QList<HttpRequest> sent(const QByteArray &method, const QString &path) const {
    QList<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r) == path) out << r;
    return out;
  }
};

// A record whose gender, status and section are none of the pickers' choices. It is shared by the
// tests, which change a copy of it.
const Json kStudent{{"id", "s9"}, {"admission_no", "A-9"}, {"first_name", "Asha"}, {"last_name", "Rao"},
                    {"gender", "Male"}, {"status", "alumni"}, {"section_id", "gone"}, {"school_name", "Hill View"}};

TEST_F(Roll, StudentEditSendsBackWhatItCouldNotShow) {
  sw.fake->reply("PATCH", u"/api/erp/students/s9"_s, 200, Json::object());
  auto *form = show(new PlatformStudentFormScreen(kStudent));
  // values outside the lists show as "—", "Unassigned" and "Active", and stay as stored
  EXPECT_EQ(form->findChild<KvPicker *>(u"genderPicker"_s)->shownText(), u"—"_s);
  EXPECT_EQ(form->findChild<KvPicker *>(u"sectionPicker"_s)->shownText(), u"Unassigned"_s);
  EXPECT_EQ(form->findChild<KvPicker *>(u"statusPicker"_s)->shownText(), u"Active"_s);
  EXPECT_TRUE(e2e::shownTexts(form).contains(u"A-9 · admission number cannot be changed"_s));
  // Clearing a field that had a value is a real change, and it is sent as null rather than as an
  // empty string or not at all.
  form->findChild<QLineEdit *>(u"last_name"_s)->clear();
  run(form->save());
  ASSERT_EQ(sent("PATCH", u"/api/erp/students/s9"_s).size(), 1);
  // The whole body is compared, key order included. Gender, section and status go back as stored
  // although the pickers show other words; the absent birth date and roll number go as null, and
  // the admission number is not sent.
  EXPECT_EQ(FakeTransport::bodyOf(sent("PATCH", u"/api/erp/students/s9"_s)[0]).dump(),
            R"({"first_name":"Asha","last_name":null,"gender":"Male","date_of_birth":null,"roll_no":null,)"
            R"("section_id":"gone","status":"alumni"})");
  EXPECT_EQ(lastSnack(), u"Student updated"_s);
}

TEST_F(Roll, TheBirthDateIsADayControlAndAStoredValueThatIsNoDayGoesBackAsItWas) {
  sw.fake->reply("PATCH", u"/api/erp/students/s9"_s, 200, Json::object());
  // Reads the birth date from the latest PATCH, because both forms in this test send to the same
  // path. At least one must have been sent before the call. The value is returned as a copy, so it
  // outlives the temporary body.
  const auto sentBirth = [&] { return FakeTransport::bodyOf(sent("PATCH", u"/api/erp/students/s9"_s).back())["date_of_birth"]; };
  Json odd = kStudent;
  odd["date_of_birth"] = "sometime in 2012";
  auto *form = show(new PlatformStudentFormScreen(odd));
  auto *birth = form->findChild<DateControl *>(u"date_of_birth"_s);
  ASSERT_TRUE(birth);
  // The control shows the stored words as they are, so the user sees that there is a value even
  // though it is no date.
  EXPECT_TRUE(birth->text().contains(u"sometime in 2012"_s)) << birth->text().toStdString();
  run(form->save());
  EXPECT_EQ(sentBirth(), "sometime in 2012");

  Json dated = kStudent;
  dated["date_of_birth"] = "2012-06-14";
  auto *second = show(new PlatformStudentFormScreen(dated));
  birth = second->findChild<DateControl *>(u"date_of_birth"_s);
  ASSERT_TRUE(birth);
  EXPECT_EQ(birth->value(), QDate(2012, 6, 14));
  // Moving the date by one day shows that the sent value comes from the control and not from the
  // stored record.
  birth->setValue(QDate(2012, 6, 15));
  run(second->save());
  EXPECT_EQ(sentBirth(), "2012-06-15");
}

TEST_F(Roll, RequiredFieldsAndRefusalsKeepTheForm) {
  // Built without a record, the form adds a student with a POST; built with one, it edits that
  // student with a PATCH.
  auto *add = show(new PlatformStudentFormScreen);
  add->findChild<QLineEdit *>(u"first_name"_s)->setText(u"Asha"_s);
  // The admission number is still empty, so save() ends with the message and no request leaves.
  run(add->save());
  EXPECT_EQ(add->errorText(), u"Admission No and first name are required."_s);
  EXPECT_TRUE(sent("POST", u"/api/erp/students?source=platform"_s).isEmpty());

  sw.fake->reply("POST", u"/api/erp/students?source=platform"_s, 409, Json{{"detail", "A-1 already exists."}});
  add->findChild<QLineEdit *>(u"admission_no"_s)->setText(u" A-1 "_s);
  run(add->save());
  ASSERT_EQ(sent("POST", u"/api/erp/students?source=platform"_s).size(), 1);
  // The number is trimmed for sending. Unlike the edit form, which sends null for an empty field,
  // the add form leaves empty fields out of the body.
  EXPECT_EQ(FakeTransport::bodyOf(sent("POST", u"/api/erp/students?source=platform"_s)[0]).dump(),
            R"({"admission_no":"A-1","first_name":"Asha"})");
  EXPECT_EQ(add->errorText(), u"A-1 already exists."_s);
  // The field keeps the spaces as typed, so a refusal changes nothing the user entered. With
  // saving() false again, the form can be sent once more.
  EXPECT_EQ(add->findChild<QLineEdit *>(u"admission_no"_s)->text(), u" A-1 "_s);
  EXPECT_FALSE(add->saving());

  // A first name of one space counts as empty, so the required check works on the trimmed text.
  auto *staff = show(new PlatformStaffFormScreen(Json{{"id", "e1"}, {"first_name", " "}}));
  run(staff->save());
  EXPECT_EQ(staff->errorText(), u"First name is required."_s);
}

TEST_F(Roll, AnEmployeeOnLeaveStaysOnLeave) {
  sw.fake->reply("PATCH", u"/api/erp/staff/e1"_s, 200, Json::object());
  auto *form = show(new PlatformStaffFormScreen(Json{{"id", "e1"}, {"employee_no", "E-1"}, {"first_name", "Ravi"},
                                                    {"designation", ""}, {"email", "r@x.in"}, {"status", "on_leave"}}));
  EXPECT_EQ(form->findChild<KvPicker *>(u"statusPicker"_s)->shownText(), u"On leave"_s);
  EXPECT_FALSE(form->findChild<QLineEdit *>(u"employee_no"_s)); // the edit form shows nothing of the number
  form->findChild<QLineEdit *>(u"email"_s)->clear();
  run(form->save());
  ASSERT_EQ(sent("PATCH", u"/api/erp/staff/e1"_s).size(), 1);
  // The stored leave goes back unchanged. The empty designation is sent as "Teacher", the cleared
  // email and the absent last name and phone as null, and the employee number is not part of the
  // body.
  EXPECT_EQ(FakeTransport::bodyOf(sent("PATCH", u"/api/erp/staff/e1"_s)[0]).dump(),
            R"({"first_name":"Ravi","last_name":null,"designation":"Teacher","email":null,"phone":null,"status":"on_leave"})");
  EXPECT_EQ(lastSnack(), u"Staff member updated"_s);
}

TEST_F(Roll, StudentRecordShowsItsFailuresPlainly) {
  Json row = kStudent;
  row["date_of_birth"] = "not a date";
  // Profile keys become labels whether they use underscores or capitals: blood_group reads "Blood
  // group" and hasAllergy "Has allergy". True reads "Yes", and the empty notes entry gets no line.
  row["profile"] = Json{{"blood_group", "B+"}, {"hasAllergy", true}, {"notes", ""}};
  sw.fake->reply("GET", u"/api/erp/students/s9"_s, 500, Json{{"detail", "down"}});
  // A successful reply that is an object instead of a list is treated as no guardians, so the page
  // says "None linked".
  sw.fake->reply("GET", u"/api/erp/students/s9/guardians"_s, 200, Json{{"first_name", "not a list"}});
  auto *page = show(new PlatformStudentDetailScreen(row));
  // The texts are read after loading has ended; before that, the failure lines might not be there
  // yet.
  ASSERT_TRUE(e2e::waitUntil([&] { return !page->loading(); }));
  settle(2);
  const QStringList texts = e2e::shownTexts(page);
  for (const QString &t : {u"Could not refresh this record — showing the version from the list."_s, u"None linked"_s,
                           u"not a date"_s, u"Hill View"_s, u"No login — add them in Members & Access"_s, u"Blood group"_s,
                           u"Has allergy"_s, u"Yes"_s})
    EXPECT_TRUE(texts.contains(t)) << t.toStdString();
  EXPECT_FALSE(texts.contains(u"Notes"_s));

  // another student, so no reply of the first one is read from the cache
  row["id"] = "s8";
  // The reply replaces the row passed in and is not merged with it: the row still carries a
  // profile, but the reply has none, so the page says "Nothing recorded". The reply's user_id
  // takes the place of the no-login line.
  sw.fake->reply("GET", u"/api/erp/students/s8"_s, 200, Json{{"id", "s8"}, {"first_name", "Asha"}, {"user_id", "u-7"}});
  // A refused guardians read shows the server's own words, unlike the malformed list above.
  sw.fake->reply("GET", u"/api/erp/students/s8/guardians"_s, 422, Json{{"detail", "Not yours."}});
  auto *fresh = show(new PlatformStudentDetailScreen(row));
  ASSERT_TRUE(e2e::waitUntil([&] { return !fresh->loading(); }));
  settle(2);
  const QStringList after = e2e::shownTexts(fresh);
  EXPECT_FALSE(after.contains(u"Could not refresh this record — showing the version from the list."_s));
  EXPECT_TRUE(after.contains(u"Not yours."_s));
  EXPECT_TRUE(after.contains(u"u-7"_s));
  EXPECT_TRUE(after.contains(u"Nothing recorded"_s));
}

} // namespace
} // namespace kavrel::superadmin
