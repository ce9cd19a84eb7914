// The structural set-up against the stand-in: the demo school's year, holidays and classes are
// shown, a year is duplicated, a class with its sections and teacher is saved in one run, a
// removal the server refuses is listed, and the checklist reads what is saved.
#include "core/app_state.h"
#include "core/registry/module_registry.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/setup/academic_year_setup_screen.h"
#include "features/setup/classes_setup_screen.h"
#include "features/setup/holidays_screen.h"
#include "features/setup/hostel_setup_screen.h"
#include "features/setup/houses_setup_screen.h"
#include "features/setup/setup_checklist_screen.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Loads counts every load that ends, well or badly, so a failing screen ends a wait at once
// instead of running into the time limit. That is why the tests look at error() after opening a
// screen.
class SetupE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    signIn("principal");
  }
  // The signals are connected before show, so a load that showing the screen sets off is counted.
  // Screens opened earlier stay connected to the same counter, so wait for their reloads to end
  // before opening another. The window becomes the parent and frees the screen. A method that
  // returns a value cannot use ASSERT, hence EXPECT.
  template <typename W> W *open(W *screen) {
    loads = 0;
    QObject::connect(screen, &LoadingScreen::loaded, screen, [this] { ++loads; });
    QObject::connect(screen, &LoadingScreen::failed, screen, [this] { ++loads; });
    screen->setParent(&window);
    screen->resize(window.size());
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return loads > 0; }));
    return screen;
  }
  // Waits for the next load to end.
  bool reloaded(int before) {
    // Take `before` ahead of the action: a load that ended inside the action would otherwise
    // already be in the number, and the wait would look for one more.
    return waitUntil([&] { return loads > before; });
  }
  int loads = 0;
};

TEST_F(SetupE2e, YearsHolidaysClassesAndTheChecklist) {
  auto *years = open(new setup::AcademicYearSetupScreen);
  ASSERT_FALSE(years->error()) << years->error()->toStdString();
  ASSERT_TRUE(years->currentYear());
  EXPECT_EQ(years->currentYear()->label, u"2026-27"_s);
  EXPECT_EQ(years->currentYear()->terms.size(), 2u);
  EXPECT_EQ(years->currentYear()->workingDays, 260);
  EXPECT_EQ(years->holidays().size(), 13u);
  int before = loads;
  years->duplicate(*years->currentYear());
  ASSERT_TRUE(reloaded(before));
  EXPECT_EQ(lastSnack(), u"Session duplicated ✓"_s);
  ASSERT_EQ(years->years().size(), 2u);
  // If no year has the copied label, this stays default-made and the status check below fails.
  setup::AyYear copy;
  for (const setup::AyYear &y : years->years())
    if (y.label == u"2026-27 (Copy)"_s) copy = y;
  EXPECT_EQ(copy.status, u"Upcoming"_s);
  // The copy takes over the label with a suffix but no dates.
  EXPECT_EQ(copy.range, QString());
  before = loads;
  years->setCurrent(copy);
  ASSERT_TRUE(reloaded(before));
  EXPECT_EQ(years->currentYear()->id, copy.id); // the server keeps one current year
  EXPECT_EQ(years->shownYears().size(), 2u);

  auto *holidays = open(new setup::HolidaysScreen);
  EXPECT_EQ(holidays->holidays().size(), 13u);

  auto *classes = open(new setup::ClassesSetupScreen);
  ASSERT_FALSE(classes->error()) << classes->error()->toStdString();
  ASSERT_EQ(classes->draft().classes.size(), 12u);
  int sections = 0;
  for (const auto &c : classes->draft().classes) sections += int(c.sections.size());
  EXPECT_EQ(sections, 28);
  EXPECT_EQ(classes->draft().classes[1].name, u"Class 2"_s); // teaching order
  const auto teachers = classes->teacherOptions();
  ASSERT_FALSE(teachers.empty());
  // a section that still has students: the server refuses its removal
  const QString full = classes->draft().classes[1].sections[0].id;
  // This changes the draft only; the server hears of it at save. Index 1 is Class 2 and its first
  // section is Section A, which is how the failure below names it.
  classes->draft().removeSection(classes->draft().classes[1].id, full);
  // Nullopt means the draft took the class: two sections of 30 places each, both with the first
  // teacher.
  ASSERT_EQ(classes->draft().addClass(u"Nursery"_s, 30, 2, teachers[0].id), std::nullopt);
  classes->redraw();
  before = loads;
  classes->save();
  ASSERT_TRUE(reloaded(before));
  ASSERT_TRUE(classes->lastSave());
  // 1 + 2 + 2 = 5. The refused removal is not among them but stands in failures, and it did not
  // stop the rest of the run.
  EXPECT_EQ(classes->lastSave()->done, 5); // the class, two sections, two class teachers
  ASSERT_EQ(classes->lastSave()->failures.size(), 1u);
  EXPECT_EQ(classes->lastSave()->failures[0].item, u"Remove Section A of Class 2"_s);
  EXPECT_EQ(classes->lastSave()->failures[0].error, u"This section still has students. Move them to another section first."_s);
  // 12 classes and the new one make 13. Nursery comes before Class 1 in teaching order, so it is
  // at index 0 although it was added last.
  ASSERT_EQ(classes->draft().classes.size(), 13u);
  const auto &nursery = classes->draft().classes[0];
  EXPECT_EQ(nursery.name, u"Nursery"_s);
  ASSERT_EQ(nursery.sections.size(), 2u);
  EXPECT_EQ(nursery.sections[1].teacherId, teachers[0].id);
  EXPECT_EQ(nursery.sections[1].capacity, 30);
  // After the reload the draft matches the server again, so even the refused removal is no longer
  // waiting to be sent.
  EXPECT_TRUE(classes->draft().pending({}).isEmpty());
  // The result dialog is a top-level widget, not found under the screen, and is closed before the
  // checklist opens.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == u"saveResultDialog"_s) d->accept();

  auto *checklist = open(new setup::SetupChecklistScreen);
  EXPECT_FALSE(checklist->failed());
  ASSERT_FALSE(checklist->items().empty());
  // Starts false, so a checklist without this step fails just as one with the step still open.
  bool classesDone = false;
  for (const auto &item : checklist->items()) {
    if (item.label == u"Classes and sections"_s) classesDone = item.done;
    EXPECT_TRUE(moduleEntryFor(u"principal"_s, item.href)) << item.href.toStdString(); // every step opens somewhere
  }
  EXPECT_TRUE(classesDone);
}

TEST_F(SetupE2e, HousesAndTheHostelOverview) {
  auto *houses = open(new setup::HousesSetupScreen);
  ASSERT_FALSE(houses->error()) << houses->error()->toStdString();
  ASSERT_EQ(houses->houses().size(), 4u);
  // Copied by value, since the reload brings new figures and the checks below compare them with
  // the old ones.
  const setup::House first = houses->houses()[0];
  EXPECT_GT(first.members, 0);
  const int before = loads;
  houses->awardFifty(first);
  ASSERT_TRUE(reloaded(before));
  EXPECT_EQ(lastSnack(), u"House updated"_s);
  EXPECT_EQ(houses->houses()[0].points, first.points + 50);
  EXPECT_EQ(houses->houses()[0].members, first.members); // only the points were sent

  auto *hostel = open(new setup::HostelOverview);
  ASSERT_FALSE(hostel->error()) << hostel->error()->toStdString();
  ASSERT_EQ(hostel->blocks().size(), 3u);
  EXPECT_EQ(hostel->blocks()[0].occupied, 58);
  EXPECT_EQ(hostel->blocks()[2].status, u"Not set up"_s);
  EXPECT_EQ(hostel->wardens(), 2);
}

} // namespace
