// Whose row a write touches. The demo teacher (class teacher of 8-A) is refused every write on
// Class 1-A's rows, on a colleague's work and on the principal's pages, each refusal leaving the
// rows as the principal reads them; the same writes go through for the principal, and for the
// teacher on its own class and its own work. A member only its own page changes (an exam's lock
// and publication, a row's owner) is refused in an edit, so changing it first opens nothing.
#include "core/net/api_error.h"
#include "e2e/added_members.h"

#include <QDate>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

// One request together with the reads that would betray it. A null body stands for none, and an
// empty watched list means that the status is all that gets compared.
struct Write {
  const char *name;
  QByteArray method;
  QString path;
  Json body;
  QStringList watched; // the principal's reads that show what the write would change
};

// One client serves everybody here: the helpers set the token of whoever is asking and leave it
// set. A test that uses the client directly must therefore set the token first, or it goes out as
// the last person used.
class RowRulesE2e : public TeacherAndPrincipalTest {
protected:
  void SetUp() override {
    TeacherAndPrincipalTest::SetUp();
    // A fatal failure in the base set-up returns from that function alone, so it has to be asked
    // for here before the tokens are used.
    if (HasFatalFailure()) return;
    const QHash<QString, QString> sections = sectionsByLabel();
    otherSection = sections.value(u"Class 1-A"_s);
    ownSection = sections.value(u"Class 8-A"_s);
    // The tests build their filters and bodies from these two ids, so a label that is not found
    // ends the set-up here.
    ASSERT_FALSE(otherSection.isEmpty());
    ASSERT_FALSE(ownSection.isEmpty());
  }

  // A read as text, so a changed one shows what changed.
  std::string readAs(const QString &token, const QString &path) {
    // The token stays on the client after the read; send sets its own, so the two can alternate
    // freely.
    client->setToken(token);
    try {
      return run(client->fresh().get(path)).dump();
    } catch (const ApiError &e) {
      // A refused read becomes text as well. A row that vanished then shows as a difference, such
      // as a list before and "error 404" after, and does not end the test.
      return "error " + std::to_string(e.status);
    }
  }
  // The status of a write as `token`: 2xx as 200, or the status it was refused with.
  int send(const QString &token, const Write &w) {
    client->setToken(token);
    try {
      // Whatever is none of the four named methods goes out as a DELETE, so a new method needs a
      // branch of its own. GET is here because some rights are about reading.
      if (w.method == "POST")
        run(client->fresh().post(w.path, w.body));
      else if (w.method == "PUT")
        run(client->fresh().put(w.path, w.body));
      else if (w.method == "PATCH")
        run(client->fresh().patch(w.path, w.body));
      else if (w.method == "GET")
        run(client->fresh().get(w.path));
      else
        run(client->fresh().del(w.path));
      // Any success counts as 200, so a POST answered with 201 still satisfies expectDone.
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }
  // The first row of the principal's list that `pick` takes, by its id.
  QString firstOf(const QString &path, const std::function<bool(const Json &)> &pick) {
    // Stops at the first match. With no match, or a row without an id, the result is empty, and a
    // path built from it has a double or trailing slash, which expectRefused looks for.
    for (const Json &row : listAs(principal, path))
      if (pick(row)) return qs(row.value("id", Json()));
    return {};
  }
  // Exam names repeat from section to section, so the section narrows the list before the name is
  // compared in full.
  QString examOf(const QString &section, const char *name) {
    return firstOf(u"/api/erp/exams?limit=500&section_id="_s + section,
                   [&](const Json &e) { return qs(e["name"]) == QLatin1String(name); });
  }
  // Gathers the papers into a JSON array, the form the date sheet is sent in, so what was read can
  // be put back unchanged.
  Json papersOf(const QString &exam) {
    Json out = Json::array();
    for (const Json &p : listAs(principal, u"/api/erp/exams/"_s + exam + u"/papers"_s))
      out.push_back(p);
    return out;
  }
  // How many marks are entered against an exam's papers, as the principal reads them.
  qint64 marksOf(const QString &exam) {
    // Reads one sheet per paper and counts the rows whose mark is not null. A mark of 0 is a mark
    // entered and counts; a pupil with no mark yet does not.
    qint64 n = 0;
    for (const Json &paper : papersOf(exam)) {
      client->setToken(principal);
      const Json sheet = run(client->fresh().get(u"/api/erp/exams/papers/"_s + qs(paper["id"]) + u"/marks"_s));
      for (const Json &row : sheet.value("rows", Json()))
        if (!row.value("marks_obtained", Json()).is_null()) ++n;
    }
    return n;
  }
  // The first exam of a section with marks entered and not locked by publication, so that only
  // the date sheet's own rule keeps its papers.
  QString markedExamOf(const QString &section) {
    // The two checks on the row itself come first, so the sheets of an exam are fetched only when
    // it is neither locked nor published. That keeps a search over many exams short.
    return firstOf(u"/api/erp/exams?limit=500&section_id="_s + section, [&](const Json &e) {
      return e.value("marks_locked_at", Json()).is_null() && e.value("result_status", Json()) != Json("published") &&
             marksOf(qs(e["id"])) > 0;
    });
  }
  // Builds a register for today from the first pupils of the section, as many as asked for or
  // fewer if the section is smaller. The pupils are read as the principal, whoever sends the
  // register later.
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
  // The local date in ISO form, used both in the register's records and in the reads that watch
  // them, so the two speak of the same day.
  static QString today() { return QDate::currentDate().toString(Qt::ISODate); }

  // Sends each write as `token` and expects it refused, each watched read as it was.
  void expectRefused(const QString &token, const std::vector<Write> &writes) {
    // The writes go out in order, one after the other, so an entry can try to profit from the one
    // before it: take a row over first, then delete it.
    for (const Write &w : writes) {
      SCOPED_TRACE(w.name);
      // A missing id would give a path such as /api/erp/homework/ and a refusal that proves
      // nothing. The assert leaves this helper, so the rest of the list is skipped.
      ASSERT_FALSE(w.path.contains(u"//"_s) || w.path.endsWith(u'/')) << "a row of the fixture is missing";
      std::vector<std::string> before;
      // Read as the principal whoever sends the write, since the sender may not be allowed to see
      // the row.
      for (const QString &p : w.watched)
        before.push_back(readAs(principal, p));
      const int status = send(token, w);
      // Not just any failure will do. A 404 would mean a wrong path or row and a 401 a token that
      // no longer holds, and neither shows that the rule was applied.
      EXPECT_TRUE(status == 403 || status == 409 || status == 422) << status;
      for (qsizetype i = 0; i < w.watched.size(); ++i)
        EXPECT_EQ(readAs(principal, w.watched[i]), before[size_t(i)]) << w.watched[i].toStdString();
    }
  }
  // Goes on after a failure, as the check is soft, and ignores the watched reads. Order counts
  // here as well, for a row that one entry deletes is gone for those after it.
  void expectDone(const QString &token, const std::vector<Write> &writes) {
    for (const Write &w : writes) {
      SCOPED_TRACE(w.name);
      EXPECT_EQ(send(token, w), 200);
    }
  }

  // A write's status and the sentence the service refused it with, as the service sent it.
  std::pair<int, QString> refusalOf(const QString &token, const Write &w) {
    HttpRequest request{.method = w.method, .url = QUrl(u"http://127.0.0.1"_s + w.path)};
    request.headers = {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}};
    // A null body is left out entirely; dumping it would send the word null.
    if (!w.body.is_null()) request.body = QByteArray::fromStdString(w.body.dump());
    test::RebasedTransport transport(makeNetworkTransport(), standin.port());
    const HttpReply reply = run(transport.send(std::move(request)));
    // Parsing with exceptions off gives a discarded value for a body that is not JSON. That is no
    // object, so the sentence comes back empty and the caller's check fails in plain sight.
    const Json body = Json::parse(reply.body.toStdString(), nullptr, false);
    return {reply.status, body.is_object() ? textOf(body.value("detail", Json())) : QString()};
  }

  QString otherSection, ownSection;
};

// The rows are found first, then the refusals are tried, and the principal's own writes come last.
// Those publish the draft, delete the schedule and cancel the pass, so running them earlier would
// leave the refusals nothing to protect.
TEST_F(RowRulesE2e, ATeacherChangesNoOtherClassesRowsNorAColleaguesWorkNorThePrincipalsPages) {
  // One exam for each situation: marks locked by publication, and a draft still open. The second
  // must not be published before the teacher's attempts at it are over.
  const QString published = examOf(otherSection, "Unit Test 1"),
                draft = examOf(otherSection, "Half Yearly Examination");
  // Another teacher's homework, and one with hand-ins, so that reading, marking and deleting it
  // would each touch something real.
  const QString homework = firstOf(u"/api/erp/homework?limit=100"_s, [&](const Json &h) {
    return qs(h.value("teacher_id", Json())) != teacherStaff && h.value("submissions_count", 0) > 0;
  });
  // The filter sends one more request per candidate, since the list of tests does not settle here
  // whether pupils have sat one: results that are not empty do.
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
  // A pass in one of these two states can still be cancelled. A finished one might be refused for
  // its state, which would say nothing about who is asking.
  const QString pass = firstOf(u"/api/erp/hostel/passes"_s, [](const Json &p) {
    return qs(p["status"]) == u"requested"_s || qs(p["status"]) == u"approved"_s;
  });
  // Any staff member other than the teacher will do; the row is used for an attendance record that
  // is not the teacher's own.
  const QString colleague =
      firstOf(u"/api/erp/staff?limit=100"_s, [&](const Json &s) { return qs(s["id"]) != teacherStaff; });
  // rows of the principal's own: an online class and a class test of 1-A
  client->setToken(principal);
  // Created by the principal, whose token was set just above, and with no teacher_id, so neither
  // the maker nor the class ties it to the teacher.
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
  // The marks of an exam hang on its papers, so the tests on marks need a paper id. An exam
  // without papers ends the test here with an exception.
  const QString draftPaper = qs(papersOf(draft).at(0)["id"]);
  const QString publishedPaper = qs(papersOf(published).at(0)["id"]);

  const QString exams = u"/api/erp/exams?limit=500"_s;
  const QString hwRows = u"/api/erp/homework/"_s + homework + u"/submissions"_s;
  // The term in this read has to be the one the report-card writes name in their bodies, or the
  // comparison would watch cards that nobody touched.
  const QString cards = u"/api/erp/report-cards/section/"_s + otherSection + u"?term=Term%201"_s;
  // Kept as text and parsed where it is used. The correct index counts from 0, so 1 points at "4".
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
  // The same two writes by the principal, who may do far more, are refused too: the rule looks at
  // the test having been sat and not at the sender.
  expectRefused(principal, satPaper);
  // Several entries come in pairs, where the second would work only if the first had left
  // something behind. Unlocking is followed by entering marks, and naming oneself as owner by a
  // deletion. Some marks lists are empty on purpose, so the status decides and no pupil's mark is
  // at stake.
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
  // These show that the refusals above were about the sender and not about a broken request. The
  // date sheet goes back exactly as it was read, which is allowed even with marks locked. The
  // single draft is published before the call that publishes all of them, so that it is still a
  // draft when its turn comes.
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
  // Being the principal does not lift the lock. The sheet just accepted unchanged is refused when
  // empty, and the lock's time is refused in an edit even when it is set to a time and not to
  // null.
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
  // The loop below would pass on an empty list without checking anything.
  EXPECT_FALSE(listed.empty());
  for (const Json &h : listed)
    EXPECT_TRUE(textOf(h.value("teacher_id", Json())) == teacherStaff || textOf(h.value("looked_after_by", Json())) == teacherStaff)
        << h.dump();
  client->setToken(teacher);
  // The homework belongs to a colleague, and the attempt to take it over was refused above, so its
  // hand-ins stay closed to the teacher.
  EXPECT_EQ(failureOf(client->fresh().get(hwRows)).status, 403);
}

// The counterpart of the test before: much the same requests, aimed at rows that are the teacher's
// by class, by teacher_id or by having made them, so a rule drawn too tight fails here.
TEST_F(RowRulesE2e, ATeacherStillChangesItsOwnClassAndItsOwnWork) {
  const QString exam = examOf(ownSection, "Unit Test 3");
  ASSERT_FALSE(exam.isEmpty());
  // Chosen by teacher_id alone, since that is what makes a homework the teacher's to edit.
  const QString homework = firstOf(u"/api/erp/homework?limit=100"_s, [&](const Json &h) {
    return qs(h.value("teacher_id", Json())) == teacherStaff;
  });
  const QString course = firstOf(u"/api/lms/courses"_s, [&](const Json &c) {
    return qs(c.value("teacher_id", Json())) == teacherStaff;
  });
  client->setToken(teacher);
  // Made with the teacher's token so that the teacher is its maker. Being new, it has not been
  // sat, and its questions may still change.
  const QString paper = qs(run(client->fresh().post(
      u"/api/erp/online-exams"_s, Json{{"title", "Quick check"}, {"section_id", ss(ownSection)}}))["id"]);
  const Json question = Json{{"text", "2+2?"}, {"options", Json::array({"3", "4"})}, {"correct_index", 1}};
  const QString examPaper = qs(papersOf(exam).at(0)["id"]);
  // The new test gets its question, is renamed and is removed last, as the first two need it to
  // exist. The date sheet goes back as it was read and the marks list is empty, so the right to
  // write is tried without altering the exam.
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
  // its class's date sheet keeps every paper that holds marks
  const QString marked = markedExamOf(ownSection);
  // Without marks on a paper the refusal below would have no ground, and an empty id would make a
  // malformed path.
  ASSERT_FALSE(marked.isEmpty());
  const QString markedPaper = qs(papersOf(marked).at(0)["id"]);
  // The class is the teacher's own and the exam is not locked, so what is left to refuse this is
  // the marks on its papers. Both the sheet and the first paper's marks are watched.
  expectRefused(teacher, {{"emptying its class's date sheet",
                           "PUT",
                           u"/api/erp/exams/"_s + marked + u"/papers"_s,
                           Json::array(),
                           {u"/api/erp/exams/"_s + marked + u"/papers"_s,
                            u"/api/erp/exams/papers/"_s + markedPaper + u"/marks"_s}}});
  // The same write again, this time for the wording. Sending it twice changes nothing, since the
  // first was refused and left the rows as they were.
  const auto [status, sentence] =
      refusalOf(teacher, {"", "PUT", u"/api/erp/exams/"_s + marked + u"/papers"_s, Json::array(), {}});
  // 409 and not 403: the teacher has the right to this sheet, but its present state stands in the
  // way.
  EXPECT_EQ(status, 409);
  EXPECT_TRUE(sentence.contains(u"holds marks already"_s)) << sentence.toStdString();
}

// Members the principal adds as staff, HR or accountant work the teacher's desk with no staff
// record: they are held to their own rows as the teacher is, so they change none of another
// class's, another teacher's or the principal's.
TEST_F(RowRulesE2e, EveryMemberOfTheDeskIsHeldToItsOwnRows) {
  // Unlocked and unpublished by the way it is searched for, so a refusal cannot be put down to the
  // lock and must come from whose class it is.
  const QString draft = markedExamOf(otherSection);
  ASSERT_FALSE(draft.isEmpty());
  const QString draftPaper = qs(papersOf(draft).at(0)["id"]);
  const QString schedule = firstOf(u"/api/reports/schedules"_s, [](const Json &) { return true; });
  // a bus standing still, so its place reads the same until a ping moves it
  const QString route = firstOf(u"/api/erp/transport/routes"_s,
                                [&](const Json &r) { return textOf(r.value("driver_staff_id", Json())) == teacherStaff; });
  client->setToken(principal);
  // Made by the principal before any member is added, so none of them can be its maker. The class
  // test below is made the same way for the same reason.
  const QString lesson = qs(run(client->fresh().post(
      u"/api/erp/online-classes"_s, Json{{"title", "Revision"}, {"class_id", "c"}, {"section_id", ss(otherSection)},
                                         {"class_date", ss(today())}, {"start_time", "10:00"}, {"end_time", "11:00"}}))["id"]);
  const QString sheet = qs(run(client->fresh().post(
      u"/api/lms/exams"_s,
      Json{{"title", "Spelling"}, {"exam_type", "quiz"}, {"max_marks", 10}, {"section_id", ss(otherSection)}}))["id"]);
  const QString papers = u"/api/erp/exams/"_s + draft + u"/papers"_s;
  const QString draftMarks = u"/api/erp/exams/papers/"_s + draftPaper + u"/marks"_s;
  // Built once and sent by each member in turn, which works because a refused write leaves the
  // rows as they were. The ping names no watched read, as the tracker's list differs from one read
  // to the next; the place of this bus is compared separately.
  const std::vector<Write> others{
      {"emptying another class's date sheet", "PUT", papers, Json::array(), {papers, draftMarks}},
      {"marks of another class's paper", "PUT", draftMarks, Json{{"marks", Json::array()}}, {draftMarks}},
      {"another class's register", "POST", u"/api/erp/attendance/bulk"_s, marks(otherSection, "absent", 3),
       {u"/api/erp/attendance?date="_s + today()}},
      {"the principal's class test", "PATCH", u"/api/lms/exams/"_s + sheet, Json{{"title", "Mine now"}}, {u"/api/lms/exams"_s}},
      {"its results", "POST", u"/api/lms/exams/"_s + sheet + u"/results"_s, Json{{"results", Json::array()}},
       {u"/api/lms/exams/"_s + sheet + u"/results"_s}},
      {"the principal's online class", "PATCH", u"/api/erp/online-classes/"_s + lesson, Json{{"title", "Mine now"}},
       {u"/api/erp/online-classes"_s}},
      {"deleting it", "DELETE", u"/api/erp/online-classes/"_s + lesson, Json(), {u"/api/erp/online-classes"_s}},
      {"the principal's report schedule", "DELETE", u"/api/reports/schedules/"_s + schedule, Json(), {u"/api/reports/schedules"_s}},
      {"placing a bus it does not drive", "POST", u"/api/erp/transport/routes/"_s + route + u"/ping"_s,
       Json{{"lat", 12.9}, {"lng", 77.6}}, {}},
  };
  // where the families' tracker shows that bus (the tracker moves the others at each read)
  const auto placed = [&] {
    // Picks out the last place of the one bus concerned and compares it as text, so a moved
    // latitude or longitude shows in the failure.
    for (const Json &bus : listAs(principal, u"/api/erp/transport/tracking"_s))
      if (textOf(bus.value("route_id", Json())) == route) return bus.value("last", Json()).dump();
    return std::string();
  };
  const std::string before = placed();
  // An empty text means that the tracker does not list the bus; before and after would then agree
  // without proving anything.
  ASSERT_FALSE(before.empty());
  // Each role gets a member of its own, so a rule that forgets one of the three is caught and
  // named by the trace.
  for (const QString role : {u"staff"_s, u"hr"_s, u"accountant"_s}) {
    SCOPED_TRACE(role.toStdString());
    const QString member = addedMemberToken(*client, role);
    ASSERT_FALSE(member.isEmpty());
    expectRefused(member, others);
  }
  // Checked once, after the three members have tried: a ping accepted from any one of them would
  // have left the bus at the place it sent.
  EXPECT_EQ(placed(), before);
  // the same writes still land for the principal
  expectDone(principal, {{"the class test", "PATCH", u"/api/lms/exams/"_s + sheet, Json{{"title", "Dictation"}}},
                         {"the online class", "PATCH", u"/api/erp/online-classes/"_s + lesson, Json{{"title", "Revision 2"}}}});
}

// What is a teacher's own, as its desk lists it: an online class scheduled for it, the date
// sheet of every exam of its classes, the homework it looks after, its own route's bus, and
// meetings about its own pupils; anything else is refused with a sentence naming what and why.
TEST_F(RowRulesE2e, WhatIsATeachersOwnIsWhatItsDeskOffers) {
  client->setToken(principal);
  // The whole row is taken where the id would do; the first staff member who is not the teacher
  // serves as the colleague for the exam and the homework below.
  const Json colleagueRow = [&] {
    for (const Json &s : listAs(principal, u"/api/erp/staff?limit=100"_s))
      if (qs(s["id"]) != teacherStaff) return s;
    return Json();
  }();
  const QString colleague = qs(colleagueRow.value("id", Json("")));
  ASSERT_FALSE(colleague.isEmpty());
  // The section is known but an exam for a whole class is made with the class id, so it is looked
  // up from the section's row.
  QString ownClass;
  for (const Json &s : listAs(principal, u"/api/erp/sections?limit=200"_s))
    if (qs(s["id"]) == ownSection) ownClass = qs(s["class_id"]);
  client->setToken(principal);
  // Set in the other section on purpose: only teacher_id ties it to the teacher, so a rule that
  // looked at the section alone would refuse the edits below.
  const QString forTeacher = qs(run(client->fresh().post(
      u"/api/erp/online-classes"_s,
      Json{{"title", "For you"}, {"class_id", "c"}, {"section_id", ss(otherSection)}, {"class_date", ss(today())},
           {"start_time", "10:00"}, {"end_time", "11:00"}, {"teacher_id", ss(teacherStaff)}}))["id"]);
  // Has a class and no section. It covers the teacher's section without naming it, which a plain
  // comparison of section ids would miss.
  const QString classWide = qs(run(client->fresh().post(
      u"/api/erp/exams"_s, Json{{"name", "Class test week"}, {"class_id", ss(ownClass)}, {"exam_type", "other"}}))["id"]);
  // The reverse case: the coordinator is a colleague, and the section is what makes its date sheet
  // the teacher's to write.
  const QString colleagues = qs(run(client->fresh().post(
      u"/api/erp/exams"_s, Json{{"name", "Colleague's quiz"}, {"class_id", ss(ownClass)}, {"section_id", ss(ownSection)},
                                {"exam_type", "other"}, {"coordinator_id", ss(colleague)}}))["id"]);
  const QString elsewhere = examOf(otherSection, "Unit Test 3");
  // Set for the teacher's section but in the colleague's name. The teacher may see it and read its
  // hand-ins, yet not edit it, and both sides are tried below.
  const QString lookedAfter = qs(run(client->fresh().post(
      u"/api/erp/homework"_s, Json{{"section_id", ss(ownSection)}, {"title", "Map work"}, {"teacher_id", ss(colleague)}}))["id"]);
  // One route driven by the teacher and one that is not, told apart by the driver's staff id; a
  // route with no driver counts as not the teacher's.
  const QString mine = firstOf(u"/api/erp/transport/routes"_s, [&](const Json &r) { return textOf(r.value("driver_staff_id", Json())) == teacherStaff; });
  const QString notMine = firstOf(u"/api/erp/transport/routes"_s, [&](const Json &r) { return textOf(r.value("driver_staff_id", Json())) != teacherStaff; });
  ASSERT_FALSE(mine.isEmpty());
  const auto pupilOf = [&](const QString &section) {
    return qs(listAs(principal, u"/api/erp/students?limit=1&section_id="_s + section).at(0)["id"]);
  };
  // The accepted and the refused meeting differ in nothing but the pupil's section, so that alone
  // decides the outcome.
  const auto meeting = [&](const QString &section) {
    return Json{{"title", "Progress"}, {"student_id", ss(pupilOf(section))}, {"scheduled_at", "2030-01-10T10:00:00Z"}, {"mode", "in_person"}};
  };

  // the homework it looks after is listed to it
  bool listed = false;
  // Keeps what it has found so far, so a later row that does not match cannot undo it.
  for (const Json &h : listAs(teacher, u"/api/erp/homework?limit=100"_s)) listed = listed || qs(h["id"]) == lookedAfter;
  EXPECT_TRUE(listed);
  // Both exams were made a moment ago and have no papers, so an empty date sheet removes nothing
  // and the rule about entered marks stays out of play. The online class is deleted last, after
  // its title and board have been written.
  expectDone(teacher, {
                          {"the class scheduled for it", "PATCH", u"/api/erp/online-classes/"_s + forTeacher, Json{{"title", "Mine"}}},
                          {"its board", "PUT", u"/api/erp/online-classes/"_s + forTeacher + u"/board"_s,
                           Json{{"pages", Json::array({Json::object()})}}},
                          {"a class-wide exam's date sheet", "PUT", u"/api/erp/exams/"_s + classWide + u"/papers"_s, Json::array()},
                          {"a colleague's exam in its section", "PUT", u"/api/erp/exams/"_s + colleagues + u"/papers"_s, Json::array()},
                          {"hand-ins it looks after", "GET", u"/api/erp/homework/"_s + lookedAfter + u"/submissions"_s, Json()},
                          {"its own bus", "POST", u"/api/erp/transport/routes/"_s + mine + u"/ping"_s, Json{{"lat", 12.9}, {"lng", 77.6}}},
                          {"a meeting about its pupil", "POST", u"/api/erp/ptm/meetings"_s, meeting(ownSection)},
                          {"the class scheduled for it, removed", "DELETE", u"/api/erp/online-classes/"_s + forTeacher, Json()},
                      });
  // Pairs each write with the status and a part of the sentence expected. The watched lists are
  // empty because refusalOf compares no rows; these cases are about what the teacher is told.
  const struct {
    Write write;
    int status;
    const char *because;
  } refused[] = {
      {{"another class's date sheet", "PUT", u"/api/erp/exams/"_s + elsewhere + u"/papers"_s, Json::array(), {}}, 403,
       "This exam is not of one of your classes"},
      {{"editing homework it only looks after", "PATCH", u"/api/erp/homework/"_s + lookedAfter, Json{{"title", "Mine"}}, {}}, 403,
       "set by another teacher"},
      {{"a bus it does not drive", "POST", u"/api/erp/transport/routes/"_s + notMine + u"/ping"_s, Json{{"lat", 1}, {"lng", 1}}, {}},
       403, "not on your route"},
      {{"a meeting about another class's pupil", "POST", u"/api/erp/ptm/meetings"_s, meeting(otherSection), {}}, 403,
       "not in one of your classes"},
  };
  for (const auto &r : refused) {
    SCOPED_TRACE(r.write.name);
    const auto [status, sentence] = refusalOf(teacher, r.write);
    EXPECT_EQ(status, r.status);
    // Looks for a fragment, so the wording around it may change as long as the reason is still
    // given. A reply without a sentence reads as empty and fails here.
    EXPECT_TRUE(sentence.contains(QLatin1String(r.because))) << sentence.toStdString();
  }
}

} // namespace
