// A member's own work is what it made, or what names its staff record. Members the principal adds
// (staff, HR, accountant) have no staff record: each sets homework with its marks in one save,
// lists it on its desk, edits it, marks its hand-ins and removes it; changes its own exam and
// class test; saves its own ratings beside another rater's. A class started from the live board
// carries its maker and teacher, so its teacher edits and removes it. A material kept for itself
// alone is listed as its own, opened, renamed and removed by its maker. Another's rows stay refused.
#include "core/api/erp_api.h"
#include "core/api/teacher_ops.h"
#include "core/net/api_error.h"
#include "e2e/added_members.h"

#include <algorithm>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

class MemberOwnWorkE2e : public TeacherAndPrincipalTest {
protected:
  void SetUp() override {
    TeacherAndPrincipalTest::SetUp();
    if (HasFatalFailure()) return;
    const QHash<QString, QString> sections = sectionsByLabel();
    section = sections.value(u"Class 1-A"_s);
    teachersSection = sections.value(u"Class 8-A"_s);
    ASSERT_FALSE(section.isEmpty());
    ASSERT_FALSE(teachersSection.isEmpty());
    const auto pupils = listAs(principal, u"/api/erp/students?limit=5&section_id="_s + section);
    ASSERT_FALSE(pupils.empty());
    pupil = qs(pupils[0]["id"]);
    const auto taught = listAs(principal, u"/api/erp/students?limit=5&section_id="_s + teachersSection);
    ASSERT_FALSE(taught.empty());
    teachersPupil = qs(taught[0]["id"]);
  }

  // 2xx as 200, or the status the write was refused with.
  int send(const QString &token, const QByteArray &method, const QString &path, const Json &body = Json::object()) {
    client->setToken(token);
    try {
      if (method == "POST") run(client->fresh().post(path, body));
      else if (method == "PUT") run(client->fresh().put(path, body));
      else if (method == "PATCH") run(client->fresh().patch(path, body));
      else if (method == "GET") run(client->fresh().get(path));
      else run(client->fresh().del(path));
      return 200;
    } catch (const ApiError &e) {
      said = e.message.toStdString();
      return e.status;
    }
  }
  std::string said; // the last refusal's sentence, for a failure's message
  Json post(const QString &token, const QString &path, const Json &body) {
    client->setToken(token);
    return run(client->fresh().post(path, body));
  }
  QString userOf(const QString &token) {
    client->setToken(token);
    return qs(run(client->fresh().get(u"/api/auth/me"_s))["id"]);
  }
  bool listed(const QString &token, const QString &path, const QString &id) {
    for (const Json &row : listAs(token, path))
      if (qs(row.value("id", Json())) == id) return true;
    return false;
  }

  QString section, teachersSection, pupil, teachersPupil;
};

TEST_F(MemberOwnWorkE2e, AMemberWithNoStaffRecordChangesTheHomeworkItSet) {
  const QString member = addedMemberToken(*client, u"staff"_s);
  ASSERT_FALSE(member.isEmpty());
  const QString another = addedMemberToken(*client, u"hr"_s);
  ASSERT_FALSE(another.isEmpty());
  const QString others = qs(listAs(principal, u"/api/erp/homework?limit=1"_s).at(0)["id"]);

  // the form's save, marks and all
  client->setToken(member);
  ErpApi::HomeworkExtras extras;
  extras.maxMarks = 20;
  const Json made = run(ErpApi(*client).createHomework(true, u"Do 1-10"_s, std::nullopt, false, u"published"_s, section,
                                                       std::nullopt, u"homework"_s, u"Number names"_s, extras));
  const QString id = qs(made["id"]);
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(made.value("max_marks", Json()), Json(20));
  for (const Json &row : listAs(principal, u"/api/erp/homework?limit=100"_s))
    if (qs(row["id"]) == id) EXPECT_EQ(row.value("max_marks", Json()), Json(20));
  EXPECT_EQ(textOf(made.value("created_by", Json())), userOf(member));

  // its desk lists every homework of the school, its own among them
  EXPECT_EQ(listAs(member, u"/api/erp/homework?limit=100"_s).size(), listAs(principal, u"/api/erp/homework?limit=100"_s).size());
  EXPECT_TRUE(listed(member, u"/api/erp/homework?limit=100"_s, id));

  const QString path = u"/api/erp/homework/"_s + id;
  EXPECT_EQ(send(member, "PATCH", path, Json{{"title", "Number names 1-20"}, {"max_marks", 25}}), 200);
  EXPECT_EQ(send(member, "POST", path + u"/submissions/"_s + pupil, Json{{"submitted", true}, {"grade", "A"}}), 200);
  EXPECT_EQ(send(member, "GET", path + u"/submissions"_s), 200);
  EXPECT_EQ(listAs(member, path + u"/submissions"_s).size(), 1u);
  // a body naming another maker changes nothing of whose it is
  EXPECT_EQ(send(member, "PATCH", path, Json{{"created_by", ss(userOf(another))}}), 200);

  // another member, the demo teacher: refused on it; the member: refused on another's
  for (const QString &token : {another, teacher}) {
    EXPECT_EQ(send(token, "PATCH", path, Json{{"title", "Mine now"}}), 403);
    EXPECT_EQ(send(token, "GET", path + u"/submissions"_s), 403);
    EXPECT_EQ(send(token, "DELETE", path), 403);
  }
  EXPECT_EQ(send(member, "PATCH", u"/api/erp/homework/"_s + others, Json{{"title", "Mine now"}}), 403);
  EXPECT_EQ(send(member, "DELETE", u"/api/erp/homework/"_s + others), 403);
  EXPECT_TRUE(listed(principal, u"/api/erp/homework?limit=100"_s, others));

  EXPECT_EQ(send(member, "DELETE", path), 200);
  EXPECT_FALSE(listed(principal, u"/api/erp/homework?limit=100"_s, id));

  // the form's Teacher picker: the member sets it for a teacher; a teacher sets it only as itself
  client->setToken(teacher);
  const QString teachersOwn = qs(run(client->fresh().get(u"/api/erp/staff/me"_s))["id"]);
  QString colleague;
  for (const Json &st : listAs(principal, u"/api/erp/staff?limit=5"_s))
    if (colleague.isEmpty() && qs(st["id"]) != teachersOwn) colleague = qs(st["id"]);
  ASSERT_FALSE(colleague.isEmpty());
  extras.teacherId = colleague;
  client->setToken(member);
  const Json forTeacher = run(ErpApi(*client).createHomework(true, u"Do 11-20"_s, std::nullopt, false, u"published"_s,
                                                             section, std::nullopt, u"homework"_s, u"Number names"_s, extras));
  EXPECT_EQ(textOf(forTeacher.value("teacher_id", Json())), colleague);
  EXPECT_TRUE(listed(member, u"/api/erp/homework?limit=100"_s, qs(forTeacher["id"])));
  const Json body{{"title", "Spelling"}, {"section_id", ss(section)}, {"type", "homework"}, {"due_date", "2027-03-01"}};
  Json nobody = body;
  nobody["teacher_id"] = "no-such-staff";
  EXPECT_EQ(send(member, "POST", u"/api/erp/homework"_s, nobody), 422) << said;
  Json colleagues = body;
  colleagues["section_id"] = ss(teachersSection);
  colleagues["teacher_id"] = ss(colleague);
  EXPECT_EQ(send(teacher, "POST", u"/api/erp/homework"_s, colleagues), 422) << said;
}

TEST_F(MemberOwnWorkE2e, AMemberWithNoStaffRecordKeepsTheMaterialItFiled) {
  const QString member = addedMemberToken(*client, u"staff"_s);
  ASSERT_FALSE(member.isEmpty());
  const QString another = addedMemberToken(*client, u"hr"_s);
  ASSERT_FALSE(another.isEmpty());
  const auto mine = [&](const QString &token) {
    client->setToken(token);
    return run(TeacherApi(client->fresh()).courseMaterialsFor(u"resource"_s));
  };
  const auto holds = [](const std::vector<Json> &rows, const QString &id) {
    return std::any_of(rows.begin(), rows.end(), [&](const Json &m) { return qs(m.value("id", Json())) == id; });
  };

  // "Only me", as the upload sheet sends it
  client->setToken(member);
  const Json made = run(ErpApi(*client).createCourseMaterial(
      Json{{"title", "Word cards"}, {"file_name", "cards.txt"}, {"file_type", "text/plain"},
           {"file_data", QByteArray("cat dog").toBase64().toStdString()}, {"category", "resource"}, {"section_id", nullptr}}));
  const QString id = qs(made["id"]);
  ASSERT_FALSE(id.isEmpty());
  EXPECT_TRUE(holds(mine(member), id));
  EXPECT_FALSE(holds(mine(another), id));
  EXPECT_FALSE(holds(mine(teacher), id));

  const QString path = u"/api/erp/course-materials/"_s + id;
  EXPECT_EQ(send(member, "GET", path + u"/file"_s), 200) << said;
  for (const QString &token : {another, teacher}) {
    EXPECT_EQ(send(token, "GET", path + u"/file"_s), 404);
    EXPECT_EQ(send(token, "PATCH", path, Json{{"title", "Mine now"}}), 403);
    EXPECT_EQ(send(token, "DELETE", path), 403);
  }
  EXPECT_EQ(send(member, "PATCH", path, Json{{"title", "Word cards 2"}}), 200) << said;
  EXPECT_EQ(send(member, "PATCH", path, Json{{"section_id", ss(section)}}), 200) << said;
  EXPECT_EQ(send(member, "DELETE", path), 200) << said;
  EXPECT_FALSE(holds(mine(member), id));
}

// A note kept from the pupils is opened by none of them, nor by a family, though they have its id;
// shown to their class it opens for them, and one shown to another class does not. The teachers
// open each.
TEST_F(MemberOwnWorkE2e, APupilOrFamilyOpensOnlyTheMaterialItsClassIsShown) {
  struct Family {
    const char *who;
    QString token, section;
  };
  std::vector<Family> families;
  enterDemoSchool("student");
  families.push_back({"the pupil", *client->token(),
                      qs(run(client->fresh().get(u"/api/erp/students/me/profile"_s))["student"]["section_id"])});
  enterDemoSchool("parent");
  families.push_back({"the parent", *client->token(),
                      qs(ApiClient::items(run(client->fresh().get(u"/api/erp/guardians/me/children"_s))).at(0)["section_id"])});
  const auto note = [&](const QString &to, bool shown) {
    return qs(post(principal, u"/api/erp/course-materials"_s,
                   Json{{"title", "Answers"}, {"file_name", "answers.txt"}, {"file_type", "text/plain"},
                        {"file_data", QByteArray("1 b, 2 c").toBase64().toStdString()}, {"category", "note"},
                        {"section_id", ss(to)}, {"visible_to_students", shown}})["id"]);
  };
  for (const Family &f : families) {
    SCOPED_TRACE(f.who);
    ASSERT_FALSE(f.section.isEmpty());
    const QString other = f.section == section ? teachersSection : section;
    const struct {
      const char *what;
      QString id;
      int status;
    } cases[] = {{"kept from its class", note(f.section, false), 404},
                 {"shown to its class", note(f.section, true), 200},
                 {"shown to another class", note(other, true), 404}};
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      const QString file = u"/api/erp/course-materials/"_s + c.id + u"/file"_s;
      EXPECT_EQ(send(f.token, "GET", file), c.status) << said;
      EXPECT_EQ(send(teacher, "GET", file), 200) << said;
    }
  }
}

TEST_F(MemberOwnWorkE2e, EachAddedMemberChangesItsOwnExamClassTestAndRatings) {
  // the demo teacher's rating of a pupil stands whoever else rates it
  const Json teachers{{"student_id", ss(teachersPupil)}, {"category", "behaviour"}, {"rating", 5}, {"term", "Term 1"}};
  ASSERT_EQ(send(teacher, "PUT", u"/api/erp/student-ratings"_s, Json{{"ratings", Json::array({teachers})}}), 200);
  const QString teacherUser = userOf(teacher);
  const auto ratingsOf = [&](const QString &rater) {
    std::vector<Json> out;
    client->setToken(principal);
    const Json card = run(client->fresh().get(u"/api/erp/student-ratings?student_id="_s + teachersPupil));
    for (const Json &r : card.value("ratings", Json::array()))
      if (textOf(r.value("rated_by", Json())) == rater && textOf(r.value("category", Json())) == u"behaviour"_s) out.push_back(r);
    return out;
  };
  const QString othersExam = qs(listAs(principal, u"/api/erp/exams?limit=1"_s).at(0)["id"]);

  for (const QString role : {u"staff"_s, u"hr"_s, u"accountant"_s}) {
    SCOPED_TRACE(role.toStdString());
    const QString member = addedMemberToken(*client, role);
    ASSERT_FALSE(member.isEmpty());
    // the exam desk sets and removes an exam (its edits are the principal's pages)
    const QString exam = qs(post(member, u"/api/erp/exams"_s, Json{{"name", "Oral test"}, {"section_id", ss(section)}})["id"]);
    EXPECT_EQ(send(teacher, "DELETE", u"/api/erp/exams/"_s + exam), 403);
    EXPECT_EQ(send(member, "DELETE", u"/api/erp/exams/"_s + othersExam), 403);
    EXPECT_EQ(send(member, "DELETE", u"/api/erp/exams/"_s + exam), 200) << said;
    EXPECT_FALSE(listed(principal, u"/api/erp/exams?limit=500"_s, exam));

    const QString sheet = qs(post(member, u"/api/lms/exams"_s,
                                  Json{{"title", "Spelling"}, {"exam_type", "quiz"}, {"max_marks", 10}, {"section_id", ss(section)}})["id"]);
    EXPECT_EQ(send(member, "PATCH", u"/api/lms/exams/"_s + sheet, Json{{"title", "Spelling 2"}}), 200);
    EXPECT_EQ(send(teacher, "PATCH", u"/api/lms/exams/"_s + sheet, Json{{"title", "Mine now"}}), 403);

    // one rating per rater: saving twice keeps one, and the teacher's is left as it was
    const QString me = userOf(member);
    for (int stars : {2, 3}) {
      Json mine = teachers;
      mine["rating"] = stars;
      EXPECT_EQ(send(member, "PUT", u"/api/erp/student-ratings"_s, Json{{"ratings", Json::array({mine})}}), 200) << said;
    }
    ASSERT_EQ(ratingsOf(me).size(), 1u);
    EXPECT_EQ(ratingsOf(me)[0]["rating"], Json(3));
    ASSERT_EQ(ratingsOf(teacherUser).size(), 1u);
    EXPECT_EQ(ratingsOf(teacherUser)[0]["rating"], Json(5));
  }
}

TEST_F(MemberOwnWorkE2e, AClassStartedLiveIsItsTeachersToEditAndRemove) {
  const QString member = addedMemberToken(*client, u"staff"_s);
  ASSERT_FALSE(member.isEmpty());
  struct Starter {
    const char *name;
    QString token, section;
    bool staffRecord;
  };
  for (const Starter &who : {Starter{"the demo teacher", teacher, teachersSection, true},
                             Starter{"a member with no staff record", member, section, false}}) {
    SCOPED_TRACE(who.name);
    const Json live = post(who.token, u"/api/erp/online-classes/go-live"_s, Json{{"section_id", ss(who.section)}});
    const QString id = qs(live["id"]);
    EXPECT_EQ(textOf(live.value("created_by", Json())), userOf(who.token)) << "the class keeps who started it";
    if (who.staffRecord) EXPECT_EQ(textOf(live.value("teacher_id", Json())), teacherStaff) << "and the teacher it is for";
    // stored so, as the desk reads it back
    Json stored;
    for (const Json &row : listAs(who.token, u"/api/erp/online-classes?limit=200"_s))
      if (qs(row["id"]) == id) stored = row;
    EXPECT_EQ(stored.value("created_by", Json()), live.value("created_by", Json()));
    EXPECT_EQ(stored.value("teacher_id", Json()), live.value("teacher_id", Json()));

    const QString path = u"/api/erp/online-classes/"_s + id;
    const QString other = who.staffRecord ? member : teacher;
    EXPECT_EQ(send(other, "PATCH", path, Json{{"title", "Mine now"}}), 403);
    EXPECT_EQ(send(other, "DELETE", path), 403);
    EXPECT_EQ(send(who.token, "PATCH", path, Json{{"title", "Live revision"}}), 200);
    EXPECT_EQ(send(who.token, "DELETE", path), 200);
    EXPECT_FALSE(listed(principal, u"/api/erp/online-classes?limit=200"_s, id));
  }
}

} // namespace
