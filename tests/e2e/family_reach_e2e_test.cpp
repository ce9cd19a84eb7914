// What each role's token gets back from the stand-in, request by request: a student reaches only
// their own record and a parent only their children's; a private conversation and its messages
// only its two people, and a message is changed only by its sender; a student's papers only that
// student, their guardians and the staff; and a pupil never decides a boarder's gate pass or
// resolves a hostel complaint. A family refused at the door (403) reaches nothing either, so a
// list may answer that instead of its own rows.
#include "core/values/field_read.h"
#include "e2e/standin_fixture.h"

#include <QDate>
#include <QSet>
#include <map>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// `status` stays 0 until a call fills it in. A failed call leaves `body` a null Json, so read
// `status` before looking into the reply.
struct Answer {
  int status = 0;
  Json body;
};

// One client serves all four roles. SetUp signs each in once and keeps its token, and `as` puts
// the wanted token back before each call, so a test can move between roles without signing in
// again.
class FamilyReachE2e : public StandinTest {
protected:
  // The order matters: `as` looks tokens up with `at`, which throws for a role not yet stored, so
  // the loop has to finish before the children and the pupil are read.
  void SetUp() override {
    StandinTest::SetUp();
    for (const char *role : {"principal", "teacher", "student", "parent"}) {
      enterDemoSchool(role);
      // A fatal assertion inside a helper only returns from that helper. Without this check the
      // loop would go on and store a token for a role that never got in.
      if (HasFatalFailure()) return;
      tokens[role] = client->token().value_or(QString());
      // Read while the client still holds this role's token, so the id belongs to the role just
      // entered. The next turn of the loop replaces that token.
      users[role] = textOf(test::run(client->fresh().get(u"/api/auth/me"_s))["id"]);
    }
    for (const Json &kid : ApiClient::items(as("parent", "GET", u"/api/erp/guardians/me/children"_s).body))
      children.insert(textOf(kid["id"]));
    pupil = textOf(as("student", "GET", u"/api/erp/students/me/profile"_s).body["student"]["id"]);
  }

  // The call as `role`: its status (200 for any success) and reply.
  Answer as(const char *role, const QByteArray &method, const QString &path, Json body = Json::object()) {
    // The token stays on the client after the call. Code that uses `client` directly afterwards
    // speaks as whichever role was asked last.
    client->setToken(tokens.at(role));
    // An ApiError is turned into a status so that a refusal can be compared like any other result.
    // Other exceptions pass through and fail the test.
    try {
      if (method == "GET") return {200, test::run(client->fresh().get(path))};
      if (method == "POST") return {200, test::run(client->post(path, body))};
      if (method == "PATCH") return {200, test::run(client->patch(path, body))};
      // Reached by any method other than the three above, so a mistyped method goes out as a
      // DELETE. `body` is not sent with it, nor with a GET.
      return {200, test::run(client->del(path))};
    } catch (const ApiError &e) {
      return {e.status, Json()};
    }
  }
  // The status is dropped here, so a refusal cannot be told from other replies. The callers make
  // up for it by asserting that the rows they looked for were found; where a refusal is a valid
  // answer, use `as`.
  std::vector<Json> itemsOf(const char *role, const QString &path) { return ApiClient::items(as(role, "GET", path).body); }

  // A family's list: refused outright, or only rows that pass `own`, and never empty of its own.
  template <typename Own> void expectOwnRows(const char *role, const QString &path, Own own) {
    // A 403 passes but a 404 does not, unlike in `refused`. The assertion below returns from this
    // helper alone, and the calling test carries on.
    const Answer a = as(role, "GET", path);
    if (a.status == 403) return;
    ASSERT_EQ(a.status, 200) << role << " " << path.toStdString();
    const std::vector<Json> rows = ApiClient::items(a.body);
    // Without this, a list that came back empty would satisfy the loop below without a single row
    // being checked.
    EXPECT_FALSE(rows.empty()) << role << " " << path.toStdString();
    // `own` is called once per row in list order, and a caller may rely on that: the conversation
    // check collects ids from inside its predicate.
    for (const Json &row : rows) EXPECT_TRUE(own(row)) << role << " " << path.toStdString() << ": " << row.dump();
  }

  std::map<std::string, QString> tokens, users;
  QSet<QString> children;
  QString pupil;
};

// A record out of reach may be forbidden outright or answered as if it did not exist. Both count
// where a case does not insist on one of them.
bool refused(int status) { return status == 403 || status == 404; }

TEST_F(FamilyReachE2e, FamiliesListOnlyTheirOwnChildren) {
  // These come first because the searches for a stranger below exclude `children` and `pupil`.
  // With either missing, a family's own record could be taken for a stranger's.
  ASSERT_EQ(children.size(), 2);
  ASSERT_FALSE(pupil.isEmpty());
  // the office reads the whole school, Aadhaar numbers and all
  const std::vector<Json> school = itemsOf("principal", u"/api/erp/students?limit=500"_s);
  // The office's list must be far longer than a family's, so that a short list for a parent is
  // down to the role and not to a small school.
  ASSERT_GT(school.size(), 100u);
  // Takes the first number found for a student outside both families. The `isEmpty` test in the
  // loop keeps later students from replacing it.
  QString strangersAadhaar;
  for (const Json &st : school)
    if (!children.contains(textOf(st["id"])) && textOf(st["id"]) != pupil && strangersAadhaar.isEmpty())
      strangersAadhaar = textOf(st["profile"].value("aadhar", Json()));
  ASSERT_FALSE(strangersAadhaar.isEmpty());

  const Answer parents = as("parent", "GET", u"/api/erp/students?limit=500"_s);
  if (parents.status != 403) {
    ASSERT_EQ(parents.status, 200);
    QSet<QString> listed;
    for (const Json &st : ApiClient::items(parents.body)) listed.insert(textOf(st["id"]));
    // Comparing sets fails on a missing child as well as on an extra student, whereas
    // `expectOwnRows` would accept a list holding just one of the two children.
    EXPECT_EQ(listed, children);
    // The whole reply is searched as text, so the number is caught wherever it sits in the JSON
    // and not just under `profile`.
    EXPECT_FALSE(qs(parents.body.dump()).contains(strangersAadhaar));
  }
  expectOwnRows("student", u"/api/erp/students?limit=500"_s, [&](const Json &st) { return textOf(st["id"]) == pupil; });

  // a guardian is listed with the family's own children only
  const auto linkedTo = [](const QSet<QString> &own) {
    // The set is copied into the returned lambda because `own` may refer to a temporary, as in
    // `linkedTo({pupil})`, which is gone once that statement ends.
    return [own](const Json &g) {
      // One foreign link is enough to fail: with own children A and B, a guardian linked to A and
      // C is rejected at C. A guardian with no links passes.
      for (const Json &link : g["students"])
        if (!own.contains(textOf(link["student_id"]))) return false;
      return true;
    };
  };
  expectOwnRows("parent", u"/api/erp/guardians?limit=500"_s, linkedTo(children));
  expectOwnRows("student", u"/api/erp/guardians?limit=500"_s, linkedTo({pupil}));

  // medical, discipline and achievement entries: the office's all, a family's own
  bool others = false;
  // Shows that the office's list does hold entries outside the parent's children; otherwise the
  // checks below could pass for want of anything to hide.
  for (const Json &e : itemsOf("principal", u"/api/erp/student-records"_s)) others = others || !children.contains(textOf(e["student_id"]));
  EXPECT_TRUE(others);
  for (const char *role : {"parent", "student"}) {
    const Answer a = as(role, "GET", u"/api/erp/student-records"_s);
    if (a.status == 403) continue;
    ASSERT_EQ(a.status, 200) << role;
    // An empty list passes here, unlike in `expectOwnRows`, so a family without entries is no
    // failure.
    for (const Json &e : ApiClient::items(a.body)) {
      const QString owner = textOf(e["student_id"]);
      EXPECT_TRUE(std::string(role) == "parent" ? children.contains(owner) : owner == pupil) << role << ": " << e.dump();
    }
  }
}

// The steps build on each other: the lists are checked first, then the ids of particular messages
// and papers are picked as the principal, the cases are tried against them, and the threads are
// read again to see what changed.
TEST_F(FamilyReachE2e, TheRecordStoreKeepsEachKindToItsOwnPeople) {
  // every role reads only the conversations it is in, and their messages
  std::map<std::string, QSet<QString>> threads;
  for (const char *role : {"principal", "teacher", "student", "parent"}) {
    const QString me = users.at(role);
    expectOwnRows(role, u"/api/erp/records/conversation?limit=500"_s, [&](const Json &c) {
      // Collecting ids is a side effect of the check. If the list is refused with 403, the set
      // stays empty and a message list that is then answered fails on its first row.
      threads[role].insert(textOf(c["id"]));
      return textOf(c["data"]["user_a"]) == me || textOf(c["data"]["user_b"]) == me;
    });
    // Must follow the conversation check for the same role, which fills `threads[role]`.
    expectOwnRows(role, u"/api/erp/records/message?limit=500"_s,
                  [&](const Json &m) { return threads[role].contains(textOf(m["data"]["conversation_id"])); });
  }
  // a student's papers: the office's all, a family's own
  bool strangers = false;
  for (const Json &d : itemsOf("principal", u"/api/erp/records/student-document?limit=500"_s))
    strangers = strangers || (!children.contains(textOf(d["data"]["student_id"])) && textOf(d["data"]["student_id"]) != pupil);
  // The same condition picks `strangersPaper` further down, so this also ensures that there is a
  // paper to pick.
  ASSERT_TRUE(strangers);
  expectOwnRows("parent", u"/api/erp/records/student-document?limit=500"_s,
                [&](const Json &d) { return children.contains(textOf(d["data"]["student_id"])); });

  // the principal's message to the student, one in the principal's thread with the teacher, the
  // teacher's own reply there, and another pupil's paper
  const auto principalsThreadWith = [&](const char *role) {
    // Either person may be stored as `user_a` or `user_b`, so both orders are matched. The first
    // match wins, and no match gives an empty string, which the callers assert against.
    for (const Json &c : itemsOf("principal", u"/api/erp/records/conversation?limit=500"_s)) {
      const QString a = textOf(c["data"]["user_a"]), b = textOf(c["data"]["user_b"]);
      if ((a == users.at(role) || b == users.at(role)) && (a == users.at("principal") || b == users.at("principal")))
        return textOf(c["id"]);
    }
    return QString();
  };
  const QString toStudent = principalsThreadWith("student"), toTeacher = principalsThreadWith("teacher");
  ASSERT_FALSE(toStudent.isEmpty());
  ASSERT_FALSE(toTeacher.isEmpty());
  const auto messageIn = [&](const QString &thread, const char *sender) -> Json {
    // Read as the principal, who is in both threads and so can find the messages of either. A null
    // Json means nothing matched.
    for (const Json &m : itemsOf("principal", u"/api/erp/records/message?limit=500"_s))
      if (textOf(m["data"]["conversation_id"]) == thread && textOf(m["data"]["sender_user_id"]) == users.at(sender)) return m;
    return Json();
  };
  const Json principalsToStudent = messageIn(toStudent, "principal"), principalsToTeacher = messageIn(toTeacher, "principal"),
             teachersReply = messageIn(toTeacher, "teacher");
  // Stops here if a message was not found, before its id goes into the paths below.
  ASSERT_TRUE(principalsToStudent.is_object() && principalsToTeacher.is_object() && teachersReply.is_object());
  QString strangersPaper;
  for (const Json &d : itemsOf("principal", u"/api/erp/records/student-document?limit=500"_s))
    if (strangersPaper.isEmpty() && !children.contains(textOf(d["data"]["student_id"])) && textOf(d["data"]["student_id"]) != pupil)
      strangersPaper = textOf(d["id"]);

  // The text is distinctive because the threads are searched for it at the end to show that no
  // rewrite got through.
  const Json rewrite{{"data", {{"body", "Rewritten by someone else"}}}};
  struct Case {
    const char *role;
    QByteArray method;
    QString path;
    Json body;
    int status; // 0: refused, 403 or 404
  };
  const QString messages = u"/api/erp/records/message/"_s;
  // Sent during the test because a message can be changed for 15 minutes only. This one is inside
  // that time, while the seeded `teachersReply` is expected to be past it and answers 409.
  const Json justSent =
      as("teacher", "POST", u"/api/erp/records/message"_s, Json{{"data", {{"conversation_id", ss(toTeacher)}, {"body", "Sent just now"}}}}).body;
  ASSERT_TRUE(justSent.is_object() && justSent.contains("id"));
  // The cases run in order against the same records. The teacher's old reply answers 403 to a new
  // sender but 409 to a new body, so the refusal of the sender takes precedence over the time
  // limit.
  const Case cases[] = {
      {"student", "PATCH", messages + textOf(principalsToStudent["id"]), rewrite, 0},
      {"student", "DELETE", messages + textOf(principalsToStudent["id"]), Json::object(), 0},
      {"student", "PATCH", messages + textOf(principalsToTeacher["id"]), rewrite, 0},
      {"student", "GET", messages + textOf(principalsToTeacher["id"]), Json::object(), 0},
      {"parent", "GET", u"/api/erp/records/conversation/"_s + toTeacher, Json::object(), 0},
      {"teacher", "PATCH", messages + textOf(principalsToTeacher["id"]), rewrite, 403},
      {"teacher", "DELETE", messages + textOf(principalsToTeacher["id"]), Json::object(), 403},
      {"teacher", "PATCH", messages + textOf(teachersReply["id"]), Json{{"data", {{"sender_user_id", ss(users.at("principal"))}}}}, 403},
      {"teacher", "POST", u"/api/erp/records/message"_s, Json{{"data", {{"conversation_id", ss(toStudent)}, {"body", "Hello"}}}}, 403},
      {"student", "POST", u"/api/erp/records/message"_s, Json{{"data", {{"conversation_id", ss(toTeacher)}, {"body", "Hello"}}}}, 0},
      {"student", "DELETE", u"/api/erp/records/student-document/"_s + strangersPaper, Json::object(), 0},
      {"student", "GET", u"/api/erp/records/student-document/"_s + strangersPaper, Json::object(), 0},
      {"parent", "GET", u"/api/erp/records/admission?limit=5"_s, Json::object(), 403},
      {"parent", "POST", u"/api/erp/records/admission"_s, Json{{"data", {{"name", "Made up"}}}}, 403},
      {"student", "GET", u"/api/erp/records/message-report"_s, Json::object(), 403},
      {"teacher", "GET", u"/api/erp/records/message-report"_s, Json::object(), 403},
      {"principal", "GET", u"/api/erp/records/message-report"_s, Json::object(), 200},
      {"teacher", "GET", u"/api/erp/records/teacher-feedback"_s, Json::object(), 403},
      {"parent", "GET", u"/api/erp/records/teacher-feedback"_s, Json::object(), 403},
      {"teacher", "PATCH", messages + textOf(justSent["id"]), Json{{"data", {{"body", "Edited by its sender"}}}}, 200},
      // a message is changed for 15 minutes only, through the store as through the messages
      {"teacher", "PATCH", messages + textOf(teachersReply["id"]), Json{{"data", {{"body", "Edited too late"}}}}, 409},
      {"teacher", "DELETE", messages + textOf(teachersReply["id"]), Json::object(), 409},
  };
  for (const Case &c : cases) {
    // `as` gives 200 for any success, so a case expecting 200 also accepts the other success codes
    // a server may use.
    const int got = as(c.role, c.method, c.path, c.body).status;
    if (c.status == 0)
      EXPECT_TRUE(refused(got)) << c.role << " " << c.method.constData() << " " << c.path.toStdString() << " got " << got;
    else
      EXPECT_EQ(got, c.status) << c.role << " " << c.method.constData() << " " << c.path.toStdString();
  }

  // the principal's threads still read as they were written; the sender's own edit holds
  const auto bodies = [&](const char *role, const QString &thread) {
    // Reads through the messaging endpoint and not the record store, where the text sits at `body`
    // and not under `data`. An edit made through the store must show up here too.
    QStringList out;
    for (const Json &m : itemsOf(role, u"/api/comm/conversations/"_s + thread + u"/messages"_s)) out << textOf(m["body"]);
    return out;
  };
  const QStringList studentsThread = bodies("principal", toStudent), teachersThread = bodies("principal", toTeacher);
  // A refusing status alone does not prove that nothing was written, so the stored text is
  // compared as well.
  EXPECT_TRUE(studentsThread.contains(textOf(principalsToStudent["data"]["body"])));
  EXPECT_TRUE(teachersThread.contains(textOf(principalsToTeacher["data"]["body"])));
  EXPECT_FALSE(studentsThread.contains(u"Rewritten by someone else"_s));
  EXPECT_FALSE(teachersThread.contains(u"Rewritten by someone else"_s));
  EXPECT_TRUE(teachersThread.contains(u"Edited by its sender"_s));
  EXPECT_FALSE(teachersThread.contains(u"Edited too late"_s));
  // The list is matched by whole entries, so a seeded message that merely contains the word does
  // not count.
  EXPECT_FALSE(teachersThread.contains(u"Hello"_s));
  // The student tried to delete this paper above; that it still opens shows the refusal took
  // effect.
  EXPECT_EQ(as("principal", "GET", u"/api/erp/records/student-document/"_s + strangersPaper).status, 200);
}

// The principal raises a pass and a complaint, the other roles try to act on them, and at the end
// both must still be waiting.
TEST_F(FamilyReachE2e, APupilNeitherDecidesABoardersPassNorResolvesAComplaint) {
  QString boarder;
  const Json board = as("principal", "GET", u"/api/erp/hostel/rooms"_s).body;
  // The reply may be an object holding `rooms` or the bare array, and both shapes are read.
  // Binding to a const reference keeps the resulting temporary alive for the loop.
  const Json &rooms = board.is_object() ? board.value("rooms", Json::array()) : board;
  for (const Json &room : rooms)
    for (const Json &bed : room.value("bed_list", Json::array()))
      if (boarder.isEmpty() && bed["resident"].is_object()) boarder = textOf(bed["resident"]["student_id"]);
  ASSERT_FALSE(boarder.isEmpty());
  // The boarder has to be a stranger to both families, or the lists expected to be empty below
  // could rightly hold the pass.
  ASSERT_FALSE(children.contains(boarder) || boarder == pupil);

  const QString day = QDate::currentDate().toString(Qt::ISODate);
  // The same body is accepted from the principal and then sent by the other roles, so their
  // refusal comes from the role and not from a malformed request.
  const Json outing{{"student_id", ss(boarder)}, {"kind", "outing"}, {"reason", "Dentist"},
                    {"leave_from", ss(day + u"T10:00"_s)}, {"return_by", ss(day + u"T12:00"_s)}};
  const Answer pass = as("principal", "POST", u"/api/erp/hostel/passes"_s, outing);
  ASSERT_EQ(pass.status, 200);
  const QString passId = textOf(pass.body["id"]);
  const Answer complaint = as("principal", "POST", u"/api/erp/hostel/complaints"_s,
                              Json{{"category", "food"}, {"priority", "normal"}, {"description", "Dinner served cold"}});
  ASSERT_EQ(complaint.status, 200);
  const QString complaintId = textOf(complaint.body["id"]);

  const QString passes = u"/api/erp/hostel/passes/"_s + passId;
  // the register is the principal's and the hostel office's: a teacher neither reads it (with the
  // escorts' names and phones) nor raises or cancels a pass
  EXPECT_EQ(as("teacher", "GET", u"/api/erp/hostel/passes?view=all"_s).status, 403);
  EXPECT_EQ(as("teacher", "POST", u"/api/erp/hostel/passes"_s, outing).status, 403);
  EXPECT_EQ(as("teacher", "POST", passes + u"/cancel"_s).status, 403);
  for (const char *role : {"student", "parent"}) {
    EXPECT_TRUE(refused(as(role, "POST", passes + u"/decide"_s, Json{{"approve", true}}).status)) << role;
    EXPECT_TRUE(refused(as(role, "POST", passes + u"/cancel"_s).status)) << role;
    EXPECT_TRUE(refused(as(role, "POST", u"/api/erp/hostel/passes"_s, outing).status)) << role;
    EXPECT_TRUE(refused(as(role, "PATCH", u"/api/erp/hostel/complaints/"_s + complaintId,
                           Json{{"status", "resolved"}, {"resolution", "Done"}}).status))
        << role;
    // a family without a boarder sees no one's passes and no one's complaints
    const Answer listed = as(role, "GET", u"/api/erp/hostel/passes?view=all"_s);
    // The count is checked along with the rows, since a total of requests would tell a family
    // about other pupils' passes even with the rows held back.
    if (listed.status != 403) {
      ASSERT_EQ(listed.status, 200) << role;
      EXPECT_TRUE(listed.body["items"].empty()) << role;
      EXPECT_EQ(listed.body["counts"]["requested"], 0) << role;
    }
    const Answer complaints = as(role, "GET", u"/api/erp/hostel/complaints?view=all"_s);
    if (complaints.status != 403) {
      ASSERT_EQ(complaints.status, 200) << role;
      EXPECT_TRUE(complaints.body.empty()) << role;
    }
  }
  // the warden's desk finds both as they were
  bool waiting = false, open = false;
  // Kept in a named variable because the loop walks a reference into its body; looping over a
  // member of a temporary reply would leave that reference dangling.
  const Answer requested = as("principal", "GET", u"/api/erp/hostel/passes?view=requested"_s);
  for (const Json &p : requested.body["items"]) waiting = waiting || textOf(p["id"]) == passId;
  const Answer unresolved = as("principal", "GET", u"/api/erp/hostel/complaints?view=open"_s);
  for (const Json &c : unresolved.body) open = open || textOf(c["id"]) == complaintId;
  // Still listed under `requested`, the pass was neither approved nor cancelled by any of the
  // attempts above.
  EXPECT_TRUE(waiting);
  EXPECT_TRUE(open);
}

} // namespace
