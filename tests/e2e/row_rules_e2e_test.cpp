// Whose row a write touches. The demo teacher (class teacher of 8-A) is refused every write on
// Class 1-A's rows, on a colleague's work and on the principal's pages, each refusal leaving the
// rows as the principal reads them; the same writes go through for the principal, and for the
// teacher on its own class and its own work. A member only its own page changes (an exam's lock
// and publication, a row's owner) is refused in an edit, so changing it first opens nothing.
#include "core/net/api_error.h"
#include "e2e/standin_fixture.h"

#include <QDate>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

struct Write {
  const char *name;
  QByteArray method;
  QString path;
  Json body;
  QStringList watched; // the principal's reads that show what the write would change
};

class RowRulesE2e : public TeacherAndPrincipalTest {
protected:
  void SetUp() override {
    TeacherAndPrincipalTest::SetUp();
    if (HasFatalFailure()) return;
    QHash<QString, QString> classNames;
    for (const Json &c : listAs(principal, u"/api/erp/classes"_s))
      classNames.insert(qs(c["id"]), qs(c["name"]));
    for (const Json &s : listAs(principal, u"/api/erp/sections?limit=200"_s)) {
      const QString label = classNames.value(qs(s["class_id"])) + u'-' + qs(s["name"]);
      if (label == u"Class 1-A"_s) otherSection = qs(s["id"]);
      if (label == u"Class 8-A"_s) ownSection = qs(s["id"]);
    }
    ASSERT_FALSE(otherSection.isEmpty());
    ASSERT_FALSE(ownSection.isEmpty());
  }

  // A read as text, so a changed one shows what changed.
  std::string readAs(const QString &token, const QString &path) {
    client->setToken(token);
    try {
      return run(client->fresh().get(path)).dump();
    } catch (const ApiError &e) {
      return "error " + std::to_string(e.status);
    }
  }
  // The status of a write as `token`: 2xx as 200, or the status it was refused with.
  int send(const QString &token, const Write &w) {
    client->setToken(token);
    try {
      if (w.method == "POST")
        run(client->fresh().post(w.path, w.body));
      else if (w.method == "PUT")
        run(client->fresh().put(w.path, w.body));
      else if (w.method == "PATCH")
        run(client->fresh().patch(w.path, w.body));
      else
        run(client->fresh().del(w.path));
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }
  // The first row of the principal's list that `pick` takes, by its id.
  QString firstOf(const QString &path, const std::function<bool(const Json &)> &pick) {
    for (const Json &row : listAs(principal, path))
      if (pick(row)) return qs(row.value("id", Json()));
    return {};
  }
  QString examOf(const QString &section, const char *name) {
    return firstOf(u"/api/erp/exams?limit=500&section_id="_s + section,
                   [&](const Json &e) { return qs(e["name"]) == QLatin1String(name); });
  }
  Json papersOf(const QString &exam) {
    Json out = Json::array();
    for (const Json &p : listAs(principal, u"/api/erp/exams/"_s + exam + u"/papers"_s))
      out.push_back(p);
    return out;
  }
  Json marks(const QString &section, const char *status, int count) {
    Json records = Json::array();
    for (const Json &s : listAs(principal, u"/api/erp/students?limit=100&section_id="_s + section)) {
      if (int(records.size()) == count) break;
      records.push_back(Json{{"person_type", "student"},
                             {"person_id", s["id"]},
                             {"section_id", ss(section)},
                             {"date", ss(today())},
                             {"status", status}});
    }
    return Json{{"records", records}};
  }
  static QString today() { return QDate::currentDate().toString(Qt::ISODate); }

  // Sends each write as `token` and expects it refused, each watched read as it was.
  void expectRefused(const QString &token, const std::vector<Write> &writes) {
    for (const Write &w : writes) {
      SCOPED_TRACE(w.name);
      ASSERT_FALSE(w.path.contains(u"//"_s) || w.path.endsWith(u'/')) << "a row of the fixture is missing";
      std::vector<std::string> before;
      for (const QString &p : w.watched)
        before.push_back(readAs(principal, p));
      const int status = send(token, w);
      EXPECT_TRUE(status == 403 || status == 409 || status == 422) << status;
      for (qsizetype i = 0; i < w.watched.size(); ++i)
        EXPECT_EQ(readAs(principal, w.watched[i]), before[size_t(i)]) << w.watched[i].toStdString();
    }
  }
  void expectDone(const QString &token, const std::vector<Write> &writes) {
    for (const Write &w : writes) {
      SCOPED_TRACE(w.name);
      EXPECT_EQ(send(token, w), 200);
    }
  }

  QString otherSection, ownSection;
};

TEST_F(RowRulesE2e, ATeacherChangesNoOtherClassesRowsNorAColleaguesWorkNorThePrincipalsPages) {
  const QString published = examOf(otherSection, "Unit Test 1"),
                draft = examOf(otherSection, "Half Yearly Examination");
  const QString homework = firstOf(u"/api/erp/homework?limit=100"_s, [&](const Json &h) {
    return qs(h.value("teacher_id", Json())) != teacherStaff && h.value("submissions_count", 0) > 0;
  });
  const QString paper = firstOf(u"/api/erp/online-exams"_s, [&](const Json &p) {
    return qs(p.value("created_by", Json())) != teacherUser &&
           !listAs(principal, u"/api/erp/online-exams/"_s + qs(p["id"]) + u"/results"_s).empty();
  });
  const QString question =
      firstOf(u"/api/erp/online-exams/"_s + paper + u"/questions"_s, [](const Json &) { return true; });
  const QString course = firstOf(u"/api/lms/courses"_s, [&](const Json &c) {
    return qs(c.value("teacher_id", Json())) != teacherStaff;
  });
  const QString schedule = firstOf(u"/api/reports/schedules"_s, [](const Json &) { return true; });
  const QString pass = firstOf(u"/api/erp/hostel/passes"_s, [](const Json &p) {
    return qs(p["status"]) == u"requested"_s || qs(p["status"]) == u"approved"_s;
  });
  const QString colleague =
      firstOf(u"/api/erp/staff?limit=100"_s, [&](const Json &s) { return qs(s["id"]) != teacherStaff; });
  // rows of the principal's own: an online class and a class test of 1-A
  client->setToken(principal);
  const QString lesson =
      qs(run(client->fresh().post(u"/api/erp/online-classes"_s, Json{{"title", "Revision"},
                                                                     {"class_id", "c"},
                                                                     {"section_id", ss(otherSection)},
                                                                     {"class_date", ss(today())},
                                                                     {"start_time", "10:00"},
                                                                     {"end_time", "11:00"}}))["id"]);
  const QString sheet =
      qs(run(client->fresh().post(u"/api/lms/exams"_s, Json{{"title", "Spelling"},
                                                            {"exam_type", "quiz"},
                                                            {"max_marks", 10},
                                                            {"section_id", ss(otherSection)}}))["id"]);
  const QString draftPaper = qs(papersOf(draft).at(0)["id"]);
  const QString publishedPaper = qs(papersOf(published).at(0)["id"]);

  const QString exams = u"/api/erp/exams?limit=500"_s;
  const QString hwRows = u"/api/erp/homework/"_s + homework + u"/submissions"_s;
  const QString cards = u"/api/erp/report-cards/section/"_s + otherSection + u"?term=Term%201"_s;
  const QString question1{u"{\"text\":\"2+2?\",\"options\":[\"3\",\"4\"],\"correct_index\":1}"_s};
  // a paper pupils have sat keeps its questions, whoever asks
  const std::vector<Write> satPaper{
      {"a question on a sat test",
       "POST",
       u"/api/erp/online-exams/"_s + paper + u"/questions"_s,
       Json::parse(question1.toStdString()),
       {u"/api/erp/online-exams/"_s + paper + u"/questions"_s}},
      {"a question off a sat test",
       "DELETE",
       u"/api/erp/online-exams/questions/"_s + question,
       Json(),
       {u"/api/erp/online-exams/"_s + paper + u"/questions"_s}},
  };
  expectRefused(teacher, satPaper);
  expectRefused(principal, satPaper);
  expectRefused(teacher,
                {
                    {"emptying another class's date sheet",
                     "PUT",
                     u"/api/erp/exams/"_s + published + u"/papers"_s,
                     Json::array(),
                     {u"/api/erp/exams/"_s + published + u"/papers"_s,
                      u"/api/erp/exams/papers/"_s + publishedPaper + u"/marks"_s}},
                    {"unlocking another class's published exam",
                     "PATCH",
                     u"/api/erp/exams/"_s + published,
                     Json{{"result_status", "draft"}, {"marks_locked_at", nullptr}},
                     {exams}},
                    {"then entering its locked marks",
                     "PUT",
                     u"/api/erp/exams/papers/"_s + publishedPaper + u"/marks"_s,
                     Json{{"marks", Json::array()}},
                     {u"/api/erp/exams/papers/"_s + publishedPaper + u"/marks"_s}},
                    {"publishing another coordinator's draft",
                     "PATCH",
                     u"/api/erp/exams/"_s + draft,
                     Json{{"result_status", "published"}},
                     {exams}},
                    {"publishing every draft", "POST", u"/api/erp/exams/publish"_s, Json::object(), {exams}},
                    {"marks of another class's paper",
                     "PUT",
                     u"/api/erp/exams/papers/"_s + draftPaper + u"/marks"_s,
                     Json{{"marks", Json::array()}},
                     {u"/api/erp/exams/papers/"_s + draftPaper + u"/marks"_s}},
                    {"taking over a colleague's homework",
                     "PATCH",
                     u"/api/erp/homework/"_s + homework,
                     Json{{"teacher_id", ss(teacherStaff)}},
                     {u"/api/erp/homework?limit=100"_s, hwRows}},
                    {"then deleting it", "DELETE", u"/api/erp/homework/"_s + homework, Json(), {hwRows}},
                    {"AI marking a colleague's homework",
                     "POST",
                     u"/api/erp/homework/"_s + homework + u"/ai-check"_s,
                     Json::object(),
                     {hwRows}},
                    {"taking over the principal's online test",
                     "PATCH",
                     u"/api/erp/online-exams/"_s + paper,
                     Json{{"created_by", ss(teacherUser)}},
                     {u"/api/erp/online-exams"_s}},
                    {"then deleting it",
                     "DELETE",
                     u"/api/erp/online-exams/"_s + paper,
                     Json(),
                     {u"/api/erp/online-exams/"_s + paper + u"/results"_s}},
                    {"releasing another class's report cards",
                     "PUT",
                     u"/api/erp/report-cards/"_s + otherSection,
                     Json{{"term", "Term 1"}, {"published", true}},
                     {cards}},
                    {"withdrawing them",
                     "PUT",
                     u"/api/erp/report-cards/"_s + otherSection,
                     Json{{"term", "Term 1"}, {"published", false}},
                     {cards}},
                    {"issuing them",
                     "POST",
                     u"/api/erp/report-cards/issue"_s,
                     Json{{"section_id", ss(otherSection)}, {"term", "Term 1"}},
                     {cards}},
                    {"another class's register",
                     "POST",
                     u"/api/erp/attendance/bulk"_s,
                     marks(otherSection, "absent", 3),
                     {u"/api/erp/attendance?date="_s + today()}},
                    {"a colleague's staff attendance",
                     "POST",
                     u"/api/erp/attendance/bulk"_s,
                     Json{{"records", Json::array({Json{{"person_type", "staff"},
                                                        {"person_id", ss(colleague)},
                                                        {"date", ss(today())},
                                                        {"status", "absent"}}})}},
                     {u"/api/erp/attendance?person_type=staff&date="_s + today()}},
                    {"changing the principal's online class",
                     "PATCH",
                     u"/api/erp/online-classes/"_s + lesson,
                     Json{{"title", "Mine now"}},
                     {u"/api/erp/online-classes"_s}},
                    {"deleting it",
                     "DELETE",
                     u"/api/erp/online-classes/"_s + lesson,
                     Json(),
                     {u"/api/erp/online-classes"_s}},
                    {"deleting the principal's report schedule",
                     "DELETE",
                     u"/api/reports/schedules/"_s + schedule,
                     Json(),
                     {u"/api/reports/schedules"_s}},
                    {"cancelling a boarder's gate pass",
                     "POST",
                     u"/api/erp/hostel/passes/"_s + pass + u"/cancel"_s,
                     Json::object(),
                     {u"/api/erp/hostel/passes"_s}},
                    {"another class's mark sheet",
                     "PATCH",
                     u"/api/lms/exams/"_s + sheet,
                     Json{{"title", "Mine now"}},
                     {u"/api/lms/exams"_s}},
                    {"a lesson in a colleague's course",
                     "POST",
                     u"/api/lms/courses/"_s + course + u"/lessons"_s,
                     Json{{"title", "Extra"}},
                     {u"/api/lms/courses/"_s + course + u"/lessons"_s}},
                    {"homework for another class",
                     "POST",
                     u"/api/erp/homework"_s,
                     Json{{"section_id", ss(otherSection)}, {"title", "Read"}},
                     {u"/api/erp/homework?limit=100"_s}},
                });

  // the principal's pages do the same; the lock holds for the principal too
  const Json sheetKept = papersOf(published);
  expectDone(
      principal,
      {
          {"keeping a date sheet", "PUT", u"/api/erp/exams/"_s + published + u"/papers"_s, sheetKept},
          {"publishing a draft", "PATCH", u"/api/erp/exams/"_s + draft, Json{{"result_status", "published"}}},
          {"publishing every draft", "POST", u"/api/erp/exams/publish"_s, Json::object()},
          {"releasing report cards", "PUT", u"/api/erp/report-cards/"_s + otherSection,
           Json{{"term", "Term 1"}, {"published", true}}},
          {"a class's register", "POST", u"/api/erp/attendance/bulk"_s, marks(otherSection, "absent", 3)},
          {"a colleague's staff attendance", "POST", u"/api/erp/attendance/bulk"_s,
           Json{{"records", Json::array({Json{{"person_type", "staff"},
                                              {"person_id", ss(colleague)},
                                              {"date", ss(today())},
                                              {"status", "present"}}})}}},
          {"changing a homework", "PATCH", u"/api/erp/homework/"_s + homework,
           Json{{"title", "Read chapter 2"}}},
          {"a report schedule", "DELETE", u"/api/reports/schedules/"_s + schedule, Json()},
          {"a gate pass", "POST", u"/api/erp/hostel/passes/"_s + pass + u"/cancel"_s, Json::object()},
      });
  expectRefused(principal, {
                               {"emptying a locked date sheet",
                                "PUT",
                                u"/api/erp/exams/"_s + published + u"/papers"_s,
                                Json::array(),
                                {u"/api/erp/exams/"_s + published + u"/papers"_s}},
                               {"unlocking marks by an edit",
                                "PATCH",
                                u"/api/erp/exams/"_s + published,
                                Json{{"marks_locked_at", "2026-01-01T00:00:00Z"}},
                                {exams}},
                           });

  // what a teacher reads of homework is its own: its list, and no colleague's hand-ins
  const std::vector<Json> listed = listAs(teacher, u"/api/erp/homework?limit=100"_s);
  EXPECT_FALSE(listed.empty());
  for (const Json &h : listed)
    EXPECT_EQ(qs(h.value("teacher_id", Json())), teacherStaff);
  client->setToken(teacher);
  EXPECT_EQ(failureOf(client->fresh().get(hwRows)).status, 403);
}

TEST_F(RowRulesE2e, ATeacherStillChangesItsOwnClassAndItsOwnWork) {
  const QString exam = examOf(ownSection, "Unit Test 3");
  ASSERT_FALSE(exam.isEmpty());
  const QString homework = firstOf(u"/api/erp/homework?limit=100"_s, [&](const Json &h) {
    return qs(h.value("teacher_id", Json())) == teacherStaff;
  });
  const QString course = firstOf(u"/api/lms/courses"_s, [&](const Json &c) {
    return qs(c.value("teacher_id", Json())) == teacherStaff;
  });
  client->setToken(teacher);
  const QString paper = qs(run(client->fresh().post(
      u"/api/erp/online-exams"_s, Json{{"title", "Quick check"}, {"section_id", ss(ownSection)}}))["id"]);
  const Json question = Json{{"text", "2+2?"}, {"options", Json::array({"3", "4"})}, {"correct_index", 1}};
  const QString examPaper = qs(papersOf(exam).at(0)["id"]);
  expectDone(
      teacher,
      {
          {"its class's date sheet", "PUT", u"/api/erp/exams/"_s + exam + u"/papers"_s, papersOf(exam)},
          {"its class's marks", "PUT", u"/api/erp/exams/papers/"_s + examPaper + u"/marks"_s,
           Json{{"marks", Json::array()}}},
          {"its class's register", "POST", u"/api/erp/attendance/bulk"_s, marks(ownSection, "present", 3)},
          {"homework for its class", "POST", u"/api/erp/homework"_s,
           Json{{"section_id", ss(ownSection)}, {"title", "Read"}}},
          {"its own homework", "PATCH", u"/api/erp/homework/"_s + homework,
           Json{{"title", "Read chapter 3"}}},
          {"its own test's question", "POST", u"/api/erp/online-exams/"_s + paper + u"/questions"_s,
           question},
          {"its own test", "PATCH", u"/api/erp/online-exams/"_s + paper, Json{{"title", "Quick check 2"}}},
          {"a class test for its class", "POST", u"/api/lms/exams"_s,
           Json{{"title", "Spelling"},
                {"exam_type", "quiz"},
                {"max_marks", 10},
                {"section_id", ss(ownSection)}}},
          {"a lesson in its course", "POST", u"/api/lms/courses/"_s + course + u"/lessons"_s,
           Json{{"title", "Extra"}}},
          {"its own test, removed", "DELETE", u"/api/erp/online-exams/"_s + paper, Json()},
      });
  // its class's date sheet keeps the papers of the subjects its colleagues teach there
  expectRefused(teacher, {{"emptying its class's date sheet",
                           "PUT",
                           u"/api/erp/exams/"_s + exam + u"/papers"_s,
                           Json::array(),
                           {u"/api/erp/exams/"_s + exam + u"/papers"_s}}});
}

} // namespace
