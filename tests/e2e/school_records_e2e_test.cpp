// What a family reads comes from the school's own records: the exams of the child's section as
// the principal keeps them, results only once published, a date sheet once the principal
// publishes it, and the college's payments with their receipts. And the service's leave rules:
// days already asked for, or granted, are not asked for again.
#include "core/api/kavrel_api.h"
#include "core/forms/row_actions.h"
#include "core/values/json.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/kv_controls.h"
#include "features/results/child_grades_screen.h"

#include <QDate>
#include <QLabel>
#include <QSet>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class SchoolRecordsE2e : public StandinTest {
protected:
  // A client signed in as a demo account, with the token of its one school.
  ApiClient &as(const char *account) {
    auto c = std::make_unique<ApiClient>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
    const Json signedIn = test::run(c->post(u"/api/auth/login"_s, Json{{"email", ss(demoEmail(account))}, {"password", ss(demoPassword())}}));
    c->setToken(qs(signedIn["access_token"]));
    const auto memberships = ApiClient::items(test::run(c->get(u"/api/tenancy/memberships/me"_s)));
    EXPECT_EQ(memberships.size(), 1u);
    const Json scoped = test::run(c->postAs(u"/api/tenancy/context/switch"_s,
                                            Json{{"school_id", memberships[0]["school_id"]}, {"role", memberships[0]["role"]}}, c->token()));
    c->setToken(qs(scoped["access_token"]));
    clients_.push_back(std::move(c));
    return *clients_.back();
  }
  std::vector<std::unique_ptr<ApiClient>> clients_;
};

// An exam as the family reads it: its name, days and papers ("subject date start").
QString examLine(const Json &e, const std::vector<Json> &papers, const char *subjectKey) {
  QStringList out{qs(e["name"]), qs(e["start_date"]), qs(e["end_date"])};
  for (const Json &p : papers) out << qs(p[subjectKey]) + u' ' + qs(p["paper_date"]) + u' ' + qs(p["start_time"]);
  return out.join(u" | "_s);
}

struct Family {
  QString childId, sectionId;
};

Family demoChild(ApiClient &student) {
  const Json me = test::run(student.get(u"/api/erp/students/me/profile"_s));
  return {qs(me["student"]["id"]), qs(me["student"]["section_id"])};
}

TEST_F(SchoolRecordsE2e, AStudentsExamsAreThePrincipalsExamsOfTheSection) {
  ApiClient &student = as("student");
  ApiClient &parent = as("parent");
  ApiClient &office = as("principal");
  const Family f = demoChild(student);
  ASSERT_FALSE(f.sectionId.isEmpty());

  QStringList principals;
  for (const Json &e : ApiClient::items(test::run(office.get(u"/api/erp/exams?limit=100&section_id="_s + f.sectionId)))) {
    const auto papers = ApiClient::items(test::run(office.get(u"/api/erp/exams/"_s + qs(e["id"]) + u"/papers"_s)));
    principals << examLine(e, papers, "subject_name");
  }
  ASSERT_GE(principals.size(), 3);
  for (ApiClient *family : {&student, &parent}) {
    const QString path = family == &student ? u"/api/erp/exams/mine"_s : u"/api/erp/guardians/me/children/"_s + f.childId + u"/exams"_s;
    QStringList theirs;
    for (const Json &e : ApiClient::items(test::run(family->get(path)))) theirs << examLine(e, e["papers"].get<std::vector<Json>>(), "subject");
    EXPECT_EQ(theirs, principals) << path.toStdString();
  }
}

TEST_F(SchoolRecordsE2e, AHeldBackExamShowsNoResults) {
  ApiClient &student = as("student");
  ApiClient &parent = as("parent");
  ApiClient &office = as("principal");
  const Family f = demoChild(student);
  const auto exams = ApiClient::items(test::run(office.get(u"/api/erp/exams?limit=100&section_id="_s + f.sectionId)));
  const auto published = std::find_if(exams.begin(), exams.end(), [](const Json &e) { return e["result_status"] == "published"; });
  const auto draft = std::find_if(exams.begin(), exams.end(), [](const Json &e) { return e["result_status"] == "draft"; });
  ASSERT_NE(published, exams.end());
  ASSERT_NE(draft, exams.end());
  const QString id = qs((*published)["id"]);

  const auto familyReads = [&](const QString &examId) {
    const auto mine = ApiClient::items(test::run(student.fresh().get(u"/api/erp/exams/mine"_s)));
    const auto it = std::find_if(mine.begin(), mine.end(), [&](const Json &e) { return qs(e["id"]) == examId; });
    EXPECT_NE(it, mine.end());
    const Json own = test::run(student.fresh().get(u"/api/erp/exams/"_s + examId + u"/results/mine"_s));
    const Json child = test::run(parent.fresh().get(u"/api/erp/guardians/me/children/"_s + f.childId + u"/exam-results/"_s + examId));
    EXPECT_EQ(own, child);
    return std::pair{it == mine.end() ? Json() : *it, own};
  };

  // published: the marks of the principal's sheet, and the section's rank
  const auto [out, result] = familyReads(id);
  EXPECT_EQ(out["results_published"], true);
  ASSERT_EQ(result["published"], true);
  const auto sheet = ApiClient::items(test::run(office.get(u"/api/erp/exams/"_s + id + u"/results"_s)));
  const auto row = std::find_if(sheet.begin(), sheet.end(), [&](const Json &r) { return qs(r["student_id"]) == f.childId; });
  ASSERT_NE(row, sheet.end());
  ASSERT_EQ(result["subjects"].size(), (*row)["subjects"].size());
  for (size_t i = 0; i < result["subjects"].size(); ++i)
    EXPECT_EQ(result["subjects"][i]["marks_obtained"], (*row)["subjects"][i]["marks_obtained"]) << i;
  EXPECT_EQ(result["percentage"], (*row)["percentage"]);
  qint64 above = 0;
  for (const Json &r : sheet)
    if (r["percentage"].is_number() && r["percentage"].get<double>() > (*row)["percentage"].get<double>()) ++above;
  EXPECT_EQ(result["rank"], Json(above + 1));

  // an exam whose results the office has not published tells none
  const auto [waiting, none] = familyReads(qs((*draft)["id"]));
  EXPECT_EQ(waiting["results_published"], false);
  EXPECT_EQ(none["published"], false);
  EXPECT_TRUE(none["subjects"].empty());

  // the office holds the published results back: the family sees none of them any more
  test::run(office.patch(u"/api/erp/exams/"_s + id, Json{{"result_status", "not_published"}}));
  const auto [held, nothing] = familyReads(id);
  EXPECT_EQ(held["results_published"], false);
  EXPECT_NE(held["result_status"], "published");
  EXPECT_EQ(nothing["published"], false);
  EXPECT_TRUE(nothing["subjects"].empty());

  // an edit of an open exam keeps its fields' kinds: refused whole, the exam stays in its section
  const auto open = std::find_if(exams.begin(), exams.end(), [](const Json &e) {
    return e["result_status"] != "published" && e.value("marks_locked_at", Json()).is_null();
  });
  ASSERT_NE(open, exams.end());
  const QString openId = qs((*open)["id"]);
  for (const Json &wrong : {Json{{"section_id", Json::array()}}, Json{{"section_id", "no-such-section"}}, Json{{"name", 5}},
                            Json{{"name", " "}}, Json{{"is_enabled", "no"}}, Json{{"start_date", 20250101}}}) {
    SCOPED_TRACE(wrong.dump());
    EXPECT_EQ(failureOf(office.fresh().patch(u"/api/erp/exams/"_s + openId, wrong)).status, 422);
  }
  const auto still = ApiClient::items(test::run(office.fresh().get(u"/api/erp/exams?limit=100&section_id="_s + f.sectionId)));
  EXPECT_TRUE(std::any_of(still.begin(), still.end(), [&](const Json &e) { return qs(e["id"]) == openId && e["name"] == (*open)["name"]; }));
}

TEST_F(SchoolRecordsE2e, ADateSheetThePrincipalPublishesReachesTheFamily) {
  ApiClient &student = as("student");
  ApiClient &parent = as("parent");
  ApiClient &office = as("principal");
  const Family f = demoChild(student);
  const auto subjects = ApiClient::items(test::run(office.get(u"/api/erp/subjects?limit=100"_s)));
  ASSERT_GE(subjects.size(), 2u);
  const Json exam = test::run(office.post(u"/api/erp/exams"_s, Json{{"name", "Pre-Board"}, {"exam_type", "term"}, {"section_id", ss(f.sectionId)}}));
  const QString id = qs(exam["id"]);
  Json sheet = Json::array();
  for (int i = 0; i < 2; ++i)
    sheet.push_back(Json{{"subject_id", subjects[size_t(i)]["id"]}, {"subject_name", subjects[size_t(i)]["name"]},
                         {"paper_date", ss(QDate(2027, 2, 8 + i).toString(Qt::ISODate))}, {"start_time", "09:30:00"},
                         {"end_time", "12:30:00"}, {"room", "Room 108"}, {"max_marks", 80}, {"pass_marks", 27}, {"position", i}});
  test::run(office.put(u"/api/erp/exams/"_s + id + u"/papers"_s, sheet));

  const auto seen = [&](ApiClient &who, const QString &path) -> std::optional<Json> {
    for (const Json &e : ApiClient::items(test::run(who.fresh().get(path))))
      if (qs(e["id"]) == id) return e;
    return std::nullopt;
  };
  const QString childPath = u"/api/erp/guardians/me/children/"_s + f.childId + u"/exams"_s;
  // a date sheet still being drawn up is the office's own
  EXPECT_FALSE(seen(student, u"/api/erp/exams/mine"_s));
  EXPECT_FALSE(seen(parent, childPath));
  EXPECT_EQ(failureOf(student.get(u"/api/erp/exams/"_s + id + u"/hall-ticket/mine"_s)).status, 404);

  test::run(office.post(u"/api/erp/exams/"_s + id + u"/schedule/publish"_s));
  for (const auto &[who, path] : {std::pair{&student, u"/api/erp/exams/mine"_s}, std::pair{&parent, childPath}}) {
    const auto e = seen(*who, path);
    ASSERT_TRUE(e) << path.toStdString();
    EXPECT_EQ((*e)["name"], "Pre-Board");
    EXPECT_EQ((*e)["start_date"], "2027-02-08");
    EXPECT_EQ((*e)["end_date"], "2027-02-09");
    ASSERT_EQ((*e)["papers"].size(), 2u);
    EXPECT_EQ((*e)["papers"][1]["subject"], subjects[1]["name"]);
    EXPECT_EQ((*e)["papers"][1]["room"], "Room 108");
    EXPECT_EQ((*e)["results_published"], false);
  }
  // the admit card lists the same papers, and is the one the office prints for the student
  const Json ticket = test::run(student.get(u"/api/erp/exams/"_s + id + u"/hall-ticket/mine"_s));
  ASSERT_EQ(ticket["papers"].size(), 2u);
  EXPECT_EQ(ticket["papers"][0]["subject"], subjects[0]["name"]);
  EXPECT_EQ(ticket["papers"][0]["paper_date"], "2027-02-08");
  const auto printed = ApiClient::items(test::run(office.get(u"/api/erp/exams/"_s + id + u"/hall-tickets"_s)));
  const auto mine = std::find_if(printed.begin(), printed.end(), [&](const Json &t) { return qs(t["student_id"]) == f.childId; });
  ASSERT_NE(mine, printed.end());
  EXPECT_EQ(ticket["hall_ticket_no"], (*mine)["hall_ticket_no"]);
  EXPECT_EQ(ticket["admission_no"], (*mine)["admission_no"]);

  // taken back, it is the office's again
  test::run(office.post(u"/api/erp/exams/"_s + id + u"/schedule/unpublish"_s));
  EXPECT_FALSE(seen(student, u"/api/erp/exams/mine"_s));
  EXPECT_FALSE(seen(parent, childPath));
}

TEST_F(SchoolRecordsE2e, TheCollegesInvoicesListTheirPaymentsWithReceipts) {
  ApiClient &student = as("college-student");
  ApiClient &parent = as("college-parent");
  const auto invoices = ApiClient::items(test::run(student.get(u"/api/payments/invoices/me?limit=100"_s)));
  int paid = 0;
  for (const Json &inv : invoices) {
    const double amountPaid = readNumber(inv["amount_paid"]).value_or(-1);
    const QString path = u"/api/payments/invoices/"_s + qs(inv["id"]) + u"/payments"_s;
    const auto payments = ApiClient::items(test::run(student.get(path)));
    // the parent reads the same payments of their child's invoice
    EXPECT_EQ(ApiClient::items(test::run(parent.get(path))), payments);
    double sum = 0;
    for (const Json &p : payments) {
      sum += readNumber(p["amount"]).value_or(0);
      const Json receipt = test::run(student.get(u"/api/payments/receipts/"_s + qs(p["id"]) + u"/document"_s));
      EXPECT_EQ(receipt["receipt_no"], p["receipt_no"]);
      EXPECT_EQ(readNumber(receipt["amount"]), readNumber(p["amount"]));
      EXPECT_EQ(receipt["invoice"]["invoice_no"], inv["invoice_no"]);
    }
    EXPECT_DOUBLE_EQ(sum, amountPaid) << qs(inv["id"]).toStdString();
    // and the invoice's page lists the same receipts
    const Json page = test::run(student.get(u"/api/payments/invoices/"_s + qs(inv["id"]) + u"/document"_s));
    ASSERT_EQ(page["payments"].size(), payments.size());
    for (size_t i = 0; i < payments.size(); ++i) EXPECT_EQ(page["payments"][i]["receipt_no"], payments[i]["receipt_no"]);
    EXPECT_EQ(readNumber(page["amount_paid"]), readNumber(inv["amount_paid"]));
    paid += amountPaid > 0;
  }
  ASSERT_GE(paid, 1);
  // another family's invoice is not there to read
  ApiClient &school = as("parent");
  EXPECT_EQ(failureOf(school.get(u"/api/payments/invoices/"_s + qs(invoices[0]["id"]) + u"/payments"_s)).status, 404);
}

// The child's assignment grades are the teachers' marks of the child's homework: a suggestion
// of the marker stays provisional until the teacher marks the hand-in.
TEST_F(SchoolRecordsE2e, AChildsAssignmentGradesAreTheHomeworkTheTeachersMarked) {
  ApiClient &student = as("student");
  ApiClient &parent = as("parent");
  ApiClient &office = as("principal");
  const Family f = demoChild(student);
  const QString path = u"/api/erp/guardians/me/children/"_s + f.childId + u"/assignment-grades"_s;
  const Json before = test::run(parent.get(path));
  // a hand-in of the child the teacher has not marked yet
  std::optional<std::pair<QString, QString>> open; // submission id, homework title
  for (const Json &hw : ApiClient::items(test::run(office.get(u"/api/erp/homework?limit=100&section_id="_s + f.sectionId)))) {
    for (const Json &sub : ApiClient::items(test::run(office.get(u"/api/erp/homework/"_s + qs(hw["id"]) + u"/submissions"_s))))
      if (qs(sub["student_id"]) == f.childId && sub.value("grade", Json()).is_null()) open = std::pair{qs(sub["id"]), qs(hw["title"])};
    if (open) break;
  }
  ASSERT_TRUE(open);
  test::run(office.post(u"/api/erp/homework/submissions/"_s + open->first + u"/review"_s, Json{{"grade", "17/20"}, {"feedback", "Neat work."}}));
  const Json after = test::run(parent.fresh().get(path));
  const auto it = std::find_if(after["items"].begin(), after["items"].end(), [&](const Json &g) { return qs(g["title"]) == open->second; });
  ASSERT_NE(it, after["items"].end()) << after.dump();
  EXPECT_EQ((*it)["provisional"], false);
  EXPECT_EQ((*it)["percent"], 85.0);
  EXPECT_EQ((*it)["grade"], "A2");
  EXPECT_EQ((*it)["feedback"], "Neat work.");
  EXPECT_GE(after["summary"]["graded"].get<qint64>(), before["summary"]["graded"].get<qint64>());

  // the teacher's grade counts as the pupil's own homework page reads it: a bare number out of
  // the homework's marks, a score over its total as written, and a letter of the school's scale as
  // written, with no percent and out of the average; whichever it is, the hand-in stays listed
  double outOf = 0;
  for (const Json &hw : ApiClient::items(test::run(office.fresh().get(u"/api/erp/homework?limit=100&section_id="_s + f.sectionId))))
    if (qs(hw["title"]) == open->second) outOf = readNumber(hw["max_marks"]).value_or(0);
  ASSERT_GT(outOf, 7) << "the homework has marks of its own";
  const qint64 listed = after["summary"]["graded"].get<qint64>(), scored = after["summary"]["scored"].get<qint64>();
  struct Case {
    const char *grade;
    std::optional<double> percent;
  };
  const Case cases[] = {{"7", std::round(7000.0 / outOf) / 10.0}, {"10/12", 83.3}, {"B+", std::nullopt}, {"A1", std::nullopt}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.grade);
    test::run(office.post(u"/api/erp/homework/submissions/"_s + open->first + u"/review"_s, Json{{"grade", c.grade}, {"feedback", "Checked."}}));
    const Json read = test::run(parent.fresh().get(path));
    const auto line = std::find_if(read["items"].begin(), read["items"].end(), [&](const Json &g) { return qs(g["title"]) == open->second; });
    ASSERT_NE(line, read["items"].end()) << read.dump();
    EXPECT_EQ((*line)["provisional"], false);
    EXPECT_EQ(read["summary"]["graded"], listed);
    EXPECT_EQ(read["summary"]["scored"], scored - (c.percent ? 0 : 1));
    if (c.percent) {
      EXPECT_DOUBLE_EQ((*line)["percent"].get<double>(), *c.percent);
    } else {
      EXPECT_TRUE((*line)["percent"].is_null());
      EXPECT_EQ((*line)["grade"], c.grade);
    }
    // the parent's card shows the line with its grade, and a percent only where there is one
    results::AssignmentGradesCard card(read, false);
    bool shown = false;
    for (QWidget *row : card.findChildren<QWidget *>(u"assignmentRow"_s)) {
      const QStringList texts = shownTexts(row);
      if (!texts.contains(open->second)) continue;
      shown = true;
      EXPECT_EQ(row->findChild<QLabel *>(u"assignmentPct"_s) != nullptr, c.percent.has_value());
      if (!c.percent) EXPECT_EQ(row->findChild<KvChip *>()->label(), QString::fromLatin1(c.grade));
    }
    EXPECT_TRUE(shown);
  }
}

// A course assignment the teacher grades reaches the child's assignment grades beside the
// homework, as a course assignment with its percent of the points and the feedback, and counts
// in the summary; a sibling's list does not gain it.
TEST_F(SchoolRecordsE2e, AGradedCourseHandInReachesTheChildsAssignmentGrades) {
  ApiClient &student = as("student");
  ApiClient &parent = as("parent");
  ApiClient &office = as("principal");
  const Family f = demoChild(student);
  const QString path = u"/api/erp/guardians/me/children/"_s + f.childId + u"/assignment-grades"_s;
  QString sibling;
  for (const Json &kid : ApiClient::items(test::run(parent.get(u"/api/erp/guardians/me/children"_s))))
    if (qs(kid["id"]) != f.childId) sibling = qs(kid["id"]);
  const QString siblingPath = u"/api/erp/guardians/me/children/"_s + sibling + u"/assignment-grades"_s;
  const Json before = test::run(parent.fresh().get(path)), siblingBefore = test::run(parent.fresh().get(siblingPath));

  const std::vector<Json> courses = ApiClient::items(test::run(student.get(u"/api/lms/courses"_s)));
  ASSERT_FALSE(courses.empty());
  const QString course = qs(courses.front()["id"]);
  const Json task = test::run(office.post(u"/api/lms/courses/"_s + course + u"/assignments"_s,
                                          Json{{"title", "Ratio and proportion quiz"}, {"max_points", 10}}));
  const Json handed = test::run(student.post(u"/api/lms/assignments/"_s + qs(task["id"]) + u"/submissions"_s,
                                             Json{{"student_id", ss(f.childId)}, {"content", "My answers are in the link."}}));
  // handed in, not yet graded: not on the list, and handed in again it replaces the first
  EXPECT_EQ(test::run(parent.fresh().get(path))["items"].size(), before["items"].size());
  const QString handInPath = u"/api/lms/assignments/"_s + qs(task["id"]) + u"/submissions"_s;
  const Json redone = test::run(student.post(handInPath, Json{{"student_id", ss(f.childId)}, {"content", "Corrected answers in the link."}}));
  EXPECT_EQ(redone["id"], handed["id"]);
  EXPECT_EQ(redone["content"], "Corrected answers in the link.");
  test::run(office.post(u"/api/lms/submissions/"_s + qs(handed["id"]) + u"/grade"_s, Json{{"points", 8}, {"feedback", "Well reasoned."}}));
  // once graded, a second press of Submit is refused in words and the graded work stays as marked
  const ApiError again = failureOf(student.post(handInPath, Json{{"student_id", ss(f.childId)}, {"content", "One more try."}}));
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.message, u"Your teacher has already graded this work, so it can't be handed in again."_s);
  const std::vector<Json> marked = ApiClient::items(test::run(office.fresh().get(handInPath)));
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0]["status"], "graded");
  EXPECT_EQ(marked[0]["points"], 8);
  EXPECT_EQ(marked[0]["content"], "Corrected answers in the link.");

  const Json after = test::run(parent.fresh().get(path));
  const auto it = std::find_if(after["items"].begin(), after["items"].end(),
                               [](const Json &g) { return qs(g["title"]) == u"Ratio and proportion quiz"_s; });
  ASSERT_NE(it, after["items"].end()) << after.dump();
  EXPECT_EQ((*it)["source"], "course");
  EXPECT_EQ((*it)["percent"], 80.0);
  EXPECT_EQ((*it)["feedback"], "Well reasoned.");
  EXPECT_FALSE(qs((*it)["subject"]).isEmpty());
  EXPECT_EQ(after["summary"]["graded"].get<qint64>(), before["summary"]["graded"].get<qint64>() + 1);
  EXPECT_EQ(test::run(parent.fresh().get(siblingPath))["items"].size(), siblingBefore["items"].size());
}

// ---- leave ----

// The teacher's balance as the office's HR summary tells it, and the teacher's own requests.
struct LeaveState {
  Json balance;
  size_t requests = 0;
};

TEST_F(SchoolRecordsE2e, LeaveOverDaysAlreadyAskedForIsRefusedAndTheBalanceStays) {
  ApiClient &teacher = as("teacher");
  ApiClient &office = as("principal");
  const QString me = qs(test::run(teacher.get(u"/api/erp/staff/me"_s))["id"]);
  const auto state = [&] {
    LeaveState s;
    const Json summary = test::run(office.fresh().get(u"/api/erp/hr/summary"_s));
    for (const Json &row : summary["rows"])
      if (qs(row["staff_id"]) == me) s.balance = row["leave_balance"];
    s.requests = ApiClient::items(test::run(teacher.fresh().get(u"/api/erp/hr/leave/mine"_s))).size();
    return s;
  };
  const auto ask = [&](const char *from, const char *to) {
    return teacher.post(u"/api/erp/hr/leave/mine"_s, Json{{"leave_type", "casual"}, {"from_date", from}, {"to_date", to}, {"reason", "Family function"}});
  };
  const Json first = test::run(ask("2027-02-10", "2027-02-11"));
  const LeaveState before = state();
  ASSERT_FALSE(before.balance.is_null());

  // a day of it again, pending: refused with a sentence naming the days, nothing taken
  const ApiError again = failureOf(ask("2027-02-11", "2027-02-12"));
  EXPECT_EQ(again.status, 422);
  EXPECT_EQ(again.message, u"You already have leave requested for 10 Feb 2027 to 11 Feb 2027, which overlaps these days. "
                           "Choose days that are not already on leave."_s);
  const LeaveState after = state();
  EXPECT_EQ(after.balance, before.balance);
  EXPECT_EQ(after.requests, before.requests);

  // the days after it are free to ask for
  test::run(ask("2027-02-12", "2027-02-12"));
  EXPECT_EQ(state().requests, before.requests + 1);

  // approved, the same days are still taken; rejected, they are free again
  test::run(office.patch(u"/api/erp/hr/leave/"_s + qs(first["id"]), Json{{"status", "approved"}}));
  const ApiError granted = failureOf(ask("2027-02-09", "2027-02-10"));
  EXPECT_EQ(granted.status, 422);
  EXPECT_TRUE(granted.message.startsWith(u"You already have leave approved for 10 Feb 2027 to 11 Feb 2027"_s)) << granted.message.toStdString();
  test::run(office.patch(u"/api/erp/hr/leave/"_s + qs(first["id"]), Json{{"status", "rejected"}}));
  test::run(ask("2027-02-10", "2027-02-11"));

  // the office's "Add Leave" on the teacher's behalf: its days in order whichever came first, to be
  // decided, among the teacher's own, and held against the teacher's own requests as they are
  const Json added = test::run(office.post(u"/api/erp/hr/leave"_s, Json{{"staff_id", ss(me)}, {"leave_type", "casual"},
                                                                      {"from_date", "2027-03-05"}, {"to_date", "2027-03-04"}}));
  EXPECT_EQ(qs(added["from_date"]), u"2027-03-04"_s);
  EXPECT_EQ(qs(added["status"]), u"pending"_s);
  bool listed = false;
  for (const Json &row : ApiClient::items(test::run(teacher.fresh().get(u"/api/erp/hr/leave/mine"_s))))
    listed = listed || row.value("id", Json()) == added["id"];
  EXPECT_TRUE(listed);
  EXPECT_EQ(failureOf(ask("2027-03-05", "2027-03-06")).status, 422);
  EXPECT_EQ(failureOf(office.post(u"/api/erp/hr/leave"_s, Json{{"staff_id", "no-such-staff"}, {"leave_type", "casual"},
                                                               {"from_date", "2027-04-01"}, {"to_date", "2027-04-01"}}))
                .status,
            422);
}

TEST_F(SchoolRecordsE2e, AParentsLeaveForAChildOverDaysAlreadyAskedForIsRefused) {
  ApiClient &student = as("student");
  ApiClient &parent = as("parent");
  const Family f = demoChild(student);
  const Json me = test::run(student.get(u"/api/erp/students/me/profile"_s));
  const QString name = QString(qs(me["student"]["first_name"]) + u' ' + qs(me["student"]["last_name"])).trimmed();
  const QDate day = QDate::currentDate().addDays(20);
  const auto ask = [&](int from, int to) {
    return parent.post(u"/api/erp/student-leave/mine"_s, Json{{"student_id", ss(f.childId)}, {"leave_type", "family"},
                                                            {"from_date", ss(day.addDays(from).toString(Qt::ISODate))},
                                                            {"to_date", ss(day.addDays(to).toString(Qt::ISODate))}});
  };
  const auto count = [&] { return ApiClient::items(test::run(parent.fresh().get(u"/api/erp/student-leave/mine?limit=500"_s))).size(); };
  test::run(ask(0, 1));
  const size_t before = count();
  const ApiError again = failureOf(ask(1, 3));
  EXPECT_EQ(again.status, 422);
  EXPECT_TRUE(again.message.startsWith(name + u" already has leave requested for "_s)) << again.message.toStdString();
  EXPECT_EQ(count(), before);
  // the whole of it inside a longer request is an overlap too
  EXPECT_EQ(failureOf(ask(-1, 4)).status, 422);
  test::run(ask(2, 2));
  EXPECT_EQ(count(), before + 1);
}

// The principal's student roll: a student's own login, handed over once and renewed; "Delete
// student" takes the login away and keeps the record; the edit form's profile is kept whole.
class StudentRowsE2e : public SchoolRecordsE2e {
protected:
  // A student of the roll who has no login yet.
  Json loginless(ApiClient &office) {
    for (const Json &st : ApiClient::items(test::run(office.fresh().get(u"/api/erp/students?limit=100"_s))))
      if (st["user_id"].is_null() && st["status"] == "active") return st;
    ADD_FAILURE() << "no student without a login";
    return Json::object();
  }
  Json student(ApiClient &office, const QString &id) {
    return test::run(office.fresh().get(u"/api/erp/students/"_s + id));
  }
  ApiError signInFails(const QString &email, const QString &password) {
    return failureOf(
        client->post(u"/api/auth/login"_s, Json{{"email", ss(email)}, {"password", ss(password)}}));
  }
  QString roleAfterSignIn(const QString &email, const QString &password) {
    client->setToken(qs(login(email, password)["access_token"]));
    const auto memberships =
        ApiClient::items(test::run(client->fresh().get(u"/api/tenancy/memberships/me"_s)));
    return memberships.size() == 1 ? qs(memberships[0]["role"]) : QString();
  }
};

TEST_F(StudentRowsE2e, ALoginIsHandedOverOnceRenewedAndTakenAwayWithTheRecordKept) {
  ApiClient &office = as("principal");
  const Json st = loginless(office);
  const QString id = qs(st["id"]);

  // no e-mail on file: an address made from the admission number
  const Json made = test::run(office.post(u"/api/erp/student-logins"_s, Json{{"student_id", ss(id)}}));
  const QString username = qs(made["username"]), password = qs(made["password"]);
  EXPECT_TRUE(username.startsWith(qs(st["admission_no"]).toLower() + u'.')) << username.toStdString();
  EXPECT_GE(password.size(), 10);
  EXPECT_EQ(roleAfterSignIn(username, password), u"student"_s);
  const Json linked = student(office, id);
  EXPECT_EQ(linked["user_id"], made["user_id"]);
  EXPECT_EQ(qs(linked["profile"]["loginEmail"]), username);

  // a second login for the same student is refused, and the first one stands
  const ApiError twice = failureOf(office.post(u"/api/erp/student-logins"_s, Json{{"student_id", ss(id)}}));
  EXPECT_EQ(twice.status, 409);
  EXPECT_EQ(twice.message,
            u"This student already has a login. Use \"Generate new password\" to issue a new password."_s);

  // a new password ends the old one
  const Json renewed = test::run(office.post(u"/api/erp/student-logins/"_s + id + u"/reset-password"_s));
  EXPECT_EQ(qs(renewed["username"]), username);
  EXPECT_NE(qs(renewed["password"]), password);
  EXPECT_EQ(signInFails(username, password).status, 401);
  EXPECT_EQ(roleAfterSignIn(username, qs(renewed["password"])), u"student"_s);

  // deleted: no sign-in, the record marked inactive and still on the roll with its history
  test::run(office.del(u"/api/erp/students/"_s + id));
  const Json removed = student(office, id);
  EXPECT_EQ(removed["status"], "inactive");
  EXPECT_TRUE(removed["user_id"].is_null());
  EXPECT_EQ(removed["admission_no"], st["admission_no"]);
  EXPECT_EQ(signInFails(username, qs(renewed["password"])).status, 401);
  const ApiError noLogin = failureOf(office.post(u"/api/erp/student-logins/"_s + id + u"/reset-password"_s));
  EXPECT_EQ(noLogin.status, 404);
  EXPECT_EQ(noLogin.message, u"This student has no login yet. Use \"Create login\" to make one."_s);

  // the address is free again: a new login for the student takes it
  const Json again = test::run(office.post(u"/api/erp/student-logins"_s, Json{{"student_id", ss(id)}}));
  EXPECT_EQ(qs(again["username"]), username);
  EXPECT_EQ(roleAfterSignIn(username, qs(again["password"])), u"student"_s);
}

// A pupil record names as its login only one this school made for a pupil (New Admission's) that no
// other pupil holds: another school's owner, a teacher or a second pupil's login is refused, and
// the refused record is not stored.
TEST_F(StudentRowsE2e, APupilRecordNamesOnlyAPupilsLoginTheSchoolMade) {
  ApiClient &office = as("principal");
  const auto userOf = [&](const QString &email) {
    client->setToken(qs(login(email, demoPassword())["access_token"]));
    return test::run(client->fresh().get(u"/api/auth/me"_s))["id"];
  };
  const Json pupil = test::run(office.post(u"/api/tenancy/schools/me/members"_s,
                                           Json{{"email", "fresh.pupil@family.example"}, {"full_name", "Fresh Pupil"}, {"role", "student"}}));
  const Json record{{"first_name", "Fresh"}, {"admission_no", "LINK-001"}};
  const std::pair<const char *, Json> others[] = {{"another school's owner", userOf(u"owner@greenvalley.example"_s)},
                                                  {"a teacher of this school", userOf(demoEmail("teacher"))},
                                                  {"the platform's account", userOf(u"superadmin@demo.kavrel.example"_s)},
                                                  {"a pupil's login with a record", userOf(demoEmail("student"))},
                                                  {"no account at all", Json("no-such-user")}};
  for (const auto &[what, user] : others) {
    SCOPED_TRACE(what);
    Json body = record;
    body["user_id"] = user;
    const ApiError refused = failureOf(office.post(u"/api/erp/students"_s, body));
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(refused.message.contains(u"cannot name it"_s)) << refused.message.toStdString();
  }
  Json typed = record;
  typed["user_id"] = 5;
  EXPECT_EQ(failureOf(office.post(u"/api/erp/students"_s, typed)).status, 422);

  // the login New Admission made: the number none of the refused ones took
  Json body = record;
  body["user_id"] = pupil["user_id"];
  const Json made = test::run(office.post(u"/api/erp/students"_s, body));
  EXPECT_EQ(made["user_id"], pupil["user_id"]);
  // and no second record, nor an edit of another, takes it; the record's own stays
  body["admission_no"] = "LINK-002";
  EXPECT_EQ(failureOf(office.post(u"/api/erp/students"_s, body)).status, 409);
  const QString bare = qs(loginless(office)["id"]);
  EXPECT_EQ(failureOf(office.patch(u"/api/erp/students/"_s + bare, Json{{"user_id", pupil["user_id"]}})).status, 409);
  EXPECT_TRUE(student(office, bare)["user_id"].is_null());
  EXPECT_EQ(failureOf(office.patch(u"/api/erp/students/"_s + qs(made["id"]), Json{{"user_id", userOf(demoEmail("teacher"))}})).status,
            409);
  test::run(office.patch(u"/api/erp/students/"_s + qs(made["id"]), Json{{"user_id", pupil["user_id"]}, {"roll_no", "7"}}));
  EXPECT_EQ(student(office, qs(made["id"]))["user_id"], pupil["user_id"]);
}

TEST_F(StudentRowsE2e, TheSchoolsEmailOfAStudentIsTheirLogin) {
  ApiClient &office = as("principal");
  const QString id = qs(loginless(office)["id"]);
  test::run(
      office.patch(u"/api/erp/students/"_s + id, Json{{"profile", {{"email", " meera.k@example.org "}}}}));
  const Json made = test::run(office.post(u"/api/erp/student-logins"_s, Json{{"student_id", ss(id)}}));
  EXPECT_EQ(qs(made["username"]), u"meera.k@example.org"_s);
  EXPECT_EQ(roleAfterSignIn(u"meera.k@example.org"_s, qs(made["password"])), u"student"_s);
}

TEST_F(StudentRowsE2e, TeachersAndParentsAreRefusedTheRollsWritesAndNothingChanges) {
  ApiClient &office = as("principal");
  ApiClient &teacher = as("teacher");
  ApiClient &parent = as("parent");
  const QString bare = qs(loginless(office)["id"]);
  const QString withLogin =
      qs(test::run(office.post(u"/api/erp/student-logins"_s, Json{{"student_id", ss(bare)}}))["student_id"]);
  const QString other = qs(loginless(office)["id"]);
  const Json before = student(office, withLogin), otherBefore = student(office, other);
  for (ApiClient *who : {&teacher, &parent}) {
    const std::vector<std::pair<const char *, ApiError>> refusals{
        {"create login", failureOf(who->post(u"/api/erp/student-logins"_s, Json{{"student_id", ss(other)}}))},
        {"new password",
         failureOf(who->post(u"/api/erp/student-logins/"_s + withLogin + u"/reset-password"_s))},
        {"delete", failureOf(who->del(u"/api/erp/students/"_s + withLogin))},
        {"edit", failureOf(who->patch(u"/api/erp/students/"_s + withLogin,
                                      Json{{"profile", {{"fatherName", "X"}}}}))},
    };
    for (const auto &[what, e] : refusals) {
      EXPECT_EQ(e.status, 403) << (who == &teacher ? "teacher " : "parent ") << what;
      EXPECT_TRUE(e.message.endsWith(u'.') && e.message.size() > 10)
          << what << ": " << e.message.toStdString();
    }
  }
  EXPECT_EQ(student(office, withLogin), before);
  EXPECT_EQ(student(office, other), otherBefore);
}

TEST_F(StudentRowsE2e, TheEditFormsProfileReadsBackAndKeepsWhatItDoesNotShow) {
  ApiClient &office = as("principal");
  const QString id = qs(loginless(office)["id"]);
  const QString login =
      qs(test::run(office.post(u"/api/erp/student-logins"_s, Json{{"student_id", ss(id)}}))["username"]);
  test::run(office.patch(u"/api/erp/students/"_s + id, Json{{"first_name", "Meera"},
                                                            {"profile",
                                                             {{"fatherName", "Ravi Kumar"},
                                                              {"contact", "9876543210"},
                                                              {"phone", "9876543210"},
                                                              {"city", "Pune"}}}}));
  for (const Json &row : {student(office, id), [&] {
                            for (const Json &st : ApiClient::items(
                                     test::run(office.fresh().get(u"/api/erp/students?limit=100"_s))))
                              if (qs(st["id"]) == id) return st;
                            return Json::object();
                          }()}) {
    const Json profile = row.value("profile", Json::object());
    EXPECT_EQ(row.value("first_name", Json()), "Meera");
    EXPECT_EQ(profile.value("fatherName", Json()), "Ravi Kumar");
    EXPECT_EQ(profile.value("contact", Json()), "9876543210");
    EXPECT_EQ(profile.value("city", Json()), "Pune");
    EXPECT_EQ(profile.value("loginEmail", Json()), ss(login)); // not on the form, kept
  }
  const ApiError notAMap = failureOf(office.patch(u"/api/erp/students/"_s + id, Json{{"profile", "Ravi"}}));
  EXPECT_EQ(notAMap.status, 422);
  EXPECT_EQ(student(office, id)["profile"]["fatherName"], "Ravi Kumar");
}

// Every row whose record signs in names the address it signs in with, the seeded logins and the
// college's "Create login" as much as the school's; a row with no login still offers to make one.
TEST_F(StudentRowsE2e, EveryRowWithALoginNamesItsAddress) {
  const auto rowsOf = [](ApiClient &office, const char *path) { return ApiClient::items(test::run(office.fresh().get(QString::fromLatin1(path)))); };
  const auto addressesOf = [&](ApiClient &office) {
    QSet<QString> out;
    std::vector<Json> roll = rowsOf(office, "/api/erp/students?limit=500");
    for (const Json &more : rowsOf(office, "/api/erp/students?limit=500&offset=500")) roll.push_back(more);
    for (const Json &st : roll) {
      if (!studentHasLogin(st)) continue;
      const Json profile = st.value("profile", Json::object());
      out.insert(profile.is_object() ? qs(profile.value("loginEmail", Json(""))) : QString());
      EXPECT_TRUE(loginDetailsText(st, true).startsWith(u"Signs in with: "_s)) << qs(st["id"]).toStdString();
    }
    return out;
  };
  ApiClient &school = as("principal");
  const QSet<QString> schools = addressesOf(school);
  EXPECT_TRUE(schools.contains(demoEmail("student")));
  EXPECT_TRUE(schools.contains(demoEmail("student10")));
  const Json bare = loginless(school);
  EXPECT_TRUE(studentHasNoLogin(bare));
  EXPECT_TRUE(loginDetailsText(bare, true).startsWith(u"No login for this student yet."_s));

  ApiClient &college = as("college");
  EXPECT_TRUE(addressesOf(college).contains(demoEmail("college-student")));
  const Json first = loginless(college);
  const QString made = qs(test::run(college.post(u"/api/erp/student-logins"_s, Json{{"student_id", first["id"]}}))["username"]);
  EXPECT_TRUE(addressesOf(college).contains(made)) << made.toStdString();
  EXPECT_EQ(qs(student(college, qs(first["id"])).value("profile", Json::object()).value("loginEmail", Json(""))), made);

  // the college's teacher signs in: its staff row offers the password actions, as the school's does
  Json collegeTeacher;
  for (ApiClient *office : {&school, &college}) {
    bool withLogin = false;
    for (const Json &member : rowsOf(*office, "/api/erp/staff?limit=100"))
      if (member["user_id"].is_string()) {
        withLogin = true;
        EXPECT_TRUE(staffHasLogin(member)) << qs(member["employee_no"]).toStdString();
        if (office == &college) collegeTeacher = member;
      }
    EXPECT_TRUE(withLogin);
  }
  KavrelApi api(college);
  const QString handed = test::run(staffNewPassword(api, collegeTeacher));
  ASSERT_TRUE(handed.startsWith(u"Sign-in email: "_s + demoEmail("college-teacher"))) << handed.toStdString();
  EXPECT_EQ(roleAfterSignIn(demoEmail("college-teacher"), handed.section(u"Password: "_s, 1).section(u'\n', 0, 0)), u"teacher"_s);
}

} // namespace
