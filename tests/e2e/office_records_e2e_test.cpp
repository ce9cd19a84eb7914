// What the service says happened, happened: every office write of a logged kind adds one event
// to the school's audit trail (a read, a refused write and a trial add none); Class History is
// the pupil's own placements; every admission and receipt number comes from its number series;
// the AI tools follow the school's plan; the office's figures are worked out from the records.
#include "e2e/standin_fixture.h"

#include <QDate>
#include <QUrlQuery>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

struct Answer {
  int status = 0;
  Json body;
};

double number(const Json &v) {
  if (v.is_number()) return v.get<double>();
  return v.is_string() ? QString::fromStdString(v.get<std::string>()).toDouble() : 0;
}

class OfficeRecordsE2e : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(standin.port(), 0) << standin.failure().toStdString(); }

  Answer send(const QByteArray &method, const QString &path, const QString &token, const Json &body = Json(), bool trial = false) {
    auto transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port());
    HttpRequest request;
    request.method = method;
    request.url = QUrl(u"http://127.0.0.1"_s + path);
    if (trial) request.headers.append({QByteArray("X-Kavrel-Trial"), QByteArray("1")});
    if (!token.isEmpty()) request.headers.append({QByteArray("Authorization"), "Bearer " + token.toLatin1()});
    if (!body.is_null()) {
      request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
      request.body = QByteArray::fromStdString(body.dump());
    }
    const HttpReply reply = test::run(transport->send(std::move(request)));
    return {reply.status, Json::parse(reply.body.toStdString(), nullptr, false)};
  }
  Json get(const QString &path, const QString &token) {
    const Answer a = send("GET", path, token);
    EXPECT_EQ(a.status, 200) << path.toStdString() << " " << a.body.dump();
    return a.body;
  }
  Json ok(const QByteArray &method, const QString &path, const QString &token, const Json &body = Json::object()) {
    const Answer a = send(method, path, token, body);
    EXPECT_GE(a.status, 200) << method.toStdString() << " " << path.toStdString() << " " << a.body.dump();
    EXPECT_LT(a.status, 300) << method.toStdString() << " " << path.toStdString() << " " << a.body.dump();
    return a.body;
  }

  // The school token of `email` in its first school.
  QString tokenOf(const QString &email, const char *role) {
    const Answer in = send("POST", u"/api/auth/login"_s, {}, Json{{"email", ss(email)}, {"password", ss(demoPassword())}});
    const QString account = qs(in.body["access_token"]);
    const Json memberships = send("GET", u"/api/tenancy/memberships/me"_s, account).body;
    const Json scoped = send("POST", u"/api/tenancy/context/switch"_s, account,
                             Json{{"school_id", memberships["items"][0]["school_id"]}, {"role", role}})
                            .body;
    return qs(scoped["access_token"]);
  }
  QString tokenOf(const char *role) { return tokenOf(demoEmail(role), role); }
  QString accountToken(const char *role) {
    return qs(send("POST", u"/api/auth/login"_s, {}, Json{{"email", ss(demoEmail(role))}, {"password", ss(demoPassword())}})
                  .body["access_token"]);
  }

  Json audit(const QString &token) { return get(u"/api/erp/audit"_s, token); }

  test::StandinProcess standin{QStringLiteral(KAVREL_STANDIN_PATH), {u"--trials"_s}};
};

// ---- the audit trail ----------------------------------------------------------------------

TEST_F(OfficeRecordsE2e, EveryLoggedOfficeWriteAddsOneEventAndNothingElseDoes) {
  const QString principal = tokenOf("principal"), accountant = tokenOf("accountant");
  const Json seeded = audit(principal);
  ASSERT_FALSE(seeded.empty());
  // the seeded events name only the demo's own accounts
  const QStringList accounts{demoEmail("principal"), demoEmail("teacher"), demoEmail("accountant")};
  for (const Json &e : seeded)
    if (!e["actor_email"].is_null()) EXPECT_TRUE(accounts.contains(qs(e["actor_email"]))) << e.dump();

  size_t count = seeded.size();
  // Runs `write`, then expects exactly one new event, newest first, of `action` on `entityType`
  // by `actor`, naming `entityId` when given.
  const auto expectEvent = [&](const char *action, const char *entityType, const QString &actor, const QString &entityId,
                               const QString &summaryPart) {
    const Json now = audit(principal);
    ASSERT_EQ(now.size(), count + 1) << action << ": " << now.front().dump();
    count = now.size();
    const Json &e = now.front();
    EXPECT_EQ(e["action"], action);
    EXPECT_EQ(e["entity_type"], entityType) << e.dump();
    EXPECT_EQ(qs(e["actor_email"]), actor) << e.dump();
    if (!entityId.isEmpty()) EXPECT_EQ(qs(e["entity_id"]), entityId) << e.dump();
    EXPECT_TRUE(qs(e["summary"]).contains(summaryPart)) << e.dump();
    EXPECT_FALSE(qs(e["created_at"]).isEmpty());
  };
  const auto expectNone = [&](const char *what) { EXPECT_EQ(audit(principal).size(), count) << what; };

  // a book lent and given back
  const Json books = get(u"/api/erp/lib/books?limit=100"_s, principal);
  Json book;
  for (const Json &b : ApiClient::items(books))
    if (number(b.value("available_copies", Json(0))) > 0 && !book.is_object()) book = b;
  ASSERT_TRUE(book.is_object()) << books.dump().substr(0, 400);
  const Json pupils = get(u"/api/erp/students?limit=5"_s, principal);
  const Json pupil = ApiClient::items(pupils).front();
  expectNone("a read");
  const Json lend{{"book_id", book["id"]}, {"student_id", pupil["id"]},
                  {"due_date", ss(QDate::currentDate().addDays(7).toString(Qt::ISODate))}};
  const Answer tried = send("POST", u"/api/erp/lib/issue"_s, principal, lend, true);
  EXPECT_EQ(tried.status, 201) << tried.body.dump();
  expectNone("a trial issue");
  const Json loan = ok("POST", u"/api/erp/lib/issue"_s, principal, lend);
  expectEvent("library.issue", "library_loan", demoEmail("principal"), qs(loan["id"]), qs(book["title"]));
  ok("POST", u"/api/erp/lib/return/"_s + qs(loan["id"]), principal);
  expectEvent("library.return", "library_loan", demoEmail("principal"), qs(loan["id"]), qs(book["title"]));
  EXPECT_EQ(send("POST", u"/api/erp/lib/return/"_s + qs(loan["id"]), principal, Json::object()).status, 409);
  expectNone("a refused return");

  // a fee paid at the counter, by the accountant
  Json bill;
  for (const Json &i : ApiClient::items(get(u"/api/payments/invoices?limit=200"_s, accountant)))
    if (!bill.is_object() && (qs(i["status"]) == u"pending" || qs(i["status"]) == u"overdue") && number(i["amount"]) > 200) bill = i;
  ASSERT_TRUE(bill.is_object());
  const QString pay = u"/api/payments/invoices/"_s + qs(bill["id"]) + u"/pay"_s;
  EXPECT_EQ(send("POST", pay, accountant, Json{{"amount", number(bill["amount"]) * 10}, {"method", "cash"}}).status, 422);
  expectNone("a refused overpayment");
  const Json paid = ok("POST", pay, accountant, Json{{"amount", 150}, {"method", "cash"}});
  expectEvent("fee.pay", "invoice", demoEmail("accountant"), qs(bill["id"]), u"₹150 for "_s);
  EXPECT_TRUE(qs(audit(principal).front()["summary"]).endsWith(qs(paid["receipt_no"])));

  // marks entered on a paper
  Json paper, sheet;
  for (const Json &exam : ApiClient::items(get(u"/api/erp/exams?limit=500"_s, principal))) {
    if (qs(exam["result_status"]) == u"published" || paper.is_object()) continue;
    for (const Json &p : ApiClient::items(get(u"/api/erp/exams/"_s + qs(exam["id"]) + u"/papers"_s, principal))) {
      sheet = get(u"/api/erp/exams/papers/"_s + qs(p["id"]) + u"/marks"_s, principal);
      if (!sheet["rows"].empty()) {
        paper = p;
        break;
      }
    }
  }
  ASSERT_TRUE(paper.is_object());
  const QString marks = u"/api/erp/exams/papers/"_s + qs(paper["id"]) + u"/marks"_s;
  const Json one{{"marks", Json::array({Json{{"student_id", sheet["rows"][0]["student_id"]}, {"marks_obtained", 21}}})}};
  EXPECT_EQ(send("PUT", marks, principal, Json{{"marks", Json::array({Json{{"student_id", "nobody"}, {"marks_obtained", 1}}})}}).status, 422);
  expectNone("refused marks");
  ok("PUT", marks, principal, one);
  expectEvent("grade.record", "exam_paper", demoEmail("principal"), qs(paper["id"]), u"1 student"_s);

  // a settings document saved; saved again unchanged, it is no change
  Json rules = get(u"/api/erp/library/library_settings"_s, principal)["value"];
  rules["finePerDay"] = "3";
  ok("PUT", u"/api/erp/library/library_settings"_s, principal, Json{{"value", rules}});
  expectEvent("settings.update", "setting", demoEmail("principal"), u"library/library_settings"_s, u"Library Rules saved"_s);
  ok("PUT", u"/api/erp/library/library_settings"_s, principal, Json{{"value", rules}});
  expectNone("a save that changes nothing");
  EXPECT_EQ(send("PUT", u"/api/erp/library/library_settings"_s, principal, Json{{"value", "not a document"}}).status, 422);
  expectNone("a refused save");

  // the lending register kept as a document: an entry lent is a book issued
  Json issues = get(u"/api/erp/library/library_issues"_s, principal)["value"];
  issues["items"].push_back(Json{{"id", "iss-new"}, {"student", "Diya Kumar"}, {"bookTitle", "Malgudi Days"}, {"status", "issued"}});
  ok("PUT", u"/api/erp/library/library_issues"_s, principal, Json{{"value", issues}});
  expectEvent("library.issue", "library_issue", demoEmail("principal"), u"iss-new"_s, u"Malgudi Days to Diya Kumar"_s);
  issues["items"].back()["status"] = "returned";
  ok("PUT", u"/api/erp/library/library_issues"_s, principal, Json{{"value", issues}});
  expectEvent("library.return", "library_issue", demoEmail("principal"), u"iss-new"_s, u"Malgudi Days from Diya Kumar"_s);

  // a bus route changed
  const Json route = ApiClient::items(get(u"/api/erp/transport/routes"_s, principal)).front();
  ok("PATCH", u"/api/erp/transport/routes/"_s + qs(route["id"]), principal, Json{{"name", "Route renamed"}});
  expectEvent("transport.route", "transport_route", demoEmail("principal"), qs(route["id"]), u"Route renamed changed"_s);

  // a refusal by role: a student cannot pay the counter or read the trail
  EXPECT_GE(send("POST", pay, tokenOf("student"), Json{{"amount", 10}, {"method", "cash"}}).status, 400);
  EXPECT_EQ(send("GET", u"/api/erp/audit"_s, tokenOf("student")).status, 403);
  expectNone("a student's refused payment");
}

// ---- Class History ------------------------------------------------------------------------

TEST_F(OfficeRecordsE2e, ClassHistoryIsTheEnrolmentAMoveWithinTheYearAndAPromotion) {
  const QString principal = tokenOf("principal");
  const Json current = [&] {
    for (const Json &y : ApiClient::items(get(u"/api/erp/academic-years?limit=100"_s, principal)))
      if (y.value("is_current", Json(false)) == Json(true)) return y;
    return Json();
  }();
  ASSERT_TRUE(current.is_object());
  const Json next = ok("POST", u"/api/erp/academic-years"_s, principal, Json{{"name", "2099-00"}, {"start_date", "2099-04-01"}, {"end_date", "2100-03-31"}});
  QHash<QString, QString> section; // "Class 5 A" -> id
  const Json classes = get(u"/api/erp/classes"_s, principal);
  QHash<QString, QString> className;
  for (const Json &c : ApiClient::items(classes)) className.insert(qs(c["id"]), qs(c["name"]));
  for (const Json &s : ApiClient::items(get(u"/api/erp/sections?limit=200"_s, principal)))
    section.insert(className.value(qs(s["class_id"])) + u' ' + qs(s["name"]), qs(s["id"]));
  ASSERT_TRUE(section.contains(u"Class 5 A"_s) && section.contains(u"Class 5 B"_s) && section.contains(u"Class 6 A"_s));

  const auto history = [&](const QString &id) {
    QStringList out;
    for (const Json &e : Json(get(u"/api/erp/students/"_s + id + u"/enrollments"_s, principal)["items"]))
      out << qs(e["session_name"]) + u' ' + qs(e["class_name"]) + u' ' + qs(e["section_name"]) + u' ' + qs(e["status"]) +
                 (e["is_current"] == Json(true) ? u" *"_s : QString());
    return out;
  };
  const QString year = qs(current["name"]);

  // admitted today into Class 5 A: one row, no year she was not here
  const Json pupil = ok("POST", u"/api/erp/students"_s, principal, Json{{"first_name", "Meera"}, {"last_name", "Rao"}, {"section_id", ss(section[u"Class 5 A"_s])}});
  const QString id = qs(pupil["id"]);
  EXPECT_EQ(history(id), QStringList{year + u" Class 5 A active *"_s});
  // a move within the year is that year's placement
  ok("PATCH", u"/api/erp/students/"_s + id, principal, Json{{"section_id", ss(section[u"Class 5 B"_s])}});
  EXPECT_EQ(history(id), QStringList{year + u" Class 5 B active *"_s});
  // promoted into the year the promotion names; the earlier year stays as it was
  ok("PATCH", u"/api/erp/students/"_s + id, principal, Json{{"section_id", ss(section[u"Class 6 A"_s])}, {"academic_year_id", next["id"]}});
  EXPECT_EQ(history(id), (QStringList{u"2099-00 Class 6 A active *"_s, year + u" Class 5 B promoted"_s}));
  // a later move names no year: it is within the year she is in, and never rewrites the one before
  if (section.contains(u"Class 6 B"_s)) {
    ok("PATCH", u"/api/erp/students/"_s + id, principal, Json{{"section_id", ss(section[u"Class 6 B"_s])}});
    EXPECT_EQ(history(id), (QStringList{u"2099-00 Class 6 B active *"_s, year + u" Class 5 B promoted"_s}));
  }
  // a year the school does not have is refused, and nothing moves
  EXPECT_EQ(send("PATCH", u"/api/erp/students/"_s + id, principal, Json{{"section_id", ss(section[u"Class 5 A"_s])}, {"academic_year_id", "no-such-year"}}).status,
            422);
  EXPECT_EQ(history(id).size(), 2);

  // a pupil of the seed reads her present placement alone, and keeps it when promoted
  Json seeded;
  for (const Json &s : ApiClient::items(get(u"/api/erp/students?limit=500"_s, principal)))
    if (!seeded.is_object() && qs(s["section_id"]) == section[u"Class 5 A"_s]) seeded = s;
  ASSERT_TRUE(seeded.is_object());
  EXPECT_EQ(history(qs(seeded["id"])), QStringList{year + u" Class 5 A active *"_s});
  ok("PATCH", u"/api/erp/students/"_s + qs(seeded["id"]), principal, Json{{"section_id", ss(section[u"Class 6 A"_s])}, {"academic_year_id", next["id"]}});
  EXPECT_EQ(history(qs(seeded["id"])), (QStringList{u"2099-00 Class 6 A active *"_s, year + u" Class 5 A promoted"_s}));
}

// ---- the number series --------------------------------------------------------------------

TEST_F(OfficeRecordsE2e, NumberSeriesIssuesEveryAdmissionAndReceiptNumber) {
  const QString principal = tokenOf("principal");
  const auto rule = [&](const char *type) {
    for (const Json &r : Json(get(u"/api/erp/numbering"_s, principal)["items"]))
      if (r["doc_type"] == type) return r;
    return Json();
  };
  // the page lists the series the service issues from
  QStringList types;
  for (const Json &r : Json(get(u"/api/erp/numbering"_s, principal)["items"])) types << qs(r["doc_type"]);
  EXPECT_EQ(types, (QStringList{u"receipt"_s, u"admission"_s}));

  const QString yearNow = QString::number(QDate::currentDate().year());
  Json admission{{"prefix", "KVD"}, {"separator", "/"}, {"suffix", ""}, {"include_year", true}, {"include_session", false},
                 {"include_campus", false}, {"active", true}, {"padding", 4}, {"reset_rule", "never"}, {"next_seq", 500}};
  EXPECT_EQ(qs(ok("PUT", u"/api/erp/numbering/admission"_s, principal, admission)["preview"]), u"KVD/"_s + yearNow + u"/0500"_s);
  const auto preview = [&] { return qs(rule("admission")["preview"]); };
  const auto prefilled = [&] { return qs(get(u"/api/erp/students/next-admission-no"_s, principal)["admission_no"]); };

  // the form's pre-fill is the next number, and reading it moves nothing
  EXPECT_EQ(prefilled(), u"KVD/"_s + yearNow + u"/0500"_s);
  EXPECT_EQ(prefilled(), u"KVD/"_s + yearNow + u"/0500"_s);
  EXPECT_EQ(preview(), u"KVD/"_s + yearNow + u"/0500"_s);

  // an enquiry enrolled takes the next number and moves the rule on; a trial moves nothing
  const auto enquiry = [&] {
    return qs(ok("POST", u"/api/erp/admissions"_s, principal, Json{{"applicant_name", "Tara Menon"}, {"class_applied", "Class 3"}})["id"]);
  };
  const QString first = enquiry();
  EXPECT_EQ(send("POST", u"/api/erp/admissions/"_s + first + u"/enroll"_s, principal, Json::object(), true).status, 200);
  EXPECT_EQ(preview(), u"KVD/"_s + yearNow + u"/0500"_s);
  EXPECT_EQ(qs(ok("POST", u"/api/erp/admissions/"_s + first + u"/enroll"_s, principal)["admission_no"]), u"KVD/"_s + yearNow + u"/0500"_s);
  EXPECT_EQ(preview(), u"KVD/"_s + yearNow + u"/0501"_s);
  // the form saved with its pre-filled number issues it; a blank number is issued too
  EXPECT_EQ(qs(ok("POST", u"/api/erp/students"_s, principal, Json{{"first_name", "Anu"}, {"admission_no", ss(prefilled())}})["admission_no"]),
            u"KVD/"_s + yearNow + u"/0501"_s);
  EXPECT_EQ(qs(ok("POST", u"/api/erp/students"_s, principal, Json{{"first_name", "Bina"}})["admission_no"]), u"KVD/"_s + yearNow + u"/0502"_s);
  // a number typed by hand is the office's own: the series stays
  ok("POST", u"/api/erp/students"_s, principal, Json{{"first_name", "Chitra"}, {"admission_no", "OWN-77"}});
  EXPECT_EQ(preview(), u"KVD/"_s + yearNow + u"/0503"_s);
  // the rule's next number cannot go back
  admission["next_seq"] = 10;
  EXPECT_EQ(send("PUT", u"/api/erp/numbering/admission"_s, principal, admission).status, 422);

  // a receipt is the receipt rule's next number
  const QString accountant = tokenOf("accountant");
  const QString receipt = qs(rule("receipt")["preview"]);
  Json bill;
  for (const Json &i : ApiClient::items(get(u"/api/payments/invoices?limit=200"_s, accountant)))
    if (!bill.is_object() && (qs(i["status"]) == u"pending" || qs(i["status"]) == u"overdue") && number(i["amount"]) > 200) bill = i;
  ASSERT_TRUE(bill.is_object());
  const Json paid = ok("POST", u"/api/payments/invoices/"_s + qs(bill["id"]) + u"/pay"_s, accountant, Json{{"amount", 100}, {"method", "cash"}});
  EXPECT_EQ(qs(paid["receipt_no"]), receipt);
  EXPECT_NE(qs(rule("receipt")["preview"]), receipt);

  // switched off, the rule issues nothing and stays where it was
  admission["next_seq"] = 503;
  admission["active"] = false;
  ok("PUT", u"/api/erp/numbering/admission"_s, principal, admission);
  const QString counted = qs(ok("POST", u"/api/erp/admissions/"_s + enquiry() + u"/enroll"_s, principal)["admission_no"]);
  const QDate today = QDate::currentDate();
  const QString session = QString::number(today.month() >= 4 ? today.year() : today.year() - 1);
  EXPECT_TRUE(counted.startsWith(u"ADM"_s + session)) << counted.toStdString();
  EXPECT_EQ(preview(), u"KVD/"_s + yearNow + u"/0503"_s);
}

// ---- the AI tools by plan -----------------------------------------------------------------

TEST_F(OfficeRecordsE2e, TheAiToolsFollowTheSchoolsPlan) {
  // Sunrise Academy is on Basic: no AI
  const QString sunrise = tokenOf(u"head@sunrise.example"_s, "principal");
  const Json off = get(u"/api/ai/policy"_s, sunrise);
  EXPECT_EQ(off["enabled"], false);
  // every tool off but the assistant, open for the plan's trial
  for (const auto &[tool, allowed] : off["allowed"].items()) EXPECT_EQ(allowed, tool == "assistant") << tool;
  EXPECT_EQ(get(u"/api/ai/provider"_s, sunrise)["live"], false);
  const Answer drafted = send("POST", u"/api/ai/teacher/generate"_s, sunrise, Json{{"topic", "Fractions"}, {"kind", "quiz"}});
  EXPECT_EQ(drafted.status, 403);
  EXPECT_EQ(drafted.body["detail"], "AI is not switched on for this school's plan. Your administrator can enable it.");
  // its assistant answers on the plan's trial, with the trial's allowance
  const Answer trial = send("POST", u"/api/ai/assistant/ask"_s, sunrise, Json{{"question", "How many students?"}});
  EXPECT_EQ(trial.status, 200);
  EXPECT_EQ(trial.body["quota"]["limit"], 10);
  EXPECT_EQ(get(u"/api/ai/provider"_s, sunrise)["provider"], "");

  // the demo school as the platform moves it from plan to plan
  const QString principal = tokenOf("principal"), teacher = tokenOf("teacher");
  const QString platform = accountToken("superadmin");
  const QString school = qs(get(u"/api/tenancy/memberships/me"_s, accountToken("principal"))["items"][0]["school_id"]);
  const auto plan = [&](const char *code) { ok("PATCH", u"/api/tenancy/schools/"_s + school, platform, Json{{"plan", code}}); };
  const auto calls = [&] { return get(u"/api/ai/usage?days=7"_s, principal)["totals"]["calls"].get<qint64>(); };
  const Json quiz{{"topic", "Fractions"}, {"kind", "quiz"}, {"num_questions", 3}};
  const Json chat{{"question", "How many students are enrolled?"}};

  // enterprise, as seeded: every tool, and each call counted for the school
  const Json all = get(u"/api/ai/policy"_s, teacher);
  EXPECT_EQ(all["enabled"], true);
  for (const auto &[tool, allowed] : all["allowed"].items()) EXPECT_EQ(allowed, true) << tool;
  qint64 before = calls();
  ok("POST", u"/api/ai/teacher/generate"_s, teacher, quiz);
  ok("POST", u"/api/ai/assistant/ask"_s, principal, chat);
  EXPECT_EQ(calls(), before + 2);
  bool counted = false;
  for (const Json &f : Json(get(u"/api/ai/usage?days=7"_s, principal)["by_feature"])) counted = counted || f["feature"] == "teacher.quiz";
  EXPECT_TRUE(counted);

  // premium names assistant, tutor and lesson plans: the quiz builder is off, the assistant on
  plan("premium");
  const Json premium = get(u"/api/ai/policy"_s, teacher)["allowed"];
  EXPECT_EQ(premium, (Json{{"assistant", true}, {"quiz", false}, {"assignment", false}, {"grading", false}, {"board", true}, {"notes", true}}));
  EXPECT_EQ(get(u"/api/ai/provider"_s, teacher)["live"], true);
  before = calls();
  const Answer refused = send("POST", u"/api/ai/teacher/generate"_s, teacher, quiz);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body["detail"], "This school's plan does not include AI quizzes.");
  ok("POST", u"/api/ai/assistant/ask"_s, principal, chat);
  EXPECT_EQ(calls(), before + 1) << "a refused call is not counted as made";

  // basic: everything off
  plan("basic");
  EXPECT_EQ(get(u"/api/ai/policy"_s, teacher)["enabled"], false);
  EXPECT_EQ(get(u"/api/ai/board/config"_s, teacher)["ai_available"], false);
  EXPECT_EQ(get(u"/api/ai/assistant/quota?persona=principal"_s, principal)["limit"], 10);
  // a plan without AI and without a trial: the assistant answers the wall at once
  Json basic;
  for (const Json &p : Json(get(u"/api/cp/plans"_s, platform)["items"]))
    if (p["code"] == "basic") basic = p;
  ASSERT_TRUE(basic.is_object());
  Json noTrial = basic;
  noTrial["ai_trial_chats"] = 0;
  ok("PUT", u"/api/cp/plans/basic"_s, platform, noTrial);
  EXPECT_EQ(get(u"/api/ai/policy"_s, principal)["allowed"]["assistant"], false);
  before = calls();
  const Answer wall = send("POST", u"/api/ai/assistant/ask"_s, principal, chat);
  EXPECT_EQ(wall.status, 200);
  EXPECT_EQ(wall.body["quota"]["locked"], true);
  EXPECT_EQ(wall.body["quota"]["limit"], 0);
  EXPECT_EQ(calls(), before) << "a question at the wall is no AI call";
  ok("PUT", u"/api/cp/plans/basic"_s, platform, basic);
  plan("enterprise");
  EXPECT_EQ(get(u"/api/ai/policy"_s, teacher)["allowed"]["quiz"], true);
}

// ---- figures from their records -----------------------------------------------------------

TEST_F(OfficeRecordsE2e, TheOfficesFiguresAreWorkedOutFromTheRecords) {
  const QString principal = tokenOf("principal");

  // Area-wise Admissions: an enquiry from a new pincode is its own area, one with none unplaced
  const auto catchment = [&] { return get(u"/api/erp/admission-analytics/catchment"_s, principal); };
  const auto area = [&](const Json &c, const char *label) {
    for (const Json &a : c["areas"])
      if (a["label"] == label) return a;
    return Json();
  };
  const Json before = catchment();
  EXPECT_FALSE(area(before, "110001").is_object());
  ASSERT_TRUE(area(before, "560034").is_object()) << before.dump().substr(0, 300);
  const qint64 students = area(before, "560034")["students"].get<qint64>();
  EXPECT_GT(students, 0) << "the demo's families live where their addresses say";
  ok("POST", u"/api/erp/admissions"_s, principal, Json{{"applicant_name", "Kabir Sen"}, {"class_applied", "Class 2"}, {"pincode", "110001"}});
  ok("POST", u"/api/erp/admissions"_s, principal, Json{{"applicant_name", "Ira Sen"}, {"class_applied", "Class 2"}});
  const Json after = catchment();
  EXPECT_EQ(area(after, "110001")["enquiries"], 1);
  EXPECT_EQ(area(after, "560034")["enquiries"], area(before, "560034")["enquiries"]);
  EXPECT_EQ(after["unplaced"]["enquiries"].get<qint64>(), before["unplaced"]["enquiries"].get<qint64>() + 1);
  EXPECT_EQ(after["unplaced"]["students"], 0) << "every family of the demo has its pincode";

  // the APAAR register reads the pupil's own identifiers
  Json register_ = get(u"/api/erp/apaar"_s, principal);
  ASSERT_FALSE(register_["students"].empty());
  const Json first = register_["students"][0];
  const Json file = get(u"/api/erp/students/"_s + qs(first["id"]), principal)["profile"];
  EXPECT_EQ(first["pen"], file.value("pen", Json()));
  EXPECT_EQ(qs(first["aadhaar_last4"]), qs(file["aadhar"]).right(4));
  EXPECT_EQ(first["apaar"], file.value("apaar", Json()));
  EXPECT_EQ(qs(first["state"]), file.contains("apaar") ? u"ok"_s : u"missing"_s);
  ok("PUT", u"/api/erp/apaar/students/"_s + qs(first["id"]), principal, Json{{"apaar", "123412341234"}, {"consent_on", "2026-06-01"}});
  for (const Json &s : Json(get(u"/api/erp/apaar"_s, principal)["students"]))
    if (s["id"] == first["id"]) {
      EXPECT_EQ(s["apaar"], "123412341234");
      EXPECT_EQ(s["state"], "ok");
      EXPECT_EQ(s["consent_on"], "2026-06-01");
    }
  EXPECT_EQ(get(u"/api/erp/students/"_s + qs(first["id"]), principal)["profile"]["apaar"], "123412341234");

  // the assistant's attendance answer says what today's registers hold
  const QString asked = qs(ok("POST", u"/api/ai/assistant/ask"_s, principal, Json{{"question", "What is today's attendance?"}})["answer"]);
  const Json today = get(u"/api/erp/attendance/summary?date="_s + QDate::currentDate().toString(Qt::ISODate), principal);
  if (today["total"].get<qint64>() == 0)
    EXPECT_TRUE(asked.contains(u"No attendance has been marked today yet."_s)) << asked.toStdString();
  else
    EXPECT_TRUE(asked.contains(u"Marked present: **"_s + QString::number(today["present"].get<qint64>()) + u"**"_s)) << asked.toStdString();

  // the exams summary's pass rate is the analysis's, exam by exam of the class
  Json section;
  for (const Json &e : ApiClient::items(get(u"/api/erp/exams?limit=500"_s, principal)))
    if (!section.is_object() && qs(e["result_status"]) == u"published") section = e["section_id"];
  ASSERT_TRUE(section.is_string());
  const QString in = u"section_id="_s + qs(section);
  const Json summary = get(u"/api/erp/exams/summary?"_s + in, principal);
  double sum = 0;
  int n = 0;
  for (const Json &e : ApiClient::items(get(u"/api/erp/exams?limit=500&"_s + in, principal))) {
    const Json a = get(u"/api/erp/exams/analysis?exam_id="_s + qs(e["id"]), principal);
    if (a["pass_pct"].is_number()) {
      sum += a["pass_pct"].get<double>();
      ++n;
    }
  }
  ASSERT_GT(n, 0);
  EXPECT_NEAR(number(summary["avg_pass_rate"]), std::round(sum / n * 10) / 10, 0.05);
}

} // namespace
