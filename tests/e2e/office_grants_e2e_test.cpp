// The office grants against the stand-in, as the client reads them and the service applies them:
// the demo accountant's hub offers the fee office and the books and no page it is refused, and
// every page it offers opens without a refusal, its writes let through; a member given one office
// page by an override opens that page whole and is refused the pages beside it; every staff role
// decides a student's leave; a report runs for the pages its category belongs to.
#include "core/access/privilege_tree.h"
#include "core/app_state.h"
#include "core/forms/service_calls.h"
#include "core/records/options.h"
#include "core/session/secure_storage.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/records/dataset_screen.h"
#include "features/settings/entity_form_screen.h"
#include "features/shell/app_shell.h"
#include "features/shell/feature_groups.h"
#include "features/shell/module_hub.h"
#include "features/shell/route_table.h"
#include "features/teacher/teacher_home_screen.h"
#include "support/fake_plugins.h"

#include <QDate>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

extern "C" void kavrel_register_features();

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

// What the client sent and what came back, for every exchange of one signed-in member.
class RecordingTransport : public HttpTransport {
public:
  struct Exchange {
    QByteArray method;
    QString path;
    int status = 0;
  };
  explicit RecordingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}
  QCoro::Task<HttpReply> send(HttpRequest request) override {
    const QByteArray method = request.method;
    const QString path = request.url.path();
    if (dropOnce && dropOnce(request)) {
      dropOnce = nullptr;
      seen.push_back({method, path, 0});
      throw TransportError(false);
    }
    ++open_;
    int status = 0;
    try {
      HttpReply reply = co_await inner_->send(std::move(request));
      status = reply.status;
      --open_;
      seen.push_back({method, path, status});
      co_return reply;
    } catch (...) {
      --open_;
      seen.push_back({method, path, status});
      throw;
    }
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request) override {
    return inner_->open(std::move(request));
  }
  int inFlight() const { return open_; }
  std::vector<Exchange> seen;
  // the next request this names never reaches the service, as on a dropped connection
  std::function<bool(const HttpRequest &)> dropOnce;

private:
  std::shared_ptr<HttpTransport> inner_;
  int open_ = 0;
};

// A route of the stand-in's own table.
struct Route {
  QByteArray method;
  QString pattern, rule, page;
};

// The routes of the stand-in's own table.
std::vector<Route> routesIn(const Json &table) {
  std::vector<Route> out;
  for (const Json &r : table)
    if (r.is_object())
      out.push_back({QByteArray::fromStdString(r.value("method", "")), qs(r.value("pattern", Json(""))),
                     qs(r.value("rule", Json(""))), qs(r.value("page", Json("")))});
  return out;
}

class OfficeGrantsE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    kavrel_register_features();
    // the office's pages of the groups that load on first use, as the app's shell offers them
    registerLoadedGroup(u"fees_extra"_s, u"kavrel_group_fee_administration"_s);
    registerLoadedGroup(u"finance_ledger"_s, u"kavrel_group_finance_ledger"_s);
    registerLoadedGroup(u"payroll_hr"_s, u"kavrel_group_payroll"_s);
    registerLoadedGroup(u"hostel_transport"_s, u"kavrel_group_hostel"_s);
  }
  void TearDown() override {
    delete shell;
    delete window;
    test::settle();
    app.reset();
    StandinTest::TearDown();
    test::settle();
    AppShell::hooks() = {};
    clearRoutesForTest();
    clearFeatureGroupsForTest();
    Plugins::resetForTest();
  }
  // Signs in as a demo account through the real stack, every exchange recorded.
  void signIn(const char *role) {
    delete shell;
    shell = nullptr;
    delete window;
    app.reset();
    recorder = std::make_shared<RecordingTransport>(
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
    app = std::make_unique<AppState>(AppState::Options{recorder, &storage, dir.path()});
    run(app->session().loginWithEmail(demoEmail(role), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    window = new QWidget;
    auto *scope = new AppScope(window);
    scope->session = &app->session();
    scope->access = &app->access();
    scope->attach(window);
    window->resize(1280, 800);
    window->show();
    clearLastSnack();
  }
  // The module hub of the signed-in member, once its access and office menu are in.
  ModuleHub *openHub() {
    shell = new AppShell(window);
    shell->resize(window->size());
    shell->show();
    // the first tab's page first (the desk's Today, when the dashboard is given), so that its
    // reads have ended when the test does
    if (!waitUntil([&] { return shell->tabPage() != nullptr; })) return nullptr;
    if (auto *home = shell->tabPage()->findChild<teacher::TeacherHomeScreen *>())
      if (!waitUntil([&] { return home->snapshot().value("loaded", false) && !home->busy(); }))
        return nullptr;
    settleReads();
    shell->openModules();
    const QFuture<void> office = app->access().refreshOffice();
    if (!waitUntil([&] { return office.isFinished(); })) return nullptr;
    return shell->findChild<ModuleHub *>();
  }
  // The accountant signed in again with an override that gives `page` alone, and the office
  // pages its hub then offers (`hub` is that hub; null when the shell did not come up).
  std::vector<TreePage> officeWithOnly(const QString &staffId, const QString &page) {
    run(client->put(
        u"/api/erp/settings/employee_privileges"_s,
        Json{{"value", {{"employees", Json::array({Json{{"id", ss(staffId)}, {"granted", {ss(page)}}}})}}}}));
    Options::instance().clear(); // the option lists another grant read are read again
    signIn("accountant");
    hub = openHub();
    std::vector<TreePage> out;
    if (hub)
      for (const TreeGroup &g : hub->officeGroups())
        for (const TreePage &p : g.pages)
          out.push_back(p);
    return out;
  }
  // The accountant given `page` alone, that page opened from its hub and its reads settled; false
  // when the hub offers anything but that one page.
  bool openAlone(const QString &page) {
    enterDemoSchool("principal");
    signIn("accountant");
    const std::vector<TreePage> office = officeWithOnly(staffIdOf(app->session().client), page);
    if (office.size() != 1u) return false;
    hub->openOffice(office[0]);
    settleReads();
    return true;
  }
  // Lets what an opened screen set off run, until nothing is on the way.
  void settleReads() {
    test::settle();
    EXPECT_TRUE(waitUntil([&] { return recorder->inFlight() == 0; }));
    test::settle();
    EXPECT_TRUE(waitUntil([&] { return recorder->inFlight() == 0; }));
  }
  QStringList refusedSince(size_t from) const {
    QStringList out;
    for (size_t i = from; i < recorder->seen.size(); ++i)
      if (recorder->seen[i].status == 403)
        out << QString::fromLatin1(recorder->seen[i].method) + u' ' + recorder->seen[i].path;
    return out;
  }
  // A boarder's outing pass for today, raised by the signed-in test client; "" without a boarder.
  QString raisePass() {
    QString boarder;
    const Json board = run(client->get(u"/api/erp/hostel/rooms"_s));
    for (const Json &room : board.is_object() ? board.value("rooms", Json::array()) : board)
      for (const Json &bed : room.value("bed_list", Json::array()))
        if (boarder.isEmpty() && bed["resident"].is_object()) boarder = textOf(bed["resident"]["student_id"]);
    if (boarder.isEmpty()) return {};
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    return textOf(run(client->post(u"/api/erp/hostel/passes"_s, Json{{"student_id", ss(boarder)},
                                                                     {"kind", "outing"},
                                                                     {"reason", "Dentist"},
                                                                     {"leave_from", ss(day + u"T10:00"_s)},
                                                                     {"return_by", ss(day + u"T12:00"_s)}}))["id"]);
  }
  QString staffIdOf(ApiClient &c) { return textOf(run(c.get(u"/api/erp/staff/me"_s))["id"]); }
  // The status of one request of the signed-in member (200 for any success).
  int statusOf(const QByteArray &method, const QString &path, const Json &body = Json::object()) {
    ApiClient &c = app->session().client;
    try {
      if (method == "GET")
        run(c.fresh().get(path));
      else if (method == "POST")
        run(c.post(path, body));
      else if (method == "PUT")
        run(c.put(path, body));
      else if (method == "PATCH")
        run(c.patch(path, body));
      else
        run(c.del(path));
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }

  // Changes the signed-in member sends, each meeting its status; what `readBack` reads (the
  // principal's view) moves only when the change went through.
  struct Change {
    QString path;
    Json body;
    int status;
  };
  void expectChanges(const std::vector<Change> &changes, const std::function<QString(const Change &)> &readBack) {
    for (const Change &c : changes) {
      SCOPED_TRACE(c.path.toStdString() + ' ' + c.body.dump());
      const Json was = run(client->fresh().get(readBack(c)));
      EXPECT_EQ(statusOf("PATCH", c.path, c.body), c.status);
      if (c.status >= 400) EXPECT_EQ(run(client->fresh().get(readBack(c))), was);
    }
  }

  test::FakePlugins fakes;
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::shared_ptr<RecordingTransport> recorder;
  std::unique_ptr<AppState> app;
  QWidget *window = nullptr;
  AppShell *shell = nullptr;
  ModuleHub *hub = nullptr;
};

// The page ids a hub offers: its desk modules (tree id "::" href, or the bare href of a module of
// no tree) and its office pages.
QSet<QString> offeredPages(ModuleHub *hub) {
  QSet<QString> out;
  for (const ModuleEntry &e : hub->visible())
    out << (e.treeId && !e.treeId->isEmpty() ? *e.treeId + u"::"_s + e.href : e.href);
  for (const TreeGroup &g : hub->officeGroups())
    for (const TreePage &p : g.pages)
      out << p.id();
  return out;
}

// Whether a route of the table serves one of the offered pages: its page names one of them, or
// names a tree alone of which one is offered.
bool servesOffered(const Route &route, const QSet<QString> &offered) {
  if (route.page.isEmpty()) return false;
  for (const QString &item : route.page.split(u',')) {
    if (offered.contains(item)) return true;
    if (!item.contains(u"::"_s) && !item.startsWith(u'/'))
      for (const QString &id : offered)
        if (id.startsWith(item + u"::"_s)) return true;
  }
  return false;
}

TEST_F(OfficeGrantsE2e, TheAccountantIsOfferedTheFeeOfficeAndTheBooksAndMeetsNoRefusalOnThem) {
  signIn("accountant");
  hub = openHub();
  ASSERT_NE(hub, nullptr);
  const QSet<QString> offered = offeredPages(hub);
  for (const char *page : {"fees::/billing", "fees::/fees/transport-fee-manage", "payments::/finance/head",
                           "leave::/leave", "salary::/payslips"})
    EXPECT_TRUE(offered.contains(QString::fromLatin1(page)))
        << page << " of " << QStringList(offered.values()).join(u' ').toStdString();
  for (const char *page : {"exam::/exams", "homework::/assignments", "attendance::/attendance",
                           "communication::/meetings", "employee::/staff/exits", "admission::/students"})
    EXPECT_FALSE(offered.contains(QString::fromLatin1(page))) << page;

  // every page the hub offers opens without a refusal
  const size_t from = recorder->seen.size();
  for (const TreeGroup &g : hub->officeGroups())
    for (const TreePage &p : g.pages) {
      hub->openOffice(p);
      settleReads();
    }
  for (const ModuleEntry &e : hub->visible()) {
    hub->open(e);
    settleReads();
  }
  EXPECT_GT(recorder->seen.size(), from + 20);
  EXPECT_EQ(refusedSince(from).join(u'\n').toStdString(), "");
  // the principal's decisions on the books' pages are not offered
  for (const char *decision : {"planApprove", "planReopen", "capexActionDecide"})
    EXPECT_TRUE(shell->findChildren<QPushButton *>(QString::fromLatin1(decision)).isEmpty()) << decision;

  // and no write of a route the table gives those pages is refused the accountant
  const std::vector<Route> routes = routesIn(tableOf(u"--routes"_s));
  ASSERT_FALSE(routes.empty());
  QStringList refused;
  for (const Route &r : routes) {
    if (r.method == "GET" || !r.rule.startsWith(u"school "_s) || !servesOffered(r, offered)) continue;
    // a college's own routes: no page of a school sends them
    if (r.pattern.startsWith(u"/api/erp/college/"_s) || r.pattern.startsWith(u"/api/payments/college-"_s))
      continue;
    QString path = r.pattern;
    path.replace(u"{}"_s, u"0"_s);
    const Json body = r.rule.endsWith(u" list"_s) ? Json::array() : Json::object();
    if (statusOf(r.method, path, body) == 403) refused << QString::fromLatin1(r.method) + u' ' + r.pattern;
  }
  EXPECT_EQ(refused.join(u'\n').toStdString(), "");
}

// One office page given by an override: the office menu offers it alone, its screen opens without
// a refusal, the reads it sends answer, and the requests of the pages beside it are refused.
TEST_F(OfficeGrantsE2e, OneOfficePageOpensWholeAndNothingBesideIt) {
  using Calls = std::vector<std::pair<QByteArray, QString>>;
  struct Case {
    const char *page;
    Calls reads, besides;
  };
  const QString groupFees = u"/api/payments/group/fees?from=2026-04-01&to=2027-03-31"_s;
  const Case cases[] = {
      {"fees::/fees/transport-fee-manage",
       {{"GET", u"/api/erp/records/fee-transport-fee"_s},
        {"GET", u"/api/erp/records/fee-transport-fee-type"_s}},
       {{"POST", u"/api/erp/records/fee-transport-fee-type"_s}, {"GET", u"/api/erp/records/fin-head"_s}}},
      {"payments::/finance/head",
       {{"GET", u"/api/erp/records/fin-account"_s},
        {"GET", u"/api/erp/records/fin-income"_s},
        {"GET", u"/api/erp/records/fin-expense"_s},
        {"GET", u"/api/erp/records/fin-transfer"_s}},
       {{"POST", u"/api/erp/records/fin-account"_s}, {"GET", groupFees}}},
      {"payments::/finance/group",
       {{"GET", groupFees}},
       {{"GET", u"/api/erp/records/fin-income"_s}, {"GET", u"/api/payments/fee-items"_s}}},
      {"employee::/staff/exits",
       {{"GET", u"/api/erp/hr/moves/exits"_s}},
       {{"GET", u"/api/erp/hr/moves/transfers"_s},
        {"PATCH", u"/api/erp/hr/leave/0"_s},
        {"PUT", u"/api/erp/settings/payroll_rules"_s},
        {"GET", u"/api/erp/hr/payroll/details"_s},
        {"POST", u"/api/erp/staff"_s}}},
      {"employee::/staff/transfers",
       {{"GET", u"/api/erp/hr/moves/transfers"_s}},
       {{"GET", u"/api/erp/hr/moves/exits"_s}, {"POST", u"/api/erp/hr/payroll/runs"_s}}},
  };
  const Json body{{"value", Json::object()}, {"data", Json::object()}};
  enterDemoSchool("principal");
  signIn("accountant");
  const QString staffId = staffIdOf(app->session().client);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.page);
    const std::vector<TreePage> office = officeWithOnly(staffId, QString::fromLatin1(c.page));
    ASSERT_EQ(office.size(), 1u);
    EXPECT_EQ(office[0].id(), QString::fromLatin1(c.page));
    const size_t from = recorder->seen.size();
    hub->openOffice(office[0]);
    settleReads();
    EXPECT_GT(recorder->seen.size(), from);
    EXPECT_EQ(refusedSince(from).join(u'\n').toStdString(), "");
    for (const auto &[method, path] : c.reads)
      EXPECT_EQ(statusOf(method, path), 200) << path.toStdString();
    for (const auto &[method, path] : c.besides)
      EXPECT_EQ(statusOf(method, path, body), 403) << method.toStdString() << ' ' << path.toStdString();
  }
}

// A page given alone reaches the routes its own screens send and no route the screens of the pages
// beside it send, with real rows: the transport fees clerk takes no counter payment and raises no
// refund, the library clerk decides no boarder's gate pass, and the rows read back unchanged; the
// gate passes page decides the pass, the library page adds a book, the medical room and the health
// records add an entry with its document and open it, and are refused a conduct note.
TEST_F(OfficeGrantsE2e, APageGivenAloneReachesItsOwnWritesAndNoneOfThePagesBesideIt) {
  enterDemoSchool("principal");
  QString invoiceId, studentId;
  for (const Json &inv : ApiClient::items(run(client->get(u"/api/payments/invoices?limit=100"_s))))
    if (invoiceId.isEmpty() && textOf(inv["status"]) != u"paid"_s && !inv["student_id"].is_null()) {
      invoiceId = textOf(inv["id"]);
      studentId = textOf(inv["student_id"]);
    }
  ASSERT_FALSE(invoiceId.isEmpty());
  const QString day = QDate::currentDate().toString(Qt::ISODate);
  const QString passId = raisePass();
  ASSERT_FALSE(passId.isEmpty());
  const auto invoiceRow = [&] {
    for (const Json &inv : ApiClient::items(
             run(client->fresh().get(u"/api/payments/invoices?limit=100&student_id="_s + studentId))))
      if (textOf(inv["id"]) == invoiceId) return inv.dump();
    return std::string();
  };
  const auto refundCount = [&] {
    return ApiClient::items(run(client->fresh().get(u"/api/payments/refunds?limit=100&offset=0"_s))).size();
  };
  const auto passStatus = [&] {
    for (const Json &p : ApiClient::items(run(client->fresh().get(u"/api/erp/hostel/passes?view=all"_s))))
      if (textOf(p["id"]) == passId) return textOf(p["status"]);
    return QString();
  };
  // a route no page of the tree names: the fee heads' usage is read on a page of the principal's
  const QString usage =
      u"/api/payments/fee-items/"_s +
      textOf(ApiClient::items(run(client->get(u"/api/payments/fee-items?limit=100"_s))).at(0)["id"]) +
      u"/usage"_s;
  const std::string invoiceBefore = invoiceRow();
  const size_t refundsBefore = refundCount();

  struct Write {
    QByteArray method;
    QString path;
    Json body;
    int status;
  };
  const QString pay = u"/api/payments/invoices/"_s + invoiceId + u"/pay"_s;
  const QString decide = u"/api/erp/hostel/passes/"_s + passId + u"/decide"_s;
  const QString documents = u"/api/erp/students/"_s + studentId + u"/documents"_s;
  const Json payment{{"amount", 1}, {"method", "cash"}};
  const Json refund{
      {"invoice_id", ss(invoiceId)}, {"amount", 1}, {"method", "cash"}, {"reason", "Paid twice"}};
  const Json visit{{"kind", "medical"},
                   {"student_id", ss(studentId)},
                   {"title", "Fever"},
                   {"category", "Illness"},
                   {"occurred_on", ss(day)}};
  const Json checkup{{"kind", "healthcare"},
                     {"student_id", ss(studentId)},
                     {"title", "Eye test"},
                     {"category", "Checkup"},
                     {"occurred_on", ss(day)}};
  const Json incident{{"kind", "discipline"},
                      {"student_id", ss(studentId)},
                      {"title", "Late"},
                      {"category", "Minor"},
                      {"occurred_on", ss(day)}};
  const Json document{{"doc_type", "medical"},
                      {"title", "Fever"},
                      {"file_name", "note.pdf"},
                      {"content_type", "application/pdf"},
                      {"file_data", "data:application/pdf;base64,JVBERg=="}};
  // the letterhead page's document (the demo school keeps none), and another settings page's
  const Json letterhead{{"value", Json::object()}};
  const Json fields{{"value", Json::object()}};
  const struct {
    const char *page;
    std::vector<Write> writes;
  } cases[] = {
      {"configuration::/setup/print",
       {{"PUT", u"/api/erp/settings/print_header_footer"_s, letterhead, 200},
        {"PUT", u"/api/erp/settings/custom_fields"_s, fields, 403}}},
      {"fees::/fees/transport-fee-manage",
       {{"POST", pay, payment, 403},
        {"POST", u"/api/payments/refunds"_s, refund, 403},
        {"GET", usage, {}, 403}}},
      {"fees::/fees/refunds", {{"POST", pay, payment, 403}}},
      {"operations::/library",
       {{"POST", decide, Json{{"approve", true}}, 403},
        {"POST", u"/api/erp/lib/books"_s, Json{{"title", "A Tale of Two Cities"}}, 200}}},
      {"health::/medical-room",
       {{"POST", u"/api/erp/student-records"_s, visit, 200},
        {"POST", documents, document, 200},
        {"POST", u"/api/erp/student-records"_s, incident, 403},
        {"POST", decide, Json{{"approve", true}}, 403}}},
      {"health::/healthcare",
       {{"POST", u"/api/erp/student-records"_s, checkup, 200}, {"POST", documents, document, 200}}},
      {"operations::/hostel/passes", {{"POST", decide, Json{{"approve", true}}, 200}}},
      // last: the counter's payment lands
      {"fees::/payments/student-fee", {{"POST", pay, payment, 200}}},
  };
  signIn("accountant");
  const QString staffId = staffIdOf(app->session().client);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_EQ(officeWithOnly(staffId, QString::fromLatin1(c.page)).size(), 1u);
    for (const Write &w : c.writes) {
      ApiClient &mine = app->session().client;
      int status = 200;
      QString sentence;
      try {
        const Json reply = run(w.method == "GET"   ? mine.fresh().get(w.path)
                               : w.method == "PUT" ? mine.put(w.path, w.body)
                                                   : mine.post(w.path, w.body));
        // the document the medical room keeps opens on the same page
        if (w.path == documents)
          EXPECT_EQ(statusOf("GET", u"/api/erp/student-documents/"_s + textOf(reply["id"]) + u"/file"_s),
                    200);
      } catch (const ApiError &e) {
        status = e.status;
        sentence = e.message;
      }
      EXPECT_EQ(status, w.status) << w.method.toStdString() << ' ' << w.path.toStdString() << ": "
                                  << sentence.toStdString();
    }
    const std::string page = c.page;
    if (page != "operations::/hostel/passes" && page != "fees::/payments/student-fee")
      EXPECT_EQ(passStatus(), u"requested"_s);
    if (page != "fees::/payments/student-fee") EXPECT_EQ(invoiceRow(), invoiceBefore);
  }
  EXPECT_NE(invoiceRow(), invoiceBefore);
  EXPECT_EQ(refundCount(), refundsBefore);
  EXPECT_EQ(passStatus(), u"approved"_s);
}

// The actions the screens of five pages send past their first read, each page given alone: the
// route stops' Save, a gate pass's Cancel, the certificates' letterhead upload, a certificate page's
// list and issue of its own kind, bulk edit's and promotion's save of a pupil, and the staff roll's
// edit read (with the pay details only the roll's page sees), the login a new pupil or a new member
// of staff is given where each is added, and the pupil itself from the new admission form and an
// enquiry's Convert; each is still refused the page beside it.
TEST_F(OfficeGrantsE2e, EachPageGivenAloneDoesTheActionsItsScreenSends) {
  enterDemoSchool("principal");
  const Json route = ApiClient::items(run(client->get(u"/api/erp/transport/routes"_s))).at(0);
  const QString routePath = u"/api/erp/transport/routes/"_s + textOf(route["id"]);
  const Json pupil = ApiClient::items(run(client->get(u"/api/erp/students?limit=5"_s))).at(0);
  const QString pupilPath = u"/api/erp/students/"_s + textOf(pupil["id"]);
  const QString passId = raisePass();
  ASSERT_FALSE(passId.isEmpty());
  const QString cancel = u"/api/erp/hostel/passes/"_s + passId + u"/cancel"_s;
  QString paidStaff;
  for (const Json &st : ApiClient::items(run(client->get(u"/api/erp/staff?limit=100"_s))))
    if (paidStaff.isEmpty() && st["profile"].is_object() && st["profile"].contains("payroll")) paidStaff = textOf(st["id"]);
  ASSERT_FALSE(paidStaff.isEmpty());
  const QString staffPath = u"/api/erp/staff/"_s + paidStaff;
  const QString sectionPath = u"/api/erp/sections/"_s + textOf(pupil["section_id"]);
  const Json classTeacher{{"class_teacher_id", ss(paidStaff)}};

  struct Call {
    QByteArray method;
    QString path;
    Json body;
    int status;
  };
  const Json stops{{"stops", route.value("stops", Json::array())}};
  const Json sameRoll{{"status", pupil.value("status", Json("active"))}};
  const auto certificate = [&](const char *type) {
    return Json{{"cert_type", type}, {"student_name", "Asha Rao"}, {"status", "pending"}};
  };
  const Json emptyValue{{"value", Json::object()}};
  const QString members = u"/api/tenancy/schools/me/members"_s;
  const auto login = [](const char *email, const char *role) {
    return Json{{"email", email}, {"full_name", "Asha Rao"}, {"role", role}};
  };
  const auto admitted = [](const char *first) { return Json{{"first_name", first}, {"last_name", "Rao"}}; };
  const struct {
    const char *page;
    std::vector<Call> calls;
  } cases[] = {
      {"transport::/transport/assign-stoppage",
       {{"PATCH", routePath, stops, 200}, {"DELETE", routePath, {}, 403}, {"POST", u"/api/erp/transport/assignments"_s, {}, 403}}},
      {"operations::/hostel/passes", {{"PATCH", routePath, stops, 403}, {"POST", cancel, Json::object(), 200}}},
      {"admission::/certificates",
       {{"PUT", u"/api/erp/settings/certificate_letterhead"_s, emptyValue, 200},
        {"GET", u"/api/erp/certificates?limit=100"_s, {}, 200},
        {"PUT", u"/api/erp/settings/admission_settings"_s, emptyValue, 403}}},
      {"admission::/certificate/bonafide",
       {{"GET", u"/api/erp/certificates?limit=50&cert_type=bonafide"_s, {}, 200},
        {"POST", u"/api/erp/certificates"_s, certificate("bonafide"), 200},
        {"POST", u"/api/erp/certificates"_s, certificate("transfer"), 403},
        {"GET", u"/api/erp/certificates?limit=100"_s, {}, 403},
        {"PUT", u"/api/erp/settings/certificate_letterhead"_s, emptyValue, 403}}},
      {"admission::/certificate/school-leaving",
       {{"POST", u"/api/erp/certificates"_s, certificate("transfer"), 200},
        {"POST", u"/api/erp/certificates"_s, certificate("bonafide"), 403}}},
      {"admission::/students/bulk-update",
       {{"PATCH", pupilPath, sameRoll, 200},
        {"DELETE", pupilPath, {}, 403},
        {"POST", u"/api/erp/certificates"_s, certificate("study"), 403},
        {"POST", members, login("asha.rao.bulk@mail.in", "student"), 403},
        {"POST", u"/api/erp/students"_s, admitted("Ira"), 403}}},
      {"admission::/students/promote", {{"PATCH", pupilPath, sameRoll, 200}, {"DELETE", pupilPath, {}, 403}}},
      {"admission::/admissions/start",
       {{"POST", members, login("asha.rao.start@mail.in", "student"), 200},
        {"POST", u"/api/erp/students"_s, admitted("Asha"), 200},
        {"POST", members, login("asha.rao.staff@mail.in", "staff"), 403},
        {"DELETE", pupilPath, {}, 403}}},
      {"admission::/students",
       {{"POST", members, login("asha.rao.register@mail.in", "student"), 200},
        {"POST", u"/api/erp/students"_s, admitted("Meera"), 200},
        {"POST", u"/api/erp/admissions"_s, Json{{"applicant_name", "Meera Rao"}, {"source", "walk_in"}, {"stage", "enrolled"}}, 200},
        {"POST", members, login("asha.rao.register.staff@mail.in", "staff"), 403}}},
      {"admission::/enquiries",
       {{"POST", members, login("asha.rao.enquiry@mail.in", "student"), 200},
        {"POST", u"/api/erp/students"_s, admitted("Ishaan"), 200}}},
      {"employee::/staff/add",
       {{"POST", members, login("ravi.das.add@mail.in", "staff"), 200},
        {"POST", members, login("ravi.das.pupil@mail.in", "student"), 403}}},
      {"employee::/staff",
       {{"GET", staffPath, {}, 200},
        {"POST", members, login("ravi.das.roll@mail.in", "staff"), 403},
        {"PATCH", sectionPath, Json{{"capacity", 60}}, 403},
        {"PATCH", sectionPath, classTeacher, 200}}},
      {"employee::/staff/exits",
       {{"GET", staffPath, {}, 200}, {"PATCH", staffPath, Json{{"status", "active"}}, 403}, {"PATCH", sectionPath, classTeacher, 403}}},
  };
  signIn("accountant");
  const QString staffId = staffIdOf(app->session().client);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_EQ(officeWithOnly(staffId, QString::fromLatin1(c.page)).size(), 1u);
    for (const Call &call : c.calls)
      EXPECT_EQ(statusOf(call.method, call.path, call.body), call.status)
          << call.method.toStdString() << ' ' << call.path.toStdString();
    // the roll's page reads the pay details its edit saves back; a page beside it does not
    const Json staff = run(app->session().client.fresh().get(staffPath));
    if (c.page == std::string("employee::/staff")) EXPECT_TRUE(staff["profile"].contains("payroll"));
    if (c.page == std::string("employee::/staff/exits")) EXPECT_FALSE(staff["profile"].contains("payroll"));
  }
}

// The pages that admit a pupil, each given alone, raise one bill: the admission fee of a pupil
// they admitted, once, for no more than its class's fee. Any other bill is refused and leaves no
// invoice; the fee office still raises any bill.
TEST_F(OfficeGrantsE2e, AnAdmissionPageAloneRaisesOnlyTheAdmissionFeeOfThePupilItAdmits) {
  enterDemoSchool("principal");
  ApiClient clerk(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  clerk.setToken(qs(run(clerk.post(u"/api/auth/login"_s,
                                   Json{{"email", ss(demoEmail("accountant"))}, {"password", ss(demoPassword())}}))["access_token"]));
  const Json membership = ApiClient::items(run(clerk.get(u"/api/tenancy/memberships/me"_s))).at(0);
  clerk.setToken(qs(run(clerk.postAs(u"/api/tenancy/context/switch"_s,
                                     Json{{"school_id", membership["school_id"]}, {"role", "accountant"}},
                                     clerk.token()))["access_token"]));
  const QString staffId = staffIdOf(clerk);
  const auto grantOnly = [&](const Json &pages) {
    run(client->put(u"/api/erp/settings/employee_privileges"_s,
                    Json{{"value", {{"employees", Json::array({Json{{"id", ss(staffId)}, {"granted", pages}}})}}}}));
  };
  // Class 3's admission fee is ₹13,000 in the demo's admission settings
  QString classId, sectionId;
  for (const Json &c : ApiClient::items(run(client->get(u"/api/erp/classes?limit=100"_s))))
    if (textOf(c["name"]) == u"Class 3"_s) classId = textOf(c["id"]);
  ASSERT_FALSE(classId.isEmpty());
  sectionId = textOf(ApiClient::items(run(client->get(u"/api/erp/sections?class_id="_s + classId + u"&limit=100"_s))).at(0)["id"]);
  const QString enrolled = textOf(ApiClient::items(run(client->get(u"/api/erp/students?limit=5"_s))).at(0)["id"]);
  const auto invoicesOf = [&](const QString &student) {
    return ApiClient::items(run(client->fresh().get(u"/api/payments/invoices?limit=100&student_id="_s + student))).size();
  };
  const auto bill = [](const QString &student, const char *title, double amount) {
    return Json{{"title", title}, {"amount", amount}, {"student_id", ss(student)}, {"student_name", "Asha Rao"}};
  };
  const auto raise = [&](const Json &body) {
    try {
      run(clerk.post(u"/api/payments/invoices"_s, body));
      return std::pair{201, QString()};
    } catch (const ApiError &e) {
      return std::pair{e.status, e.message};
    }
  };
  const auto refused = [&](const Json &body, int status) {
    const QString student = textOf(body["student_id"]);
    const size_t before = invoicesOf(student);
    const auto [got, sentence] = raise(body);
    EXPECT_EQ(got, status) << body.dump();
    EXPECT_FALSE(sentence.isEmpty());
    EXPECT_EQ(invoicesOf(student), before) << body.dump();
  };

  const struct {
    const char *page;
    bool enrol; // admitted through the register's Enrol, else through the new admission form's student
    const char *title;
    double fee;
  } cases[] = {
      {"admission::/admissions", true, "Admission Fee", 13000},
      {"admission::/enquiries", true, "Admission Fee (less ₹500 seat confirmation paid)", 12500},
      {"admission::/admissions/start", false, "Admission Fee", 13000},
      {"admission::/students", false, "Admission Fee", 13000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.page);
    grantOnly(Json::array({c.page}));
    QString pupil;
    if (c.enrol) {
      const Json row = run(client->post(u"/api/erp/admissions"_s, Json{{"applicant_name", "Asha Rao"},
                                                                       {"class_applied", "Class 3"},
                                                                       {"stage", "offer"}}));
      pupil = textOf(run(clerk.post(u"/api/erp/admissions/"_s + textOf(row["id"]) + u"/enroll"_s, Json::object()))["student_id"]);
    } else {
      pupil = textOf(run(clerk.post(u"/api/erp/students"_s,
                                    Json{{"first_name", "Asha"}, {"last_name", "Rao"}, {"section_id", ss(sectionId)}}))["id"]);
    }
    ASSERT_FALSE(pupil.isEmpty());
    // another bill, on a pupil of the roll or on the one just admitted, and a pupil it did not admit
    refused(bill(enrolled, "Tuition Fee — Term 3", 99999), 403);
    refused(bill(pupil, "Tuition Fee — Term 3", 100), 403);
    refused(bill(enrolled, "Admission Fee", 13000), 403);
    refused(bill(pupil, "Admission Fee", 13000.01), 422);
    EXPECT_EQ(raise(bill(pupil, c.title, c.fee)).first, 201);
    EXPECT_EQ(invoicesOf(pupil), 1u);
    refused(bill(pupil, "Admission Fee", 1), 409);
    // once the fee office cancels it, the pupil's admission fee is raised anew
    const Json raised = ApiClient::items(run(client->fresh().get(u"/api/payments/invoices?limit=100&student_id="_s + pupil))).at(0);
    run(client->patch(u"/api/payments/invoices/"_s + textOf(raised["id"]) + u"/cancel"_s, Json::object()));
    EXPECT_EQ(raise(bill(pupil, c.title, c.fee)).first, 201);
    refused(bill(pupil, "Admission Fee", 1), 409);
  }
  // the fee office raises any bill
  grantOnly(Json::array({"fees::/billing"}));
  EXPECT_EQ(raise(bill(enrolled, "Tuition Fee — Term 3", 99999)).first, 201);
}

// Every office page of the tree, given alone: the office menu offers it and its screen meets no
// refusal (the reads of the rows it picks from other pages included).
TEST_F(OfficeGrantsE2e, EveryOfficePageGivenAloneOpensWhole) {
  enterDemoSchool("principal");
  signIn("accountant");
  const QString staffId = staffIdOf(app->session().client);
  QStringList report;
  for (const TreeGroup &g : privilegeTree()) {
    if (g.section != TreeSection::office) continue;
    for (const TreePage &p : g.pages) {
      const std::vector<TreePage> office = officeWithOnly(staffId, p.id());
      ASSERT_NE(hub, nullptr);
      if (!pageForInstitution(p.path, false)) continue; // a college's
      if (office.empty()) {
        report << p.id() + u" is not offered"_s;
        continue;
      }
      const size_t from = recorder->seen.size();
      hub->openOffice(office[0]);
      settleReads();
      for (const QString &r : refusedSince(from))
        report << p.id() + u" -> "_s + r;
    }
  }
  EXPECT_EQ(report.join(u'\n').toStdString(), "");
}

TEST_F(OfficeGrantsE2e, EveryStaffRoleDecidesAStudentsLeave) {
  enterDemoSchool("parent");
  const QString child =
      textOf(ApiClient::items(run(client->get(u"/api/erp/guardians/me/children"_s))).at(0)["id"]);
  // days past the leave the seed gives the child a week from today, whichever day it runs
  const std::pair<const char *, int> deciders[] = {{"accountant", 14}, {"teacher", 21}};
  for (const auto &[role, ahead] : deciders) {
    SCOPED_TRACE(role);
    const std::string day = QDate::currentDate().addDays(ahead).toString(Qt::ISODate).toStdString();
    const Json filed =
        run(client->post(u"/api/erp/student-leave/mine"_s, Json{{"student_id", ss(child)},
                                                                {"leave_type", "family"},
                                                                {"from_date", day},
                                                                {"to_date", day},
                                                                {"reason", "A family wedding"}}));
    signIn(role);
    EXPECT_EQ(
        statusOf("PATCH", u"/api/erp/student-leave/"_s + textOf(filed["id"]), Json{{"status", "approved"}}),
        200);
  }
  // a family files leave and never decides it
  EXPECT_EQ(failureOf(client->patch(u"/api/erp/student-leave/0"_s, Json{{"status", "approved"}})).status,
            403);
}

// A report runs for the pages of its category: a teacher's results and registers, not the fee
// office's figures; the accountant's fee office, not the staff roll or the results.
TEST_F(OfficeGrantsE2e, AReportRunsForThePagesItsCategoryBelongsTo) {
  struct Case {
    const char *role, *report;
    int status;
  };
  const Case cases[] = {
      {"teacher", "fee_collection", 403},      {"teacher", "fee_receipts", 403},
      {"teacher", "staff_directory", 403},     {"teacher", "school_overview", 403},
      {"teacher", "attendance_by_class", 200}, {"teacher", "exam_averages", 200},
      {"accountant", "fee_collection", 200},   {"accountant", "staff_directory", 403},
      {"accountant", "exam_averages", 403},    {"principal", "fee_collection", 200},
      {"principal", "school_overview", 200},
  };
  const char *signedIn = nullptr;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.role) + ' ' + c.report);
    if (!signedIn || std::string(signedIn) != c.role) signIn(signedIn = c.role);
    EXPECT_EQ(statusOf("POST", u"/api/reports/generate"_s, Json{{"reportKey", c.report}}), c.status);
    EXPECT_EQ(statusOf("POST", u"/api/reports/export"_s, Json{{"reportKey", c.report}, {"format", "csv"}}),
              c.status);
  }
}

} // namespace

// Add Employee given alone saves the employee and makes it the class teacher its form names, on a
// second press when the first one's step did not go through; that step is the form's once, for the
// employee it made last: not again, not for an older employee, not for anyone else, and nothing
// else of a section.
TEST_F(OfficeGrantsE2e, AddEmployeeAloneMakesOnlyTheEmployeeItAddsAClassTeacher) {
  ASSERT_TRUE(openAlone(u"employee::/staff/add"_s));
  settings::EntityFormScreen *form = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    form = shell->findChild<settings::EntityFormScreen *>();
    return form && !form->options().value(u"classTeacherOf"_s).isEmpty();
  }));
  settleReads();
  const QString email = u"ravi.das.classteacher@mail.in"_s;
  const QString section = form->options().value(u"classTeacherOf"_s).first();
  const std::pair<const char *, Json> typed[] = {
      {"fullName", "Ravi Das"},         {"phone", "9876501234"},
      {"email", ss(email)},             {"department", ss(form->options().value(u"department"_s).value(0, u"Science"_s))},
      {"designation", "Teacher"},       {"joiningDate", "2026-06-01"},
      {"classTeacherOf", ss(section)}};
  for (const auto &[key, value] : typed) form->set(QString::fromLatin1(key), value);
  const auto addedStaff = [&] {
    QStringList out;
    for (const Json &st : run(forms::allPages(client->fresh(), u"/api/erp/staff"_s)))
      if (st.value("email", Json()) == Json(ss(email))) out << textOf(st["id"]);
    return out;
  };
  const auto sectionsTaught = [&](const QString &staff) {
    std::vector<Json> out;
    for (const Json &se : ApiClient::items(run(client->fresh().get(u"/api/erp/sections?limit=100"_s))))
      if (textOf(se["class_teacher_id"]) == staff) out.push_back(se);
    return out;
  };
  // the first press's class-teacher step is lost on the way
  recorder->dropOnce = [](const HttpRequest &q) {
    return q.method == "PATCH" && q.url.path().startsWith(u"/api/erp/sections/"_s);
  };
  run(form->submit());
  ASSERT_TRUE(form->error().has_value());
  EXPECT_TRUE(form->error()->contains(u"class teacher not set"_s)) << form->error()->toStdString();
  QStringList added = addedStaff();
  ASSERT_EQ(added.size(), 1);
  EXPECT_TRUE(sectionsTaught(added[0]).empty());
  clearLastSnack();
  run(form->submit());
  EXPECT_FALSE(form->error().has_value()) << form->error().value_or(QString()).toStdString();
  EXPECT_EQ(lastSnack().toStdString(), "Employee added");
  added = addedStaff();
  ASSERT_EQ(added.size(), 1);
  const std::vector<Json> taught = sectionsTaught(added[0]);
  ASSERT_EQ(taught.size(), 1u);

  // another section, a colleague the clerk did not add, another field
  QString otherSection, colleague;
  for (const Json &se : ApiClient::items(run(client->fresh().get(u"/api/erp/sections?limit=100"_s))))
    if (otherSection.isEmpty() && textOf(se["id"]) != textOf(taught[0]["id"])) otherSection = textOf(se["id"]);
  for (const Json &st : ApiClient::items(run(client->fresh().get(u"/api/erp/staff?limit=5"_s))))
    if (colleague.isEmpty() && textOf(st["id"]) != added[0]) colleague = textOf(st["id"]);
  ASSERT_FALSE(otherSection.isEmpty());
  ASSERT_FALSE(colleague.isEmpty());
  const QString sections = u"/api/erp/sections/"_s;
  const auto readBack = [](const Change &) { return u"/api/erp/sections?limit=100"_s; };
  expectChanges({{sections + otherSection, Json{{"class_teacher_id", ss(added[0])}}, 403},
                 {sections + otherSection, Json{{"class_teacher_id", ss(colleague)}}, 403},
                 {sections + textOf(taught[0]["id"]), Json{{"class_teacher_id", ss(colleague)}}, 403},
                 {sections + otherSection, Json{{"class_teacher_id", ss(added[0])}, {"capacity", 1}}, 403},
                 {sections + otherSection, Json{{"name", "Z"}}, 403}},
                readBack);
  // a newer employee: a refused write leaves its step to the form, which then uses it up
  const QString newer = textOf(run(app->session().client.post(
      u"/api/erp/staff"_s, Json{{"employee_no", "CT-2"}, {"first_name", "Asha"}, {"designation", "Teacher"}}))["id"]);
  ASSERT_FALSE(newer.isEmpty());
  expectChanges({{sections + otherSection, Json{{"class_teacher_id", ss(newer)}, {"capacity", 1}}, 403},
                 {sections + otherSection, Json{{"class_teacher_id", ss(added[0])}}, 403},
                 {sections + otherSection, Json{{"class_teacher_id", ss(newer)}}, 200},
                 {sections + textOf(taught[0]["id"]), Json{{"class_teacher_id", ss(newer)}}, 403}},
                readBack);
  EXPECT_EQ(sectionsTaught(newer).size(), 1u);
}

// Start Admission given alone admits the pupil and renumbers the section it admitted into, in
// name order; the same clerk changes nothing else of a pupil: not another section's rolls, not
// another field, not a roll out of that order.
TEST_F(OfficeGrantsE2e, StartAdmissionAloneRenumbersOnlyTheSectionItAdmitsInto) {
  enterDemoSchool("principal");
  QString classId;
  for (const Json &c : ApiClient::items(run(client->get(u"/api/erp/classes?limit=100"_s))))
    if (textOf(c["name"]) == u"Class 3"_s) classId = textOf(c["id"]);
  ASSERT_FALSE(classId.isEmpty());
  const Json section = ApiClient::items(run(client->get(u"/api/erp/sections?class_id="_s + classId + u"&limit=100"_s))).at(0);
  const QString sectionId = textOf(section["id"]);
  const auto roll = [&](const QString &id) {
    return run(forms::allStudents(client->fresh(), id));
  };
  const forms::Rows before = roll(sectionId);
  ASSERT_GE(before.size(), 2u);
  const auto key = [](const Json &p) { return QString(textOf(p["first_name"]) + u' ' + textOf(p["last_name"])).trimmed().toLower(); };
  const auto inNameOrder = [&](forms::Rows rows) {
    std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) { return key(a) < key(b); });
    return rows;
  };
  // a pupil of another section, and the roll its name order gives it there
  QString otherPupil, otherRoll;
  for (const Json &p : ApiClient::items(run(client->get(u"/api/erp/students?limit=100"_s))))
    if (otherPupil.isEmpty() && p.value("section_id", Json()).is_string() && textOf(p["section_id"]) != sectionId) {
      const forms::Rows there = inNameOrder(roll(textOf(p["section_id"])));
      for (size_t i = 0; i < there.size(); ++i)
        if (textOf(there[i]["id"]) == textOf(p["id"])) otherRoll = QString::number(i + 1);
      otherPupil = textOf(p["id"]);
    }
  ASSERT_FALSE(otherRoll.isEmpty());

  signIn("accountant");
  const std::vector<TreePage> office = officeWithOnly(staffIdOf(app->session().client), u"admission::/admissions/start"_s);
  ASSERT_EQ(office.size(), 1u);
  // the page's own form, as the hub's entity engine builds it for "/admissions/start"
  const EntityForm *startAdmission = entityFormFor(u"/admissions/start"_s);
  ASSERT_NE(startAdmission, nullptr);
  auto *form = new settings::EntityFormScreen(*startAdmission, std::nullopt, window);
  form->resize(window->size());
  form->show();
  ASSERT_TRUE(waitUntil([&] { return form->options().value(u"className"_s).contains(u"Class 3"_s); }));
  settleReads();
  // a name that sorts first moves every roll of the section on by one
  form->set(u"name"_s, "Aaban Rao");
  form->set(u"className"_s, "Class 3");
  const QString label = u"Section "_s + textOf(section["name"]);
  ASSERT_TRUE(waitUntil([&] { return form->options().value(u"section"_s).contains(label); }));
  form->set(u"section"_s, ss(label));
  run(form->submit());
  EXPECT_FALSE(form->error().has_value()) << form->error().value_or(QString()).toStdString();
  EXPECT_EQ(lastSnack().toStdString(), "Student admitted");

  const forms::Rows after = inNameOrder(roll(sectionId));
  ASSERT_EQ(after.size(), before.size() + 1);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(textOf(after[i]["roll_no"]).toStdString(), std::to_string(i + 1)) << key(after[i]).toStdString();

  // what the same clerk may not change, each left as it was
  const QString admitted = textOf(after[0]["id"]);
  const QString second = textOf(after[1]["id"]);
  const QString students = u"/api/erp/students/"_s;
  expectChanges({{students + otherPupil, Json{{"roll_no", ss(otherRoll)}}, 403},
                 {students + second, Json{{"first_name", "Zoya"}}, 403},
                 {students + second, Json{{"roll_no", "2"}, {"status", "inactive"}}, 403},
                 {students + admitted, Json{{"profile", {{"remarks", "moved"}}}}, 403},
                 {students + second, Json{{"roll_no", "1"}}, 422},
                 {students + second, Json{{"roll_no", "02"}}, 422},
                 {students + second, Json{{"roll_no", "2"}}, 200}},
                [](const Change &c) { return c.path; });
}

// The staff roll given alone offers its "+", whose Add Employee the service refuses (the roll
// reads and edits staff, only the Add Staff page adds them): the form reads the refusal's own
// sentence, whether or not a login was asked for, keeps what was typed and adds no one.
TEST_F(OfficeGrantsE2e, TheStaffRollAloneOffersAddEmployeeAndSaysTheRefusal) {
  ASSERT_TRUE(openAlone(u"employee::/staff"_s));
  records::DatasetScreen *roll = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    roll = shell->findChild<records::DatasetScreen *>();
    return roll && roll->createButton() && roll->createButton()->isVisible();
  }));
  roll->createButton()->click();
  settings::EntityFormScreen *form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = shell->findChild<settings::EntityFormScreen *>()) != nullptr; }));
  settleReads();
  const QString email = u"meena.iyer.roll@mail.in"_s;
  const auto employees = [&] {
    int n = 0;
    for (const Json &s : run(forms::allPages(client->fresh(), u"/api/erp/staff"_s)))
      if (s.value("email", Json()) == Json(ss(email))) ++n;
    return n;
  };
  for (const bool login : {true, false}) {
    SCOPED_TRACE(login ? "with a login" : "without a login");
    const std::pair<const char *, Json> typed[] = {
        {"fullName", "Meena Iyer"}, {"phone", "9876501299"},       {"email", ss(email)},
        {"designation", "Teacher"}, {"joiningDate", "2026-06-01"}, {"enableLogin", login},
        {"department", ss(form->options().value(u"department"_s).value(0, u"Science"_s))}};
    for (const auto &[key, value] : typed) form->set(QString::fromLatin1(key), value);
    run(form->submit());
    EXPECT_EQ(form->error(), ApiError::forbidden);
    EXPECT_EQ(form->values().value("fullName", Json()), "Meena Iyer");
    EXPECT_EQ(form->values().value("joiningDate", Json()), "2026-06-01");
    EXPECT_EQ(employees(), 0);
  }
}
