// The demo college's quality and alumni records against the stand-in: the teacher accepts an
// exam duty, which its card then shows; the principal saves the institution's year established
// and reads it back; a graduate's record corrected in the directory reads back in it; and the
// demo student, not yet graduated, is told when the record opens.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/college/aishe_screen.h"
#include "features/college/alumni_screens.h"
#include "features/college/college_extras_module.h"
#include "features/college/exam_duties_screen.h"
#include "features/college/form_text.h"
#include "features/college/naac_screen.h"
#include "features/common/snack.h"

#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class CollegeQualityE2e : public SignedInTest {
protected:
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
    return waitUntil([&] { return s->state() != LoadingScreen::State::loading && !s->busy(); });
  }
};

} // namespace

TEST_F(CollegeQualityE2e, TheTeacherAcceptsAnInvitedDuty) {
  signIn("college-teacher", true);
  auto *s = open<college_extras::ExamDutiesScreen>("teacher", "/college/duties");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled) << shownTexts(s).join(u" | "_s).toStdString();
  ASSERT_TRUE(waitUntil([&] { return s->findChild<QPushButton *>(u"accept_duty-1"_s) != nullptr; }))
      << shownTexts(s).join(u" | "_s).toStdString();
  test::run(s->respond(u"duty-1"_s, true));
  EXPECT_TRUE(lastSnack().endsWith(u": accepted"_s)) << lastSnack().toStdString();
  ASSERT_TRUE(settled(s));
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
  const Json row = s->rows().front();
  auto *sheet = new college_extras::AlumnusEditSheet(row, s);
  sheet->fields()->field("city")->setText(u"Chennai"_s);
  QPointer<college_extras::AlumnusEditSheet> guard(sheet);
  test::run(sheet->submitForm());
  ASSERT_TRUE(guard);
  EXPECT_EQ(guard->value().value_or(QVariant()).toString(), college_core::str(college_core::at(row, "name")) + u": record saved"_s);
  guard->deleteLater();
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
  EXPECT_TRUE(s->saveButton()->isHidden());
}
