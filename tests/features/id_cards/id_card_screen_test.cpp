// The ID card printing screen on a scripted service: what it loads and shows, how the filters
// and choices narrow and change the cards, the CSV and the printed pages.
#include "core/api/erp_api.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "features/id_cards/id_card_screen.h"
#include "support/clock_guard.h"
#include "support/fake_plugins.h"
#include "support/json_literal.h"

#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::id_cards {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Scripted school of 45 students and three staff. The handler reads these members when a request
// arrives, so a test can change a status or the template between two screens.
struct IdPrint : test::WithFakePlugins {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  Json students = Json::array();
  Json staff = Json::array();
  int peopleStatus = 200;
  // The wave theme is there to be overridden by the print design; the two switches are what the
  // screen should take over.
  Json tmpl = J(R"({"value":{"theme":"wave","fields":[{"key":"name","on":true},{"key":"idNo","on":true}]}})");

  void SetUp() override {
    test::WithFakePlugins::SetUp();
    // The cache belongs to the class and not to an instance, so it is emptied to keep replies from
    // one test out of the next.
    ErpApi::clearCache();
    sw.signIn(1);
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString p = test::FakeTransport::pathOf(r);
      auto json = [](int status, const Json &j) { return test::Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (p.startsWith(u"/api/erp/settings/id_card_template"_s)) return json(200, tmpl);
      // The website is padded with spaces on purpose: the card data must show it trimmed.
      if (p.startsWith(u"/api/erp/settings/general"_s))
        return json(200, J(R"({"value":{"website":" www.gv.edu.in ","address":"4 Lake Rd","city":"Pune"}})"));
      if (p.startsWith(u"/api/erp/academic-years"_s))
        return json(200, J(R"({"items":[{"name":"2024-25"},{"name":"2025-26","is_current":true}]})"));
      if (p.startsWith(u"/api/erp/classes"_s)) return json(200, J(R"({"items":[{"id":"c5","name":"Class 5"}]})"));
      if (p.startsWith(u"/api/erp/sections"_s))
        return json(200, J(R"({"items":[{"id":"a","class_id":"c5","name":"A"},{"id":"b","class_id":"c5","name":"B"}]})"));
      // One status serves both people lists, so a test can fail them while the settings and class
      // reads still succeed.
      if (p.startsWith(u"/api/erp/students"_s)) return json(peopleStatus, Json{{"items", students}});
      if (p.startsWith(u"/api/erp/staff"_s)) return json(peopleStatus, Json{{"items", staff}});
      // Other requests get an empty list, so a read that these tests don't care about can't fail
      // the load.
      return json(200, Json{{"items", Json::array()}});
    };
    // 45 is more than the 40 cards previewed, which separates the preview limit from what is
    // counted and exported. Odd students have a roll number, even ones must fall back to the
    // admission number, and the first five sit in section a.
    for (int i = 1; i <= 45; ++i)
      students.push_back(Json{{"id", "s" + std::to_string(i)},
                              {"first_name", i == 1 ? "Asha" : "Pupil"},
                              {"last_name", std::to_string(i)},
                              {"admission_no", "ADM" + std::to_string(100 + i)},
                              {"roll_no", i % 2 ? Json(std::to_string(i)) : Json(nullptr)},
                              {"section_id", i <= 5 ? "a" : "b"},
                              {"profile", {{"fatherName", "Father " + std::to_string(i)}}}});
    staff = J(R"([{"id":"t1","employee_no":"E1","first_name":"Meera","designation":"Teacher","profile":{"department":"Maths"}},
                  {"id":"t2","employee_no":"E2","first_name":"Ravi","designation":"Clerk","profile":{"department":"Office"}},
                  {"id":"t3","employee_no":"E3","first_name":"Uma","designation":"Teacher","profile":{"department":"Science"}}])");
  }
  // The last snack is kept outside the fixture and would otherwise still be there for the next
  // test.
  void TearDown() override {
    clearLastSnack();
    test::WithFakePlugins::TearDown();
  }
  // The window becomes the parent and so the owner of the screen. Settling afterwards lets the
  // scripted replies arrive, so callers see a finished load, or a failed one.
  IdCardScreen *open(CardPopulation population, QSet<QString> ids = {}) {
    auto *screen = new IdCardScreen(population, std::move(ids));
    screen->setParent(&sw.window);
    screen->resize(1280, 800);
    sw.window.show();
    screen->show();
    settle(80);
    return screen;
  }
  // Gives the ids in the order in which the screen holds the cards, so comparisons check order as
  // well as membership.
  static QStringList ids(const IdCardScreen *s) {
    QStringList out;
    for (const IdCardPerson *c : s->visibleCards()) out << c->id;
    return out;
  }
};

TEST_F(IdPrint, StudentsLoadWithTheSchoolsSwitchesAndNarrowBySectionAndSearch) {
  IdCardScreen *screen = open(CardPopulation::student);
  ASSERT_FALSE(screen->error());
  ASSERT_EQ(screen->cards().size(), 45u);
  EXPECT_EQ(screen->countLine(), u"45 cards ready \u2014 Template 1"_s);
  // the first 40 are previewed, front and back each
  EXPECT_EQ(screen->findChildren<ScaledIdCard *>().size() - 12, 80) << "twelve design thumbnails besides";
  const IdCardPerson &asha = screen->cards().front();
  // The label joins two replies: the section's name and that of the class its class_id points to.
  EXPECT_EQ(asha.fields.value(u"classDesig"_s), u"Class 5 A"_s);
  // Comes from the year marked current, 2025-26, and not from the first one listed.
  EXPECT_EQ(asha.fields.value(u"validTill"_s), u"31 Mar 2026"_s);
  EXPECT_EQ(screen->cards()[1].fields.value(u"idNo"_s), u"ADM102"_s); // no roll number
  const IdCardData data = screen->dataOf(&asha);
  EXPECT_EQ(data.website, u"www.gv.edu.in"_s);
  EXPECT_EQ(data.schoolAddress, u"4 Lake Rd, Pune"_s);
  EXPECT_EQ(data.brand, u"Kavrel AI"_s);
  const IdCardTemplate t = screen->cardTemplate();
  EXPECT_EQ(t.theme, IdCardTheme::classic); // the print design, not the document's theme
  EXPECT_TRUE(t.on(u"idNo"_s));
  // Photo is missing from the stored list and is therefore off, although the defaults have it on.
  EXPECT_FALSE(t.on(u"photo"_s));

  screen->chooseClass(u"c5"_s);
  EXPECT_EQ(ids(screen).size(), 45); // a class alone narrows nothing
  // Section a holds the first five students.
  screen->chooseSection(u"a"_s);
  EXPECT_EQ(ids(screen), (QStringList{u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s, u"s5"_s}));
  screen->chooseClass(std::nullopt);
  EXPECT_EQ(ids(screen).size(), 45); // another class clears the section
  screen->setQuery(u"  ADM145 "_s);
  // ADM145 is the admission number of s45, found after the spaces are trimmed.
  EXPECT_EQ(ids(screen), QStringList{u"s45"_s});
  EXPECT_EQ(screen->countLine(), u"1 card ready \u2014 Template 1"_s);
  screen->setQuery(u"nobody"_s);
  EXPECT_TRUE(screen->visibleCards().empty());
  // Earlier notes may still be children of the screen, so the last one is read.
  auto notes = screen->findChildren<Note *>();
  ASSERT_FALSE(notes.isEmpty());
  EXPECT_EQ(notes.last()->text(), u"Nobody matches that."_s);
  // With no card visible there is nothing to print, and the button is disabled.
  EXPECT_FALSE(screen->findChild<QToolButton *>(u"printIdCards"_s)->isEnabled());
}

TEST_F(IdPrint, PreselectedStudentsAndSidesDecideWhatIsPrinted) {
  // Ids handed to the constructor act as a pick, so two of the 45 are shown without touching a
  // filter.
  IdCardScreen *screen = open(CardPopulation::student, {u"s2"_s, u"s7"_s});
  ASSERT_EQ(ids(screen), (QStringList{u"s2"_s, u"s7"_s}));
  EXPECT_EQ(screen->captureCards().size(), 4u); // front then back for each
  screen->setSide(IdCardSide::back);
  std::vector<QByteArray> backs = screen->captureCards();
  // Choosing one side halves the output: two cards give two images instead of four.
  ASSERT_EQ(backs.size(), 2u);
  EXPECT_EQ(QImage::fromData(backs[0]).size(), QSize(798, 1260));
  screen->setVertical(false);
  backs = screen->captureCards();
  // Landscape swaps width and height of the captured image; the number of pixels stays the same.
  EXPECT_EQ(QImage::fromData(backs[0]).size(), QSize(1260, 798));
  screen->setDesign(4);
  // Designs are indexed from 0 but labelled from 1, so 4 shows as Template 5.
  EXPECT_EQ(screen->countLine(), u"2 cards ready \u2014 Template 5"_s);

  // Runs the print task to its end; the fake printer records the bytes and the job title instead
  // of printing.
  test::run(screen->print());
  ASSERT_EQ(fakes.printing->printed.size(), 1u);
  EXPECT_EQ(fakes.printing->printed[0].second, u"Student ID cards"_s);
  EXPECT_TRUE(fakes.printing->printed[0].first.startsWith("%PDF"));
  // The busy flag must be down again once the task has ended, or the screen would still report a
  // print in progress.
  EXPECT_FALSE(screen->printing());
}

TEST_F(IdPrint, TheExportHoldsEveryVisibleCardNotOnlyThePreviewed) {
  IdCardScreen *screen = open(CardPopulation::student);
  test::run(screen->exportBatch());
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"student-id-cards.csv"_s);
  const QStringList lines = QString::fromUtf8(fakes.share->shared[0].bytes).split(u'\n', Qt::SkipEmptyParts);
  // One header and 45 students; the empty part after a final newline is skipped by the split.
  ASSERT_EQ(lines.size(), 46);
  EXPECT_TRUE(lines[0].contains(u"Name,Admission No,Roll No,Date of Birth,Blood Group,Father's Name,Phone"_s)) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith(u"Asha 1,ADM101,1"_s)) << lines[1].toStdString();
}

TEST_F(IdPrint, EmployeesStartInTheScopeTheirIdsGive) {
  IdCardScreen *all = open(CardPopulation::employee);
  // Without ids the screen starts with everyone; the second screen below gets one id and starts in
  // Particular Employee.
  EXPECT_EQ(all->scope(), u"All"_s);
  EXPECT_EQ(ids(all).size(), 3);
  // the option list first, then what the records hold besides, once each
  ASSERT_FALSE(all->departments().isEmpty());
  EXPECT_EQ(all->departments().count(u"Science"_s), 1);
  EXPECT_EQ(all->departments().last(), u"Office"_s);
  all->setScope(u"Designation Wise"_s);
  all->setDesignation(u"Teacher"_s);
  // Meera and Uma are the teachers; Ravi is a clerk.
  EXPECT_EQ(ids(all), (QStringList{u"t1"_s, u"t3"_s}));
  all->setScope(u"All"_s);
  all->setQuery(u"uma"_s); // a search picks out employees: only ticked ones print
  EXPECT_EQ(all->scope(), u"Particular Employee"_s);
  // In this scope an empty pick shows nobody, although Uma matches the search. For students an
  // empty pick sets no limit.
  EXPECT_TRUE(ids(all).isEmpty());
  all->setPicked({u"t3"_s});
  EXPECT_EQ(ids(all), QStringList{u"t3"_s});
  EXPECT_TRUE(all->dataOf(all->visibleCards()[0]).isStaff);

  IdCardScreen *some = open(CardPopulation::employee, {u"t2"_s});
  EXPECT_EQ(some->scope(), u"Particular Employee"_s);
  EXPECT_EQ(ids(some), QStringList{u"t2"_s});
  some->setScope(u"All"_s);
  // Going back to All shows everyone, whatever ids the screen was opened with.
  EXPECT_EQ(ids(some).size(), 3);
}

TEST_F(IdPrint, AFailedReadIsToldAndAnUnreadableTemplateFailsTheLoad) {
  peopleStatus = 500;
  IdCardScreen *screen = open(CardPopulation::student);
  // When the people can't be read, the screen ends in the error state with no cards, not as an
  // empty list.
  EXPECT_EQ(screen->state(), LoadingScreen::State::error);
  EXPECT_TRUE(screen->cards().empty());
  peopleStatus = 200;
  // A value that is an array can't be a template and fails the load, whereas an object with a bad
  // field list is still usable.
  tmpl = J(R"({"value":[1,2]})");
  IdCardScreen *again = open(CardPopulation::student);
  EXPECT_EQ(again->state(), LoadingScreen::State::error);
  tmpl = J(R"({"value":{"fields":"all"}})"); // an unusable field list: the default one
  IdCardScreen *third = open(CardPopulation::student);
  ASSERT_EQ(third->state(), LoadingScreen::State::filled);
  // Photo on and address off is the default pattern.
  EXPECT_TRUE(third->cardTemplate().on(u"photo"_s));
  EXPECT_FALSE(third->cardTemplate().on(u"address"_s));
}

TEST_F(IdPrint, TheStaffActionsOpenTheCardsOfTheRowsIds) {
  // Rows with a null or missing id are skipped, and the numeric id 7 becomes text.
  EXPECT_EQ(cardIdsOf(J(R"([{"id":"t1"},{"id":null},{"name":"x"},{"id":7}])")), (QStringList{u"t1"_s, u"7"_s}));
  test::run(printCards(&sw.window, J(R"([{"id":null},{}])")));
  // With no usable id left, no screen is opened and the task simply ends.
  EXPECT_TRUE(sw.navigator.pushed.isEmpty());
  // The task is held and not run to its end: a coroutine task of this kind starts at the call, so
  // the push can be checked at once, while the screen is still open.
  auto task = printCards(&sw.window, J(R"([{"id":"t1"},{"id":"t3"}])"));
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  auto *screen = qobject_cast<IdCardScreen *>(sw.navigator.pushed[0]);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->population(), CardPopulation::employee);
  EXPECT_EQ(screen->picked(), (QSet<QString>{u"t1"_s, u"t3"_s}));
  // The test removes the pushed screen itself and then lets pending events run before the task
  // goes out of scope.
  delete screen;
  settle(5);
}

} // namespace
} // namespace kavrel::id_cards
