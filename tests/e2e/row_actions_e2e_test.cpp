// The row actions of the dataset lists, pressed as the principal on the rows the lists read (the
// list's own callback, so the very request the screen sends), each do what their result sentence
// and confirm text say: read back afterwards.
#include "core/api/kavrel_api.h"
#include "core/records/dataset_config.h"
#include "core/values/json.h"
#include "e2e/standin_fixture.h"

#include <functional>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// A value as text: null and missing read empty.
QString txt(const Json &v) { return v.is_null() ? QString() : textOf(v); }

// Holds the api the actions are run on and the helpers that read back afterwards. The api is built
// over the same client that the read-backs use, so pressing and checking happen in one principal
// session; other people's views need a client of their own from signedIn.
class RowActionsE2e : public StandinTest {
protected:
  // The order matters: the base set-up and the principal's sign-in come before the api, which is
  // built from the client they leave ready.
  void SetUp() override {
    StandinTest::SetUp();
    enterDemoSchool("principal");
    api = std::make_unique<KavrelApi>(*client);
  }

  // Sends a new request at each call and keeps nothing, so rows read before a press and after it
  // can be compared. A failed request leaves here as an ApiError.
  std::vector<Json> rows(const QString &path) { return ApiClient::items(test::run(client->fresh().get(path))); }
  // Searches the list by id and gives a null Json when the id is not listed. The delete checks
  // rest on that null, so the path must ask for enough rows to include the one sought.
  Json rowOf(const QString &path, const QString &id) {
    for (const Json &r : rows(path))
      if (txt(r["id"]) == id) return r;
    return Json();
  }

  // Presses the action as the list offers it on this row; the sentence it shows.
  QString press(const QString &href, const QString &label, const Json &row) {
    // Looks the list up by role and address, so the action comes from the principal's own
    // definition of the screen and not from a request written in this test.
    const DatasetConfig *list = datasetFor(u"principal"_s, href);
    if (!list) {
      ADD_FAILURE() << "no list " << href.toStdString();
      return {};
    }
    for (const DatasetRowAction &a : list->rowActions)
      if (a.label == label) {
        // A row the action is not offered on is recorded as a failure but the action still runs,
        // so the case's own check also reports.
        EXPECT_TRUE(a.visibleFor(row)) << label.toStdString() << " is not offered on " << row.dump();
        // An action with no run callback has nothing to press; leaving the loop lets it fail with
        // the same message as an unknown label.
        if (!a.run) break;
        return test::run(a.run(*api, row));
      }
    ADD_FAILURE() << href.toStdString() << " offers no run action " << label.toStdString();
    return {};
  }

  // A client holding the school token of the login (its one school), or the failure of the sign-in.
  std::unique_ptr<ApiClient> signedIn(const QString &email, const QString &password) {
    // A client of its own, with its own token, keeps the principal's session untouched. The login
    // token is enough to read the memberships and to ask for the switch; the token the switch
    // returns then replaces it.
    auto c = std::make_unique<ApiClient>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
    const Json in = test::run(c->post(u"/api/auth/login"_s, Json{{"email", ss(email)}, {"password", ss(password)}}));
    c->setToken(qs(in["access_token"]));
    const auto memberships = ApiClient::items(test::run(c->get(u"/api/tenancy/memberships/me"_s)));
    // The count is a soft check, so the empty case still needs the early return below:
    // memberships[0] would not exist. The caller then holds a client with the login token alone.
    EXPECT_EQ(memberships.size(), 1u) << email.toStdString();
    if (memberships.empty()) return c;
    const Json scoped = test::run(c->postAs(u"/api/tenancy/context/switch"_s,
                                            Json{{"school_id", memberships[0]["school_id"]}, {"role", memberships[0]["role"]}},
                                            c->token()));
    c->setToken(qs(scoped["access_token"]));
    return c;
  }
  // Borrows the principal's client for the request but does not keep the token from the reply, so
  // later reads are still the principal's. Gives 200 for a success and the refusal's status
  // otherwise, such as 401 for an old password.
  int signInStatus(const QString &email, const QString &password) {
    try {
      test::run(client->post(u"/api/auth/login"_s, Json{{"email", ss(email)}, {"password", ss(password)}}));
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }
  // Takes the client as an argument so that a read can be tried with somebody else's token, for
  // instance a pupil's after the account is gone.
  static int readStatus(ApiClient &who, const QString &path) {
    try {
      test::run(who.fresh().get(path));
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }
  // Picks one value out of a result sentence of several lines. With the label "Username:", the
  // line "Username: a@b" gives "a@b"; the first line that starts with the label wins, and no such
  // line gives an empty text.
  static QString field(const QString &text, const QString &label) {
    for (const QString &line : text.split(u'\n'))
      if (line.startsWith(label)) return line.mid(label.size()).trimmed();
    return {};
  }

  std::unique_ptr<KavrelApi> api;
};

// One long test, because the cases share rows and build on each other: a login has to be created
// before its password can be renewed, and a homework published before it is closed. Moving a case
// can break the ones after it.
TEST_F(RowActionsE2e, EveryRunActionDoesWhatItsResultAndConfirmSay) {
  const QString roll = u"/api/erp/students?limit=500"_s;
  const QString staffList = u"/api/erp/staff?limit=100"_s;
  // Captured by reference in the cases below: the password and the pupil's client are filled in by
  // one check and used by later ones, so they must outlive the table.
  QString pupil, pupilEmail = u"row.actions.pupil@family.example"_s, pupilPassword;
  std::unique_ptr<ApiClient> pupilClient;
  QString teacherRecord;
  // Signed in before any action is pressed. The exam cases read through this client to see what a
  // student sees, as opposed to the principal's list.
  std::unique_ptr<ApiClient> student = signedIn(demoEmail("student"), demoPassword());

  // The row is a function and not a value, so it is read when the case's turn comes and shows what
  // earlier cases did to it.
  struct Case {
    const char *href, *label;
    std::function<Json()> row;                          // the row the action is pressed on
    std::function<void(const Json &, const QString &)> check; // the row as pressed and the sentence
  };
  // Builds a row finder that takes the first row passing the test. Path and test are copied into
  // it, since they are gone by the time it is called. When nothing fits it returns an empty
  // object, which the loop at the end refuses to press on.
  const auto first = [&](const QString &path, std::function<bool(const Json &)> test) {
    return [this, path, test] {
      for (const Json &r : rows(path))
        if (test(r)) return r;
      ADD_FAILURE() << "no row of " << path.toStdString() << " fits";
      return Json::object();
    };
  };
  // Keeps a pointer to the id and not a copy, so the id is read at the moment of the press. The
  // variable pointed at must live as long as the table.
  const auto byId = [&](const QString &path, const QString *id) { return [this, path, id] { return rowOf(path, *id); }; };
  // A missing status and a null one both read as empty, which the feedback cases treat the same as
  // "new".
  const auto statusOf = [](const Json &r) { return txt(r.value("status", Json())); };

  // the pupil: a roll entry with no login, given an e-mail of its own
  {
    // No login is needed for Create login to have something to do, and an active status for Mark
    // inactive to change something. The finder is called on the spot, before the table exists.
    const Json bare = first(roll, [](const Json &r) { return r["user_id"].is_null() && r["status"] == "active"; })();
    pupil = txt(bare["id"]);
    // Create login is expected to report this address as the username, and the sign-in attempts
    // below use it too.
    test::run(client->patch(u"/api/erp/students/"_s + pupil, Json{{"profile", {{"email", ss(pupilEmail)}}}}));
  }
  teacherRecord = [&] {
    for (const Json &r : rows(staffList))
      if (txt(r.value("email", Json())).compare(demoEmail("teacher"), Qt::CaseInsensitive) == 0) return txt(r["id"]);
    return QString();
  }();
  ASSERT_FALSE(teacherRecord.isEmpty());

  // the routes with students on them, the feedback, the pages, the records, the exams
  const Json assignment = rows(u"/api/erp/transport/assignments?limit=500"_s).at(0);
  // Taken from an assignment and not from the list of routes, so the route has at least one
  // student on it and deleting it has something to unassign.
  const QString routeId = txt(assignment["route_id"]);
  // an exam the demo student reads whose results are out: switching it off moves none of them
  const QString examId = [&] {
    // Two reads have to agree: the student's own list holds the exam, and the principal's list
    // says its results are published. An exam missing from the first could not show that Disable
    // hides it.
    for (const Json &e : ApiClient::items(test::run(student->fresh().get(u"/api/erp/exams/mine"_s)))) {
      const Json held = rowOf(u"/api/erp/exams?limit=100"_s, txt(e["id"]));
      if (held.is_object() && held.value("result_status", Json()) == Json("published")) return txt(e["id"]);
    }
    return QString();
  }();
  ASSERT_FALSE(examId.isEmpty()) << "the demo student reads no exam with open results";
  // Gives the ids of the pages with no parent, in menu order. A page without a sort_order counts
  // as 0, and the stable sort keeps pages of equal order as the service listed them.
  const auto topLevel = [&] {
    std::vector<Json> pages;
    for (const Json &p : rows(u"/api/erp/site/pages"_s))
      if (txt(p.value("parent_id", Json())).isEmpty()) pages.push_back(p);
    std::stable_sort(pages.begin(), pages.end(), [](const Json &a, const Json &b) {
      return a.value("sort_order", 0.0) < b.value("sort_order", 0.0);
    });
    QStringList ids;
    for (const Json &p : pages) ids << txt(p["id"]);
    return ids;
  };
  const QStringList menu = topLevel();
  // Two pages are the least that can show a swap, and the next line indexes both.
  ASSERT_GE(menu.size(), 2);
  const QString firstPage = menu[0], secondPage = menu[1];
  const QString sectionId = txt(rowOf(roll, pupil)["section_id"]);
  // Made as a draft so that Publish has a change to make; the Close case then works on the same
  // row once it is published.
  const Json draft = test::run(client->post(u"/api/erp/homework"_s, Json{{"section_id", ss(sectionId)},
                                                                        {"title", "Row actions draft"},
                                                                        {"publish_status", "draft"},
                                                                        {"due_date", "2031-01-10"}}));
  const QString draftId = txt(draft["id"]);
  // The loop does not stop at a match, so the last homework with hand-ins is the one kept. It
  // needs hand-ins because its deletion is checked on them as well.
  QString submitted;
  for (const Json &hw : rows(u"/api/erp/homework?limit=100"_s))
    if (hw.value("submissions_count", 0) > 0) submitted = txt(hw["id"]);
  ASSERT_FALSE(submitted.isEmpty()) << "no homework with a submission";
  // Read before the first action and compared by position after the template change. That works
  // because the two menu cases in between undo each other.
  const std::vector<Json> pagesBefore = rows(u"/api/erp/site/pages"_s);

  const std::vector<Case> cases{
      // ---- the principal's roll ----
      {"/students", "Create login", byId(roll, &pupil),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(field(said, u"Username:"_s), pupilEmail) << said.toStdString();
         // Kept for the next password case, which has to show that this very password stops
         // working.
         pupilPassword = field(said, u"Password:"_s);
         EXPECT_EQ(signInStatus(pupilEmail, pupilPassword), 200);
       }},
      {"/students", "Login details", byId(roll, &pupil),
       [&](const Json &, const QString &said) { EXPECT_TRUE(said.startsWith(u"Signs in with: "_s + pupilEmail)) << said.toStdString(); }},
      {"/students", "Generate new password", byId(roll, &pupil),
       [&](const Json &, const QString &said) {
         const QString renewed = field(said, u"Password:"_s);
         // The old password is tried before the variable is overwritten; swapping these lines
         // would test the new password against 401.
         EXPECT_EQ(signInStatus(pupilEmail, pupilPassword), 401) << "the current password still works";
         pupilPassword = renewed;
         // This session is opened with the new password and held on to, so the deletion below can
         // be tested against a token issued earlier.
         pupilClient = signedIn(pupilEmail, pupilPassword);
         EXPECT_EQ(readStatus(*pupilClient, u"/api/erp/students/me/profile"_s), 200);
       }},
      {"/students", "Mark inactive", byId(roll, &pupil),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Marked inactive"_s);
         EXPECT_EQ(statusOf(rowOf(roll, pupil)), u"inactive"_s);
       }},
      {"/students", "Mark active", byId(roll, &pupil),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Marked active"_s);
         EXPECT_EQ(statusOf(rowOf(roll, pupil)), u"active"_s);
       }},
      // "This removes their login (they can no longer sign in and the email can be re-used) and
      // marks them Inactive. All their records are kept."
      {"/students", "Delete student", byId(roll, &pupil),
       [&](const Json &before, const QString &said) {
         EXPECT_EQ(said, u"Student deleted"_s);
         const Json after = rowOf(roll, pupil);
         // Mark active has just left the pupil active, so an inactive status here comes from the
         // deletion. The row being listed at all shows that the record is kept.
         EXPECT_EQ(statusOf(after), u"inactive"_s) << "listed no more, or not inactive";
         EXPECT_TRUE(after["user_id"].is_null());
         // Compared with the row as it was before the press: the login goes, the admission number
         // stays.
         EXPECT_EQ(after["admission_no"], before["admission_no"]);
         EXPECT_EQ(signInStatus(pupilEmail, pupilPassword), 401);
         // A refused password alone would leave an open session working. The client signed in two
         // checks earlier must be refused as well.
         EXPECT_EQ(readStatus(*pupilClient, u"/api/erp/students/me/profile"_s), 401) << "the pupil's token still reads";
         // the e-mail is free: the row's Create login takes it again, and it signs in afresh
         const QString again = press(u"/students"_s, u"Create login"_s, after);
         // Pressed from inside a check, on the row read after the deletion, whose user_id is null
         // again. A login still holding the address would stand in the way of the same username.
         EXPECT_EQ(field(again, u"Username:"_s), pupilEmail) << again.toStdString();
         EXPECT_EQ(signInStatus(pupilEmail, field(again, u"Password:"_s)), 200);
       }},
      // ---- the staff roll ----
      {"/staff", "Login details", byId(staffList, &teacherRecord),
       [&](const Json &, const QString &said) {
         EXPECT_TRUE(said.startsWith(u"Signs in with: "_s + demoEmail("teacher"))) << said.toStdString();
       }},
      {"/staff", "Copy contact", byId(staffList, &teacherRecord),
       [&](const Json &, const QString &said) { EXPECT_TRUE(said.startsWith(u"Contact copied — "_s)) << said.toStdString(); }},
      {"/staff", "Send reset email", byId(staffList, &teacherRecord),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Password reset email sent to "_s + demoEmail("teacher"));
       }},
      {"/staff", "Generate new password", byId(staffList, &teacherRecord),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(field(said, u"Sign-in email:"_s), demoEmail("teacher")) << said.toStdString();
         // From here on the teacher's demo password no longer signs in, so a later case that needs
         // the teacher must use the one in the sentence.
         EXPECT_EQ(signInStatus(demoEmail("teacher"), demoPassword()), 401) << "the current password still works";
         EXPECT_EQ(signInStatus(demoEmail("teacher"), field(said, u"Password:"_s)), 200);
         const Json profile = rowOf(staffList, teacherRecord)["profile"];
         EXPECT_EQ(txt(profile.value("loginEmail", Json())), demoEmail("teacher"));
         // The sentence shows the new password once; the staff row, which is read again and again,
         // must not carry it.
         EXPECT_FALSE(profile.contains("initialPassword"));
       }},
      {"/staff", "Mark inactive", byId(staffList, &teacherRecord),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Marked inactive"_s);
         EXPECT_EQ(statusOf(rowOf(staffList, teacherRecord)), u"inactive"_s);
       }},
      {"/staff", "Mark active", byId(staffList, &teacherRecord),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Marked active"_s);
         // Also puts the teacher back as it was before the previous case.
         EXPECT_EQ(statusOf(rowOf(staffList, teacherRecord)), u"active"_s);
       }},
      // ---- the lists every role has ----
      {"/leave", "Approve", first(u"/api/erp/hr/leave"_s, [&](const Json &r) { return statusOf(r) == u"pending"_s; }),
       [&](const Json &row, const QString &said) {
         EXPECT_EQ(said, u"Leave approved"_s);
         const Json after = rowOf(u"/api/erp/hr/leave"_s, txt(row["id"]));
         EXPECT_EQ(statusOf(after), u"approved"_s);
         EXPECT_FALSE(after["decided_at"].is_null());
       }},
      {"/leave", "Reject", first(u"/api/erp/hr/leave"_s, [&](const Json &r) { return statusOf(r) == u"pending"_s; }),
       [&](const Json &row, const QString &said) {
         // The finder looks for a pending request again at this point. The one approved above no
         // longer fits, so the list must start with at least two.
         EXPECT_EQ(said, u"Leave rejected"_s);
         EXPECT_EQ(statusOf(rowOf(u"/api/erp/hr/leave"_s, txt(row["id"]))), u"rejected"_s);
       }},
      // "This unassigns its students."
      {"/transport", "Delete route", byId(u"/api/erp/transport/routes"_s, &routeId),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Route deleted"_s);
         EXPECT_TRUE(rowOf(u"/api/erp/transport/routes"_s, routeId).is_null());
         // A missing route is not enough: an assignment could still carry its id. Each remaining
         // assignment is checked for it.
         for (const Json &a : rows(u"/api/erp/transport/assignments?limit=500"_s))
           EXPECT_FALSE(txt(a["route_id"]) == routeId) << "a student is still on the deleted route " << routeId.toStdString();
       }},
      {"/teacher-feedback", "Mark reviewed",
       first(u"/api/comm/teacher-feedback"_s, [&](const Json &r) { return statusOf(r).isEmpty() || statusOf(r) == u"new"_s; }),
       [&](const Json &row, const QString &said) {
         EXPECT_EQ(said, u"Marked reviewed"_s);
         const Json after = rowOf(u"/api/comm/teacher-feedback"_s, txt(row["id"]));
         EXPECT_EQ(statusOf(after), u"reviewed"_s);
         EXPECT_FALSE(after.value("reviewed_at", Json()).is_null());
       }},
      {"/teacher-feedback", "Dismiss",
       first(u"/api/comm/teacher-feedback"_s, [&](const Json &r) { return statusOf(r).isEmpty() || statusOf(r) == u"new"_s; }),
       [&](const Json &row, const QString &said) {
         // The row marked reviewed above no longer passes the filter, so this case takes another
         // one.
         EXPECT_EQ(said, u"Dismissed"_s);
         EXPECT_EQ(statusOf(rowOf(u"/api/comm/teacher-feedback"_s, txt(row["id"]))), u"dismissed"_s);
       }},
      {"/website/pages", "Move down the menu", byId(u"/api/erp/site/pages"_s, &firstPage),
       [&](const Json &, const QString &said) {
         EXPECT_FALSE(said.isEmpty());
         // Compares the first two entries alone: a menu of A, B, C becomes B, A, C. The next case
         // moves A up again and expects the starting order.
         EXPECT_EQ(topLevel().mid(0, 2), (QStringList{secondPage, firstPage}));
       }},
      {"/website/pages", "Move up the menu", byId(u"/api/erp/site/pages"_s, &firstPage),
       [&](const Json &, const QString &) { EXPECT_EQ(topLevel().mid(0, 2), (QStringList{firstPage, secondPage})); }},
      // "Switching template never changes your content — only how it looks."
      {"/website/templates", "Use this template",
       first(u"/api/erp/site/templates"_s,
             [&](const Json &t) { return t["key"] != test::run(client->fresh().get(u"/api/erp/site/settings"_s))["template_key"]; }),
       [&](const Json &row, const QString &said) {
         EXPECT_EQ(said, txt(row["name"]) + u" selected — publish to make it live"_s);
         // The row was chosen for a key that differs from the current setting, so equality here
         // shows that the press changed it.
         EXPECT_EQ(test::run(client->fresh().get(u"/api/erp/site/settings"_s))["template_key"], row["key"]);
         std::vector<Json> now = rows(u"/api/erp/site/pages"_s);
         EXPECT_EQ(now.size(), pagesBefore.size());
         // The count above is a soft check, so the shorter length bounds the loop and a lost page
         // cannot push the index out of range.
         for (std::size_t i = 0; i < std::min(now.size(), pagesBefore.size()); ++i)
           EXPECT_EQ(now[i]["content"], pagesBefore[i]["content"]) << "a page's content changed";
       }},
      // "It is removed from the student's file."
      {"/healthcare", "Delete", first(u"/api/erp/student-records?kind=healthcare"_s, [](const Json &) { return true; }),
       [&](const Json &row, const QString &said) {
         EXPECT_EQ(said, u"Removed"_s);
         // Read back from the student's whole file, without the kind filter, so a record that
         // merely changed kind would still be found.
         EXPECT_TRUE(rowOf(u"/api/erp/student-records?student_id="_s + txt(row["student_id"]), txt(row["id"])).is_null());
       }},
      {"/medical-room", "Delete", first(u"/api/erp/student-records?kind=medical"_s, [](const Json &) { return true; }),
       [&](const Json &row, const QString &said) {
         EXPECT_EQ(said, u"Removed"_s);
         EXPECT_TRUE(rowOf(u"/api/erp/student-records?student_id="_s + txt(row["student_id"]), txt(row["id"])).is_null());
       }},
      {"/planner", "Delete", first(u"/api/erp/holidays?limit=100"_s, [](const Json &) { return true; }),
       [&](const Json &row, const QString &said) {
         EXPECT_EQ(said, u"Removed"_s);
         EXPECT_TRUE(rowOf(u"/api/erp/holidays?limit=100"_s, txt(row["id"])).is_null());
       }},
      {"/homework/manage", "Publish", byId(u"/api/erp/homework?limit=100"_s, &draftId),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Published to the class"_s);
         EXPECT_EQ(rowOf(u"/api/erp/homework?limit=100"_s, draftId)["publish_status"], "published");
       }},
      {"/homework/manage", "Close", byId(u"/api/erp/homework?limit=100"_s, &draftId),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Closed for submissions"_s);
         EXPECT_EQ(rowOf(u"/api/erp/homework?limit=100"_s, draftId)["publish_status"], "closed");
       }},
      // "Submissions for it are deleted too."
      {"/homework/manage", "Delete", byId(u"/api/erp/homework?limit=100"_s, &submitted),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Homework deleted"_s);
         EXPECT_TRUE(rowOf(u"/api/erp/homework?limit=100"_s, submitted).is_null());
         // Read as the principal, who may see hand-ins, so 404 means that the homework is gone and
         // not that the reader lacks the right.
         EXPECT_EQ(readStatus(*client, u"/api/erp/homework/"_s + submitted + u"/submissions"_s), 404);
       }},
      // "Exam disabled — hidden from students and parents"
      {"/exam-management/manage-exam", "Disable", byId(u"/api/erp/exams?limit=100"_s, &examId),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Exam disabled — hidden from students and parents"_s);
         EXPECT_EQ(rowOf(u"/api/erp/exams?limit=100"_s, examId)["is_enabled"], false);
         // Disabling hides the exam but must not withdraw its results; Enable later relies on them
         // still being published.
         EXPECT_EQ(rowOf(u"/api/erp/exams?limit=100"_s, examId)["result_status"], "published");
         for (const Json &e : ApiClient::items(test::run(student->fresh().get(u"/api/erp/exams/mine"_s))))
           EXPECT_NE(txt(e["id"]), examId) << "the student still reads the disabled exam";
       }},
      {"/exam-management/manage-exam", "Enable", byId(u"/api/erp/exams?limit=100"_s, &examId),
       [&](const Json &, const QString &said) {
         EXPECT_EQ(said, u"Exam enabled"_s);
         bool listed = false;
         for (const Json &e : ApiClient::items(test::run(student->fresh().get(u"/api/erp/exams/mine"_s))))
           listed = listed || txt(e["id"]) == examId;
         EXPECT_TRUE(listed);
       }},
  };
  for (const Case &c : cases) {
    // Names the list and the action in each failure below, as the checks themselves often do not.
    SCOPED_TRACE(std::string(c.href) + " · " + c.label);
    const Json row = c.row();
    // Ends the whole test and not just this case, since later cases may need what this one would
    // have done. Both a null row and the finder's empty object stop here.
    ASSERT_TRUE(row.is_object() && !row.empty()) << "no row to press it on";
    c.check(row, press(QString::fromLatin1(c.href), QString::fromUtf8(c.label), row));
  }
}

} // namespace
