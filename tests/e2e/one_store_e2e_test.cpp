// What one page records, every page that shows it reads: each write a page sends, as the role
// that sends it, is looked for on every read of the same kind, as each role that reads it. A
// meeting whoever books it, the office's Events on every calendar, the office's late/early log on
// the employee's own page, a holiday on the calendar; and nobody else's family reads a meeting.
#include "core/api/erp_api.h"
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/students/meetings_screen.h"
#include "features/students/student_picker.h"

#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <map>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Signs in once for each of the four demo roles and keeps their tokens, so one client can act as
// any of them in turn. SetUp also looks up the ids that the tests write about.
class OneStoreE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    for (const char *role : {"principal", "teacher", "student", "parent"}) {
      enterDemoSchool(role);
      // A fatal failure inside a helper returns from that helper alone, so the loop has to ask for
      // it before it stores a token that was not obtained.
      if (HasFatalFailure()) return;
      tokens[role] = client->token().value_or(QString());
    }
    // The id lookups go through as(), which takes its token from the map, so they must come after
    // the loop that fills it.
    teacherStaff = textOf(as("teacher", "GET", u"/api/erp/staff/me"_s)["id"]);
    pupil = textOf(as("student", "GET", u"/api/erp/students/me/profile"_s)["student"]["id"]);
    // The last child whose id differs from the pupil's is kept. With no such child the id stays
    // empty, which the sweep asserts against before it books anything.
    for (const Json &kid : ApiClient::items(as("parent", "GET", u"/api/erp/guardians/me/children"_s)))
      if (textOf(kid["id"]) != pupil) sibling = textOf(kid["id"]);
    // a pupil of another family: the last of the roll
    const Json last = as("principal", "GET", u"/api/erp/students?limit=1&offset=503"_s);
    // The page holds the one row at offset 503, the 504th pupil. at(0) throws on a shorter roll,
    // so the set-up fails there instead of going on with an empty id.
    stranger = textOf(ApiClient::items(last).at(0)["id"]);
  }

  // Sends one request as the given role and waits for the reply. The role's token stays on the
  // shared client afterwards, so a direct client call acts as the role used last. The body goes
  // out with POST and PATCH alone, and a method other than GET, POST or PATCH is sent as a delete.
  Json as(const char *role, const QByteArray &method, const QString &path,
          const Json &body = Json::object()) {
    // at() throws for a role that SetUp did not sign in, so a mistyped role cannot run under the
    // previous role's token.
    client->setToken(tokens.at(role));
    if (method == "GET") return test::run(client->fresh().get(path));
    if (method == "POST") return test::run(client->post(path, body));
    if (method == "PATCH") return test::run(client->patch(path, body));
    return test::run(client->del(path));
  }

  // The rows of a read: its `items`, or the list under `member`.
  std::vector<Json> rowsOf(const char *role, const QString &path, const char *member) {
    const Json reply = as(role, "GET", path);
    if (!*member) return ApiClient::items(reply);
    // A reply without the named list counts as having no rows, so the caller reports an absent row
    // and nothing throws here.
    const Json list = reply.value(member, Json::array());
    return std::vector<Json>(list.begin(), list.end());
  }

  // Keyed by the role's text, not its pointer, so equal literals from different places find the
  // same token.
  std::map<std::string, QString> tokens;
  QString teacherStaff, pupil, sibling, stranger;
};

// A row's member, or that member of its record's data.
QString memberOf(const Json &row, const char *key) {
  // The same write comes back in two shapes: a records row keeps "reason" inside its data, while
  // the employee's page has it on the row itself. The row's own member wins, and when neither has
  // it the result is empty and matches no case's value.
  if (row.contains(key)) return textOf(row[key]);
  if (row.contains("data") && row["data"].is_object()) return textOf(row["data"].value(key, Json()));
  return {};
}

struct Read {
  const char *role;
  QString path;
  const char *member = ""; // the reply's list, when not its items
  bool found = true;       // false: this reader must not see it
};

// One write and the reads that must, or must not, show it. The value has to repeat the text the
// body sends under key, and it differs from case to case, so one case's row cannot satisfy
// another's read.
struct Case {
  const char *name;
  const char *role;
  QString path;
  // A function, not a ready body, so times relative to now are worked out when the write is sent.
  std::function<Json()> body;
  const char *key; // the member that names the write on every read
  QString value;
  std::vector<Read> reads;
};

// The register is read here by the teacher and the office, the "mine" list by the parent and the
// student. A row beyond the 500 asked for would count as not shown.
const QString kRegister = u"/api/erp/ptm/meetings?limit=500"_s;
const QString kMine = u"/api/erp/ptm/meetings/mine?limit=500"_s;
const QString kCalendar = u"/api/erp/academic-calendar"_s;

// UTC with milliseconds, read from the clock on each call. Two calls with the same number of days
// can differ, so a time to be compared later must be kept in a variable.
QString ahead(int days) { return QDateTime::currentDateTimeUtc().addDays(days).toString(Qt::ISODateWithMs); }
// A local calendar date without a time; a negative count goes back, so day(-1) is yesterday.
QString day(int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate); }

// Sends the cases in order, reading each one back before the next is sent. Mismatches are gathered
// and reported together at the end, so one broken page does not hide the others.
TEST_F(OneStoreE2e, EveryWriteReachesEveryReadOfItsKind) {
  ASSERT_FALSE(teacherStaff.isEmpty());
  ASSERT_FALSE(sibling.isEmpty());
  const auto meeting = [](const char *title, const QString &student) {
    // Captures by copy because the returned function runs after this call's parameters are gone.
    // The title is copied as a pointer, which holds because the callers pass literals.
    return [=] {
      return Json{{"title", title},
                  {"student_id", ss(student)},
                  {"scheduled_at", ss(ahead(3))},
                  {"mode", "in_person"}};
    };
  };
  const std::vector<Case> cases = {
      {"the register books a meeting about the student",
       "principal",
       u"/api/erp/ptm/meetings"_s,
       meeting("Sweep: the register's meeting", pupil),
       "title",
       u"Sweep: the register's meeting"_s,
       {{"principal", kRegister}, {"parent", kMine}, {"student", kMine}}},
      {"the register books a meeting about the sibling",
       "principal",
       u"/api/erp/ptm/meetings"_s,
       meeting("Sweep: the sibling's meeting", sibling),
       "title",
       u"Sweep: the sibling's meeting"_s,
       {{"principal", kRegister}, {"parent", kMine}, {"student", kMine, "", false}}},
      {"the register books a meeting about another family's pupil",
       "principal",
       u"/api/erp/ptm/meetings"_s,
       meeting("Sweep: another family's meeting", stranger),
       "title",
       u"Sweep: another family's meeting"_s,
       {{"principal", kRegister}, {"parent", kMine, "", false}, {"student", kMine, "", false}}},
      {"a teacher books a meeting about its pupil",
       "teacher",
       u"/api/erp/ptm/meetings"_s,
       meeting("Sweep: the teacher's meeting", pupil),
       "title",
       u"Sweep: the teacher's meeting"_s,
       {{"teacher", kRegister}, {"principal", kRegister}, {"parent", kMine}, {"student", kMine}}},
      {"a parent asks the teacher for a meeting",
       "parent",
       u"/api/erp/ptm/meetings/request"_s,
       [&] {
         // A request carries a topic and no title, so this case is looked up by "topic" on the
         // register as well as on the family's pages.
         return Json{{"student_id", ss(pupil)},
                     {"teacher_id", ss(teacherStaff)},
                     {"preferred_at", ss(ahead(4))},
                     {"mode", "phone"},
                     {"topic", "Sweep: the family's request"}};
       },
       "topic",
       u"Sweep: the family's request"_s,
       {{"teacher", kRegister}, {"principal", kRegister}, {"parent", kMine}, {"student", kMine}}},
      {"the office adds an event",
       "principal",
       u"/api/erp/records/events"_s,
       [] {
         // The fields of a record are sent nested under "data". The calendar shows the title on
         // the row itself, and memberOf finds it in either place.
         return Json{{"data",
                      {{"title", "Sweep: Annual Sports Day"},
                       {"date", ss(day(18))},
                       {"venue", "Main ground"},
                       {"description", "Heats from 8 AM"}}}};
       },
       "title",
       u"Sweep: Annual Sports Day"_s,
       {{"principal", u"/api/erp/records/events?limit=500"_s},
        {"principal", kCalendar},
        {"teacher", kCalendar},
        {"parent", kCalendar},
        {"student", kCalendar}}},
      {"the office logs the teacher's late arrival",
       "principal",
       u"/api/erp/records/attendance-late-early"_s,
       [&] {
         // The person_id ties the entry to the employee. The log test further down sends no
         // "person" and still expects the entry on the teacher's page.
         return Json{{"data",
                      {{"person", "Arjun Mehta"},
                       {"person_id", ss(teacherStaff)},
                       {"date", ss(day(-1))},
                       {"type", "Late In"},
                       {"time", "09:47"},
                       {"reason", "Sweep: bus breakdown"},
                       {"marked", "Late"}}}};
       },
       "reason",
       u"Sweep: bus breakdown"_s,
       {{"principal", u"/api/erp/records/attendance-late-early?limit=500"_s},
        {"teacher", u"/api/erp/attendance/staff/mine"_s, "late_early"}}},
      {"the office adds a holiday",
       "principal",
       u"/api/erp/holidays"_s,
       [] {
         return Json{{"name", "Sweep: Founders' Day"},
                     {"date", "2027-02-19"},
                     {"end_date", "2027-02-19"},
                     {"type", "School Function"}};
       },
       "name",
       u"Sweep: Founders' Day"_s,
       {{"principal", u"/api/erp/holidays?limit=100"_s},
        {"teacher", kCalendar},
        {"parent", kCalendar},
        {"student", kCalendar}}},
  };
  QStringList missed;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The reply is dropped on purpose: the case is judged by what the reads return, not by what
    // the write answers.
    as(c.role, "POST", c.path, c.body());
    for (const Read &read : c.reads) {
      const std::vector<Json> rows = rowsOf(read.role, read.path, read.member);
      // The whole text must match, so "Sweep: the register's meeting" is not mistaken for another
      // meeting of the sweep.
      const bool there =
          std::any_of(rows.begin(), rows.end(), [&](const Json &r) { return memberOf(r, c.key) == c.value; });
      // Fails in both directions. The sibling's meeting on the student's list has found false, so
      // seeing it there adds a "shown on" line, while the pupil's own meeting on that same list
      // proves the read does return rows.
      if (there != read.found)
        missed << QString::fromLatin1(c.name) + (read.found ? u": missing from "_s : u": shown on "_s) +
                      QString::fromLatin1(read.role) + u' ' + read.path;
    }
  }

  // homework a teacher sets is counted by the office's report of homework by subject
  const Json taught = ApiClient::items(as("teacher", "GET", u"/api/erp/teaching-assignments/mine"_s)).at(0);
  // Has the report generated anew on each call and takes the count from the first row of the
  // subject. A subject with no row counts as 0, so a first homework would go from 0 to 1.
  const auto setOf = [&](const QString &subject) {
    const Json report =
        as("principal", "POST", u"/api/reports/generate"_s, Json{{"reportKey", "homework_status"}});
    for (const Json &row : report["rows"])
      if (textOf(row["subject"]) == subject) return row["set"].get<qint64>();
    return qint64(0);
  };
  const QString subject = textOf(taught["subject"]);
  // Must be read before the homework is posted. The test compares the difference, since the
  // subject may already have homework: 4 before means 5 after.
  const qint64 before = setOf(subject);
  as("teacher", "POST", u"/api/erp/homework"_s,
     Json{{"section_id", taught["section_id"]},
          {"subject_id", taught["subject_id"]},
          {"title", "Sweep: homework"},
          {"due_date", ss(day(3))}});
  // Exactly one more is expected, so a homework counted twice is reported just like one not
  // counted.
  if (setOf(subject) != before + 1)
    missed << u"the teacher sets homework: not counted by the report homework_status"_s;
  EXPECT_TRUE(missed.isEmpty()) << missed.join(u"\n"_s).toStdString();
}

// A meeting's cancel, close and new time read on the family's page as the register and the
// teacher's desk set them; each family page carries what its screens show.
TEST_F(OneStoreE2e, AMeetingsChangesReachTheFamily) {
  // Reads the role's list anew and returns the meeting with this id, or null. The result is a
  // modifiable temporary, so subscripting a null one yields null and the comparison fails without
  // throwing.
  const auto mine = [&](const char *role, const QString &id) {
    for (const Json &m : rowsOf(role, kMine, ""))
      if (textOf(m["id"]) == id) return m;
    return Json();
  };
  const Json booked = as("principal", "POST", u"/api/erp/ptm/meetings"_s,
                         Json{{"title", "Reading progress"},
                              {"student_id", ss(pupil)},
                              {"scheduled_at", ss(ahead(5))},
                              {"mode", "online"},
                              {"topic", "The reading log"}});
  const QString id = textOf(booked["id"]);
  const Json seen = mine("parent", id);
  // Has to stop the test here: seen is const, and subscripting a const null throws.
  ASSERT_TRUE(seen.is_object());
  EXPECT_EQ(seen["title"], "Reading progress");
  EXPECT_EQ(seen["status"], "scheduled");
  EXPECT_EQ(seen["mode"], "online");
  EXPECT_EQ(seen["topic"], "The reading log");
  // The booking sent just the student's id, so the name must have been filled in by the other
  // side.
  EXPECT_FALSE(textOf(seen["student_name"]).isEmpty());
  // These members must be present even where the booking gave them no value, such as
  // cancelled_reason on a meeting that still stands. Their values are not checked.
  for (const char *key :
       {"scheduled_at", "duration_mins", "meeting_url", "location", "notes", "cancelled_reason"})
    EXPECT_TRUE(seen.contains(key)) << key;
  EXPECT_EQ(mine("student", id)["title"], "Reading progress");

  // Kept in a variable because the comparison is of exact text down to the millisecond; a second
  // ahead(9) would give another time.
  const QString later = ahead(9);
  as("principal", "PATCH", u"/api/erp/ptm/meetings/"_s + id, Json{{"scheduled_at", ss(later)}});
  EXPECT_EQ(textOf(mine("parent", id)["scheduled_at"]), later);
  as("principal", "PATCH", u"/api/erp/ptm/meetings/"_s + id,
     Json{{"status", "completed"}, {"outcome", "Reads aloud daily"}});
  EXPECT_EQ(mine("parent", id)["status"], "completed");
  EXPECT_EQ(mine("student", id)["outcome"], "Reads aloud daily");

  // the teacher's own meeting: cancelled on its desk, read so at home; the register lists it too
  const Json own = as("teacher", "POST", u"/api/erp/ptm/meetings"_s,
                      Json{{"title", "Term review"},
                           {"student_id", ss(pupil)},
                           {"scheduled_at", ss(ahead(2))},
                           {"mode", "phone"}});
  const QString ownId = textOf(own["id"]);
  EXPECT_EQ(mine("parent", ownId)["teacher_name"], "Arjun Mehta");
  as("teacher", "PATCH", u"/api/erp/ptm/meetings/"_s + ownId,
     Json{{"status", "cancelled"}, {"cancelled_reason", "Sports day"}});
  const Json cancelled = mine("parent", ownId);
  EXPECT_EQ(cancelled["status"], "cancelled");
  EXPECT_EQ(cancelled["cancelled_reason"], "Sports day");
  // the teacher's page lists its own, not the register's
  QStringList teachers;
  // This read also leaves the teacher's token on the client. The two refused calls below go
  // straight to the client and rely on it, so a read as another role must not come between them.
  for (const Json &m : rowsOf("teacher", kRegister, ""))
    teachers << textOf(m["id"]);
  EXPECT_TRUE(teachers.contains(ownId));
  // The principal booked this one, so it belongs to the register and not to the teacher's own
  // list, although it concerns the same pupil.
  EXPECT_FALSE(teachers.contains(id));
  // a teacher changes only its own meetings
  EXPECT_EQ(failureOf(client->patch(u"/api/erp/ptm/meetings/"_s + id, Json{{"title", "Mine now"}})).status,
            404);
  // nor reads the register's notes of every meeting through the records: that list is the office's
  EXPECT_EQ(failureOf(client->fresh().get(u"/api/erp/records/ptm-meeting"_s)).status, 403);
  // The office gets rows from the same path, which shows that the 403 above came from the role and
  // not from the route.
  EXPECT_FALSE(rowsOf("principal", u"/api/erp/records/ptm-meeting?limit=500"_s, "").empty());
}

// The calendar follows the office's Events: an edit moves it, a delete takes it off; the seed's
// events are the Events page's.
TEST_F(OneStoreE2e, TheCalendarFollowsTheOfficesEvents) {
  // Finds an event on the role's calendar, or returns null. The calendar also carries holidays, so
  // the source is checked along with the id.
  const auto onCalendar = [&](const char *role, const QString &id) {
    for (const Json &e : rowsOf(role, kCalendar, ""))
      if (textOf(e["id"]) == id && e["source"] == "event") return e;
    return Json();
  };
  std::vector<QString> listed;
  for (const Json &e : rowsOf("principal", u"/api/erp/records/events?limit=500"_s, ""))
    listed.push_back(textOf(e["id"]));
  // With an empty list the loop below would pass without having checked anything.
  ASSERT_FALSE(listed.empty());
  for (const QString &id : listed)
    EXPECT_TRUE(onCalendar("student", id).is_object()) << id.toStdString();

  const QString id = textOf(as("principal", "POST", u"/api/erp/records/events"_s,
                               Json{{"data",
                                     {{"title", "Inter-house quiz"},
                                      {"date", "2027-02-12"},
                                      {"venue", "Library"},
                                      {"description", "Houses send four each"}}}})["id"]);
  Json e = onCalendar("teacher", id);
  ASSERT_TRUE(e.is_object());
  // The type is left out of the comparison, which covers the whole object: a further member, or
  // one that is absent, would fail it. This is why e is a modifiable copy.
  e.erase("type");
  // The event was sent with a title and one date. The calendar repeats the title as name, and uses
  // the date as end_date when none was given.
  EXPECT_EQ(e, (Json{{"id", ss(id)},
                     {"title", "Inter-house quiz"},
                     {"name", "Inter-house quiz"},
                     {"date", "2027-02-12"},
                     {"end_date", "2027-02-12"},
                     {"venue", "Library"},
                     {"description", "Houses send four each"},
                     {"source", "event"}}));
  // Sends just the two dates and moves the event from one day, the 12th, to two, the 15th and
  // 16th.
  as("principal", "PATCH", u"/api/erp/records/events/"_s + id,
     Json{{"data", {{"date", "2027-02-15"}, {"end_date", "2027-02-16"}}}});
  EXPECT_EQ(onCalendar("parent", id)["date"], "2027-02-15");
  EXPECT_EQ(onCalendar("parent", id)["end_date"], "2027-02-16");
  as("principal", "DELETE", u"/api/erp/records/events/"_s + id);
  // After the delete the lookup finds no row and returns null, which is not an object.
  EXPECT_FALSE(onCalendar("parent", id).is_object());
}

// The employee's own page lists the office's log of them, and no one else's entries.
TEST_F(OneStoreE2e, TheEmployeeReadsTheLogTheOfficeKeeps) {
  QString colleague;
  for (const Json &s : rowsOf("principal", u"/api/erp/staff?limit=100"_s, ""))
    if (textOf(s["id"]) != teacherStaff) colleague = textOf(s["id"]);
  // The two entries differ in person and time alone, so the time tells them apart: 13:05 is the
  // teacher's, 13:06 the colleague's.
  const auto log = [&](const QString &who, const char *time) {
    as("principal", "POST", u"/api/erp/records/attendance-late-early"_s,
       Json{{"data",
             {{"person_id", ss(who)},
              {"date", ss(day(-2))},
              {"type", "Early Out"},
              {"time", time},
              {"reason", "Clinic"},
              {"marked", "Present"}}}});
  };
  log(teacherStaff, "13:05");
  log(colleague, "13:06");
  // Keyed by time for easy lookup; entries with the same time collapse into one, so its size can
  // be less than the number of rows.
  std::map<QString, Json> mine;
  for (const Json &e : rowsOf("teacher", u"/api/erp/attendance/staff/mine"_s, "late_early"))
    mine[textOf(e["time"])] = e;
  // Checked with count() first, because operator[] on a map would insert a null entry for a time
  // that is not there.
  ASSERT_TRUE(mine.count(u"13:05"_s));
  // The id is not known beforehand, so it is taken from the entry itself. The remaining members
  // are compared exactly, which also shows that the page does not pass on person_id.
  EXPECT_EQ(mine[u"13:05"_s], (Json{{"id", mine[u"13:05"_s]["id"]},
                                    {"date", ss(day(-2))},
                                    {"time", "13:05"},
                                    {"type", "Early Out"},
                                    {"reason", "Clinic"},
                                    {"marked", "Present"}}));
  EXPECT_FALSE(mine.count(u"13:06"_s)) << "a colleague's entry";
  // the seed's entries of the teacher are the office's log of the teacher
  size_t logged = 0;
  for (const Json &e : rowsOf("principal", u"/api/erp/records/attendance-late-early?limit=500"_s, ""))
    logged += textOf(e["data"].value("person_id", Json())) == teacherStaff;
  // The test logged one entry for the teacher, so more than two different times means that earlier
  // entries are listed too.
  EXPECT_GT(mine.size(), 2u);
  // Compares with the number of rows read, not with the map's size, since the map merges entries
  // of equal time.
  EXPECT_EQ(logged, rowsOf("teacher", u"/api/erp/attendance/staff/mine"_s, "late_early").size());
}

// The booking sheet finds every pupil of the school: a name past the roll's first page is looked
// up on the whole roll.
TEST_F(OneStoreE2e, TheBookingSheetFindsAPupilPastTheFirstPage) {
  const Json last = ApiClient::items(as("principal", "GET", u"/api/erp/students?limit=1&offset=503"_s)).at(0);
  const QString name = textOf(last["first_name"]) + u' ' + textOf(last["last_name"]);
  // The sheet works with the app's own session, which is separate from the client that as() uses,
  // so the app has to be signed in as well.
  signIn("principal");
  ApiClient &session = app->session().client;
  std::vector<StudentRecord> firstPage = test::run(ErpApi(session).students());
  ASSERT_EQ(firstPage.size(), 100u);
  // The test depends on this: a pupil already on the first page could be found without a lookup on
  // the whole roll.
  ASSERT_TRUE(std::none_of(firstPage.begin(), firstPage.end(),
                           [&](const StudentRecord &s) { return s.id == textOf(last["id"]); }));
  auto *sheet = new students::BookSheet(firstPage, SchoolHours(), session, &window);
  students::StudentPicker *picker = sheet->picker();
  picker->findChild<QLineEdit *>(u"studentSearch"_s)->setText(name);
  // Runs the lookup to its end, so that shown() is read after the reply has arrived.
  test::run(picker->find());
  const std::vector<StudentRecord> shown = picker->shown();
  ASSERT_FALSE(shown.empty()) << name.toStdString();
  EXPECT_EQ(shown.front().id, textOf(last["id"]));
  sheet->pick(textOf(last["id"]));
  // Picked through the sheet and read from the picker, which shows that both hold the same choice.
  EXPECT_EQ(picker->picked(), textOf(last["id"]));
  sheet->deleteLater();
}

// A store an earlier stand-in wrote keeps its meetings, calendar events and the teachers'
// late/early entries as rows of the teacher's desk: the next start carries them into the records
// every page reads.
class CarriedStoreE2e : protected StoreFile, public StandinTest {
protected:
  // store() belongs to StoreFile and is called to build the argument for StandinTest. StoreFile
  // must stay first in the list of bases, because bases are constructed in that order.
  CarriedStoreE2e() : StandinTest({u"--db"_s, store()}) {}
};

TEST_F(CarriedStoreE2e, TheDeskRowsOfAnEarlierStoreReachEveryPage) {
  enterDemoSchool("teacher");
  const QString staff = textOf(test::run(client->fresh().get(u"/api/erp/staff/me"_s))["id"]);
  const QString school =
      textOf(ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s))).at(0)["school_id"]);
  enterDemoSchool("student");
  const QString pupil =
      textOf(test::run(client->fresh().get(u"/api/erp/students/me/profile"_s))["student"]["id"]);
  // The ids have to be read before this, and the process has to be stopped before its database
  // file is opened and written from here.
  standin.stop();
  {
    // The connection lives in its own block because Qt wants every QSqlDatabase and query that
    // uses it gone before removeDatabase is called.
    auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"earlier"_s);
    db.setDatabaseName(store());
    ASSERT_TRUE(db.open());
    const auto row = [&](const QString &id, const char *kind, const QVariant &owner, const Json &data) {
      QSqlQuery q(db);
      q.prepare(
          u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, 999999)"_s);
      // The values are bound by position, so their order must follow the column list: id, school,
      // kind, owner, data. An empty QVariant is stored as NULL, as for the events, which have no
      // owner.
      for (const QVariant &v : {QVariant(id), QVariant(school), QVariant(QString::fromLatin1(kind)), owner,
                                QVariant(QString::fromStdString(data.dump()))})
        q.addBindValue(v);
      ASSERT_TRUE(q.exec());
    };
    row(u"earlier-ptm"_s, "ptm", staff,
        Json{{"id", "earlier-ptm"},
             {"teacher_id", ss(staff)},
             {"title", "Kept from before"},
             {"student_id", ss(pupil)},
             {"scheduled_at", ss(ahead(6))},
             {"mode", "phone"},
             {"status", "scheduled"}});
    // One event is new to the office and the other is already among its Events, so both outcomes
    // are covered. The rows have a name and no title, yet the calendar is checked by title.
    for (const char *name : {"Founders' Walk", "Science Exhibition"})
      row(u"earlier-"_s + QString::fromLatin1(name), "event", QVariant(),
          Json{{"name", name},
               {"date", "2027-02-20"},
               {"end_date", "2027-02-20"},
               {"type", "Event"},
               {"source", "event"}});
    row(u"earlier-late"_s, "late_early", staff,
        Json{{"date", ss(day(-3))},
             {"time", "09:58"},
             {"type", "Late In"},
             {"reason", ""},
             {"marked", "Late"}});
    db.close();
  }
  QSqlDatabase::removeDatabase(u"earlier"_s);
  // Started after the rows are written and the connection is closed, on the same file, since the
  // rows are to be picked up at start.
  test::StandinProcess again{QStringLiteral(KAVREL_STANDIN_PATH), {u"--db"_s, store()}};
  ASSERT_NE(again.port(), 0) << again.failure().toStdString();
  // The second process has its own port, so the client that pointed at the stopped one is
  // replaced.
  client = std::make_unique<ApiClient>(
      std::make_shared<test::RebasedTransport>(makeNetworkTransport(), again.port()));
  // Signs in anew for each check, because the client has just been created, and leaves it signed
  // in as that role.
  const auto has = [&](const char *role, const QString &path, const char *list, const char *key,
                       const char *value) {
    enterDemoSchool(role);
    const Json reply = test::run(client->fresh().get(path));
    // Both branches must have one type, so the items are turned into a Json array.
    const Json rows = *list ? reply.value(list, Json::array()) : Json(ApiClient::items(reply));
    return std::any_of(rows.begin(), rows.end(),
                       [&](const Json &r) { return r.value(key, Json()) == value; });
  };
  EXPECT_TRUE(has("parent", kMine, "", "title", "Kept from before"));
  EXPECT_TRUE(has("teacher", kRegister, "", "title", "Kept from before"));
  EXPECT_TRUE(has("student", kCalendar, "", "title", "Founders' Walk"));
  EXPECT_TRUE(has("teacher", u"/api/erp/attendance/staff/mine"_s, "late_early", "time", "09:58"));
  // an event the office's Events already has is not carried twice
  size_t exhibitions = 0;
  // Read as the teacher, the role of the last check above. A count of 0 would mean the event was
  // lost, and 2 that it was carried over beside the one already there.
  for (const Json &e : ApiClient::items(test::run(client->fresh().get(kCalendar))))
    exhibitions += e.value("title", Json()) == "Science Exhibition";
  EXPECT_EQ(exhibitions, 1u);
  again.stop();
}

} // namespace
