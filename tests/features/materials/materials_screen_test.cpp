// The sheets of the course materials screen without a service: who-sees-it choices and their
// line, and the upload sheet's pick rules.
#include "features/materials/class_share_field.h"
#include "features/materials/material_upload_sheet.h"
#include "features/materials/materials_screen.h"
#include "support/fake_plugins.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::materials;

namespace {

// The teacher owns s1 and s2 but not s3, though s3 has a label. The sections are listed out of
// label order, so a field that kept this order or offered s3 would fail the comparison below.
TeacherSections sections() {
  TeacherSections t;
  t.sections = {Json{{"id", "s3"}}, Json{{"id", "s1"}}, Json{{"id", "s2"}}};
  t.labels = {{u"s1"_s, u"5-A"_s}, {u"s2"_s, u"4-B"_s}, {u"s3"_s, u"6-C"_s}};
  t.own = {u"s1"_s, u"s2"_s};
  return t;
}

// Reads the rows from top to bottom, so comparing the result checks their order as well as their
// texts.
QStringList choices(const ClassShareField &f) {
  QStringList out;
  for (int i = 0; i < f.box()->count(); ++i) out << f.box()->itemText(i);
  return out;
}

} // namespace

struct MaterialSheets : test::WithFakePlugins {};

TEST_F(MaterialSheets, WhoSeesItOffersTheTaughtSectionsByLabel) {
  // No sections at all means they are still loading, which is told apart from a loaded list with
  // nothing of the teacher's own.
  ClassShareField loading(std::nullopt, QString(), {});
  EXPECT_EQ(choices(loading), QStringList{u"Only me (not shared with a class)"_s});
  EXPECT_EQ(loading.hint(), u"Loading your classes…");

  TeacherSections none = sections();
  // The school's sections remain and just the teacher's own are cleared, so the hint must depend
  // on the latter.
  none.own.clear();
  ClassShareField untaught(none, QString(), {});
  EXPECT_EQ(untaught.hint(), u"No class is assigned to you yet, so only you see it.");

  QString picked;
  ClassShareField field(sections(), QString(), [&picked](QString id) { picked = std::move(id); });
  EXPECT_EQ(choices(field), (QStringList{u"Only me (not shared with a class)"_s, u"4-B"_s, u"5-A"_s}));
  EXPECT_EQ(field.hint(), u"No student sees it.");
  // Qt emits activated for a user's choice but not for setCurrentIndex, so the test emits it by
  // hand. Row 0 is "only me", row 1 is 4-B and row 2 is 5-A, hence the id s1.
  field.box()->setCurrentIndex(2);
  Q_EMIT field.box()->activated(2);
  EXPECT_EQ(picked, u"s1");
  EXPECT_EQ(field.hint(), u"Students of this class see it under Study Material.");

  // shared with a section the teacher does not teach: the drop-down shows "only me", the line
  // still says students see it
  ClassShareField other(sections(), u"s3"_s, {});
  EXPECT_EQ(other.box()->currentIndex(), 0);
  EXPECT_EQ(other.hint(), u"Students of this class see it under Study Material.");
}

TEST_F(MaterialSheets, UploadSheetKeepsAnEarlierPickAfterARefusal) {
  // The host is declared first so that it outlives the sheet, as locals are destroyed in reverse
  // order.
  QWidget host;
  MaterialUploadSheet sheet(u"lesson_plan"_s, sections(), &host);
  EXPECT_FALSE(sheet.canUpload());
  // The first pick fills the empty title with the file name less its last extension, which is
  // enough to allow the upload.
  sheet.offer(u"fractions.week1.pdf"_s, QByteArray("%PDF-1.4 x"));
  EXPECT_EQ(sheet.titleField()->text(), u"fractions.week1");
  EXPECT_TRUE(sheet.canUpload());
  // A refused file must not replace the accepted one, so the button still names the PDF.
  sheet.offer(u"tool.exe"_s, QByteArray("MZ"));
  EXPECT_TRUE(sheet.fileButton()->text().startsWith(u"fractions.week1.pdf · "_s));
  // a typed title stays when another file is picked
  sheet.titleField()->setText(u"Week one"_s);
  // Seven characters of content give the 7 B on the button, which shows that the new file was
  // taken although the title was kept.
  sheet.offer(u"notes.md"_s, QByteArray("# notes"));
  EXPECT_EQ(sheet.titleField()->text(), u"Week one");
  EXPECT_EQ(sheet.fileButton()->text(), u"notes.md · 7 B");
  // A title of blanks counts as missing, so the upload is off even with a file held.
  sheet.titleField()->setText(u"   "_s);
  EXPECT_FALSE(sheet.uploadButton()->isEnabled());
}

#include "features/common/common_fixture.h"
#include "features/common/loading_screen.h"

#include <QLabel>

namespace {

// The shelf under its filters: a failed read is said with a retry while the category stays to
// choose; an empty shelf and a search that matches nothing each say so in their own words.
TEST(MaterialsShelf, SaysAFailedReadAnEmptyShelfAndNoMatch) {
  // The window is declared before the screen is made and outlives it, since the screen is deleted
  // at the end of the test.
  test::ScopedWindow sw;
  sw.signIn(1, "teacher");
  const QString lessons = u"/api/erp/course-materials?category=lesson_plan&mine_only=true"_s;
  sw.fake->reply("GET", lessons, 503, Json{{"detail", "down"}});
  auto *screen = new MaterialsScreen(u"lesson_plan"_s, &sw.window);
  screen->resize(1000, 800);
  sw.window.resize(1000, 800);
  sw.window.show();
  screen->show();
  // Waits for the first load in at most 100 short rounds, so a load that hangs ends in a failed
  // check instead of a stuck test.
  for (int i = 0; i < 100 && screen->busy(); ++i) test::settle(2);
  ASSERT_EQ(screen->error(), std::optional<QString>(u"Could not load the materials."_s));
  auto *panel = screen->findChild<LoadingScreen *>();
  ASSERT_TRUE(panel);
  auto *retry = panel->findChild<QPushButton *>(u"retry"_s);
  // isVisibleTo asks about visibility relative to the screen, so the answer doesn't hang on the
  // window really being on display.
  ASSERT_TRUE(retry && retry->isVisibleTo(screen));
  EXPECT_EQ(retry->text(), u"Pull down to try again");
  EXPECT_TRUE(screen->findChild<QWidget *>(u"materialCategory"_s)->isVisibleTo(screen));

  // The reply is swapped before the click, so that the retry reads an empty list. The old error
  // must then be gone, or the shelf would show a failure over a good reply.
  sw.fake->reply("GET", lessons, 200, Json{{"items", Json::array()}});
  retry->click();
  for (int i = 0; i < 100 && screen->busy(); ++i) test::settle(2);
  EXPECT_FALSE(screen->error());
  ASSERT_EQ(panel->state(), LoadingScreen::State::empty);
  EXPECT_EQ(panel->findChild<QLabel *>(u"loadEmptyTitle"_s)->text(), u"No lesson plans yet");

  sw.fake->reply("GET", lessons, 200,
                 Json{{"items", Json::array({Json{{"id", "m1"}, {"title", "Fractions"}, {"file_name", "fractions.pdf"}}})}});
  // The load is run to its end here, so the state can be checked without a waiting loop.
  test::run(screen->load());
  EXPECT_EQ(panel->state(), LoadingScreen::State::filled);
  ASSERT_EQ(screen->filtered().size(), 1u);
  // The search works on the rows already held: the state is checked straight after it, with no
  // wait for the service. Clearing it brings the one row back.
  screen->setSearch(u"volcano"_s);
  ASSERT_EQ(panel->state(), LoadingScreen::State::empty);
  EXPECT_EQ(panel->findChild<QLabel *>(u"loadEmptyTitle"_s)->text(), u"Nothing matches");
  screen->setSearch(QString());
  EXPECT_EQ(panel->state(), LoadingScreen::State::filled);
  delete screen;
}

} // namespace
