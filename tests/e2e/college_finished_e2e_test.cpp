// The demo college through one graduation, against the stand-in, as its principal, teacher, student
// and parent read it: a graduated batch is taught, counted and billed no more while the running
// one still is; a detained student waits outside registration and billing until reinstated; the
// student's and the parent's attendance read the rule the college saved; a placement drive and a
// message to alumni ring the bells they count; and the NAAC page and the AISHE return work out
// their figures from the college's records, for the year asked.
#include "e2e/desk_client.h"
#include "e2e/standin_fixture.h"

#include <QDate>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class CollegeFinishedE2e : public StandinTest {
protected:
  static Json get(Desk &d, const QString &path) { return test::run(d.client().fresh().get(path)); }
  static Json post(Desk &d, const QString &path, const Json &body) { return test::run(d.client().post(path, body)); }
  static Json put(Desk &d, const QString &path, const Json &body) { return test::run(d.client().put(path, body)); }
  static std::vector<Json> bell(Desk &d) { return ApiClient::items(get(d, u"/api/comm/notifications"_s)); }
  static Json metric(const Json &naac, const char *code) {
    for (const Json &c : naac["criteria"])
      for (const Json &m : c["metrics"])
        if (m["code"] == code) return m;
    return Json();
  }
  static Json byId(const Json &rows, const char *key, const QString &id) {
    for (const Json &r : rows)
      if (qs(r[key]) == id) return r;
    return Json();
  }
  static QString academicYear(int back = 0) {
    const QDate today = QDate::currentDate();
    const int start = (today.month() >= 7 ? today.year() : today.year() - 1) - back;
    return QString::number(start) + u"-"_s + QString::number((start + 1) % 100).rightJustified(2, u'0');
  }
};

} // namespace

TEST_F(CollegeFinishedE2e, AGraduatedBatchIsFinishedWhileTheRunningOneIsStillTaughtCountedAndBilled) {
  Desk office(standin.port(), "college"), teacher(standin.port(), "college-teacher"), student(standin.port(), "college-student"),
      parent(standin.port(), "college-parent");
  const QString me = qs(get(student, u"/api/erp/students/me/profile"_s)["student"]["id"]);
  const Json batches = get(office, u"/api/erp/college/batches"_s);
  ASSERT_EQ(batches.size(), 2u);
  QString done, running; // the student's batch graduates; the other runs on
  int runningSemester = 0;
  for (const Json &b : batches) {
    if (qs(get(office, u"/api/erp/students/"_s + me)["section_id"]) == qs(b["id"])) done = qs(b["id"]);
    else {
      running = qs(b["id"]);
      runningSemester = b["current_semester"].get<int>();
    }
  }
  ASSERT_FALSE(done.isEmpty());
  ASSERT_FALSE(running.isEmpty());
  const auto naac = [&](const QString &year = {}) {
    return get(office, u"/api/erp/college/naac"_s + (year.isEmpty() ? QString() : u"?year="_s + year));
  };
  const auto aishe = [&](const QString &year = {}) {
    return get(office, u"/api/erp/college/aishe"_s + (year.isEmpty() ? QString() : u"?year="_s + year));
  };

  // before: both batches count, on the overview, NAAC 2.1.1 and the AISHE roll
  EXPECT_EQ(get(office, u"/api/erp/college/overview"_s)["students"], 24);
  EXPECT_EQ(metric(naac(), "2.1.1")["value"], 24);
  Json ret = aishe();
  EXPECT_EQ(ret["students_on_roll"], 24);
  EXPECT_EQ(ret["enrolment"].size(), 2u);
  // the splits are the students' records: in each batch six women and five men, one not recorded
  for (const Json &e : ret["enrolment"]) {
    EXPECT_EQ(e["female"], 6) << e.dump();
    EXPECT_EQ(e["male"], 5) << e.dump();
    EXPECT_EQ(e["unspecified"], 1) << e.dump();
  }
  // the staff assigned to a course teach (an Assistant and an Associate Professor); the librarian does not
  ASSERT_EQ(ret["teaching_staff"].size(), 2u) << ret["teaching_staff"].dump();
  EXPECT_EQ(ret["teaching_staff"][0]["designation"], "Assistant Professor");
  EXPECT_EQ(ret["teaching_staff"][0]["male"], 1);
  EXPECT_EQ(ret["teaching_staff"][1]["female"], 1);
  EXPECT_EQ(ret["non_teaching_staff"]["male"], 1);
  EXPECT_EQ(ret["infrastructure"]["hostel_rooms"], 0); // the college's Rooms & Beds holds none
  EXPECT_EQ(ret["infrastructure"]["library_titles"], 0);
  // one student is from abroad; the nationality of the rest is Indian or not recorded
  ASSERT_EQ(ret["foreign"].size(), 1u) << ret["foreign"].dump();
  EXPECT_EQ(ret["foreign"][0], (Json{{"country", "Nepali"}, {"students", 1}}));
  // a category or religion not recorded for some students leaves those blocks partial, their rows
  // counting only those recorded: twenty of twenty-four categories, twenty-two religions, nine of them a minority's
  const auto total = [](const Json &rows) {
    int n = 0;
    for (const Json &r : rows) n += r["male"].get<int>() + r["female"].get<int>() + r["other"].get<int>() + r["unspecified"].get<int>();
    return n;
  };
  ASSERT_FALSE(ret["category"].empty());
  EXPECT_EQ(ret["category"][0]["category"], "General");
  EXPECT_EQ(total(ret["category"]), 20) << ret["category"].dump();
  EXPECT_EQ(total(ret["minority"]), 9) << ret["minority"].dump();
  EXPECT_EQ(byId(ret["blocks"], "label", u"Social category"_s)["status"], "partial");
  EXPECT_EQ(byId(ret["blocks"], "label", u"Social category"_s)["note"], "Recorded for 20 of 24 students.");
  EXPECT_EQ(byId(ret["blocks"], "label", u"Minority"_s)["status"], "partial");
  EXPECT_EQ(byId(ret["blocks"], "label", u"Minority"_s)["note"], "Religion recorded for 22 of 24 students.");
  // the final-year results are the published semester's of the batch that is in its last year
  ASSERT_EQ(ret["results"].size(), 1u) << ret["results"].dump();
  EXPECT_EQ(ret["results"][0]["appeared"], 12);
  EXPECT_EQ(ret["results"][0]["female_appeared"], 6);
  const Json pass = metric(naac(), "2.6.3");
  EXPECT_EQ(pass["kind"], "computed");
  EXPECT_DOUBLE_EQ(pass["value"].get<double>(), std::round(ret["results"][0]["passed"].get<int>() * 1000.0 / 12) / 10.0);
  // the batch in its last year has a final-year semester still to publish; two years back nobody was in a final year
  EXPECT_EQ(byId(ret["blocks"], "label", u"Examination results"_s)["status"], "partial");
  EXPECT_EQ(metric(naac(academicYear(2)), "2.6.3")["kind"], "manual");
  EXPECT_TRUE(aishe(academicYear(2))["results"].empty());
  // the ledger has no placement head: that metric is the IQAC's to enter
  EXPECT_EQ(metric(naac(), "5.2.1")["kind"], "manual");
  // concessions: the students whose semester bills of the year carry one (every fifth student)
  EXPECT_EQ(metric(naac(), "5.1.1")["value"], 6);
  // a year written otherwise is refused in a sentence
  const ApiError badYear = failureOf(office.client().fresh().get(u"/api/erp/college/aishe?year=2026"_s));
  EXPECT_EQ(badYear.status, 422) << badYear.message.toStdString();

  // the gender, category and religion recorded for the running batch's student who had none move the splits
  QString other;
  const Json runningRoll = get(office, u"/api/erp/college/batches/"_s + running);
  for (const Json &st : runningRoll["students"])
    if (other.isEmpty() && get(office, u"/api/erp/students/"_s + qs(st["student_id"]))["gender"].is_null()) other = qs(st["student_id"]);
  ASSERT_FALSE(other.isEmpty());
  const Json was = ret;
  test::run(office.client().patch(u"/api/erp/students/"_s + other,
                                  Json{{"gender", "Female"}, {"profile", Json{{"category", "OBC"}, {"religion", "Christian"}, {"nationality", "Nepali"}}}}));
  ret = aishe();
  const QString programme = qs(byId(batches, "id", running)["programme"]);
  EXPECT_EQ(byId(ret["enrolment"], "programme", programme)["female"], byId(was["enrolment"], "programme", programme)["female"].get<int>() + 1);
  EXPECT_EQ(byId(ret["enrolment"], "programme", programme)["unspecified"], 0);
  EXPECT_EQ(byId(ret["category"], "category", u"OBC"_s)["female"], byId(was["category"], "category", u"OBC"_s)["female"].get<int>() + 1);
  EXPECT_EQ(byId(ret["minority"], "group", u"Christian"_s)["female"], byId(was["minority"], "group", u"Christian"_s)["female"].get<int>() + 1);
  EXPECT_EQ(byId(ret["foreign"], "country", u"Nepali"_s)["students"], 2);
  EXPECT_EQ(byId(ret["blocks"], "label", u"Social category"_s)["note"], "Recorded for 21 of 24 students.");
  EXPECT_EQ(byId(ret["blocks"], "label", u"Social category"_s)["status"], "partial");

  // a capital proposal completed in the year is its capital works; none completed reads nothing
  EXPECT_EQ(ret["finance"]["capital_works"], 0);
  const QDate fy = QDate::currentDate().month() >= 4 ? QDate(QDate::currentDate().year(), 4, 1) : QDate(QDate::currentDate().year() - 1, 4, 1);
  const QString works = qs(post(office, u"/api/erp/capex"_s,
                                Json{{"fy_start", ss(fy.toString(Qt::ISODate))}, {"title", "New reading room"}, {"category", "building"},
                                     {"priority", "high"}, {"funding", "own_funds"}, {"est_cost", 250000}})["id"]);
  post(office, u"/api/erp/capex/"_s + works + u"/decide"_s, Json{{"decision", "approve"}});
  post(office, u"/api/erp/capex/"_s + works + u"/progress"_s,
       Json{{"status", "completed"}, {"actual_cost", 262500}, {"completed_on", ss(QDate::currentDate().toString(Qt::ISODate))}});
  EXPECT_EQ(aishe()["finance"]["capital_works"], 262500);

  // a bill raised moves the year's fees billed by what it bills
  const double billedBefore = ret["finance"]["fees_billed"].get<double>();
  const QString today = QDate::currentDate().toString(Qt::ISODate);

  // a detained student of the running batch leaves its registration and billing until reinstated
  const Json roll = get(office, u"/api/payments/college-fees/billing?batch_id="_s + running + u"&semester_no="_s + QString::number(runningSemester));
  QString detained, detainedName;
  for (const Json &row : roll["students"])
    if (!row.contains("invoice") && detained.isEmpty()) detainedName = qs(row["name"]);
  const Json runningBatch = get(office, u"/api/erp/college/batches/"_s + running);
  for (const Json &st : runningBatch["students"])
    if (qs(st["name"]) == detainedName) detained = qs(st["student_id"]);
  ASSERT_FALSE(detained.isEmpty()) << detainedName.toStdString();
  test::run(office.client().patch(u"/api/erp/college/students/"_s + detained, Json{{"status", "detained"}}));
  const QString billing = u"/api/payments/college-fees/billing?batch_id="_s + running + u"&semester_no="_s + QString::number(runningSemester);
  EXPECT_TRUE(byId(get(office, billing)["students"], "name", detainedName).is_null());
  const QString sheet = u"/api/erp/college/batches/"_s + running + u"/registrations?semester_no="_s + QString::number(runningSemester);
  EXPECT_TRUE(byId(get(office, sheet)["students"], "student_id", detained).is_null());
  EXPECT_EQ(get(office, sheet)["students"].size(), 11u);
  // nor is an elective chosen for him
  QString elective;
  const Json offered = get(office, sheet)["courses"];
  for (const Json &c : offered)
    if (c["kind"] == "elective") elective = qs(c["id"]);
  ASSERT_FALSE(elective.isEmpty());
  const ApiError choose = failureOf(office.client().post(u"/api/erp/college/registrations"_s, Json{{"student_id", ss(detained)}, {"course_id", ss(elective)}}));
  EXPECT_EQ(choose.status, 409);
  EXPECT_EQ(choose.message, detainedName + u" is detained: registration opens again once reinstated."_s);
  EXPECT_EQ(post(office, u"/api/erp/college/batches/"_s + running + u"/register"_s, Json{{"semester_no", runningSemester}})["students"], 11);
  const Json raised = post(office, u"/api/payments/college-fees/billing"_s,
                           Json{{"batch_id", ss(running)}, {"semester_no", runningSemester}, {"due_date", ss(today)}});
  EXPECT_FALSE(raised["invoices"].empty());
  EXPECT_TRUE(byId(raised["invoices"], "student_id", detained).is_null()) << raised.dump();
  EXPECT_DOUBLE_EQ(aishe()["finance"]["fees_billed"].get<double>(), billedBefore + raised["total"].get<double>());
  // reinstated, he is billed with the batch again
  post(office, u"/api/erp/college/students/"_s + detained + u"/reinstate"_s, Json::object());
  const Json again = post(office, u"/api/payments/college-fees/billing"_s,
                          Json{{"batch_id", ss(running)}, {"semester_no", runningSemester}, {"due_date", ss(today)}});
  ASSERT_EQ(again["invoices"].size(), 1u) << again.dump();
  EXPECT_EQ(qs(again["invoices"][0]["student_id"]), detained);

  // the attendance the student and the parent read carries the college's rule, 75% enforced until saved
  const QString mine = u"/api/erp/college/attendance/mine"_s, child = u"/api/erp/college/attendance/child/"_s + me;
  EXPECT_EQ(get(student, mine)["rule"], (Json{{"minimum", 75}, {"enforce", true}}));
  put(office, u"/api/erp/college/attendance/rule"_s, Json{{"minimum", 95}, {"condonable_from", 90}, {"enforce", false}});
  EXPECT_EQ(get(student, mine)["rule"], (Json{{"minimum", 95}, {"enforce", false}}));
  EXPECT_EQ(get(parent, child)["rule"], (Json{{"minimum", 95}, {"enforce", false}}));

  // a drive posted rings each eligible student with a login: the one student who signs in
  const size_t officeBell = bell(office).size(), studentBell = bell(student).size();
  const Json drive = post(office, u"/api/erp/college/placement/drives"_s, Json{{"company_id", "cmp-1"}, {"role", "Analyst"}, {"apply_by", ss(today)}});
  EXPECT_EQ(drive["notified"], 1);
  ASSERT_EQ(bell(student).size(), studentBell + 1);
  EXPECT_EQ(bell(student).front()["kind"], "placement");
  EXPECT_EQ(bell(student).front()["reference_id"], drive["id"]);
  EXPECT_EQ(bell(office).size(), officeBell); // the poster is told nothing

  // the student's batch graduates
  QString said;
  for (int k = 0; k < 8 && !said.contains(u"graduated"_s); ++k)
    said = qs(post(office, u"/api/erp/college/batches/"_s + done + u"/advance"_s, Json::object())["message"]);
  ASSERT_TRUE(said.endsWith(u" graduated with 12 students"_s)) << said.toStdString();

  // the teacher's courses of the graduated batch are current no more; the running batch's still are
  int runningCurrent = 0;
  QString doneCourse, runningCourse;
  for (const Json &t : get(teacher, u"/api/erp/college/teaching/mine"_s)) {
    if (qs(t["batch_id"]) == done) {
      EXPECT_FALSE(t["current"].get<bool>()) << t.dump();
      if (t["semester_no"] == 6 && !qs(t["code"]).startsWith(u"OE"_s)) doneCourse = qs(t["course_id"]); // an elective has nobody registered
    } else if (t["current"] == true) {
      ++runningCurrent;
      runningCourse = qs(t["course_id"]);
    }
  }
  EXPECT_GT(runningCurrent, 0);
  ASSERT_FALSE(doneCourse.isEmpty());
  // a class hour for the graduated batch is refused in a sentence; the running batch's is saved
  const Json hour = Json{{"held_on", ss(today)}, {"slot", 6}, {"hours", 1}, {"marks", Json::array()}};
  Json closed = hour;
  closed["batch_id"] = ss(done);
  const ApiError refused = failureOf(teacher.client().put(u"/api/erp/college/courses/"_s + doneCourse + u"/classes"_s, closed));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.message, qs(byId(batches, "id", done)["name"]) + u" is no longer running: its class hours are closed."_s);
  // nor is one of its hours taken away
  const Json held = get(office, u"/api/erp/college/courses/"_s + doneCourse + u"/classes?batch_id="_s + done);
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(failureOf(office.client().del(u"/api/erp/college/classes/"_s + qs(held[0]["id"]))).status, 409);
  EXPECT_EQ(get(office, u"/api/erp/college/courses/"_s + doneCourse + u"/classes?batch_id="_s + done).size(), held.size());
  Json open = hour;
  open["batch_id"] = ss(running);
  test::run(teacher.client().put(u"/api/erp/college/courses/"_s + runningCourse + u"/classes"_s, open));
  // a graduate's marks still go in, a supplementary sitting's among them
  const Json marks = get(office, u"/api/erp/college/courses/"_s + doneCourse + u"/marks?batch_id="_s + done);
  ASSERT_FALSE(marks["students"].empty());
  const Json entry = Json{{"registration_id", marks["students"][0]["registration_id"]},
                          {"component_id", marks["course"]["components"][0]["id"]}, {"marks", 30}};
  EXPECT_EQ(put(office, u"/api/erp/college/courses/"_s + doneCourse + u"/marks"_s, Json{{"entries", Json::array({entry})}})["saved"], 1);

  // the overview counts the running batch; NAAC 2.1.1 and the AISHE roll of the year count every
  // batch that ran in it, the one that graduated in it too, as a year gone by counts the batch
  // that ran in it
  EXPECT_EQ(get(office, u"/api/erp/college/overview"_s)["students"], 12);
  EXPECT_EQ(get(office, u"/api/erp/college/overview"_s)["batches"], 1);
  EXPECT_EQ(metric(naac(), "2.1.1")["value"], 24);
  ret = aishe();
  EXPECT_EQ(ret["students_on_roll"], 24);
  EXPECT_EQ(ret["enrolment"].size(), 2u);
  EXPECT_EQ(metric(naac(academicYear(1)), "2.1.1")["value"], 24);
  EXPECT_EQ(aishe(academicYear(1))["year"], ss(academicYear(1)));

  // the family's child list reads the graduate as graduated, the other child as active
  const std::vector<Json> children = ApiClient::items(get(parent, u"/api/erp/guardians/me/children"_s));
  ASSERT_EQ(children.size(), 2u);
  for (const Json &c : children)
    EXPECT_EQ(c["status"], qs(c["id"]) == me ? "graduated" : "active") << c.dump(); // one child in each batch

  // a drive now tells no graduate
  EXPECT_EQ(post(office, u"/api/erp/college/placement/drives"_s, Json{{"company_id", "cmp-2"}, {"role", "Officer"}})["notified"], 0);

  // a message to the batch's alumni reaches nobody in the app until the graduate consents; then her bell
  const Json note = Json{{"title", "Alumni meet"}, {"body", "Join us on the campus in March."}, {"batch_id", ss(done)}};
  const size_t before = bell(student).size();
  EXPECT_EQ(post(office, u"/api/erp/college/alumni/message"_s, note)["in_app"], 0);
  EXPECT_EQ(bell(student).size(), before);
  put(student, u"/api/erp/college/alumni/me"_s, Json{{"consent", true}});
  const Json sent = post(office, u"/api/erp/college/alumni/message"_s, note);
  EXPECT_EQ(sent["in_app"], 1);
  ASSERT_EQ(bell(student).size(), before + 1);
  EXPECT_EQ(bell(student).front()["kind"], "alumni");
  EXPECT_EQ(bell(student).front()["title"], "Alumni meet");

  // the progression rule detains the students over the limit, and tells each with their parents:
  // the parent's child of the running batch fails two courses of its last published semester
  const QString kid = qs(children[0]["id"]) == me ? qs(children[1]["id"]) : qs(children[0]["id"]);
  const int last = runningSemester - 1;
  const Json lastSheet = get(office, u"/api/erp/college/batches/"_s + running + u"/registrations?semester_no="_s + QString::number(last));
  const Json kidRow = byId(lastSheet["students"], "student_id", kid);
  ASSERT_TRUE(kidRow.is_object());
  for (int k = 0; k < 2; ++k) {
    const Json &course = lastSheet["courses"][size_t(k)];
    Json entries = Json::array();
    for (const Json &comp : course["components"])
      entries.push_back(Json{{"registration_id", kidRow["registrations"][course["id"].get<std::string>()]["id"]}, {"component_id", comp["id"]}, {"marks", 0}});
    put(office, u"/api/erp/college/courses/"_s + qs(course["id"]) + u"/marks"_s, Json{{"entries", entries}});
  }
  post(office, u"/api/erp/college/batches/"_s + running + u"/results/process"_s, Json{{"semester_no", last}});
  const size_t parentBell = bell(parent).size(), studentBefore = bell(student).size();
  const Json detention = post(office, u"/api/erp/college/batches/"_s + running + u"/progression/apply"_s, Json::object());
  EXPECT_GE(detention["detained"].get<int>(), 1);
  ASSERT_EQ(bell(parent).size(), parentBell + 1);
  EXPECT_EQ(bell(parent).front()["kind"], "progression");
  EXPECT_EQ(qs(bell(parent).front()["reference_id"]), kid);
  EXPECT_EQ(bell(student).size(), studentBefore); // the graduate of the other batch is not told
}
