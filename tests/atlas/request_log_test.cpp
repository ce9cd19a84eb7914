// The rows of the requests the atlas's pages sent, matched to the stand-in's routes and checked
// against their rules both ways.
#include "request_log.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::atlas;
using namespace Qt::StringLiterals;

namespace {

// A few routes as the stand-in's --routes prints them, in its order.
std::vector<RouteRow> table() {
  return routeRows(Json::parse(R"([
    {"method":"GET","pattern":"/api/erp/students","rule":"school staff","page":"","who":"POT"},
    {"method":"POST","pattern":"/api/erp/exams/publish","rule":"school desk exam /exams","page":"exam::/exams","who":"POT"},
    {"method":"POST","pattern":"/api/erp/exams","rule":"school desk exam /exams","page":"exam::/exams","who":"POT"},
    {"method":"PATCH","pattern":"/api/erp/exams/{}","rule":"school desk exam /exams","page":"exam::/exams","who":"POT"},
    {"method":"POST","pattern":"/api/erp/announcements","rule":"school desk /announcements","page":"/announcements","who":"POT"},
    {"method":"POST","pattern":"/api/payments/refunds","rule":"school office fees /fees/refunds","page":"fees::/fees/refunds","who":"PO"},
    {"method":"POST","pattern":"/api/erp/audit/clear","rule":"school office /audit","page":"/audit","who":"PO"},
    {"method":"PATCH","pattern":"/api/erp/records/{}/{}","rule":"school members","page":"","who":"POTSG"},
    {"method":"POST","pattern":"/api/auth/logout","rule":"account anyone","page":"","who":""}
  ])"));
}

QString account(const char *name, char letter, const char *grants = "*") {
  return u"account\t"_s + QLatin1String(name) + u'\t' + QLatin1Char(letter) + u'\t' + QLatin1String(grants);
}
QString request(const char *name, const char *method, const char *route, const char *answer = "200") {
  return u"request\t"_s + QLatin1String(name) + u"\t/page\t"_s + QLatin1String(method) + u'\t' +
         QLatin1String(route) + u'\t' + QLatin1String(answer);
}

TEST(RequestLog, APathIsNamedByTheFirstRouteOfItsMethodThatServesIt) {
  const std::vector<RouteRow> routes = table();
  const std::pair<const char *, const char *> cases[][2] = {
      {{"POST", "/api/erp/exams/publish"}, {"/api/erp/exams/publish", nullptr}},
      {{"PATCH", "/api/erp/exams/e-17"}, {"/api/erp/exams/{}", nullptr}},
      {{"PATCH", "/api/erp/records/diary/d-1"}, {"/api/erp/records/{}/{}", nullptr}},
      {{"GET", "/api/erp/exams/e-17"}, {"", nullptr}},     // no GET of that path
      {{"PATCH", "/api/erp/exams/e-17/x"}, {"", nullptr}}, // one segment too many
      {{"PATCH", "/api/erp/exams//"}, {"", nullptr}},      // an empty id is none
  };
  for (const auto &c : cases)
    EXPECT_EQ(routeOf(routes, QLatin1String(c[0].first), QLatin1String(c[0].second)),
              QLatin1String(c[1].first))
        << c[0].second;
}

TEST(RequestLog, TheRuleLetsInTheRoleItNamesAndTheStaffItsGrantsGive) {
  const std::vector<RouteRow> r = table();
  const RouteRow &desk = r[2], &deskOfNoTree = r[4], &fees = r[5], &principals = r[6], &open = r[8];
  const std::optional<QStringList> everything, none = QStringList(), examTree = QStringList{u"exam"_s},
                                               refundsPage = QStringList{u"fees::/fees/refunds"_s},
                                               otherFeesPage = QStringList{u"fees::/billing"_s};
  struct Case {
    const RouteRow &route;
    char letter;
    std::optional<QStringList> grants;
    bool in;
  } cases[] = {
      {desk, 'T', none, true},
      {desk, 'S', none, false},
      {fees, 'T', none, false},
      {fees, 'P', none, true},
      {desk, 'O', examTree, true},
      {desk, 'O', refundsPage, false},
      {fees, 'O', refundsPage, true},
      {fees, 'O', otherFeesPage, false},
      {fees, 'O', QStringList{u"fees"_s}, true},
      {fees, 'O', everything, true},
      {principals, 'O', refundsPage, false},
      {principals, 'O', everything, true},
      {deskOfNoTree, 'O', none, true},
      {open, 'G', none, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ruleAdmits(c.route, QLatin1Char(c.letter), c.grants), c.in)
        << c.route.name().toStdString() << " as " << c.letter << " with "
        << (c.grants ? c.grants->join(u',').toStdString() : "*");
}

TEST(RequestLog, ARequestOfAnOfferedPageIsTheAccountsByTheRuleAndByTheAnswer) {
  const QStringList lines{account("principal", 'P'),
                          account("teacher", 'T'),
                          account("clerk", 'O', "fees::/fees/refunds"),
                          request("teacher", "GET", "/api/erp/students"),
                          request("teacher", "POST", "/api/erp/exams", "held"),
                          request("teacher", "PATCH", "/api/erp/exams/{}", "403"), // refused by its handler
                          request("teacher", "POST", "/api/payments/refunds", "held"), // the rule refuses it
                          request("clerk", "POST", "/api/payments/refunds", "held"),
                          request("clerk", "GET", "/api/erp/students", "401"),
                          request("teacher", "GET", "no route: /api/erp/nothing", "404")};
  const QStringList exceptions{u"teacher POST /api/erp/exams/publish reason"_s,
                               u"teacher POST /api/erp/announcements reason"_s};
  const QStringList faults = oracleFaults(table(), lines, exceptions);
  const QStringList expected{
      u"teacher on /page: PATCH /api/erp/exams/{}: the stand-in answered 403"_s,
      u"teacher on /page: POST /api/payments/refunds: the route's rule (school office fees /fees/refunds) refuses the account"_s,
      u"clerk on /page: GET /api/erp/students: the stand-in answered 401"_s,
      u"teacher on /page: GET no route: /api/erp/nothing: no route of the stand-in serves it"_s,
  };
  EXPECT_EQ(faults, expected) << faults.join(u'\n').toStdString();
}

TEST(RequestLog, AWriteOpenToARoleIsSentByOneOfItsPagesOrExcused) {
  const QStringList lines{account("principal", 'P'),
                          account("teacher", 'T'),
                          account("college-teacher", 'T'),
                          account("student", 'S'),
                          account("clerk", 'O', "fees::/fees/refunds"),
                          request("teacher", "POST", "/api/erp/exams", "held"),
                          request("college-teacher", "PATCH", "/api/erp/exams/{}", "200"),
                          request("clerk", "POST", "/api/payments/refunds", "held")};
  // the principal and the office staff are not asked; the teachers' pages between them
  // send all but the publication and the announcement; what a handler narrows (the records'
  // write, open to every member) is the handler's to keep
  const auto faultsWith = [&](QStringList exceptions) { return oracleFaults(table(), lines, exceptions); };
  QStringList faults = faultsWith({});
  EXPECT_EQ(
      faults,
      (QStringList{
          u"POST /api/erp/exams/publish is open to the teacher (school desk exam /exams), whose pages never send it"_s,
          u"POST /api/erp/announcements is open to the teacher (school desk /announcements), whose pages never send it"_s,
      }))
      << faults.join(u'\n').toStdString();

  const QStringList excused{
      u"teacher POST /api/erp/exams/publish the desk's Publish"_s,
      u"teacher POST /api/erp/announcements the notice board's Post"_s,
      u"parent POST /api/erp/announcements a role these runs did not sign in: not asked"_s};
  EXPECT_TRUE(faultsWith(excused).isEmpty()) << faultsWith(excused).join(u'\n').toStdString();

  // an exception a page's write makes needless, one of a write the role is not let in, one without its reason
  faults = faultsWith(excused + QStringList{u"teacher POST /api/erp/exams sent anyway"_s,
                                            u"student POST /api/erp/exams not its own"_s,
                                            u"teacher POST /api/erp/exams/publish"_s});
  EXPECT_EQ(
      faults,
      (QStringList{
          u"the exception \"teacher POST /api/erp/exams/publish\" needs a role, a method, a route and its reason"_s,
          u"the exception \"student POST /api/erp/exams not its own\" is not needed: a page sends it, or the route does not let the student in"_s,
          u"the exception \"teacher POST /api/erp/exams sent anyway\" is not needed: a page sends it, or the route does not let the teacher in"_s,
      }))
      << faults.join(u'\n').toStdString();
}

} // namespace

namespace {

QString onPage(const char *name, const char *page, const char *method, const char *route) {
  return u"request\t"_s + QLatin1String(name) + u'\t' + QLatin1String(page) + u'\t' + QLatin1String(method) +
         u'\t' + QLatin1String(route) + u"\t200"_s;
}

// The page table names each write's page: a page offered to an account whose writes its role or
// grants refuse shows though its main button was never pressed.
TEST(RequestLog, NoPageOfferedIsOneWhoseWritesTheAccountIsRefused) {
  const QStringList lines{account("clerk", 'O', "fees::/fees/refunds"), account("student", 'S'),
                          // the staff desk's exams page and the office's refunds page, read
                          onPage("clerk", "/exams", "GET", "/api/erp/students"),
                          onPage("clerk", "office:/fees/refunds", "GET", "/api/erp/students"),
                          // a family's page of the same href is a screen of its own
                          onPage("student", "/exams", "POST", "/api/auth/logout")};
  EXPECT_EQ(oracleFaults(table(), lines, {}),
            QStringList{
                u"clerk is offered /exams, whose writes it is refused: POST /api/erp/exams/publish (school desk "
                u"exam /exams), POST /api/erp/exams (school desk exam /exams), PATCH /api/erp/exams/{} (school "
                u"desk exam /exams)"_s});
  EXPECT_TRUE(oracleFaults(table(), lines,
                           {u"clerk page /exams the school keeps no grant of the clerk's designation"_s})
                  .isEmpty());
  // the refunds page given to the clerk, once it is not offered /exams, needs no exception
  const QStringList refundsOnly{lines[0], lines[1], lines[3], lines[4]};
  EXPECT_EQ(
      oracleFaults(table(), refundsOnly, {u"clerk page /exams the school keeps no grant"_s}),
      QStringList{
          u"the exception \"clerk page /exams the school keeps no grant\" is not needed: a page sends it, "
          u"or the route does not let the clerk in"_s});
}

} // namespace
