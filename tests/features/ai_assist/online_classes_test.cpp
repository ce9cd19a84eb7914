// The online-class screen on a scripted service: which sections a teacher may pick, what a
// class choice clears, the body a save sends, a one-digit hour and seconds read from a row,
// deleting the class being edited, and the list following the clock.
#include "core/academic/online_class_rules.h"
#include "features/ai_assist/online_classes_screen.h"
#include "features/ai_assist/online_kit.h"
#include "features/common/common_fixture.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "support/clock_guard.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::ai_assist {
namespace {

using academic::ClassStatus;
using test::settle;

// Without a class teacher the key is left out altogether and not set to null.
Json sectionRow(const char *id, const char *cls, const char *name, const char *classTeacher = nullptr) {
  Json s{{"id", id}, {"class_id", cls}, {"name", name}};
  if (classTeacher) s["class_teacher_id"] = classTeacher;
  return s;
}

// With the timetable, st1 gets s2 as its class teacher and s3 from the lesson, in the order of the
// full list. The lesson row without a section is passed over. For st9, with no timetable, nothing
// matches and the full list comes back, as it does when the last argument is true.
TEST(OnlineClassPicks, TaughtSectionsElseAll) {
  const std::vector<Json> all{sectionRow("s1", "c1", "A"), sectionRow("s2", "c1", "B", "st1"), sectionRow("s3", "c2", "A")};
  EXPECT_EQ(pickableSections(all, {}, u"st9"_s, false).size(), 3u); // teaches nothing yet
  const std::vector<Json> timetable{Json{{"section_id", "s3"}}, Json{{"day", 1}}};
  const auto mine = pickableSections(all, timetable, u"st1"_s, false);
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0]["id"], "s2");
  EXPECT_EQ(mine[1]["id"], "s3");
  EXPECT_EQ(pickableSections(all, timetable, u"st1"_s, true).size(), 3u);
}

// A subject without a class belongs to every class. For c1 that leaves m1, e1 and m2; the two
// named Maths become one, here m2, and Art of c2 drops out. With no class chosen the names are
// Art, English and Maths, so 3.
TEST(OnlineClassPicks, OneSubjectPerNameSortedByName) {
  const std::vector<Json> subjects{Json{{"id", "m1"}, {"name", "Maths"}, {"class_id", "c1"}}, Json{{"id", "e1"}, {"name", "English"}},
                                   Json{{"id", "m2"}, {"name", "Maths"}}, Json{{"id", "x"}, {"name", "Art"}, {"class_id", "c2"}}};
  const auto c1 = subjectChoices(subjects, u"c1"_s);
  ASSERT_EQ(c1.size(), 2u);
  EXPECT_EQ(c1[0]["id"], "e1");
  EXPECT_EQ(c1[1]["id"], "m2");
  EXPECT_EQ(subjectChoices(subjects, std::nullopt).size(), 3u);
}

// A teacher's list offers Edit and Delete on the classes it is for or scheduled, not on the
// school's other classes.
TEST(OnlineClassRows, ATeacherChangesTheClassesForItOrByIt) {
  // Either match is enough: teacher_id against the staff id, or created_by against the user id u1.
  // Two blanks are no match, so a row with an empty teacher_id doesn't belong to a member whose
  // staff id is empty.
  const struct {
    Json row;
    std::optional<QString> staff;
    bool changes;
  } cases[] = {
      {Json{{"teacher_id", "st1"}, {"created_by", "principal-user"}}, u"st1"_s, true},
      {Json{{"teacher_id", "st9"}, {"created_by", "u1"}}, u"st1"_s, true},
      {Json{{"teacher_id", "st9"}, {"created_by", "principal-user"}}, u"st1"_s, false},
      {Json{{"teacher_id", "st9"}}, std::nullopt, false},
      {Json{{"teacher_id", ""}}, u""_s, false},
      {Json::object(), u"st1"_s, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(academic::teacherChangesClass(c.row, c.staff, u"u1"_s), c.changes) << c.row.dump();
  // The same rule holds for the user: an empty created_by doesn't match an empty user id.
  EXPECT_FALSE(academic::teacherChangesClass(Json{{"created_by", ""}}, std::nullopt, QString()));
}

// A class started live by a member with no staff record is its own to delete; its edit would save
// in a staff record's name, so it is not offered.
TEST(OnlineClassRows, OnlyWhatCanSaveIsOffered) {
  const Json mine{{"created_by", "u1"}}, others{{"created_by", "u2"}, {"teacher_id", "st9"}};
  // The pair is edit first, then delete. With no staff id, a member's own class gives false and
  // true, while an admin gets both even on another's class.
  const auto offered = [](const Json &row, std::optional<QString> staff, bool admin) {
    const auto c = academic::classChangesOffered(row, staff, u"u1"_s, admin);
    return std::pair(c.edit, c.remove);
  };
  EXPECT_EQ(offered(mine, u"st1"_s, false), std::pair(true, true));
  EXPECT_EQ(offered(mine, std::nullopt, false), std::pair(false, true));
  EXPECT_EQ(offered(others, std::nullopt, false), std::pair(false, false));
  EXPECT_EQ(offered(others, std::nullopt, true), std::pair(true, true));
}

// The words Class and Section are dropped in any case and with extra spaces, leaving "5-A" or a
// bare "10". Times lose their seconds. A date that can't be read is left out and the time stands
// alone. The search trims and ignores case, and a teacher's name is not among the fields it looks
// at.
TEST(OnlineClassRows, PlaceAndShortTime) {
  EXPECT_EQ(classPlace(Json{{"class_name", "Class 5"}, {"section_name", "Section A"}}), u"5-A"_s);
  EXPECT_EQ(classPlace(Json{{"class_name", "CLASS  10"}}), u"10"_s);
  const QDate today(2026, 3, 10);
  EXPECT_EQ(shortClassTime(Json{{"class_date", "2026-03-11"}, {"start_time", "09:30:00"}}, today), u"Tomorrow 09:30"_s);
  EXPECT_EQ(shortClassTime(Json{{"class_date", "2026-03-05"}, {"start_time", "14:00"}}, today), u"05 Mar 14:00"_s);
  EXPECT_EQ(shortClassTime(Json{{"class_date", "soon"}, {"start_time", "14:00"}}, today), u"14:00"_s);
  EXPECT_TRUE(onlineClassMatches(Json{{"subject_name", "Maths"}}, u"  MATH "_s));
  EXPECT_FALSE(onlineClassMatches(Json{{"teacher_name", "Maths"}}, u"math"_s));
}

// A teacher's desk at 10:30. Of the two classes of that day, oc1 runs from 9 to 11 and oc2 starts
// at 15:00, so one is running and one is still to come.
struct Desk : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  test::FrozenClock clock{QDateTime(QDate(2026, 3, 10), QTime(10, 30))};
  std::function<test::Scripted(const HttpRequest &)> base;
  Json online = Json::array();
  QList<std::pair<QByteArray, Json>> writes;

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    sw.signIn(1, "teacher");
    online = Json::array({Json{{"id", "oc1"}, {"title", "Revision"}, {"subject_name", "Maths"}, {"class_date", "2026-03-10"},
                               {"start_time", "9:00:00"}, {"end_time", "11:00:00"}, {"section_id", "s2"}},
                          Json{{"id", "oc2"}, {"title", "Later"}, {"class_date", "2026-03-10"}, {"start_time", "15:00"},
                               {"end_time", "16:00"}}});
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r).section(u'?', 0, 0);
      // Writes are caught before the branch that lists classes, since a POST goes to the same
      // path. They are all recorded, but only a DELETE changes the list; a POST adds no row to it.
      if (r.method != "GET" && path.startsWith(u"/api/erp/online-classes"_s)) {
        writes << std::pair{r.method, test::FakeTransport::bodyOf(r)};
        if (r.method == "DELETE") {
          Json kept = Json::array();
          // The path of a DELETE ends with the id, so the row whose id matches is left out and the
          // next read of the list no longer has it.
          for (const Json &c : online)
            if (!path.endsWith(QString::fromStdString(c["id"].get<std::string>()))) kept.push_back(c);
          online = kept;
        }
        return json(200, Json{{"id", "new"}});
      }
      if (path == u"/api/erp/staff/me") return json(200, Json{{"id", "st1"}, {"employee_no", "E1"}, {"first_name", "Meera"}, {"last_name", "Iyer"}});
      if (path == u"/api/erp/academic-years")
        return json(200, Json{{"items", {{{"id", "y0"}, {"name", "2024-25"}}, {{"id", "y1"}, {"name", "2025-26"}, {"is_current", true}}}}});
      if (path == u"/api/erp/classes") return json(200, Json{{"items", {{{"id", "c1"}, {"name", "Class 5"}}, {{"id", "c2"}, {"name", "Class 6"}}}}});
      if (path == u"/api/erp/sections")
        return json(200, Json{{"items", {sectionRow("s1", "c1", "A"), sectionRow("s2", "c1", "B", "st1"), sectionRow("s3", "c2", "A")}}});
      if (path == u"/api/erp/subjects")
        return json(200, Json{{"items", {{{"id", "m1"}, {"name", "Maths"}, {"class_id", "c1"}}, {{"id", "e1"}, {"name", "English"}}}}});
      // The timetable fails throughout this fixture, so a teacher's sections come from being class
      // teacher alone.
      if (path == u"/api/erp/timetable") return json(500, Json{{"detail", "down"}});
      if (path == u"/api/erp/online-classes") return json(200, Json{{"items", online}});
      return base(r);
    };
  }
  void TearDown() override { Plugins::resetForTest(); }
  static test::Scripted json(int status, const Json &j) { return {status, QByteArray::fromStdString(j.dump())}; }
  // Waits for a filled list or an error. Any other state uses up the 100 rounds, and the screen is
  // returned as it stands.
  OnlineClassesScreen *open(bool admin = false) {
    auto *s = new OnlineClassesScreen(admin, false, &sw.window);
    s->resize(1000, 800);
    sw.window.show();
    s->show();
    for (int i = 0; i < 100 && s->state() != LoadingScreen::State::filled && s->state() != LoadingScreen::State::error; ++i) settle(2);
    return s;
  }
  // Fills a form that passes its check. The class has to be chosen before the section and subject,
  // because choosing one clears both. The spaces in the title are there to show where trimming
  // happens.
  void fill(OnlineClassesScreen *s) {
    s->openForm();
    s->setFormValue("title", u"  Fractions  "_s);
    s->chooseClass(u"c1"_s);
    s->setFormValue("section", u"s2"_s);
    s->setFormValue("subject", u"m1"_s);
    s->setFormValue("date", u"2026-03-12"_s);
    s->setFormValue("start", u"10:00"_s);
    s->setFormValue("end", u"10:45"_s);
  }
};

TEST_F(Desk, ListsByStatusAndOffersTheRunningClass) {
  OnlineClassesScreen *s = open();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // 9:00 is read as nine o'clock, so the class is running
  ASSERT_TRUE(s->runningClass());
  EXPECT_EQ(s->runningClass()->value("id", Json()), "oc1");
  EXPECT_TRUE(s->findChild<QPushButton *>(u"startClass"_s));
  // The current year is picked by its flag and not by its place, as y1 comes second in the list.
  EXPECT_EQ(s->form().sessionId, u"y1"_s);
  // At 10:30 neither class is over, so this filter leaves nothing and the row with the note stands
  // in for the list.
  s->setStatusFilter(ClassStatus::completed);
  EXPECT_TRUE(s->shown().empty());
  auto *none = s->findChild<PlatformRow *>(u"noClassMatches"_s);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->titleLabel()->text(), u"No completed classes"_s);
  s->setStatusFilter(std::nullopt);
  // The clock moves to 11:30, past the end of oc1. The tick makes the screen look at the time
  // again, with no new read from the server needed.
  clock.advance(std::chrono::hours(1));
  s->ticker()->tick();
  EXPECT_FALSE(s->runningClass());
  EXPECT_EQ(s->shown().front().value("id", Json()), "oc2");
}

TEST_F(Desk, ChoosingAClassClearsSectionAndSubjectOnly) {
  OnlineClassesScreen *s = open();
  fill(s);
  s->chooseClass(u"c2"_s);
  EXPECT_FALSE(s->form().sectionId);
  EXPECT_FALSE(s->form().subjectId);
  EXPECT_EQ(s->form().date, u"2026-03-12"_s);
  EXPECT_EQ(s->form().start, u"10:00"_s);
  // The form keeps the title as typed; the spaces go when the class is saved.
  EXPECT_EQ(s->form().title, u"  Fractions  "_s);
}

TEST_F(Desk, SavesTheFourteenKeysThenRefreshes) {
  OnlineClassesScreen *s = open();
  // the timetable could not be read, but the class teacher's own section stays pickable alone
  ASSERT_EQ(s->sections().size(), 1u);
  fill(s);
  test::run(s->save());
  ASSERT_EQ(writes.size(), 1);
  EXPECT_EQ(writes[0].first, "POST");
  // The form was given ids, so the names must have been looked up from the loaded lists, "B"
  // becoming "Section B". Comparing the whole body also catches a key too many or too few.
  EXPECT_EQ(writes[0].second.dump(),
            Json({{"title", "Fractions"}, {"academic_year_id", "y1"}, {"session_name", "2025-26"}, {"class_id", "c1"},
                  {"class_name", "Class 5"}, {"section_id", "s2"}, {"section_name", "Section B"}, {"class_date", "2026-03-12"},
                  {"teacher_id", "st1"}, {"teacher_name", "Meera Iyer"}, {"subject_id", "m1"}, {"subject_name", "Maths"},
                  {"start_time", "10:00"}, {"end_time", "10:45"}})
                .dump());
  EXPECT_EQ(lastSnack(), u"Online class scheduled ✓"_s);
  EXPECT_FALSE(s->formOpen());
  // A save empties the form but puts the current year back, so the next class can be entered
  // straight away.
  EXPECT_TRUE(s->form().title.isEmpty());
  EXPECT_EQ(s->form().sessionId, u"y1"_s);
}

TEST_F(Desk, AFormThatFailsItsCheckSendsNothing) {
  OnlineClassesScreen *s = open();
  fill(s);
  // The end equals the start of 10:00. A class of no length is refused just like one that ends
  // before it begins.
  s->setFormValue("end", u"10:00"_s);
  test::run(s->save());
  EXPECT_TRUE(writes.isEmpty());
  EXPECT_EQ(lastSnack(), u"End time must be after the start time"_s);
  EXPECT_TRUE(s->formOpen());
}

TEST_F(Desk, EditReadsClockTimesAndDeletingItClearsTheForm) {
  OnlineClassesScreen *s = open();
  s->editRow(online[0]);
  EXPECT_EQ(s->form().start, u"09:00"_s);
  EXPECT_EQ(s->form().end, u"11:00"_s);
  EXPECT_EQ(s->findChild<KvCard *>(u"classForm"_s)->titleLabel()->text(), u"Edit online class"_s);
  // remove() waits for the confirmation, so its task is held until the test has found the dialog
  // and pressed OK.
  auto removing = s->remove(online[0]);
  QDialog *d = nullptr;
  for (int i = 0; i < 50 && !d; ++i) {
    settle(2);
    for (QWidget *w : QApplication::allWidgets())
      if (auto *dd = qobject_cast<QDialog *>(w); dd && dd->isVisible() && dd->objectName() == u"confirmDialog") d = dd;
  }
  ASSERT_TRUE(d);
  d->findChild<QPushButton *>(u"confirmOk"_s)->click();
  test::run(std::move(removing));
  EXPECT_EQ(writes.back().first, "DELETE");
  EXPECT_EQ(lastSnack(), u"Revision deleted ✓"_s);
  // The form stays open but is no longer tied to the deleted class, so a later save can't be an
  // edit of a row that is gone.
  EXPECT_TRUE(s->formOpen());
  EXPECT_FALSE(s->edited());
  // The list is read again after the delete, which takes a few more turns of the event loop.
  settle(4);
  EXPECT_EQ(s->classes().size(), 1u);
}

TEST_F(Desk, TeacherWithoutStaffRecordIsToldOnSave) {
  // The old handler is copied into the new one, which answers the staff path itself and passes the
  // rest on. It must be in place before open(), as the screen reads the staff record while
  // loading.
  auto inner = sw.fake->handler;
  sw.fake->handler = [inner](const HttpRequest &r) -> test::Scripted {
    if (test::FakeTransport::pathOf(r) == u"/api/erp/staff/me") return {404, "{\"detail\":\"none\"}"};
    return inner(r);
  };
  OnlineClassesScreen *s = open();
  EXPECT_TRUE(s->findChild<QLabel *>(u"noStaffRecord"_s));
  // With no staff record there is nothing to match sections against, so all three can be picked.
  EXPECT_EQ(s->sections().size(), 3u);
  fill(s);
  // The form is complete, so the missing staff record is what stops the save, before any request
  // goes out.
  test::run(s->save());
  EXPECT_TRUE(writes.isEmpty());
  EXPECT_EQ(lastSnack(), u"Your login isn't linked to a staff record yet."_s);
}

} // namespace
} // namespace kavrel::ai_assist
