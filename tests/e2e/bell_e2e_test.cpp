// What the school's pages do reaches the bells it concerns: each event through the route its
// screen sends, as the role that uses it, adds one unread row with its kind and what it is about
// to each receiver, none to the one who acted, another family, another section or another
// school; and every reply that counts deliveries counts the rows made.
#include "e2e/desk_client.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/kv_controls.h"
#include "features/teacher/teacher_home_screen.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

QString ahead(int days) { return QDateTime::currentDateTimeUtc().addDays(days).toString(Qt::ISODateWithMs); }
QString day(int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate); }

// One signed-in account and what its bell held when last looked at.
struct Account {
  std::unique_ptr<ApiClient> api;
  QString userId;
  QSet<QString> seen;
  qint64 unread = 0;
};

class BellE2e : protected StoreFile, public StandinTest {
protected:
  BellE2e() : StandinTest({u"--db"_s, store()}) {}

  Account &as(const QString &who) {
    auto it = accounts.find(who);
    if (it != accounts.end()) return it->second;
    Account a;
    a.api = std::make_unique<ApiClient>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
    const QString email = who.contains(u'@') ? who : demoEmail(who.toLatin1().constData());
    const Json signedIn = test::run(a.api->post(u"/api/auth/login"_s, Json{{"email", ss(email)}, {"password", ss(demoPassword())}}));
    a.api->setToken(qs(signedIn["access_token"]));
    const auto memberships = ApiClient::items(test::run(a.api->get(u"/api/tenancy/memberships/me"_s)));
    EXPECT_FALSE(memberships.empty()) << email.toStdString();
    if (!memberships.empty()) {
      const Json scoped = test::run(a.api->postAs(u"/api/tenancy/context/switch"_s,
                                                  Json{{"school_id", memberships[0]["school_id"]}, {"role", memberships[0]["role"]}},
                                                  a.api->token()));
      a.api->setToken(qs(scoped["access_token"]));
    }
    a.userId = qs(test::run(a.api->fresh().get(u"/api/auth/me"_s))["id"]);
    return accounts.emplace(who, std::move(a)).first->second;
  }

  std::vector<Json> bellOf(Account &a) { return ApiClient::items(test::run(a.api->fresh().get(u"/api/comm/notifications?limit=100"_s))); }
  qint64 unreadOf(Account &a) { return test::run(a.api->fresh().get(u"/api/comm/notifications/unread-count"_s))["unread"].get<qint64>(); }

  // Looks at every account's bell, so what follows is measured from here.
  void look() {
    for (auto &[who, a] : accounts) {
      a.seen.clear();
      for (const Json &n : bellOf(a)) a.seen.insert(qs(n["id"]));
      a.unread = unreadOf(a);
    }
  }

  // The rows an account gained since the last look.
  std::vector<Json> gained(const QString &who) {
    Account &a = as(who);
    std::vector<Json> out;
    for (const Json &n : bellOf(a))
      if (!a.seen.contains(qs(n["id"]))) out.push_back(n);
    return out;
  }

  // Each receiver gained exactly one unread row of the kind about `reference`; each control none.
  void rang(const char *event, const QStringList &receivers, const QStringList &controls, const char *kind, const QString &reference) {
    SCOPED_TRACE(event);
    for (const QString &who : receivers) {
      const std::vector<Json> rows = gained(who);
      ASSERT_EQ(rows.size(), 1u) << who.toStdString() << " " << Json(rows).dump().substr(0, 600);
      EXPECT_EQ(rows[0]["kind"], kind) << who.toStdString();
      EXPECT_EQ(rows[0]["reference_id"], ss(reference)) << who.toStdString();
      EXPECT_TRUE(rows[0]["read_at"].is_null());
      EXPECT_FALSE(qs(rows[0]["title"]).isEmpty());
      // the bell is read as sentences: a day in them is written in words, as every page writes it
      static const QRegularExpression digits(u"\\d{4}-\\d{2}-\\d{2}"_s);
      EXPECT_FALSE(digits.match(qs(rows[0]["title"]) + u' ' + qs(rows[0]["body"])).hasMatch()) << Json(rows[0]).dump();
      EXPECT_EQ(unreadOf(as(who)), as(who).unread + 1) << who.toStdString();
    }
    for (const QString &who : controls)
      EXPECT_TRUE(gained(who).empty()) << who.toStdString() << " " << Json(gained(who)).dump().substr(0, 600);
    look();
  }

  // The rows the store holds now: a count of deliveries is checked against what it made.
  qint64 rowsMade() {
    qint64 n = -1;
    {
      auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bell"_s);
      db.setDatabaseName(store());
      db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
      if (db.open()) {
        QSqlQuery q(u"SELECT COUNT(*) FROM home_notifications"_s, db);
        if (q.next()) n = q.value(0).toLongLong();
      }
    }
    QSqlDatabase::removeDatabase(u"bell"_s);
    return n;
  }

  Json post(const QString &who, const QString &path, const Json &body) { return test::run(as(who).api->post(path, body)); }
  Json patch(const QString &who, const QString &path, const Json &body) { return test::run(as(who).api->patch(path, body)); }

  std::map<QString, Account> accounts;
};

// The demo school's Class 8 A holds Aarav (student@…) whose guardian is parent@…; Ananya
// (student10@…) is in Class 10 A with another family; Sunrise Academy is another school.
TEST_F(BellE2e, EachEventRingsItsReceiversOnceAndEveryCountIsTheRowsMade) {
  const QString family = u"student"_s, guardian = u"parent"_s, other = u"student10"_s, elsewhere = u"head@sunrise.example"_s;
  for (const char *who : {"principal", "teacher", "student", "parent", "student10", "accountant"}) as(QString::fromLatin1(who));
  as(elsewhere);
  const Json me = test::run(as(family).api->fresh().get(u"/api/erp/students/me/profile"_s));
  const QString aarav = qs(me["student"]["id"]), eightA = qs(me["student"]["section_id"]);
  const QString tenA = qs(test::run(as(other).api->fresh().get(u"/api/erp/students/me/profile"_s))["student"]["section_id"]);
  ASSERT_FALSE(eightA.isEmpty());
  ASSERT_NE(eightA, tenA);
  look();

  // homework: published with the bell ticked rings the class and its guardians; a draft or an
  // unticked bell rings nobody, and the draft rings when it is published
  const Json hw = post(u"teacher"_s, u"/api/erp/homework"_s,
                       Json{{"section_id", ss(eightA)}, {"title", "Fractions worksheet"}, {"task_type", "homework"},
                            {"publish_status", "published"}, {"notify", true}, {"due_date", ss(day(3))}});
  rang("homework", {family, guardian}, {u"teacher"_s, other, u"principal"_s, elsewhere}, "homework", qs(hw["id"]));
  post(u"teacher"_s, u"/api/erp/homework"_s,
       Json{{"section_id", ss(eightA)}, {"title", "Quiet reading"}, {"publish_status", "published"}, {"notify", false}});
  const Json draft = post(u"teacher"_s, u"/api/erp/homework"_s,
                          Json{{"section_id", ss(eightA)}, {"title", "Map work"}, {"publish_status", "draft"}, {"notify", true}});
  rang("homework unticked or drafted", {}, {family, guardian}, "homework", {});
  patch(u"teacher"_s, u"/api/erp/homework/"_s + qs(draft["id"]), Json{{"publish_status", "published"}, {"notify", true}});
  rang("draft published", {family, guardian}, {u"teacher"_s, other}, "homework", qs(draft["id"]));
  // work tells its class once: set back to draft and published again, or seeded already out, it
  // rings nobody a second time; a mark sent in a body, new or changed, is not kept
  const auto seededWork = ApiClient::items(test::run(as(u"principal"_s).api->fresh().get(u"/api/erp/homework?section_id="_s + eightA + u"&limit=100"_s)));
  const auto out = std::find_if(seededWork.begin(), seededWork.end(), [&](const Json &w) {
    return w["publish_status"] == "published" && w["notify"] == true && w["id"] != hw["id"] && w["id"] != draft["id"];
  });
  ASSERT_NE(out, seededWork.end());
  for (const Json &work : {hw, draft, *out}) {
    const QString path = u"/api/erp/homework/"_s + qs(work["id"]);
    patch(u"principal"_s, path, Json{{"publish_status", "draft"}});
    patch(u"principal"_s, path, Json{{"publish_status", "published"}, {"notify", true}});
  }
  rang("homework published again", {}, {family, guardian}, "homework", {});
  const Json told = Json("2026-04-01T00:00:00Z");
  const Json marked = post(u"teacher"_s, u"/api/erp/homework"_s,
                           Json{{"section_id", ss(eightA)}, {"title", "Long division"}, {"publish_status", "published"},
                                {"notify", true}, {"section_told_at", told}});
  rang("homework sent with a mark", {family, guardian}, {u"teacher"_s, other}, "homework", qs(marked["id"]));
  const Json tables = post(u"teacher"_s, u"/api/erp/homework"_s,
                         Json{{"section_id", ss(eightA)}, {"title", "Times tables"}, {"publish_status", "draft"}, {"notify", true}});
  patch(u"teacher"_s, u"/api/erp/homework/"_s + qs(tables["id"]), Json{{"publish_status", "published"}, {"section_told_at", told}});
  rang("draft published with a mark", {family, guardian}, {u"teacher"_s, other}, "homework", qs(tables["id"]));

  // a notice rings each reader of its audience once it is displayed to them: not the office,
  // which keeps the board, nor its poster; one that starts next week rings nobody today
  const Json notice = post(u"principal"_s, u"/api/comm/announcements"_s, Json{{"title", "Sports day"}, {"body", "On the field at nine."}});
  rang("notice to the school", {u"teacher"_s, family, guardian, other}, {u"principal"_s, elsewhere}, "announcement", qs(notice["id"]));
  rang("a notice rings once", {}, {u"teacher"_s, family, guardian, other}, "announcement", {});
  const Json later = post(u"principal"_s, u"/api/comm/announcements"_s,
                         Json{{"title", "Winter break"}, {"body", "From the 20th."}, {"starts_on", ss(day(7))}});
  rang("a notice that starts next week", {}, {u"teacher"_s, family, guardian, other}, "announcement", {});
  // the day it starts (brought to today here) it rings its readers
  patch(u"principal"_s, u"/api/comm/announcements/"_s + qs(later["id"]), Json{{"starts_on", ss(day(0))}});
  rang("the notice's first day", {u"teacher"_s, family, guardian, other}, {u"principal"_s}, "announcement", qs(later["id"]));
  const Json staffs = post(u"teacher"_s, u"/api/comm/announcements"_s, Json{{"title", "Lost and found"}, {"body", "At the front desk."}});
  rang("notice posted by a teacher", {family, guardian, other}, {u"teacher"_s, u"principal"_s}, "announcement", qs(staffs["id"]));
  const Json parents = post(u"teacher"_s, u"/api/comm/announcements"_s,
                            Json{{"title", "Book fair"}, {"body", "Parents are welcome."}, {"audience_type", "role"}, {"audience_value", "parent"}});
  rang("notice to parents, posted by a teacher", {guardian}, {u"teacher"_s, family, other, u"principal"_s}, "announcement", qs(parents["id"]));

  // a notice taken down takes its unread bells with it
  test::run(as(u"principal"_s).api->del(u"/api/comm/announcements/"_s + qs(notice["id"])));
  for (const char *who : {"teacher", "student", "parent"}) {
    const auto rows = bellOf(as(QString::fromLatin1(who)));
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [&](const Json &n) { return n["reference_id"] == notice["id"]; })) << who;
  }
  look();

  // a fee reminder rings the bill's pupil and linked parent; the count is the accounts reminded
  const auto bills = ApiClient::items(test::run(as(u"principal"_s).api->fresh().get(u"/api/payments/invoices?student_id="_s + aarav + u"&limit=100"_s)));
  const auto owing = std::find_if(bills.begin(), bills.end(), [](const Json &b) { return b["status"] != "paid" && b["status"] != "cancelled"; });
  ASSERT_NE(owing, bills.end());
  qint64 before = rowsMade();
  const Json reminded = post(u"principal"_s, u"/api/payments/reminders"_s, Json{{"invoice_ids", Json::array({(*owing)["id"]})}});
  EXPECT_EQ(reminded["reminders_sent"], 2);
  EXPECT_EQ(rowsMade() - before, 2);
  rang("fee reminder", {family, guardian}, {other, u"principal"_s, elsewhere}, "fee", qs((*owing)["id"]));
  // a parent who switched fees off is not told, nor counted
  test::run(as(guardian).api->put(u"/api/erp/preferences/notifications"_s, Json{{"value", Json{{"fees", false}}}}));
  EXPECT_EQ(post(u"principal"_s, u"/api/payments/reminders"_s, Json{{"invoice_ids", Json::array({(*owing)["id"]})}})["reminders_sent"], 1);
  rang("fee reminder, the parent's fees switched off", {family}, {guardian}, "fee", qs((*owing)["id"]));

  // meetings: booked, moved and cancelled ring the pupil's family; a family's request rings the
  // teacher, and its confirmation the family
  const Json meeting = post(u"teacher"_s, u"/api/erp/ptm/meetings"_s,
                            Json{{"title", "Term review"}, {"student_id", ss(aarav)}, {"scheduled_at", ss(ahead(5))}, {"mode", "in_person"}});
  rang("meeting booked", {family, guardian}, {u"teacher"_s, other}, "meeting", qs(meeting["id"]));
  patch(u"teacher"_s, u"/api/erp/ptm/meetings/"_s + qs(meeting["id"]), Json{{"scheduled_at", ss(ahead(6))}});
  rang("meeting moved", {family, guardian}, {u"teacher"_s}, "meeting", qs(meeting["id"]));
  patch(u"teacher"_s, u"/api/erp/ptm/meetings/"_s + qs(meeting["id"]), Json{{"status", "cancelled"}, {"cancelled_reason", "Cancelled by teacher"}});
  rang("meeting cancelled", {family, guardian}, {u"teacher"_s}, "meeting", qs(meeting["id"]));
  const QString teacherStaff = qs(test::run(as(u"teacher"_s).api->fresh().get(u"/api/erp/staff/me"_s))["id"]);
  const Json asked = post(guardian, u"/api/erp/ptm/meetings/request"_s,
                          Json{{"student_id", ss(aarav)}, {"teacher_id", ss(teacherStaff)}, {"preferred_at", ss(ahead(4))},
                               {"mode", "phone"}, {"topic", "Maths progress"}});
  rang("meeting requested", {u"teacher"_s}, {guardian, family}, "meeting", qs(asked["id"]));
  patch(u"teacher"_s, u"/api/erp/ptm/meetings/"_s + qs(asked["id"]), Json{{"status", "scheduled"}});
  rang("meeting confirmed", {family, guardian}, {u"teacher"_s}, "meeting", qs(asked["id"]));
  patch(u"teacher"_s, u"/api/erp/ptm/meetings/"_s + qs(asked["id"]), Json{{"status", "completed"}});
  rang("meeting done", {}, {family, guardian}, "meeting", {});

  // a leave decided tells whoever asked: the teacher, or the pupil and their parents
  const Json leave = post(u"teacher"_s, u"/api/erp/hr/leave/mine"_s,
                          Json{{"leave_type", "Casual Leave"}, {"from_date", ss(day(20))}, {"to_date", ss(day(20))}, {"reason", "A wedding"}});
  patch(u"principal"_s, u"/api/erp/hr/leave/"_s + qs(leave["id"]), Json{{"status", "approved"}});
  rang("staff leave approved", {u"teacher"_s}, {u"principal"_s, family}, "leave", qs(leave["id"]));
  const Json away = post(guardian, u"/api/erp/student-leave/mine"_s,
                         Json{{"student_id", ss(aarav)}, {"leave_type", "family"}, {"from_date", ss(day(21))}, {"to_date", ss(day(22))}});
  patch(u"teacher"_s, u"/api/erp/student-leave/"_s + qs(away["id"]), Json{{"status", "rejected"}});
  rang("pupil leave decided", {family, guardian}, {u"teacher"_s, other}, "leave", qs(away["id"]));

  // a message report reaches the principal
  const Json chat = post(family, u"/api/comm/conversations"_s, Json{{"recipient_user_id", ss(as(u"teacher"_s).userId)}});
  const Json report = post(family, u"/api/comm/conversations/"_s + qs(chat["id"]) + u"/report"_s, Json{{"reason", "spam"}});
  rang("message report", {u"principal"_s}, {family, u"teacher"_s, u"accountant"_s}, "message_report", qs(report["id"]));

  // broadcasts: the app's rings every student who signs in; an SMS with no provider is delivered
  // in the app to the section; both count the rows made
  before = rowsMade();
  const Json app = post(u"principal"_s, u"/api/comm/outbound"_s,
                        Json{{"channel", "app"}, {"audience_type", "role"}, {"audience_value", "student"}, {"audience_label", "All students"},
                             {"subject", "Assembly"}, {"body", "Assembly moves to the hall."}});
  EXPECT_EQ(app["delivered_count"], 2);
  EXPECT_EQ(app["provider_status"], "sent");
  EXPECT_GT(app["recipient_count"].get<qint64>(), 2);
  EXPECT_EQ(rowsMade() - before, 2);
  rang("app broadcast", {family, other}, {guardian, u"principal"_s, elsewhere}, "broadcast", qs(app["id"]));
  before = rowsMade();
  const Json sms = post(u"principal"_s, u"/api/comm/outbound"_s,
                        Json{{"channel", "sms"}, {"audience_type", "section"}, {"audience_value", ss(tenA)}, {"audience_label", "Class 10 A"},
                             {"body", "Bring your lab coats."}});
  EXPECT_EQ(sms["provider_status"], "not_configured");
  EXPECT_EQ(sms["delivered_count"], 1);
  EXPECT_EQ(rowsMade() - before, 1);
  rang("SMS broadcast, delivered in the app", {other}, {family, guardian}, "broadcast", qs(sms["id"]));

  // the diary goes to the section's students and parents who sign in, and says to how many
  before = rowsMade();
  const Json diary = post(u"teacher"_s, u"/api/erp/diary"_s, Json{{"section_id", ss(eightA)}, {"date", ss(day(0))}, {"diary", "Read chapter 4."}});
  EXPECT_GE(diary["delivered"].get<qint64>(), 2);
  EXPECT_EQ(rowsMade() - before, diary["delivered"].get<qint64>());
  rang("diary", {family, guardian}, {u"teacher"_s, other}, "diary", qs(diary["id"]));

  // a newsletter rings its readers once it is out: saved enabled, or a disabled one enabled
  const Json letter = post(u"principal"_s, u"/api/erp/records/comm-newsletter"_s,
                           Json{{"data", Json{{"title", "January news"}, {"body", "A month of music."}, {"enabled", true}}}});
  rang("newsletter", {u"teacher"_s, family, guardian, other}, {u"principal"_s, elsewhere}, "newsletter", qs(letter["id"]));
  const Json held = post(u"principal"_s, u"/api/erp/records/comm-newsletter"_s,
                         Json{{"data", Json{{"title", "February news"}, {"enabled", false}}}});
  rang("newsletter held back", {}, {u"teacher"_s, family}, "newsletter", {});
  patch(u"principal"_s, u"/api/erp/records/comm-newsletter/"_s + qs(held["id"]), Json{{"data", Json{{"enabled", true}}}});
  rang("newsletter enabled", {u"teacher"_s, family, guardian, other}, {u"principal"_s}, "newsletter", qs(held["id"]));

  // a quiz published tells its section; a draft only when it is published
  const Json quiz = post(u"teacher"_s, u"/api/erp/online-exams"_s,
                         Json{{"section_id", ss(eightA)}, {"title", "Fractions quiz"}, {"exam_type", "quiz"}, {"status", "scheduled"},
                              {"scheduled_at", ss(ahead(1))}, {"duration_mins", 20}});
  rang("quiz published", {family, guardian}, {u"teacher"_s, other}, "exam", qs(quiz["id"]));
  const Json drafted = post(u"teacher"_s, u"/api/erp/online-exams"_s,
                            Json{{"section_id", ss(eightA)}, {"title", "Decimals quiz"}, {"exam_type", "quiz"}, {"status", "draft"}});
  rang("quiz drafted", {}, {family, guardian}, "exam", {});
  patch(u"teacher"_s, u"/api/erp/online-exams/"_s + qs(drafted["id"]), Json{{"status", "scheduled"}, {"scheduled_at", ss(ahead(2))}});
  rang("draft quiz published", {family, guardian}, {u"teacher"_s, other}, "exam", qs(drafted["id"]));
  // a quiz reaches its section once, by whatever road: a draft cancelled and then reactivated (the
  // menu's two moves) rings when it first comes out; one already out, cancelled and reactivated or
  // set back to draft and out again, rings nobody a second time
  const Json shelved = post(u"teacher"_s, u"/api/erp/online-exams"_s,
                            Json{{"section_id", ss(eightA)}, {"title", "Ratio quiz"}, {"exam_type", "quiz"}, {"status", "draft"}});
  const QString shelvedPath = u"/api/erp/online-exams/"_s + qs(shelved["id"]), draftedPath = u"/api/erp/online-exams/"_s + qs(drafted["id"]);
  patch(u"teacher"_s, shelvedPath, Json{{"status", "cancelled"}});
  rang("draft quiz cancelled", {}, {family, guardian}, "exam", {});
  patch(u"teacher"_s, shelvedPath, Json{{"status", "scheduled"}});
  rang("cancelled draft reactivated", {family, guardian}, {u"teacher"_s, other}, "exam", qs(shelved["id"]));
  for (const char *status : {"cancelled", "scheduled", "draft", "scheduled"}) patch(u"teacher"_s, draftedPath, Json{{"status", status}});
  patch(u"teacher"_s, shelvedPath, Json{{"status", "cancelled"}});
  patch(u"teacher"_s, shelvedPath, Json{{"status", "scheduled"}});
  rang("quizzes out again", {}, {family, guardian}, "exam", {});

  // results coming out tell the exam's pupils and their parents
  const auto exams = ApiClient::items(test::run(as(u"principal"_s).api->fresh().get(u"/api/erp/exams?section_id="_s + eightA)));
  const auto drafts = std::find_if(exams.begin(), exams.end(), [](const Json &e) { return e["result_status"] == "draft"; });
  ASSERT_NE(drafts, exams.end());
  patch(u"principal"_s, u"/api/erp/exams/"_s + qs((*drafts)["id"]), Json{{"result_status", "published"}});
  rang("results published", {family, guardian}, {u"principal"_s, u"teacher"_s, other}, "result", qs((*drafts)["id"]));
  // held back and published again, they tell nobody a second time
  patch(u"principal"_s, u"/api/erp/exams/"_s + qs((*drafts)["id"]), Json{{"result_status", "not_published"}});
  patch(u"principal"_s, u"/api/erp/exams/"_s + qs((*drafts)["id"]), Json{{"result_status", "published"}});
  rang("results published again", {}, {family, guardian}, "result", {});
  // so do the seeded results already out, and a mark sent away in the body changes nothing
  const auto seededOut = std::find_if(exams.begin(), exams.end(), [](const Json &e) { return e["result_status"] == "published"; });
  ASSERT_NE(seededOut, exams.end());
  for (const Json &exam : {*seededOut, *drafts}) {
    const QString path = u"/api/erp/exams/"_s + qs(exam["id"]);
    patch(u"principal"_s, path, Json{{"result_status", "not_published"}, {"results_told_at", nullptr}});
    patch(u"principal"_s, path, Json{{"result_status", "published"}, {"results_told_at", nullptr}});
  }
  rang("seeded results published again", {}, {family, guardian}, "result", {});
  const Json newExam = post(u"principal"_s, u"/api/erp/exams"_s,
                            Json{{"name", "Class test"}, {"section_id", ss(eightA)}, {"results_told_at", "2026-04-01T00:00:00Z"}});
  EXPECT_FALSE(newExam.contains("results_told_at")) << "a new exam's results have told nobody yet";

  // an absence alert with no SMS provider connected is logged so, and rings the guardians in the app
  before = rowsMade();
  post(u"teacher"_s, u"/api/erp/attendance/bulk"_s,
       Json{{"records", Json::array({Json{{"person_type", "student"}, {"person_id", ss(aarav)}, {"date", ss(day(0))},
                                          {"status", "absent"}, {"section_id", ss(eightA)}}})}});
  const auto log = ApiClient::items(test::run(as(u"principal"_s).api->fresh().get(u"/api/comm/outbound?channel=sms"_s)));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0]["template"], "student_absent");
  EXPECT_EQ(log[0]["provider_status"], "not_configured");
  EXPECT_EQ(log[0]["delivered_count"].get<qint64>(), rowsMade() - before);
  rang("absence alert", {guardian}, {family, u"teacher"_s, other}, "attendance", aarav);

  // a grievance lodged tells each member of the college's grievance committee who signs in (its
  // teacher; the colleague beside him has none), never the student who lodged it or the principal
  const QString lodger = u"college-student@demo.kavrel.example"_s, member = u"college-teacher@demo.kavrel.example"_s,
                collegeHead = u"college@demo.kavrel.example"_s;
  for (const QString &who : {lodger, member, collegeHead}) as(who);
  look();
  const Json grievance = post(lodger, u"/api/erp/college/grievances"_s,
                              Json{{"category", "facilities"}, {"subject", "Fan in room 12"},
                                   {"description", "The ceiling fan in room 12 has not worked for two weeks."}});
  rang("grievance lodged", {member}, {lodger, collegeHead, family, u"teacher"_s}, "grievance", qs(grievance["id"]));
  const auto onDesk = ApiClient::items(test::run(as(member).api->fresh().get(u"/api/erp/college/grievances"_s)));
  EXPECT_TRUE(std::any_of(onDesk.begin(), onDesk.end(), [&](const Json &g) { return g["id"] == grievance["id"]; }))
      << "the member who was told finds it on the committee's desk";

  // a report schedule run with no mail service reaches nobody and says so
  const auto schedules = ApiClient::items(test::run(as(u"principal"_s).api->fresh().get(u"/api/reports/schedules"_s)));
  ASSERT_FALSE(schedules.empty());
  const Json ran = post(u"principal"_s, u"/api/reports/schedules/"_s + qs(schedules[0]["id"]) + u"/run"_s, Json::object());
  EXPECT_EQ(ran["last_status"], "not_sent");
  EXPECT_EQ(ran["last_error"], "The report was made, but no mail service is connected, so it was not sent to its recipients.");

  // the teacher's home marks a fresh notice "New" from its notification, and opening it reads it
  const Json fresh = post(u"principal"_s, u"/api/comm/announcements"_s, Json{{"title", "Staff photo"}, {"body", "Friday, 2 pm."}});
  Desk desk(standin.port(), "teacher");
  auto *home = desk.open(new teacher::TeacherHomeScreen);
  ASSERT_TRUE(waitUntil([&] { return home->snapshot().value("loaded", false) && !home->busy(); }));
  const auto chipOn = [&] {
    for (QWidget *row : home->findChildren<QWidget *>(u"noticeRow"_s))
      if (row->accessibleName().startsWith(u"Staff photo, new"_s) && row->findChild<KvChip *>(u"newChip"_s)) return true;
    return false;
  };
  ASSERT_TRUE(waitUntil(chipOn)) << home->snapshot().dump().substr(0, 800);
  test::run(home->openNotice(qs(fresh["id"])));
  EXPECT_TRUE(waitUntil([&] { return !chipOn(); }));
  const auto rows = bellOf(as(u"teacher"_s));
  const auto note = std::find_if(rows.begin(), rows.end(), [&](const Json &n) { return n["reference_id"] == fresh["id"]; });
  ASSERT_NE(note, rows.end());
  EXPECT_FALSE((*note)["read_at"].is_null());
}

} // namespace
