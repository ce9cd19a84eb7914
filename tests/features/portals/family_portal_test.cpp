// The student's teachers, library and results, and the parent's meetings, data export and
// account preferences: their rules as tables of cases, and the screens on a scripted service.
#include "core/session/active_child.h"
#include "core/records/parent_preferences.h"
#include "core/values/clock.h"
#include "features/common/clamp_text.h"
#include "features/common/common_fixture.h"
#include "features/common/family_bits.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/portals/my_teachers_screen.h"
#include "features/portals/parent_account_screen.h"
#include "features/portals/parent_data_export.h"
#include "features/portals/parent_meetings_screen.h"
#include "features/portals/results_blocks.h"
#include "features/id_cards/id_card_print_screen.h"
#include "features/portals/student_library_screen.h"
#include "features/portals/student_profile_extras.h"
#include "features/messages/message_user.h"
#include "features/common/snack.h"
#include "features/portals/teacher_rating_sheet.h"
#include "support/clock_guard.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::portals {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// Gathers labels first, then push buttons, then chips, so the list follows widget kind and not
// screen order; callers test it with contains() and count(). Visibility is judged relative to w,
// which leaves out hidden parts such as an unselected tab.
QStringList texts(QWidget *w) {
  QStringList out;
  for (QLabel *l : w->findChildren<QLabel *>())
    if (l->isVisibleTo(w)) out << l->text();
  for (QPushButton *b : w->findChildren<QPushButton *>())
    if (b->isVisibleTo(w)) out << b->text();
  for (KvChip *c : w->findChildren<KvChip *>())
    if (c->isVisibleTo(w)) out << c->label();
  return out;
}

// Ratings are collected into one number per teacher_id. A number sent as text ("3") still counts,
// while text that is no number ("good") leaves that teacher without an entry rather than with a
// zero.
TEST(FamilyPortalRules, TeacherRatingsReadRealNumbers) {
  const auto r = teacherRatings({{{"teacher_id", "a"}, {"rating", 4}},
                                 {{"teacher_id", "b"}, {"rating", 4.0}},
                                 {{"teacher_id", "c"}, {"rating", 4.5}},
                                 {{"teacher_id", "d"}, {"rating", "3"}},
                                 {{"teacher_id", "e"}, {"rating", "good"}},
                                 {{"teacher_id", "a"}, {"rating", 2}}});
  EXPECT_EQ(r.at(u"a"_s), 2); // the later item wins
  EXPECT_EQ(r.at(u"b"_s), 4);
  EXPECT_EQ(r.at(u"c"_s), 4.5);
  EXPECT_EQ(r.at(u"d"_s), 3);
  EXPECT_FALSE(r.count(u"e"_s));
  // A whole rating drops its decimals, so 4.0 from the service reads "4", and 4.5 keeps its half.
  EXPECT_EQ(ratingText(4.0), u"4"_s);
  EXPECT_EQ(ratingText(4.5), u"4.5"_s);
  EXPECT_EQ(teacherRoleLabel(u"primary"_s), u"Subject teacher"_s);
  // A role without a label of its own comes back as it was given.
  EXPECT_EQ(teacherRoleLabel(u"mentor"_s), u"mentor"_s);
}

TEST(FamilyPortalRules, LibraryLoansBooksAndSearch) {
  const QString today = u"2026-12-29"_s;
  // The day is passed in, so the rule needs no clock. A loan due today is still in time; it
  // becomes overdue the day after, as the next case shows.
  EXPECT_FALSE(loanOverdue(Json{{"due_date", "2026-12-29"}}, today));
  EXPECT_TRUE(loanOverdue(Json{{"due_date", "2026-12-28"}}, today));
  EXPECT_TRUE(loanOverdue(Json::object(), today)); // no due date sorts first
  // A returned loan is not overdue, even when it came back after its due date as here (due on the
  // 1st, returned on the 2nd).
  EXPECT_FALSE(loanOverdue(Json{{"due_date", "2026-12-01"}, {"returned_at", "2026-12-02"}}, today));
  // A fine may arrive as a number or as numeric text. The value true counts as no fine, not as 1.
  EXPECT_EQ(loanFine(Json{{"fine_amount", "15.50"}}), 15.5);
  EXPECT_EQ(loanFine(Json{{"fine_amount", true}}), 0);
  // Parts are joined by a middle dot, and a part with nothing to say is dropped, as the following
  // case shows: a returned loan with no author, issue date or fine gives just its return.
  EXPECT_EQ(loanLine(Json{{"author", "Kalam"}, {"issued_at", "2026-12-05T10:00:00"}, {"due_date", "2026-12-19"}, {"fine_amount", 20}}),
            u"Kalam \u00B7 issued 5 Dec \u00B7 due 19 Dec \u00B7 fine \u20B920"_s);
  EXPECT_EQ(loanLine(Json{{"returned_at", "2026-12-02"}}), u"returned 2 Dec"_s);
  // A loan still out keeps its "due" part even without a date, which leaves the trailing blank.
  EXPECT_EQ(loanLine(Json::object()), u"due "_s);
  // Copies may be a number or numeric text, and anything above zero is available, even 0.5.
  // Unreadable text and null count as none. The failing value is printed, since the loop would
  // otherwise not say which case broke.
  for (const auto &[copies, free] : std::vector<std::pair<Json, bool>>{{"2", true}, {0.5, true}, {0, false}, {"x", false}, {nullptr, false}})
    EXPECT_EQ(bookAvailable(Json{{"available_copies", copies}}), free) << copies.dump();
  // The query is trimmed and compared without regard to case: "  kalam " finds "Abdul Kalam".
  EXPECT_TRUE(libraryMatches({u"Wings of Fire"_s, u"A. P. J. Abdul Kalam"_s}, u"  kalam "_s));
  EXPECT_TRUE(libraryMatches({u"Wings of Fire"_s, u"Abdul"_s}, u"fire abd"_s)); // across the joining blank
  // A query of blanks trims to nothing and matches everything, so an emptied search box shows the
  // full list.
  EXPECT_TRUE(libraryMatches({u"x"_s}, u"   "_s));
  EXPECT_FALSE(libraryMatches({u"x"_s}, u"y"_s));
}

// The rows mix the shapes a result can take: marks as numbers and as text, a mark that is no
// number, a maximum of zero, a missing date and an absence. Each figure below treats them by its
// own rule.
TEST(FamilyPortalRules, ResultFigures) {
  const std::vector<Json> rows{{{"subject", "Maths"}, {"exam_date", "2025-12-05"}, {"marks_obtained", 66}, {"max_marks", 100}},
                               {{"subject", "Maths"}, {"exam_date", "2025-09-10"}, {"marks_obtained", 40}, {"max_marks", 100}},
                               {{"subject", "biology"}, {"exam_date", "2025-09-10"}, {"marks_obtained", "67"}, {"max_marks", "100"}},
                               {{"subject", "Chemistry"}, {"marks_obtained", "AB"}, {"max_marks", 50}},
                               {{"subject", "Chemistry"}, {"exam_date", "2025-01-01"}, {"marks_obtained", 45}, {"max_marks", 0}},
                               {{"subject", "Art"}, {"is_absent", true}, {"marks_obtained", 0}, {"max_marks", 50}}};
  // 173 / 3 is 57.67, which rounds to 58. The row of 45 out of 0 drops out too, so nothing divides
  // by zero. Counting the absence as 0% would have given 43.
  EXPECT_EQ(averagePercent(rows), 58); // (66 + 40 + 67) / 3, the absent and unreadable rows left out
  const std::vector<Json> latest = latestResultPerSubject(rows);
  // Four subjects go in and three come out: Art has an absence as its one row, so it has no latest
  // result.
  ASSERT_EQ(latest.size(), 3u);
  EXPECT_EQ(latest[0]["subject"], "Chemistry"); // capitals first; the undated row ("null") stays latest
  EXPECT_EQ(latest[0]["marks_obtained"], "AB");
  // Maths has rows of 5 December and 10 September; the later date is kept.
  EXPECT_EQ(latest[1]["exam_date"], "2025-12-05");
  EXPECT_EQ(latest[2]["subject"], "biology");
  EXPECT_FALSE(resultPercent(latest[0]));
  // 66 and 67 average to 66.5, and the half rounds up to 67.
  EXPECT_EQ(averagePercent({{{"marks_obtained", 66}, {"max_marks", 100}}, {{"marks_obtained", 67}, {"max_marks", 100}}}), 67);
  const GradeStats g = gradeStats(rows);
  // The count takes in all six rows, including the absent and unreadable ones that the average
  // leaves out. The best is chosen by percentage among the readable ones, so biology's "67" as
  // text beats 66 in Maths.
  EXPECT_EQ(g.count, 6);
  ASSERT_TRUE(g.best);
  EXPECT_EQ(g.best->label, u"biology"_s);
  EXPECT_EQ(g.best->pct, 67);
}

TEST(FamilyPortalRules, MeetingChecksAndOrder) {
  // A school-clock reading is carried in a QDateTime marked UTC: its date and time fields are what
  // the school's wall clock shows, not a real instant. That keeps the computer's own zone out of
  // the checks; instantOf() turns such a reading into the true instant.
  const QDateTime now(QDate(2026, 12, 29), QTime(9, 0), Qt::UTC); // a Tuesday on the school clock
  // The time must be strictly later than now, so the present minute is refused.
  EXPECT_EQ(ptmRequestTimeProblem(now, now), u"Choose a time that is still ahead."_s);
  EXPECT_FALSE(ptmRequestTimeProblem(now.addDays(60), now)); // a Saturday, exactly 60 days on
  // The limit is exact to the time of day: 60 days on at 9:00 passes above, and one minute more is
  // refused.
  EXPECT_EQ(ptmRequestTimeProblem(now.addDays(60).addSecs(60), now), u"Ask for a time within the next 60 days."_s);
  EXPECT_EQ(ptmRequestTimeProblem(QDateTime(QDate(2027, 1, 3), QTime(10, 0), Qt::UTC), now),
            u"The school is closed on Sundays. Choose another day."_s);
  const SchoolHours hours;
  // The check takes the start in minutes after midnight and the length. With the default day of
  // 8:30 to 14:30, a 30-minute meeting at 14:00 (840) ends at 870, just at closing. Starting at
  // 841 runs one minute over, and 509 is one minute before opening at 510.
  EXPECT_FALSE(hours.meetingTimeProblem(14 * 60, ptmMinutes));
  EXPECT_TRUE(hours.meetingTimeProblem(14 * 60 + 1, ptmMinutes));
  EXPECT_TRUE(hours.meetingTimeProblem(8 * 60 + 29, ptmMinutes));
  // The default school zone is five and a half hours ahead of UTC, so a 10:00 reading is sent as
  // 04:30Z.
  EXPECT_EQ(hours.instantOf(QDateTime(QDate(2027, 1, 4), QTime(10, 0), Qt::UTC)).toString(u"yyyy-MM-ddTHH:mm:ss.zzzZ"_s),
            u"2027-01-04T04:30:00.000Z"_s);
  // The same person, t1, is class teacher and also takes two subjects that are not next to each
  // other, and one Maths entry has an empty staff_id.
  const MyTeachers m = MyTeachers::fromJson(Json{
      {"class_label", "Class 8-A"},
      {"class_teacher", {{"staff_id", "t1"}, {"name", "Meera Iyer"}}},
      {"subjects", {{{"subject", "Maths"}, {"teachers", {{{"staff_id", "t1"}, {"name", "Meera Iyer"}}, {{"staff_id", ""}, {"name", "Nobody"}}}}},
                    {{"subject", "Science"}, {"teachers", {{{"staff_id", "t2"}, {"name", "Rahul"}}}}},
                    {{"subject", "Lab"}, {"teachers", {{{"staff_id", "t1"}, {"name", "Meera Iyer"}}}}}}}});
  const std::vector<TeacherOption> options = teacherOptions(m);
  // There is one option per staff_id. The roles of t1 are joined in the order they were met, with
  // the class teacher first, and the entry with an empty id is left out.
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].what, u"Class teacher, Maths, Lab"_s);
  EXPECT_EQ(options[1].what, u"Science"_s);
  const QDateTime local = QDateTime(QDate(2026, 12, 29), QTime(12, 0));
  // Expected order: scheduled meetings still ahead, soonest first; then scheduled ones without a
  // date; then the rest, latest first. The meeting of 1 December is still marked scheduled, but
  // its time has gone by, so it sorts with the held one of 10 December and comes after it.
  const std::vector<Json> ordered =
      orderedMeetings({{{"title", "past"}, {"status", "scheduled"}, {"scheduled_at", "2026-12-01T05:00:00Z"}},
                       {{"title", "later"}, {"status", "scheduled"}, {"scheduled_at", "2027-01-20T05:00:00Z"}},
                       {{"title", "undated"}, {"status", "scheduled"}},
                       {{"title", "soon"}, {"status", "scheduled"}, {"scheduled_at", "2027-01-02T05:00:00Z"}},
                       {{"title", "held"}, {"status", "completed"}, {"scheduled_at", "2026-12-10T05:00:00Z"}}},
                      local);
  QStringList titles;
  for (const Json &j : ordered) titles << qs(j["title"].get<std::string>());
  EXPECT_EQ(titles, (QStringList{u"soon"_s, u"later"_s, u"undated"_s, u"held"_s, u"past"_s}));
  EXPECT_EQ(ptmStatusLabel(u"no_show"_s), u"Missed"_s);
  EXPECT_EQ(ptmModeLabel(u"video"_s), u"In person"_s);
}

TEST(FamilyPortalRules, MyDataTableAndFile) {
  // The child goes in as class line and then name, but its row has the name in the Field column
  // and the class line in the Value column.
  const auto rows = myDataRows(Json{{"full_name", "Priya Kumar"}, {"email", "Priya@X.IN"}}, {{u"Class 8-A \u00B7 Roll 3"_s, u"Aarav"_s}},
                               Json{{"first_name", "Priya"}, {"last_name", "Kumar, Jr."}, {"relation", "=HYPERLINK(\"http://x\")"}, {"phone", "98"}},
                               Json{{"notify.fee.sms", false}, {"app.language", "say \"hi\""}, {"note", "a\rb"}});
  // Two account rows, four from the school record, one child and three settings make 10. The
  // settings start at row 7 and keep the document's own order, not an alphabetical one:
  // notify.fee.sms comes first and note last.
  ASSERT_EQ(rows.size(), 10u);
  // The sign-in email is put in lower case; other values keep their case.
  EXPECT_EQ(rows[1], (QStringList{u"Account"_s, u"Sign-in email"_s, u"priya@x.in"_s}));
  EXPECT_EQ(rows[6], (QStringList{u"Child"_s, u"Aarav"_s, u"Class 8-A \u00B7 Roll 3"_s}));
  EXPECT_EQ(rows[7], (QStringList{u"Setting"_s, u"notify.fee.sms"_s, u"false"_s}));
  const QString csv = myDataCsv(rows);
  // The byte order mark lets spreadsheet programs recognise the file as UTF-8, so names outside
  // plain ASCII and the middle dot read correctly.
  EXPECT_TRUE(csv.startsWith(QChar(0xFEFF) + u"Section,Field,Value\r\n"_s));
  // First and last name are joined by a blank, and the comma inside the value forces the quotes.
  // Quotes within a value are doubled, as in the setting below.
  EXPECT_TRUE(csv.contains(u"School record,Name,\"Priya Kumar, Jr.\"\r\n"_s));
  EXPECT_TRUE(csv.contains(u"Setting,app.language,\"say \"\"hi\"\"\"\r\n"_s));
  EXPECT_TRUE(csv.contains(u"School record,Relationship,\"'=HYPERLINK(\"\"http://x\"\")\"\r\n"_s)); // never run as a formula
  EXPECT_TRUE(csv.endsWith(u"Setting,note,\"a\rb\""_s)); // a reader would end the row at a bare carriage return; no line end last
  // With nothing on record, the account and school record rows are still written: a header and six
  // rows are seven lines, and six line ends stand between them.
  EXPECT_EQ(myDataCsv(myDataRows(std::nullopt, {}, std::nullopt, Json::object())).count(u"\r\n"_s), 6);
  EXPECT_EQ(myDataFileName(u"2025-03-05"_s), u"kavrel-my-data-2025-03-05.csv"_s);
  // The date becomes part of a file name, so a slash in it must not survive; it would otherwise
  // point to another folder.
  EXPECT_FALSE(myDataFileName(u"../2025/03"_s).contains(u'/'));
  // Each control character becomes one blank. The bell and the line feed here leave two, and they
  // are not merged.
  EXPECT_EQ(printableValue(u"Kumar\u0007\nJr"_s), u"Kumar  Jr"_s);
}


TEST(FamilyPortalRules, ProfileFiguresAndTheStudentsCard) {
  // Wraps a single result as a list, so the average is just that result's percentage. The grade is
  // a pair, the letter first and the word for it second.
  const auto g = [](double got, double max) { return averageGrade({{{"marks_obtained", got}, {"max_marks", max}}}); };
  EXPECT_EQ(g(80, 100)->first, u"A"_s);
  EXPECT_EQ(g(79.9, 100)->second, u"Good"_s);
  EXPECT_EQ(g(33, 100)->second, u"Needs work"_s);
  EXPECT_EQ(g(10, 100)->first, u"F"_s);
  // A maximum of zero gives no grade at all, and neither does an empty list below, so a student
  // without usable marks is not shown as failing.
  EXPECT_FALSE(g(45, 0));
  EXPECT_FALSE(averageGrade({}));
  // Late counts as attended: 2 of 3 days is 66.67, rounded to 67. With no days recorded there is
  // no figure, rather than 0.
  EXPECT_EQ(ownAttendancePercent({{{"status", "present"}}, {{"status", "late"}}, {{"status", "absent"}}}), 67);
  EXPECT_FALSE(ownAttendancePercent({}));

  // The address is empty text, not missing, and must still fall through to current_address. Priya
  // is listed second but marked primary, so she has to win over the first guardian.
  IdCardData d = studentCard(Json{{"student", {{"admission_no", "A7"}, {"profile", {{"address", ""}, {"current_address", "12 MG Road"}, {"bloodGroup", "B+"}}}}},
                                  {"guardians", {{{"name", "Ravi"}, {"relation", "Father"}}, {{"name", "Priya"}, {"is_primary", true}, {"phone", "98"}}}}},
                             u"Greenfield"_s);
  // The record has an admission number but no name, so the card falls back to a general word.
  EXPECT_EQ(d.name, u"Student"_s);
  EXPECT_EQ(d.emergencyName, u"Priya"_s);
  // Priya has no relation on record. The card shows a dash instead of borrowing "Father" from the
  // other guardian, so the contact's details all belong to one person.
  EXPECT_EQ(d.emergencyRelation, u"\u2014"_s);
  EXPECT_EQ(d.fields.value(u"address"_s), u"12 MG Road"_s);
  EXPECT_EQ(d.fields.value(u"blood"_s), u"B+"_s);
  EXPECT_EQ(d.fields.value(u"classDesig"_s), QString());
  EXPECT_EQ(d.backLines.value(0).second, u"\u2014"_s);
  d = studentCard(Json{{"student", {{"first_name", "Aarav"}, {"profile", {{"permanent_address", "Pune"}}}}},
                       {"guardians", {{{"name", "Ravi"}}, {{"name", "Priya"}, {"is_primary", "true"}}}}},
                  u"Greenfield"_s);
  EXPECT_EQ(d.name, u"Aarav"_s);
  EXPECT_EQ(d.emergencyName, u"Ravi"_s); // only the truth value true makes a guardian primary
  // The permanent address is used when the profile has neither of the other two.
  EXPECT_EQ(d.fields.value(u"address"_s), u"Pune"_s);
  d = studentCard(Json{{"student", Json::object()}}, QString());
  EXPECT_EQ(d.emergencyPhone, u"\u2014"_s);
  EXPECT_EQ(d.school, u"School"_s);
  // Even with no card data and no template, the printer yields a real PDF. Only its opening
  // signature is compared, as the rest of the bytes may vary.
  const QByteArray pdf = IdCardPrintScreen::cardsPdf(std::nullopt, std::nullopt);
  EXPECT_TRUE(pdf.startsWith("%PDF"));
}

// Shared ground for the screen tests. Replies are scripted on sw.fake by method and path, the
// screen is opened and loads from them, and the requests it made are read back. Scripting a path
// again changes what the next read gets, which is how the tests stage a failure followed by a
// recovery.
struct FamilyScreens : ::testing::Test {
  test::ScopedWindow sw;
  test::FrozenClock clock;
  void SetUp() override {
    // Loans due on the 28th and the 29th fall on either side of overdue because of this day, so
    // the dates in the tests depend on it.
    Clock::setForTest(QDateTime(QDate(2026, 12, 29), QTime(9, 0)));
    sw.window.resize(1280, 800);
  }
  // The window becomes the screen's parent and therefore its owner, so tests need not delete it.
  // Settling lets the scripted replies arrive, so a screen is loaded when this returns.
  template <typename S> S *open(S *screen) {
    screen->setParent(&sw.window);
    screen->resize(sw.window.size());
    sw.window.show();
    screen->show();
    settle(60);
    return screen;
  }
  // Requests come back in the order they were sent, so the first entry is the earliest.
  QList<HttpRequest> sent(const QByteArray &method, const QString &path) const {
    QList<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r) == path) out << r;
    return out;
  }
};

TEST_F(FamilyScreens, TeachersShowRatingsOnceKeyedByStaff) {
  sw.signIn(1, "student");
  // t1 appears as class teacher and in Maths, and is the one person with a user_id. Art has no
  // number of periods, and Music has an empty list of teachers.
  sw.fake->reply("GET", u"/api/erp/students/me/teachers"_s, 200,
                 Json{{"class_label", "Class 8-A"},
                      {"class_teacher", {{"staff_id", "t1"}, {"name", "Meera Iyer"}, {"user_id", "u9"}}},
                      {"subjects", {{{"subject", "Maths"}, {"periods_per_week", 6},
                                     {"teachers", {{{"staff_id", "t1"}, {"name", "Meera Iyer"}, {"user_id", "u9"}},
                                                   {{"staff_id", "t3"}, {"name", "Asha"}, {"role", "primary"}}}}},
                                    {{"subject", "Art"}, {"teachers", {{{"staff_id", "t2"}, {"name", "Rahul"}, {"role", "lab"}}}}},
                                    {{"subject", "Music"}, {"teachers", Json::array()}}}}});
  sw.fake->reply("GET", u"/api/comm/teacher-feedback/mine"_s, 200,
                 Json{{"items", {{{"teacher_id", "t1"}, {"rating", 4.0}}, {{"teacher_id", "t2"}, {"rating", 4.5}}}}});
  auto *screen = open(new MyTeachersScreen(false));
  ASSERT_FALSE(screen->busy());
  const QStringList shown = texts(screen);
  EXPECT_EQ(shown.count(u"Rated 4/5"_s), 2); // class teacher and Maths: one rating of one teacher
  EXPECT_TRUE(shown.contains(u"Rated 4.5/5"_s));
  EXPECT_TRUE(shown.contains(u"Asha (Subject teacher)"_s));
  EXPECT_TRUE(shown.contains(u"Rahul (Lab)"_s));
  EXPECT_TRUE(shown.contains(u"6 periods a week"_s));
  EXPECT_TRUE(shown.contains(u"Periods a week: \u2014"_s));
  // Counts Music, and checks that the sentence is in the singular for one subject.
  EXPECT_TRUE(shown.contains(u"1 subject has no teacher assigned yet. The school office assigns teachers."_s));
  // Teachers without a user_id get a dash in place of a way to message them. Both Asha and Rahul
  // lack one; findChild returns a single label, here Rahul's, so a change in the build order of
  // the rows can change this result.
  auto *dash = screen->findChild<QLabel *>(u"noLogin"_s);
  ASSERT_TRUE(dash);
  EXPECT_EQ(dash->toolTip(), u"Rahul has no login to message yet"_s);
  // The scripted feedback still says 4.5 for t2, so a 5 on screen must come from this call and not
  // from a fresh read.
  screen->onRated(u"t2"_s, 5);
  settle(10);
  EXPECT_TRUE(texts(screen).contains(u"Rated 5/5"_s));

  // The reply has a subject but no class label. The missing class decides, and the page says so
  // instead of listing Maths.
  sw.fake->reply("GET", u"/api/erp/students/me/teachers"_s, 200, Json{{"subjects", {{{"subject", "Maths"}}}}});
  test::run(screen->refresh());
  settle(10);
  EXPECT_TRUE(texts(screen).contains(u"Not placed in a class yet"_s));
}

// a family page whose child's read fails keeps its controls above the body and loads again on retry
TEST_F(FamilyScreens, AFailedChildReadKeepsTheSwitcherAndRetries) {
  sw.signIn(1, "parent");
  ActiveChild::set(u"a"_s);
  sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 200,
                 Json{{"items", {{{"id", "a"}, {"first_name", "Aarav"}}, {{"id", "b"}, {"first_name", "Diya"}}}}});
  sw.fake->reply("GET", u"/api/erp/guardians/me/children/a/teachers"_s, 500, Json{{"detail", "down"}});
  sw.fake->reply("GET", u"/api/comm/teacher-feedback/mine"_s, 200, Json{{"items", Json::array()}});
  auto *screen = open(new MyTeachersScreen(true));
  ASSERT_FALSE(screen->busy());
  EXPECT_EQ(screen->body()->state(), LoadingScreen::State::error);
  EXPECT_EQ(screen->error(), u"Couldn't load the teachers."_s);
  auto *switcher = screen->findChild<ChildSwitcher *>();
  ASSERT_TRUE(switcher);
  EXPECT_TRUE(switcher->isVisibleTo(screen));
  // The heading still names the child, because the list of children loaded; the failure belongs to
  // the teachers' read alone.
  EXPECT_TRUE(texts(screen).contains(u"Aarav's class teacher and subject teachers."_s));
  EXPECT_FALSE(screen->findChild<QWidget *>(u"classTeacherRow"_s));
  auto *retry = screen->body()->findChild<QPushButton *>(u"retry"_s);
  ASSERT_TRUE(retry);
  // Despite its wording this is a push button, and the click below is what starts the second load.
  EXPECT_EQ(retry->text(), u"Pull down to try again"_s);

  sw.fake->reply("GET", u"/api/erp/guardians/me/children/a/teachers"_s, 200,
                 Json{{"class_label", "Class 8-A"}, {"class_teacher", {{"staff_id", "t1"}, {"name", "Meera Iyer"}}}});
  QTest::mouseClick(retry, Qt::LeftButton);
  settle(60);
  EXPECT_EQ(screen->body()->state(), LoadingScreen::State::filled);
  EXPECT_FALSE(screen->error());
  EXPECT_TRUE(texts(screen).contains(u"Meera Iyer"_s));
  // One read on opening and one for the retry: the click goes back to the service and does so
  // once.
  EXPECT_EQ(sent("GET", u"/api/erp/guardians/me/children/a/teachers"_s).size(), 2);
}

// a child with no class: the body's empty state, with the switcher still above it
TEST_F(FamilyScreens, AChildWithoutAClassShowsTheEmptyState) {
  sw.signIn(1, "parent");
  // No child is chosen in this test, and both get the same reply, so the outcome does not depend
  // on which of them is active.
  sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 200,
                 Json{{"items", {{{"id", "a"}, {"first_name", "Aarav"}}, {{"id", "b"}, {"first_name", "Diya"}}}}});
  // A successful reply with nothing in it leads to the empty state, unlike the 500 above, which
  // leads to the error state.
  sw.fake->reply("GET", u"/api/erp/guardians/me/children/a/teachers"_s, 200, Json{{"subjects", Json::array()}});
  sw.fake->reply("GET", u"/api/erp/guardians/me/children/b/teachers"_s, 200, Json{{"subjects", Json::array()}});
  sw.fake->reply("GET", u"/api/comm/teacher-feedback/mine"_s, 200, Json{{"items", Json::array()}});
  auto *screen = open(new MyTeachersScreen(true));
  EXPECT_EQ(screen->body()->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(texts(screen).contains(u"Not placed in a class yet"_s));
  EXPECT_TRUE(screen->findChild<ChildSwitcher *>()->isVisibleTo(screen));
}

TEST_F(FamilyScreens, RatingSheetChecksAndSendsInOrder) {
  sw.signIn(1, "parent");
  sw.fake->reply("POST", u"/api/comm/teacher-feedback"_s, 201, Json::object());
  MyTeacher t;
  t.staffId = u"t1"_s;
  t.name = u"Meera Iyer"_s;
  auto *sheet = new TeacherRatingSheet(t, &sw.window);
  sheet->show();
  settle(10);
  // Sending without a star must stop at the sheet: the sentence appears and no request leaves.
  test::run(sheet->send());
  EXPECT_EQ(sheet->errorLabel()->text(), u"Choose a rating from 1 to 5 stars."_s);
  EXPECT_TRUE(sent("POST", u"/api/comm/teacher-feedback"_s).isEmpty());
  // The stars are numbered from 0 in the list, so index 3 is the fourth star and gives a rating of
  // 4.
  QTest::mouseClick(sheet->stars()[3], Qt::LeftButton);
  EXPECT_EQ(sheet->rating(), 4);
  sheet->setCategory(u"fairness"_s);
  sheet->comment()->setPlainText(u"   "_s);
  test::run(sheet->send());
  const auto posts = sent("POST", u"/api/comm/teacher-feedback"_s);
  ASSERT_EQ(posts.size(), 1);
  // The raw body is compared, which fixes the order of the keys as well as their values. The
  // comment of blanks trims to nothing and is left out entirely, and the role follows the
  // signed-in user.
  EXPECT_EQ(QString::fromUtf8(posts[0].body), u"{\"teacher_id\":\"t1\",\"rating\":4,\"submitter_role\":\"parent\",\"category\":\"fairness\"}"_s);
  ASSERT_TRUE(sheet->value());
  EXPECT_EQ(sheet->value()->toInt(), 4);
  sheet->deleteLater();
}

TEST_F(FamilyScreens, LibraryTilesSortAndEmptyTabs) {
  sw.signIn(1, "student");
  sw.fake->reply("GET", u"/api/erp/lib/catalogue"_s, 200,
                 Json{{"items", {{{"title", "b book"}, {"available_copies", "0"}}, {{"author", "Anon"}}, {{"title", "Atlas"}, {"available_copies", 2}}}}});
  sw.fake->reply("GET", u"/api/erp/lib/mine"_s, 200,
                 Json{{"items", {{{"book_title", "Atlas"}, {"due_date", "2026-12-29"}},
                                 {{"book_title", "Gitanjali"}, {"due_date", "2026-12-28"}},
                                 {{"book_title", "Old"}, {"due_date", "2026-11-01"}, {"returned_at", "2026-11-05"}, {"fine_amount", "15"}}}}});
  auto *screen = open(new StudentLibraryScreen);
  ASSERT_FALSE(screen->busy());
  QStringList shown = texts(screen);
  for (const QString &t : {u"Available"_s, u"On loan"_s}) EXPECT_TRUE(shown.contains(t)) << t.toStdString();
  QStringList tiles;
  for (QWidget *tile : screen->findChild<CountTiles *>()->tileWidgets()) tiles << tile->accessibleName();
  // Two loans are still out, and the one due on the 28th is overdue. The fine of 15 belongs to a
  // book already returned and still counts, and the untitled book is part of the catalogue's 3.
  EXPECT_EQ(tiles, (QStringList{u"Books out: 2"_s, u"Overdue: 1"_s, u"Fines: \u20B915"_s, u"Catalogue: 3"_s}));
  QStringList titles;
  for (PlatformRow *r : screen->findChildren<PlatformRow *>(u"bookRow"_s)) titles << r->titleLabel()->text();
  // The sort ignores case, so "Atlas" comes before "b book", unlike the subjects in the results,
  // where capitals come first. The untitled book sorts under "null" but its row shows an empty
  // title.
  EXPECT_EQ(titles, (QStringList{u"Atlas"_s, u"b book"_s, QString()})); // a missing title sorts as "null"
  screen->selectTab(1);
  settle(10);
  shown = texts(screen);
  EXPECT_EQ(shown.count(u"Out"_s), 1);
  EXPECT_EQ(shown.count(u"Overdue"_s), 1); // the loan due yesterday; today's is still out
  EXPECT_TRUE(shown.contains(u"Returned"_s));
  // A search without a match on the loans tab ends in the same empty text as having no loans.
  screen->setSearch(u"nothing like it"_s);
  settle(10);
  EXPECT_TRUE(texts(screen).contains(u"No books out"_s));
  sw.fake->reply("GET", u"/api/erp/lib/catalogue"_s, 500, Json{{"detail", "down"}});
  sw.fake->reply("GET", u"/api/erp/lib/mine"_s, 500, Json{{"detail", "down"}});
  test::run(screen->refresh());
  settle(10);
  EXPECT_TRUE(texts(screen).contains(u"Could not reach the library."_s));
  // the search and the tabs stay above the failed list
  EXPECT_TRUE(screen->findChild<QWidget *>(u"librarySearch"_s)->isVisibleTo(screen));
  EXPECT_TRUE(screen->findChild<QWidget *>(u"libraryTabs"_s)->isVisibleTo(screen));
  // The tiles hide after the failed refresh, so figures from the earlier load are not left
  // standing as if they were current.
  EXPECT_FALSE(screen->findChild<CountTiles *>()->isVisibleTo(screen));
}

TEST_F(FamilyScreens, MeetingRequestChecksBeforeSending) {
  sw.signIn(1, "parent");
  sw.fake->reply("GET", u"/api/erp/guardians/me/children/a/teachers"_s, 200,
                 Json{{"class_label", "Class 8-A"}, {"class_teacher", {{"staff_id", "t1"}, {"name", "Meera Iyer"}}}});
  // With the hours unread, the sheet falls back to the default school day and stays usable; the
  // sentence checked below is made from those defaults.
  sw.fake->reply("GET", u"/api/erp/school-hours"_s, 500, Json{{"detail", "down"}});
  sw.fake->reply("POST", u"/api/erp/ptm/meetings/request"_s, 201, Json::object());
  ChildInfo kid{StudentRecord::fromJson(Json{{"id", "a"}, {"first_name", "Aarav"}}), u"Class 8-A"_s};
  auto *sheet = new PtmRequestSheet({kid}, &sw.window);
  sheet->show();
  settle(30);
  ASSERT_TRUE(sheet->options());
  ASSERT_EQ(sheet->options()->size(), 1u);
  EXPECT_TRUE(texts(sheet).contains(u"School hours are 8:30 AM to 2:30 PM. A 30-minute meeting starts by 2:00 PM."_s));
  // Each send() stops at the first problem it meets: teacher, then day and time, then topic. The
  // test settles them in that order, so each message is reached by itself.
  test::run(sheet->send());
  EXPECT_EQ(sheet->errorLabel()->text(), u"Choose the teacher."_s);
  sheet->chooseTeacher(u"t1"_s);
  test::run(sheet->send());
  EXPECT_EQ(sheet->errorLabel()->text(), u"Choose a day and time."_s);
  // A start at 14:01 would end at 14:31, one minute after closing. The day is a Monday, so the
  // Sunday rule cannot be what refuses it.
  sheet->setMoment(QDateTime(QDate(2027, 1, 4), QTime(14, 1), Qt::UTC));
  test::run(sheet->send());
  EXPECT_TRUE(sheet->errorLabel()->text().startsWith(u"Meetings are held during school hours"_s));
  sheet->setMoment(QDateTime(QDate(2027, 1, 4), QTime(10, 0), Qt::UTC));
  // The length is measured after trimming: " ab " has two letters and is refused, while " abc "
  // further down has three and passes.
  sheet->topic()->setPlainText(u" ab "_s);
  test::run(sheet->send());
  EXPECT_EQ(sheet->errorLabel()->text(), u"Say what you would like to discuss."_s);
  EXPECT_TRUE(sent("POST", u"/api/erp/ptm/meetings/request"_s).isEmpty());
  // a topic past 500 is kept whole and refused, never cut
  const QString longTopic = QString(501, u'a');
  sheet->topic()->setPlainText(longTopic);
  EXPECT_EQ(sheet->topic()->toPlainText(), longTopic);
  test::run(sheet->send());
  EXPECT_EQ(sheet->errorLabel()->text(), u"The topic can be at most 500 characters (501 typed)"_s);
  EXPECT_TRUE(sent("POST", u"/api/erp/ptm/meetings/request"_s).isEmpty());
  sheet->topic()->setPlainText(u" abc "_s);
  test::run(sheet->send());
  const auto posts = sent("POST", u"/api/erp/ptm/meetings/request"_s);
  ASSERT_EQ(posts.size(), 1);
  // The topic is sent trimmed, and 10:00 on the school clock goes out as 04:30Z. The mode was not
  // set in this test, so "in_person" is the sheet's own starting value.
  EXPECT_EQ(QString::fromUtf8(posts[0].body),
            u"{\"student_id\":\"a\",\"teacher_id\":\"t1\",\"preferred_at\":\"2027-01-04T04:30:00.000Z\",\"mode\":\"in_person\",\"topic\":\"abc\"}"_s);
  EXPECT_TRUE(sheet->value() && sheet->value()->toBool());
  sheet->deleteLater();
}

// A request for 10:00 on the school's clock goes out as 04:30 UTC; once stored, the list and the
// details read it at 10:00 again, on a computer of any zone.
TEST_F(FamilyScreens, MeetingsShowTheHourTheRequestPicked) {
  // qgetenv() gives a null array for a variable that is not set, which differs from one set to
  // empty. The end of the test relies on this to choose between removing TZ and putting the old
  // value back.
  const QByteArray zone = qgetenv("TZ");
  sw.signIn(1, "parent");
  sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 200, Json{{"items", {{{"id", "a"}, {"first_name", "Aditi"}, {"last_name", "Rao"}}}}});
  sw.fake->reply("GET", u"/api/erp/guardians/me/children/a/teachers"_s, 200,
                 Json{{"class_teacher", {{"staff_id", "t1"}, {"name", "Meera Iyer"}}}});
  sw.fake->reply("GET", u"/api/erp/school-hours"_s, 200, Json{{"start", "08:30"}, {"end", "14:30"}, {"timezone", "Asia/Kolkata"}});
  sw.fake->reply("POST", u"/api/erp/ptm/meetings/request"_s, 201, Json::object());
  for (const char *tz : {"UTC", "America/New_York"}) {
    SCOPED_TRACE(tz);
    qputenv("TZ", tz);
    // The C library keeps the zone it has read, so it must be told to read TZ again after the
    // change.
    tzset();
    // Drops the previous pass's requests; otherwise the count of one post below would fail in the
    // second zone.
    sw.fake->requests.clear();
    ChildInfo kid{StudentRecord::fromJson(Json{{"id", "a"}, {"first_name", "Aditi"}}), u"Class 8-A"_s};
    auto *sheet = new PtmRequestSheet({kid}, &sw.window);
    sheet->show();
    settle(30);
    sheet->chooseTeacher(u"t1"_s);
    sheet->setMoment(QDateTime(QDate(2027, 1, 8), QTime(10, 0), Qt::UTC)); // a school wall-clock reading
    settle(5);
    QString picked;
    for (PlatformTapField *f : sheet->findChildren<PlatformTapField *>(u"ptmWhen"_s))
      if (f->isVisibleTo(sheet)) picked = f->text();
    EXPECT_EQ(picked, u"08 Jan 2027, 10:00 am"_s);
    sheet->topic()->setPlainText(u"Maths progress"_s);
    test::run(sheet->send());
    const auto posts = sent("POST", u"/api/erp/ptm/meetings/request"_s);
    ASSERT_EQ(posts.size(), 1);
    const QString at = qs(test::FakeTransport::bodyOf(posts[0])["preferred_at"].get<std::string>());
    EXPECT_EQ(at, u"2027-01-08T04:30:00.000Z"_s);
    delete sheet;

    // The meeting comes back with the very instant the sheet sent, so the list and the details
    // must undo the sheet's conversion. An error in one direction alone would show as a wrong
    // hour.
    sw.fake->reply("GET", u"/api/erp/ptm/meetings/mine"_s, 200,
                   Json{{"items", {{{"id", "m1"}, {"status", "requested"}, {"title", "Maths progress"}, {"teacher_name", "Meera Iyer"},
                                    {"student_name", "Aditi Rao"}, {"scheduled_at", ss(at)}}}}});
    // Without this, the second pass could be answered from what the client kept of the first.
    sw.session.client.clearCache();
    auto *screen = open(new ParentMeetingsScreen);
    ASSERT_EQ(screen->meetings().size(), 1u);
    auto *row = screen->findChild<PlatformRow *>(u"meetingRow"_s);
    ASSERT_TRUE(row);
    auto *line = row->findChild<ClampText *>(u"rowSubtitle"_s);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->fullText(), u"With Meera Iyer · about Aditi Rao · 08 Jan 2027, 10:00 am"_s);
    (void)screen->details(screen->meetings().front());
    settle(10);
    auto *details = sw.window.findChild<QWidget *>(u"ptmDetails"_s);
    ASSERT_TRUE(details);
    EXPECT_TRUE(texts(details).contains(u"08 Jan 2027, 10:00 am"_s)) << texts(details).join(u" | "_s).toStdString();
    // The details and the screen are children of the shared window. Left alive, they could be
    // found by the next pass's searches in place of its own.
    delete details;
    delete screen;
  }
  zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
  tzset();
}

// the preferences' read fails on its own side: its sentence and "Try again" there, the profile
// tab unharmed; a missing document is an empty one, not a failure
TEST_F(FamilyScreens, AccountPreferencesFailApartFromTheProfile) {
  sw.signIn(1, "parent");
  // The missing guardian record is part of the case: the profile tab is expected to fill in spite
  // of this 404.
  sw.fake->reply("GET", u"/api/erp/guardians/me"_s, 404, Json{{"detail", "none"}});
  sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 200, Json{{"items", Json::array()}});
  sw.fake->reply("GET", u"/api/erp/preferences/parent-portal"_s, 500, Json{{"detail", "down"}});
  auto *screen = open(new ParentAccountScreen(ParentAccountTab::privacy));
  auto *prefs = screen->findChild<LoadingPanel *>(u"prefsPanel"_s);
  auto *profile = screen->findChild<LoadingPanel *>(u"profilePanel"_s);
  ASSERT_TRUE(prefs && profile);
  EXPECT_TRUE(screen->prefsFailed());
  EXPECT_EQ(prefs->state(), LoadingScreen::State::error);
  EXPECT_TRUE(texts(screen).contains(u"Couldn't load your settings. Check your connection and try again."_s));
  // The button is looked up inside the preferences panel, because the page holds two panels and
  // each reads on its own.
  auto *again = prefs->findChild<QPushButton *>(u"retry"_s);
  ASSERT_TRUE(again && again->isVisibleTo(screen));
  EXPECT_EQ(again->text(), u"Try again"_s);
  screen->selectTab(ParentAccountTab::profile);
  settle(10);
  EXPECT_EQ(profile->state(), LoadingScreen::State::filled);
  EXPECT_FALSE(screen->profileLoading());
  // Brings back the tab that holds the retry button, so that the click reaches a visible widget.
  screen->selectTab(ParentAccountTab::privacy);
  sw.fake->reply("GET", u"/api/erp/preferences/parent-portal"_s, 404, Json{{"detail", "none"}});
  QTest::mouseClick(again, Qt::LeftButton);
  settle(60);
  EXPECT_FALSE(screen->prefsFailed());
  EXPECT_EQ(prefs->state(), LoadingScreen::State::filled);
  EXPECT_EQ(screen->document(), Json::object());
}

TEST_F(FamilyScreens, PreferencesSaveInOrderOverTheStoredDocument) {
  sw.signIn(1, "parent");
  sw.fake->reply("GET", u"/api/erp/guardians/me"_s, 404, Json{{"detail", "none"}});
  sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 200, Json{{"items", Json::array()}});
  // The stored document holds just one key, which this screen does not use, so the switches shown
  // are all at their defaults.
  sw.fake->reply("GET", u"/api/erp/preferences/parent-portal"_s, 200, Json{{"value", {{"custom.key", 7}}}});
  sw.fake->reply("PUT", u"/api/erp/preferences/parent-portal"_s, 200, Json::object());
  auto *screen = open(new ParentAccountScreen(ParentAccountTab::notifications));
  ASSERT_TRUE(screen->document());
  QStringList shown = texts(screen);
  // The defaults turn on 15 of the 18 switches. With SMS off, the "all" box cannot be checked, as
  // the next lines confirm.
  EXPECT_TRUE(shown.contains(u"15 of 18 on"_s));
  EXPECT_TRUE(shown.contains(u"Changes save automatically"_s));
  auto *all = screen->findChild<QCheckBox *>(u"notify-all"_s);
  ASSERT_TRUE(all);
  EXPECT_FALSE(all->isChecked());
  auto *sms = screen->findChild<QCheckBox *>(u"notify-channel-sms"_s);
  ASSERT_TRUE(sms && !sms->isChecked());
  // Two changes are made without waiting in between. The saves run one after the other, and each
  // reads the stored document, lays its own patch over it and writes the result.
  screen->set(allNotifPatch(true));
  screen->set(Json{{"notify.fee.sms", false}});
  EXPECT_EQ(screen->saveStatusText(), u"Saving…"_s);
  settle(60);
  EXPECT_EQ(screen->pendingSaves(), 0);
  const auto puts = sent("PUT", u"/api/erp/preferences/parent-portal"_s);
  ASSERT_EQ(puts.size(), 2);
  const Json first = parseJson(puts[0].body.toStdString())["value"];
  const Json second = parseJson(puts[1].body.toStdString())["value"];
  EXPECT_EQ(first["custom.key"], 7); // a key this screen does not know survives
  // The 18 switches set by the patch and the stored custom.key make 19.
  EXPECT_EQ(first.size(), 19u);
  EXPECT_EQ(second["notify.fee.sms"], false);
  EXPECT_FALSE(second.contains("notify.exam.app")); // each save lays only its own change over the stored document
  // One read on opening and one before each of the two saves. The scripted read keeps returning
  // the original document and does not take in the first save, so the second body lacks the first
  // one's switches.
  EXPECT_EQ(sent("GET", u"/api/erp/preferences/parent-portal"_s).size(), 3);
  EXPECT_TRUE(texts(screen).contains(u"Changes save automatically"_s));

  sw.fake->reply("PUT", u"/api/erp/preferences/parent-portal"_s, 500, Json{{"detail", "down"}});
  // The scripted document has no payment method, so the value that returns after the failed save
  // is the default one.
  screen->set(Json{{"billing.preferredMethod", "Card"}});
  settle(60);
  EXPECT_TRUE(screen->saveFailed());
  EXPECT_EQ(screen->values()["billing.preferredMethod"], "UPI"); // the fresh read puts the stored value back
  screen->selectTab(ParentAccountTab::profile);
  settle(20);
  shown = texts(screen);
  // No guardian record and no children are shown as plain sentences on the profile, not as a
  // failed load.
  EXPECT_TRUE(shown.contains(u"Not on record"_s));
  EXPECT_TRUE(shown.contains(u"No child is linked to your account yet."_s));
}

TEST_F(FamilyScreens, ProfileExtrasAchievementsAndLanguage) {
  sw.signIn(1, "student");
  Json items = Json::array();
  // The dates are given out of order so that the newest-first sort has work to do; the item added
  // after them has neither title nor date.
  for (const char *d : {"2026-01-05", "2026-03-01", "2025-11-20"}) items.push_back(Json{{"title", d}, {"occurred_on", d}});
  items.push_back(Json{{"note", "Helped at the book fair"}});
  sw.fake->reply("GET", u"/api/erp/student-records?kind=achievement&student_id=s1"_s, 200, Json{{"items", items}});
  sw.fake->reply("GET", u"/api/erp/preferences/language"_s, 200, Json{{"value", {{"code", "hi-IN"}}}});
  auto *extras = open(new StudentProfileExtras(Json{{"student", {{"id", "s1"}, {"first_name", "Aarav"}}}}));
  settle(30);
  ASSERT_EQ(extras->achievements().size(), 4u);
  EXPECT_EQ(extras->achievements()[0]["note"], "Helped at the book fair"); // no date reads "null", above any date
  EXPECT_EQ(extras->achievements()[1]["title"], "2026-03-01");
  EXPECT_EQ(extras->language(), u"en-IN"_s); // an offered language that cannot be chosen yet
  QStringList shown = texts(extras);
  EXPECT_TRUE(shown.contains(u"View all (4)"_s));
  // An achievement without a title shows its note in its place.
  EXPECT_TRUE(shown.contains(u"Helped at the book fair"_s));
  EXPECT_TRUE(shown.contains(u"Your school hasn't released your report card yet"_s));
  // Counts the rows that can be seen, adding 1 for each visible one. Counting the widgets alone
  // would not tell a row that exists but is hidden from one on show.
  const auto shownRows = [&] {
    int n = 0;
    for (PlatformRow *r : extras->findChildren<PlatformRow *>(u"achievementRow"_s)) n += r->isVisibleTo(extras);
    return n;
  };
  // Three of the four rows show until the list is opened out.
  EXPECT_EQ(shownRows(), 3);
  extras->toggleAll();
  settle(10);
  EXPECT_EQ(shownRows(), 4);
  EXPECT_TRUE(texts(extras).contains(u"Show less"_s));
  sw.fake->reply("PUT", u"/api/erp/preferences/language"_s, 500, Json{{"detail", "down"}});
  // A save that fails must leave the language as it was, so the page does not claim a choice the
  // service has not stored, and the snack tells the student why.
  test::run(extras->chooseLanguage(u"ta-IN"_s));
  EXPECT_EQ(extras->language(), u"en-IN"_s);
  EXPECT_EQ(lastSnack(), u"Could not save your language."_s);
  // the student's own card is drawn in the built-in design, whatever template the school keeps
  sw.fake->reply("GET", u"/api/erp/settings/id_card_template"_s, 200,
                 Json{{"value", {{"theme", "classic"}, {"accent", "green"},
                                 {"fields", Json::array({Json{{"key", "name"}, {"on", true}}, Json{{"key", "blood"}, {"on", false}}})}}}});
  extras->openIdCard();
  settle(10);
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  auto *card = qobject_cast<IdCardPrintScreen *>(sw.navigator.pushed.last());
  ASSERT_TRUE(card);
  EXPECT_EQ(card->data().name, u"Aarav"_s);
  // Called without a stored template, resolve() gives the built-in design, which serves as the
  // yardstick.
  const IdCardTemplate builtIn = IdCardTemplate::resolve();
  EXPECT_EQ(card->cardTemplate().theme, builtIn.theme);
  EXPECT_EQ(card->cardTemplate().primary, builtIn.primary);
  EXPECT_EQ(card->cardTemplate().on(u"blood"_s), builtIn.on(u"blood"_s));
  // The school's template is not merely ignored: it is not even requested.
  EXPECT_EQ(sw.fake->count("GET", u"/api/erp/settings/id_card_template"_s), 0);
  delete card;
}

TEST_F(FamilyScreens, AConversationThatCannotStartIsTold) {
  sw.signIn(1, "student");
  sw.fake->reply("POST", u"/api/comm/conversations"_s, 422, Json{{"detail", "No such person at this school."}});
  test::run(messages::messageUser(&sw.window, u"Meera"_s, u"Class teacher"_s, u"u9"_s));
  // The service's own explanation is added to the sentence, so the student learns the reason and
  // not just that it failed.
  EXPECT_EQ(lastSnack(), u"Could not start that conversation: No such person at this school."_s);
  // No conversation was created, so no page may be opened for one.
  EXPECT_TRUE(sw.navigator.pushed.isEmpty());
}

} // namespace
} // namespace kavrel::portals
