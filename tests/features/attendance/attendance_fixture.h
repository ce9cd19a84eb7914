/*
 * Runs attendance screens against a school held in plain fields, with no server behind it. A
 * request from the client passes through GatedTransport, which may park it, and then reaches the
 * FakeTransport handler, which calls SchoolWindow::answer. That method builds the reply from the
 * fields as they stand when the request gets there, so a test changes the school by assigning a
 * field before the read, or before releasing a held one. Tests sign in first and then show a
 * screen. Bulk writes are recorded but do not change the rows that later reads return.
 */
#pragma once
// A signed-in window on a scripted school: two classes, three sections, a roster per section,
// a day's marks and the bulk write. Replies can be held back to arrive out of order.
#include "core/net/outbox.h"
#include <QCoreApplication>
#include "core/session/identity.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QPromise>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel::attendance::test {

using namespace Qt::StringLiterals;
using kavrel::test::FakeTransport;
using kavrel::test::Scripted;

// Holds the requests `hold` picks until released, oldest first or by index.
class GatedTransport : public HttpTransport {
public:
  std::shared_ptr<FakeTransport> inner = std::make_shared<FakeTransport>();
  // Left empty, no request is held. It is asked once per request, on arrival, so changing it later
  // does not free those already waiting.
  std::function<bool(const HttpRequest &)> hold;
  // One entry per waiting request, in order of arrival.
  std::vector<std::shared_ptr<QPromise<void>>> gates;
  // The request is taken by value, so it lives in the coroutine while it waits. The inner
  // transport sees it only after release, so a held request is answered from the data of that
  // later moment.
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    if (hold && hold(r)) {
      auto gate = std::make_shared<QPromise<void>>();
      gate->start();
      gates.push_back(gate);
      co_await qCoro(gate->future()).waitForFinished();
    }
    co_return co_await inner->send(std::move(r));
  }
  // Streams are never held, whatever the predicate says.
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest r) override { return inner->open(std::move(r)); }
  // An index past the end throws from at(). Later gates move down by one after a release, so with
  // two waiting, release(1) and then release(0) answers them in reverse order.
  void release(size_t i) {
    auto gate = gates.at(i);
    // Taken out before finishing, so the list holds just the requests still waiting, whatever
    // finish() sets off; the local pointer keeps the promise alive.
    gates.erase(gates.begin() + qsizetype(i));
    gate->finish();
  }
};

// The last name is the same for every student, so a test expects "Amit Rao" for first name "Amit".
// The admission number comes from the id: "a1" gives "ADM-a1".
inline Json student(const QString &id, const QString &first, const QString &section, const QString &roll) {
  return Json{{"id", ss(id)}, {"admission_no", ss(u"ADM-"_s + id)}, {"first_name", ss(first)}, {"last_name", "Rao"},
              {"roll_no", ss(roll)}, {"section_id", ss(section)}, {"status", "active"}};
}

// The order of the fields matters. Members are destroyed from the last to the first, so the window
// and the screens parented to it go before the outbox, navigator, session and client they work
// with.
struct SchoolWindow {
  std::shared_ptr<GatedTransport> net = std::make_shared<GatedTransport>();
  ApiClient client{net};
  MemorySecureStorage storage;
  Session session{client, storage};
  Identity identity{client, storage};
  kavrel::test::FakeNavigator navigator;
  QTemporaryDir dir;
  // The outbox scope is fixed and does not follow the role field below.
  Outbox outbox{client, dir.path(), [] { return OutboxScope{u"u1"_s, u"s1"_s, u"principal"_s}; }};
  QWidget window;
  AppScope *scope = new AppScope;

  // Set role and institution before signIn, because the membership and context replies read them
  // during the login.
  QString role = u"principal"_s;
  QString institution = u"school"_s;
  Json week = Json::array();             // the timetable's rows
  std::optional<Json> staffMe;           // the signed-in user's staff record
  Json sections = Json::array();
  QHash<QString, Json> roster;           // section id -> students
  // Returned as they are, with no filter by day or section; a test puts in just the rows it wants
  // seen.
  Json dayRows = Json::array();          // the marks of every day asked for
  Json staff = Json::array();
  Json staffRows = Json::array();
  bool staffFails = false; // the staff roll read fails
  Json rangeRows = Json::array();
  Json holidays = Json::array();
  Json latest = nullptr;
  Json lateEarly = Json::array();
  Json mine = Json::array();
  std::optional<Json> exams; // nothing: the exam list fails
  Json children = Json::array();
  Json childMonth = Json::object();
  Json childSubjects = Json{{"subjects", Json::array()}};
  // Sent back for each bulk POST. The body is recorded first, so a test that scripts a failure
  // here can still inspect what was sent.
  Scripted bulkReply{200, R"({"saved":1})"};
  QList<Json> bulkBodies;

  FakeTransport &fake() { return *net->inner; }

  // what a test left held is answered while the client and screens that asked still exist
  ~SchoolWindow() {
    while (!net->gates.empty()) net->release(0);
    // Released requests still need turns of the event loop to get their reply and let the screen
    // react. The number of passes is bounded, so a screen that keeps posting events cannot hang
    // the teardown.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  SchoolWindow() {
    scope->session = &session;
    scope->identity = &identity;
    scope->navigator = &navigator;
    scope->outbox = &outbox;
    scope->attach(&window);
    window.resize(1000, 800);
    outbox.load();
    // Clients made by the session share the same transport, so their requests are held and
    // answered like those of the first client.
    session.clientFactory = [this] { return std::make_unique<ApiClient>(net); };
    sections = Json::array({{{"id", "s5a"}, {"class_id", "c5"}, {"name", "A"}, {"class_teacher_id", "st1"}},
                            {{"id", "s5b"}, {"class_id", "c5"}, {"name", "B"}},
                            {{"id", "s6a"}, {"class_id", "c6"}, {"name", "A"}}});
    // Rolls "10" and "2" come in this order on purpose for sorting: by number Amit goes first,
    // while plain text order would keep Zoya ahead.
    roster[u"s5a"_s] = Json::array({student(u"a1"_s, u"Zoya"_s, u"s5a"_s, u"10"_s), student(u"a2"_s, u"Amit"_s, u"s5a"_s, u"2"_s)});
    roster[u"s5b"_s] = Json::array({student(u"b1"_s, u"Bela"_s, u"s5b"_s, u"1"_s)});
    roster[u"s6a"_s] = Json::array({student(u"c1"_s, u"Chirag"_s, u"s6a"_s, u"1"_s)});
    fake().handler = [this](const HttpRequest &r) { return answer(r); };
  }

  Scripted json(int status, const Json &j) { return Scripted{status, QByteArray::fromStdString(j.dump())}; }

  // The query is split off first, so "/api/erp/students?section_id=s5a" matches the plain students
  // path and q supplies "s5a". A path that matches nothing gets a 404, which a screen sees as a
  // failed read.
  Scripted answer(const HttpRequest &r) {
    const QString full = FakeTransport::pathOf(r);
    const QString path = full.section(u'?', 0, 0);
    const QUrlQuery q(full.section(u'?', 1));
    if (path == u"/api/auth/login") return json(200, {{"access_token", "acct-1"}, {"refresh_token", "rt-1"}});
    if (path == u"/api/auth/me") return json(200, {{"id", "u1"}, {"email", "a@b.c"}, {"is_superadmin", false}});
    if (path == u"/api/tenancy/memberships/me")
      return json(200, {{"items", {{{"school_id", "s1"}, {"school_name", "School"}, {"school_slug", "s1"}, {"role", ss(role)},
                                    {"status", "active"}, {"institution_type", ss(institution)}}}}});
    if (path == u"/api/tenancy/context/switch") return json(200, {{"access_token", "scoped"}, {"role", ss(role)}});
    if (path == u"/api/erp/classes")
      return json(200, {{"items", {{{"id", "c5"}, {"name", "Class 5"}, {"level", 5}}, {{"id", "c6"}, {"name", "Class 6"}, {"level", 6}}}}});
    if (path == u"/api/erp/sections") return json(200, {{"items", sections}});
    if (path == u"/api/erp/staff/me") return staffMe ? json(200, *staffMe) : json(404, {{"detail", "No staff record"}});
    if (path == u"/api/erp/staff") return staffFails ? json(500, {{"detail", ""}}) : json(200, {{"items", staff}});
    if (path == u"/api/erp/students") {
      const QString section = q.queryItemValue(u"section_id"_s);
      // Without a section the whole school is returned. QHash has no fixed order of iteration, so
      // a test must not rely on the order between sections.
      if (section.isEmpty()) {
        Json all = Json::array();
        for (const Json &list : roster)
          for (const Json &s : list) all.push_back(s);
        return json(200, {{"items", all}});
      }
      // An unknown section gives an empty list, not an error.
      return json(200, {{"items", roster.value(section, Json::array())}});
    }
    // Only "staff" selects the staff rows; another person type, or none, gets the student rows.
    if (path == u"/api/erp/attendance")
      return json(200, {{"items", q.queryItemValue(u"person_type"_s) == u"staff" ? staffRows : dayRows}});
    if (path == u"/api/erp/timetable") return json(200, {{"items", week}});
    if (path == u"/api/erp/exams") return exams ? json(200, {{"items", *exams}}) : json(500, {{"detail", "down"}});
    if (path == u"/api/erp/attendance/mine") return json(200, {{"items", mine}});
    if (path == u"/api/erp/guardians/me/children") return json(200, {{"items", children}});
    if (path.startsWith(u"/api/erp/guardians/me/children/") && path.endsWith(u"/attendance/days")) return json(200, childMonth);
    if (path.startsWith(u"/api/erp/period-attendance/child/")) return json(200, childSubjects);
    if (path == u"/api/erp/attendance/range") return json(200, {{"items", rangeRows}});
    if (path == u"/api/erp/attendance/latest-date") return json(200, {{"date", latest}});
    if (path == u"/api/erp/holidays") return json(200, {{"items", holidays}});
    if (path == u"/api/erp/records/attendance-late-early") return json(200, {{"items", lateEarly}});
    if (path == u"/api/erp/attendance/bulk" && r.method == "POST") {
      bulkBodies << FakeTransport::bodyOf(r);
      return bulkReply;
    }
    return json(404, {{"detail", "unscripted"}});
  }

  void signIn() { kavrel::test::run(session.loginWithEmail(u"a@b.c"_s, u"pw"_s, true)); }

  // setParent hides a widget and hands it to the window, so show() must come after it and callers
  // do not delete the result. Settling at the end lets the screen's first reads come back before
  // the test looks.
  template <typename W> W *show(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    window.show();
    w->show();
    kavrel::test::settle();
    return w;
  }
};

} // namespace kavrel::attendance::test
