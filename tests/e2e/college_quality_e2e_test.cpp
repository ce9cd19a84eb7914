// The demo college's quality and alumni records against the stand-in: the teacher accepts an
// exam duty, which its card then shows; the principal saves the institution's year established
// and reads it back; a graduate's record corrected in the directory reads back in it; the
// demo student, not yet graduated, is told when the record opens; and once her batch graduates
// she keeps one record, which the directory lists, the office corrects and a message reaches.
#include "e2e/desk_client.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/college/aishe_screen.h"
#include "features/college/alumni_screens.h"
#include "features/college/college_extras_module.h"
#include "features/college/exam_duties_screen.h"
#include "features/college/form_text.h"
#include "features/college/naac_screen.h"
#include "features/common/snack.h"

#include <QCheckBox>
#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class CollegeQualityE2e : public SignedInTest {
protected:
  // The cast tests the routing as well: if the role and address lead to no screen, or to one of
  // another type, the result is nullptr, which the callers assert on first. setParent() hides a
  // widget, so show() has to come after it.
  template <typename S> S *open(const char *role, const char *href) {
    auto *s = qobject_cast<S *>(college_extras::buildModuleScreen(QString::fromLatin1(role), QString::fromLatin1(href)));
    if (!s) return nullptr;
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    settled(s);
    return s;
  }
  static bool settled(LoadingScreen *s) {
    // Leaving the loading state is not enough, since a screen may already show something while it
    // still works. Any state other than loading counts as settled, a failed one too, hence the
    // separate checks for filled.
    return waitUntil([&] { return s->state() != LoadingScreen::State::loading && !s->busy(); });
  }
  template <typename S> static S *openAt(Desk &d, const char *role, const char *href) {
    auto *s = qobject_cast<S *>(college_extras::buildModuleScreen(QString::fromLatin1(role), QString::fromLatin1(href)));
    // The desk takes the place of the shared window here, so each screen is put up under the
    // account of its own desk.
    if (s) d.open(s);
    if (s) settled(s);
    return s;
  }
  static Json rowOf(const std::vector<Json> &rows, const QString &studentId) {
    // Gives a null Json when no row matches, which the caller tells apart with is_object(). Every
    // row needs a student_id, because reading a missing key of a const Json is undefined.
    for (const Json &r : rows)
      if (qs(r["student_id"]) == studentId) return r;
    return Json();
  }
};

} // namespace

TEST_F(CollegeQualityE2e, TheTeacherAcceptsAnInvitedDuty) {
  signIn("college-teacher", true);
  auto *s = open<college_extras::ExamDutiesScreen>("teacher", "/college/duties");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled) << shownTexts(s).join(u" | "_s).toStdString();
  // The button's object name ends in the duty's id, so this finds the card of that one duty while
  // it still waits for an answer.
  ASSERT_TRUE(waitUntil([&] { return s->findChild<QPushButton *>(u"accept_duty-1"_s) != nullptr; }))
      << shownTexts(s).join(u" | "_s).toStdString();
  test::run(s->respond(u"duty-1"_s, true));
  EXPECT_TRUE(lastSnack().endsWith(u": accepted"_s)) << lastSnack().toStdString();
  ASSERT_TRUE(settled(s));
  // An accepted duty can still be declined. Asking for the decline button as well matters, because
  // the accept button would also be missing if the whole card had gone.
  EXPECT_TRUE(waitUntil([&] {
    return s->findChild<QPushButton *>(u"accept_duty-1"_s) == nullptr && s->findChild<QPushButton *>(u"decline_duty-1"_s) != nullptr;
  }));
}

TEST_F(CollegeQualityE2e, ThePrincipalSavesTheYearEstablishedAndReadsItBack) {
  signIn("college", true);
  auto *naac = open<college_extras::NaacScreen>("principal", "/college/naac");
  ASSERT_TRUE(naac);
  ASSERT_EQ(naac->state(), LoadingScreen::State::filled) << shownTexts(naac).join(u" | "_s).toStdString();
  EXPECT_TRUE(waitUntil([&] { return shownTexts(naac).contains(u"Entered by the IQAC"_s); }));

  auto *s = open<college_extras::AisheScreen>("principal", "/college/aishe");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled) << shownTexts(s).join(u" | "_s).toStdString();
  EXPECT_EQ(s->years().size(), 3);
  ASSERT_TRUE(s->field(4));
  s->field(4)->setText(u"1992"_s);
  test::run(s->save());
  // The snack is waited for before the field is read, so the check below runs after the save has
  // reported success.
  EXPECT_TRUE(waitUntil([&] { return lastSnack() == u"Identification saved"_s; }));
  ASSERT_TRUE(settled(s));
  EXPECT_EQ(s->field(4)->text(), u"1992"_s);
}

TEST_F(CollegeQualityE2e, ACorrectedGraduateReadsBackInTheDirectory) {
  signIn("college", true);
  auto *s = open<college_extras::AlumniDirectoryScreen>("principal", "/college/alumni");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled) << shownTexts(s).join(u" | "_s).toStdString();
  ASSERT_FALSE(s->rows().empty());
  EXPECT_FALSE(s->writeButton()->isHidden());
  // A copy, so the name needed for the expected message does not depend on what the directory does
  // with its rows in the meantime.
  const Json row = s->rows().front();
  auto *sheet = new college_extras::AlumnusEditSheet(row, s);
  sheet->fields()->field("city")->setText(u"Chennai"_s);
  // Turns null if the sheet is destroyed while it submits, so the next assertion stops the test
  // before a dead sheet is read.
  QPointer<college_extras::AlumnusEditSheet> guard(sheet);
  test::run(sheet->submitForm());
  ASSERT_TRUE(guard);
  EXPECT_EQ(guard->value().value_or(QVariant()).toString(), college_core::str(college_core::at(row, "name")) + u": record saved"_s);
  // The deletion is left to the event loop, so events still under way for the sheet can finish
  // first.
  guard->deleteLater();
  // The sheet was made by hand and not through the directory's own button, so the test asks for
  // the new rows itself.
  test::run(s->reload());
  ASSERT_TRUE(settled(s));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"Chennai"_s); })) << shownTexts(s).join(u" | "_s).toStdString();
}

TEST_F(CollegeQualityE2e, TheStudentIsToldWhenTheRecordOpens) {
  signIn("college-student", true);
  auto *s = open<college_extras::MyAlumniRecordScreen>("student", "/college/alumni");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled) << shownTexts(s).join(u" | "_s).toStdString();
  EXPECT_TRUE(waitUntil([&] { return shownTexts(s).contains(u"Your alumni record opens when your batch graduates."_s); }));
  // isHidden() reads the button's own flag, so this does not depend on whether its parents are on
  // screen.
  EXPECT_TRUE(s->saveButton()->isHidden());
}

TEST_F(CollegeQualityE2e, AGraduateKeepsOneRecordThatTheDirectoryListsAndTheOfficeCorrects) {
  // Each desk has its own client and login, so the office can act between two reads of the student
  // without anyone signing in again.
  Desk office(standin.port(), "college"), student(standin.port(), "college-student");
  ApiClient &api = office.client();
  const QString me = qs(test::run(student.client().get(u"/api/erp/students/me/profile"_s))["student"]["id"]);
  const QString batch = qs(test::run(api.fresh().get(u"/api/erp/students/"_s + me))["section_id"]);
  // Taken before the batch graduates, as the starting point for the counts compared further down.
  const Json before = test::run(api.fresh().get(u"/api/erp/college/alumni"_s));
  // a graduate not yet made: the office's correction finds nobody
  EXPECT_EQ(failureOf(api.put(u"/api/erp/college/alumni/records/"_s + me, Json{{"consent", true}})).message, u"No such graduate."_s);
  QString said;
  // The number of steps left before graduation is not assumed: the batch is advanced until the
  // reply says it graduated. The text is tested before each request, so none is sent after that,
  // and the limit of eight ends the loop if graduation never comes.
  for (int k = 0; k < 8 && !said.contains(u"graduated"_s); ++k)
    said = qs(test::run(api.post(u"/api/erp/college/batches/"_s + batch + u"/advance"_s, Json::object()))["message"]);
  ASSERT_TRUE(said.endsWith(u" graduated with 12 students"_s)) << said.toStdString();

  // the graduate saves her record and reads it back
  auto *mine = openAt<college_extras::MyAlumniRecordScreen>(student, "student", "/college/alumni");
  ASSERT_TRUE(mine && mine->fields()) << shownTexts(mine).join(u" | "_s).toStdString();
  mine->fields()->chooseOccupation(u"employed"_s);
  mine->fields()->field("organisation")->setText(u"Infosys"_s);
  // The blanks around the city are deliberate: " Pune " has to read back as "Pune" after the
  // reload.
  mine->fields()->field("city")->setText(u" Pune "_s);
  // This tick is what raises the consent count by one and makes her the one person the batch
  // message reaches at the end.
  mine->fields()->consentBox()->setChecked(true);
  test::run(mine->save());
  EXPECT_TRUE(mine->saved());
  test::run(mine->reload());
  // fields() is asked for again after the reload instead of keeping an earlier pointer, which a
  // rebuilt form would leave dangling.
  ASSERT_TRUE(settled(mine) && mine->fields());
  EXPECT_EQ(mine->fields()->field("city")->text(), u"Pune"_s);
  EXPECT_EQ(mine->fields()->field("organisation")->text(), u"Infosys"_s);
  EXPECT_TRUE(mine->fields()->consentBox()->isChecked());

  // every graduate of the batch is a row of the directory, hers with what she saved; the seeded stay
  auto *dir = openAt<college_extras::AlumniDirectoryScreen>(office, "principal", "/college/alumni");
  ASSERT_TRUE(dir);
  const Json row = rowOf(dir->rows(), me);
  ASSERT_TRUE(row.is_object()) << shownTexts(dir).join(u" | "_s).toStdString();
  EXPECT_EQ(row["occupation_label"], "Employed");
  EXPECT_TRUE(row["updated_by_self"].get<bool>());
  EXPECT_TRUE(waitUntil([&] { return shownTexts(dir).contains(u"Employed · Infosys"_s); })) << shownTexts(dir).join(u" | "_s).toStdString();
  EXPECT_TRUE(shownTexts(dir).contains(u"Kavya Menon"_s));
  const Json after = test::run(api.fresh().get(u"/api/erp/college/alumni"_s));
  // All 12 graduates join the directory, but just one has filled in a record, so alumni grows by
  // 12 while employed and consent grow by 1 each.
  EXPECT_EQ(after["summary"]["alumni"].get<int>(), before["summary"]["alumni"].get<int>() + 12);
  EXPECT_EQ(after["summary"]["employed"].get<int>(), before["summary"]["employed"].get<int>() + 1);
  EXPECT_EQ(after["summary"]["consent"].get<int>(), before["summary"]["consent"].get<int>() + 1);
  EXPECT_TRUE(std::any_of(after["batches"].begin(), after["batches"].end(), [&](const Json &b) { return qs(b["id"]) == batch; }));
  dir->setBatch(batch);
  ASSERT_TRUE(settled(dir));
  EXPECT_EQ(dir->rows().size(), 12u);

  // the office corrects the same record, and the graduate reads the correction
  auto *sheet = new college_extras::AlumnusEditSheet(row, dir);
  // The city is the one field changed. The organisation comes along from the row, and the last
  // check on it shows that the correction did not wipe it.
  sheet->fields()->field("city")->setText(u"Mysuru"_s);
  QPointer<college_extras::AlumnusEditSheet> guard(sheet);
  test::run(sheet->submitForm());
  ASSERT_TRUE(guard);
  EXPECT_EQ(guard->value().value_or(QVariant()).toString(), qs(row["name"]) + u": record saved"_s);
  guard->deleteLater();
  student.client().clearCache(); // the graduate's client may keep its last read for a while
  test::run(mine->reload());
  ASSERT_TRUE(settled(mine) && mine->fields());
  EXPECT_EQ(mine->fields()->field("city")->text(), u"Mysuru"_s);
  EXPECT_EQ(mine->fields()->field("organisation")->text(), u"Infosys"_s);

  // a message to the batch reaches the one graduate who agreed, in the app
  auto *write = new college_extras::WriteToAlumniSheet(college_core::rowsOf(after["batches"]), dir);
  // The sheet's choices come from the reply read after graduation, the one already checked to list
  // this batch.
  write->chooseBatch(batch);
  write->titleField()->setText(u"Alumni meet"_s);
  write->messageField()->setText(u"Join us on the campus in March."_s);
  QPointer<college_extras::WriteToAlumniSheet> sent(write);
  test::run(write->submitForm());
  ASSERT_TRUE(sent);
  // Twelve graduated but one agreed to be written to, so the sentence has to come out in the
  // singular.
  EXPECT_EQ(college_extras::sentSentence(sent->reply()), u"1 alumnus got it in the app."_s) << sent->reply().dump();
  sent->deleteLater();
}
