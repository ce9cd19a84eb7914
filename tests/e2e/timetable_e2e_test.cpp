// The principal's timetable against the stand-in: the first section's week from the demo
// school, one period changed and its teacher taken off, the week laid out again by the server, the
// CSV exported and the week printed on one page; then the ID card template saved and read back.
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/id_cards/id_card_template_screen.h"
#include "features/timetable/generate_week_sheet.h"
#include "features/timetable/slot_sheet.h"
#include "features/timetable/timetable_screen.h"
#include "features/timetable/week_grid.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QCheckBox>
#include <QPdfDocument>
#include <QBuffer>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Drives two of the principal's screens end to end and reads the results from the screen, the fake
// plugins or the server. open() shows a screen and waits for its first load, and sheet() then
// finds the dialog that an action brings up. Both share one load counter, raised by success and
// failure alike: a test notes its value, acts, and waits for it to grow.
class TimetableE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal");
    // The cache is static and would carry over from an earlier test in the same process.
    ErpApi::clearCache();
  }
  // W must be a LoadingScreen. The signals are connected before show() so that a quick load is not
  // missed, and a failed load also ends the wait, so callers check error() themselves.
  template <typename W> W *open(W *screen) {
    loads = 0;
    QObject::connect(screen, &LoadingScreen::loaded, screen, [this] { ++loads; });
    QObject::connect(screen, &LoadingScreen::failed, screen, [this] { ++loads; });
    // setParent() hides a widget, so show() has to come after it; the window also becomes the
    // screen's owner.
    screen->setParent(&window);
    screen->resize(window.size());
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return loads > 0; }));
    return screen;
  }
  // Polls until a visible dialog of type D exists and gives null if none appears in time.
  template <typename D> D *sheet() {
    D *found = nullptr;
    waitUntil([&] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<D *>(w); d && d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }
  test::FakePlugins fakes;
  int loads = 0;
};

TEST_F(TimetableE2e, ChangeACellLayOutTheWeekExportAndPrint) {
  auto *screen = open(new timetable::TimetableScreen);
  ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
  ASSERT_TRUE(screen->chosen());
  ASSERT_TRUE(screen->grid());
  const QString label = screen->chosenLabel();
  EXPECT_FALSE(label.isEmpty());
  const auto &week = screen->grid()->week();
  ASSERT_FALSE(week.periods.empty());
  int lessons = 0;
  for (const auto &[at, cell] : week.cells) lessons += cell.kind == timetable::WeekCell::Kind::lesson ? 1 : 0;
  EXPECT_GT(lessons, 30); // the demo school's section has a full week

  // Monday's first period gets another subject
  int row = 0;
  while (row < int(week.periods.size()) && week.periods[size_t(row)] != 1) ++row;
  // row is an index into the grid's rows while 1 is a period number: activate() takes the former,
  // week.at() the latter. Without a period 1, row ends at the size and the test stops here.
  ASSERT_LT(row, int(week.periods.size()));
  const timetable::WeekCell before = week.at(0, 1);
  ASSERT_EQ(before.kind, timetable::WeekCell::Kind::lesson);
  screen->grid()->activate(0, row);
  auto *edit = sheet<timetable::SlotSheet>();
  ASSERT_TRUE(edit);
  QString other;
  for (const Json &s : screen->refs().subjects)
    if (textOf(s["id"]) != *edit->subject()) other = textOf(s["id"]);
  edit->chooseSubject(other);
  edit->chooseTeacher(std::nullopt);
  // Noted before the click, so that only a load finishing after it can end the wait.
  int at = loads;
  edit->findChild<QPushButton *>(u"slotSave"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return loads > at; }));
  const timetable::WeekCell after = screen->grid()->week().at(0, 1);
  EXPECT_EQ(after.title, screen->refs().subjectNames.value(other));
  EXPECT_EQ(after.teacher, u"Unassigned"_s); // the teacher was taken off, not kept

  // the server lays out the whole week again in place of the old one
  screen->layOutWeek(true);
  auto *gen = sheet<timetable::GenerateWeekSheet>();
  ASSERT_TRUE(gen);
  ASSERT_TRUE(gen->offersReplace());
  gen->findChild<QCheckBox *>(u"replaceWeek"_s)->setChecked(true);
  at = loads;
  gen->findChild<QPushButton *>(u"generate"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return loads > at; })) << lastSnack().toStdString();
  EXPECT_TRUE(lastSnack().startsWith(u"Generated 48 periods from "_s)) << lastSnack().toStdString();
  int generated = 0;
  for (const Json &s : screen->slots())
    if (!s.value("is_break", false)) ++generated;
  EXPECT_EQ(generated, 48);

  // export and print
  test::run(screen->exportWeek());
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared[0].fileName, label + u".csv"_s);
  EXPECT_TRUE(fakes.share->shared[0].bytes.startsWith("Day,Period,Time,Subject,Teacher\nMonday,1,08:00"));
  test::run(screen->printWeek());
  ASSERT_EQ(fakes.printing->printed.size(), 1u);
  EXPECT_EQ(fakes.printing->printed[0].second, label + u" — Weekly Timetable"_s);
  // The buffer reads the recorded bytes in place, and being declared before doc it outlives the
  // document that loads from it.
  QBuffer pdf(&fakes.printing->printed[0].first);
  pdf.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&pdf);
  EXPECT_EQ(doc.pageCount(), 1);
}

TEST_F(TimetableE2e, TheIdCardTemplateIsSavedAndReadBack) {
  auto *screen = open(new school_config::IdCardTemplateScreen);
  ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
  screen->setFields(school_config::toggleIdField(screen->fields(), u"address"_s));
  ASSERT_TRUE(test::run(screen->save()));
  auto *again = open(new school_config::IdCardTemplateScreen);
  ASSERT_FALSE(again->error());
  EXPECT_EQ(again->fields(), screen->fields());
  // The preset sets the theme but must leave the fields alone: the stored template has the corner
  // theme and still the address field switched on.
  test::run(again->applyPreset(school_config::idCardPresets()[0]));
  const auto stored = test::run(ErpApi(app->session().client.fresh()).setting(u"id_card_template"_s));
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["value"]["theme"], "corner");
  EXPECT_EQ((*stored)["value"]["fields"][5], Json({{"key", "address"}, {"on", true}}));
}

} // namespace
