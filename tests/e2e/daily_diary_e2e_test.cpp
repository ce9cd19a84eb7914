// The staff daily diary against the stand-in: the teacher writes for a free day, sees it sent and
// standing in the way of a second one, cannot move an entry onto a taken day, and deletes it;
// the office counts the entries of its session.
#include "core/academic/json_read.h"
#include "core/messaging/daily_diary.h"
#include "core/values/clock.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/snack.h"
#include "features/messages/daily_diary_screen.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;
using messages::DailyDiaryScreen;

namespace {

QDialog *visibleDialog(const QString &name) {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

class DailyDiaryE2e : public SignedInTest {
protected:
  DailyDiaryScreen *open(bool forTeacher) {
    auto *screen = new DailyDiaryScreen(forTeacher, &window);
    screen->resize(window.size());
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
    return screen;
  }
};

TEST_F(DailyDiaryE2e, TeacherWritesAFreeDayAndCannotMoveAnEntryOntoATakenOne) {
  signIn("teacher");
  DailyDiaryScreen *screen = open(true);
  // the seeded diary of a section the teacher teaches
  QSet<QString> taught;
  for (const Json &s : screen->sections()) taught.insert(academic::textAt(s, "id"));
  const auto it = std::find_if(screen->entries().begin(), screen->entries().end(),
                               [&](const Json &e) { return taught.contains(academic::textAt(e, "section_id")); });
  ASSERT_NE(it, screen->entries().end());
  const Json seeded = *it;
  ASSERT_TRUE(seeded["can_edit"].get<bool>());
  const QString section = academic::textAt(seeded, "section_id");
  const QString taken = academic::textAt(seeded, "date");
  QString classId;
  for (const Json &s : ApiClient::items(test::run(app->session().client.get(u"/api/erp/sections"_s))))
    if (academic::textAt(s, "id") == section) classId = academic::textAt(s, "class_id");
  ASSERT_FALSE(classId.isEmpty());

  // a day already written shows the entry in the way instead of the text field
  screen->chooseClass(classId);
  screen->chooseSection(section);
  screen->chooseDate(taken);
  ASSERT_TRUE(screen->duplicate());
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Open it to update"_s); }));

  // a free day takes a new entry; blanks only are refused first
  const QString free = Clock::today().addDays(-20).toString(u"yyyy-MM-dd"_s);
  screen->chooseDate(free);
  EXPECT_FALSE(screen->duplicate());
  screen->diaryField()->setPlainText(u"   "_s);
  test::run(screen->save());
  EXPECT_EQ(screen->formError(), u"Please write the daily diary."_s);
  screen->diaryField()->setPlainText(u"Maths: long division. Bring the workbook."_s);
  test::run(screen->save());
  EXPECT_TRUE(lastSnack().startsWith(u"Daily diary saved and sent to "_s)) << screen->formError().toStdString();
  ASSERT_TRUE(waitUntil([&] { return screen->duplicate().has_value(); })); // the choice stays, so it is now in the way
  const Json mine = *screen->duplicate();
  EXPECT_EQ(academic::textAt(mine, "diary"), u"Maths: long division. Bring the workbook."_s);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(fmtDiaryDate(free) + u" · "_s + academic::textAt(mine, "class_name") +
                                                                 u" - Section "_s + academic::textAt(mine, "section_name")); }));

  // moving it onto the seeded day is refused before anything is sent
  const size_t before = screen->entries().size();
  screen->open(mine);
  screen->chooseDate(taken);
  test::run(screen->save());
  EXPECT_EQ(screen->formError(), u"This class already has a diary for that day. Open it to update it."_s);
  EXPECT_EQ(screen->entries().size(), before);

  // deleting the entry being edited leaves edit mode
  auto done = screen->remove(mine);
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"confirmDialog"_s) != nullptr; }));
  visibleDialog(u"confirmDialog"_s)->findChild<QPushButton *>(u"confirmOk"_s)->click();
  test::run(std::move(done));
  EXPECT_EQ(lastSnack(), u"Diary entry deleted"_s);
  EXPECT_FALSE(screen->editing());
  EXPECT_EQ(screen->entries().size(), before - 1);
}

TEST_F(DailyDiaryE2e, TheOfficeWritesForAnySectionOfItsSession) {
  signIn("principal");
  DailyDiaryScreen *screen = open(false);
  ASSERT_FALSE(screen->entries().empty());
  EXPECT_EQ(screen->shownEntries().size(), screen->entries().size()); // seeded entries name no session: in every one
  const Json section = ApiClient::items(test::run(app->session().client.get(u"/api/erp/sections"_s))).back();
  screen->chooseClass(academic::textAt(section, "class_id"));
  screen->chooseSection(academic::textAt(section, "id"));
  screen->chooseDate(Clock::today().addDays(-30).toString(u"yyyy-MM-dd"_s));
  screen->diaryField()->setPlainText(u"Assembly on road safety."_s);
  test::run(screen->save());
  EXPECT_TRUE(lastSnack().startsWith(u"Daily diary saved and sent to "_s)) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return screen->duplicate().has_value(); }));
  EXPECT_TRUE(screen->duplicate()->contains("session"));
  EXPECT_TRUE(waitUntil([&] {
    return shownTexts(screen).contains(u"Diary Entries · "_s + QString::number(screen->shownEntries().size()));
  }));
}

} // namespace
