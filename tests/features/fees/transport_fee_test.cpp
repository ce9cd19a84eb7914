// Transport fees: the fee types offered, the rows shown per session and search, the sheet's
// checks and saved data, and the fee item kept in step on edit and delete (failures reported).
#include "core/records/options.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "features/fees/transport_fee_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::fees {
namespace {

using test::FakeTransport;
using test::run;
using test::settle;

// Gives rows the same id-and-data shape in the rule tests and in the scripted server's replies, so
// both feed the code one kind of record.
Json row(const char *id, Json data) { return Json{{"id", id}, {"data", std::move(data)}}; }

// Reduces rows to their ids, so one comparison checks both which rows came back and in what order.
// Each row passed in needs a text id, because the value is read as a string without a fallback.
QStringList ids(const std::vector<Json> &rows) {
  QStringList out;
  for (const Json &r : rows) out << qs(r["id"].get<std::string>());
  return out;
}

TEST(TransportFeeRules, FeeTypesRowsShownAndItemName) {
  // t2 is switched off, t4 has an empty name and t5 has no data, so none of them is offered. Bus
  // Fee and Van Fee are offered even with no records at all, and Bus Fee still appears once here
  // although t3 names it too.
  const std::vector<Json> types{row("t1", {{"name", "AC Bus Fee"}}), row("t2", {{"name", "Shuttle"}, {"enabled", false}}),
                                row("t3", {{"name", "Bus Fee"}}), row("t4", {{"name", ""}}), Json{{"id", "t5"}}};
  EXPECT_EQ(transportFeeTypes(types), (QStringList{u"AC Bus Fee"_s, u"Bus Fee"_s, u"Van Fee"_s}));
  EXPECT_EQ(transportFeeTypes({}), (QStringList{u"Bus Fee"_s, u"Van Fee"_s}));

  // Row c has no session and f has no data. Both count as belonging to whichever session is
  // chosen, so a filter on 2026-27 drops b alone.
  const std::vector<Json> rows{
      row("a", {{"session", "2026-27"}, {"route", "Route 1"}, {"stoppage", "Gate 2"}, {"feeType", "Bus Fee"}}),
      row("b", {{"session", "2025-26"}, {"route", "Route 1"}, {"stoppage", "Gate 2"}, {"feeType", "Van Fee"}}),
      row("c", {{"route", "Vanivilas Road"}, {"stoppage", "Circle"}, {"feeType", "Bus Fee"}}),
      row("d", {{"session", "2026-27"}, {"route", "Route 2"}, {"stoppage", "VAN stand"}, {"feeType", "Bus Fee"}}),
      row("e", {{"session", "2026-27"}, {"route", "Route 3"}, {"stoppage", "Market"}, {"feeType", "Van Fee"}}),
      Json{{"id", "f"}}};
  EXPECT_EQ(ids(shownTransportFees(rows, u"2026-27"_s, {})), (QStringList{u"a"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}));
  EXPECT_EQ(ids(shownTransportFees(rows, {}, {})).size(), 6);
  // The search is trimmed and ignores case. It finds c by its route (Vanivilas), d by its stoppage
  // (VAN stand) and e by its fee type; f has no text to match and drops out.
  EXPECT_EQ(ids(shownTransportFees(rows, u"2026-27"_s, u"  van "_s)), (QStringList{u"c"_s, u"d"_s, u"e"_s}));
  // Session and search must both hold: d and e match the text but belong to 2026-27, while c
  // passes because it has no session.
  EXPECT_EQ(ids(shownTransportFees(rows, u"2025-26"_s, u"van"_s)), (QStringList{u"b"_s, u"c"_s}));

  EXPECT_EQ(transportFeeItemName(Json{{"feeType", "Bus Fee"}, {"route", "R1"}, {"stoppage", "Gate 2"}}), u"Bus Fee — R1 / Gate 2");
  // Missing fields become empty text and the separators stay, so the name keeps its shape.
  EXPECT_EQ(transportFeeItemName(Json::object()), u" —  / ");
  // A distance of 0 is left out, and a row without an enabled key reads as Enabled. The next case
  // has no fee type and so starts straight at the amount, with no stray separator; its feeItemId
  // adds Applied.
  EXPECT_EQ(transportFeeDetail(Json{{"feeType", "Bus Fee"}, {"amount", 12500}, {"distance", 0}}), u"Bus Fee · ₹12500 · Enabled");
  EXPECT_EQ(transportFeeDetail(Json{{"amount", 900.5}, {"distance", 7.5}, {"enabled", false}, {"feeItemId", "fi"}}),
            u"₹900.5 · 7.5 km · Disabled · Applied");
  EXPECT_EQ(transportFeeDetail(Json::object()), u"₹0 · Enabled");
}

TEST(TransportFeeRules, SheetChecksInOrderAndSavedData) {
  struct Case {
    TransportFeeInput in;
    std::optional<QString> problem;
  };
  // Inputs are fee type, route, stoppage, distance and amount. A distance may be empty or 0, so
  // the case with 0 for both reports the amount. Digit grouping and a currency sign are refused,
  // the twenty-zero amount gets the limit message instead of the general one, and spaces around a
  // number are accepted.
  const std::vector<Case> cases{
      {{{}, u"R"_s, u"S"_s, {}, u"10"_s}, u"Fee type is required"_s},
      {{u"Bus Fee"_s, {}, u"S"_s, {}, u"10"_s}, u"Route is required"_s},
      {{u"Bus Fee"_s, u"R"_s, u"   "_s, {}, u"10"_s}, u"Stoppage / area is required"_s},
      {{u"Bus Fee"_s, u"R"_s, u"S"_s, u"12 km"_s, u"10"_s}, u"Distance must be a positive number"_s},
      {{u"Bus Fee"_s, u"R"_s, u"S"_s, u"-1"_s, u"10"_s}, u"Distance must be a positive number"_s},
      {{u"Bus Fee"_s, u"R"_s, u"S"_s, u"0"_s, u"0"_s}, u"Enter a valid amount"_s},
      {{u"Bus Fee"_s, u"R"_s, u"S"_s, {}, u"-5"_s}, u"Enter a valid amount"_s},
      {{u"Bus Fee"_s, u"R"_s, u"S"_s, {}, u"1,500"_s}, u"Enter a valid amount"_s},
      {{u"Bus Fee"_s, u"R"_s, u"S"_s, {}, u"100000000000000000000"_s}, u"Amount must be less than ₹1,00,00,00,00,00,000"_s},
      {{u"Bus Fee"_s, u"R"_s, u"S"_s, {}, u"₹1500"_s}, u"Enter a valid amount"_s},
      {{u"Bus Fee"_s, u"R"_s, u"S"_s, {}, u"abc"_s}, u"Enter a valid amount"_s},
      {{u"Bus Fee"_s, u"R"_s, u"S"_s, u" 0 "_s, u" 1500.50 "_s}, std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(transportFeeProblem(c.in), c.problem) << c.in.amount.toStdString();

  // Two routes share the name R1, one stop is listed twice and another has no name, and the first
  // id is a number. These feed the checks on duplicates and on the saved routeId.
  const std::vector<Json> routes{Json{{"id", 7}, {"name", "R1"}, {"stops", {{{"name", "Gate 2"}}, {{"name", "Gate 2"}}, {{"x", 1}}}}},
                                 Json{{"id", "r2"}, {"name", "R1"}}};
  EXPECT_EQ(transportRouteNames(routes), QStringList{u"R1"_s});
  // The repeated Gate 2 is listed once, and the stop without a name stays as an empty entry.
  EXPECT_EQ(transportStops(routes, u"R1"_s), (QStringList{u"Gate 2"_s, u""_s}));
  EXPECT_TRUE(transportStops(routes, u"R9"_s).isEmpty());
  // feeItemId and note are not fields of the sheet, so they must survive a save. Losing feeItemId
  // would cut the row's link to its fee item.
  const Json old{{"feeItemId", "fi-1"}, {"note", "kept"}, {"amount", 1}};
  const Json data = transportFeeRowData(old, {u"Bus Fee"_s, u"R1"_s, u" Gate 2 "_s, u""_s, u"1500.5"_s, false}, u"2026-27"_s, routes);
  // The typed stoppage is trimmed, the empty distance is stored as 0, and the route's numeric id 7
  // is stored as the text "7".
  EXPECT_EQ(data, (Json{{"feeItemId", "fi-1"}, {"note", "kept"}, {"amount", 1500.5}, {"session", "2026-27"}, {"feeType", "Bus Fee"},
                        {"route", "R1"}, {"routeId", "7"}, {"stoppage", "Gate 2"}, {"distance", 0}, {"enabled", false}}));
  // A route name that matches no loaded route still saves, with an empty routeId rather than a
  // missing or null one.
  EXPECT_EQ(transportFeeRowData({}, {u"Van Fee"_s, u"Elsewhere"_s, u"X"_s, u"3"_s, u"800"_s, true}, {}, routes)["routeId"], "");
}

// Runs the real screen against a scripted server. The handler reads the three flags when a request
// arrives, so a test can change an outcome between two steps without installing a new handler.
struct TransportScreen : ::testing::Test {
  test::ScopedWindow sw;
  bool itemUpdateFails = false;
  bool rowDeleteFails = false;
  // Set by the fee item's DELETE. From then on the list serves row a with an empty feeItemId, so a
  // reload shows the row without its link.
  bool itemGone = false;
  void SetUp() override {
    // Options and the last snack live outside the fixture, so what an earlier test left there
    // could otherwise be taken for this test's result.
    Options::instance().clear();
    clearLastSnack();
    sw.signIn(1, "principal");
    sw.window.show();
    // A copy taken before the handler is replaced. Calling sw.fake->handler from inside the new
    // one would call itself without end.
    auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> test::Scripted {
      const QString path = FakeTransport::pathOf(r);
      auto json = [](int status, const Json &j) { return test::Scripted{status, QByteArray::fromStdString(j.dump())}; };
      // The year marked is_current is the session the screen opens on, here 2026-27.
      if (path.startsWith(u"/api/erp/academic-years"_s))
        return json(200, {{"items", {{{"name", "2025-26"}}, {{"name", "2026-27"}, {"is_current", true}}}}});
      if (path == u"/api/erp/records/fee-transport-fee?limit=100&offset=0"_s)
        return json(200, {{"items",
                           {row("a", {{"session", "2026-27"}, {"route", "R1"}, {"stoppage", "Gate 2"}, {"feeType", "Bus Fee"},
                                      {"amount", 900}, {"feeItemId", itemGone ? "" : "fi-1"}}),
                            row("b", {{"session", "2025-26"}, {"route", "R2"}, {"stoppage", "Old"}, {"feeType", "Retired Fee"}})}}});
      if (path == u"/api/erp/records/fee-transport-fee-type?limit=100&offset=0"_s)
        return json(200, {{"items", {row("t", {{"name", "AC Bus Fee"}})}}});
      if (path == u"/api/erp/transport/routes"_s)
        return json(200, {{"items", {{{"id", "r1"}, {"name", "R1"}, {"stops", {{{"name", "Gate 2"}}, {{"name", "Gate 3"}}}}},
                                     {{"id", "r2"}, {"name", "R2"}}}}});
      if (path == u"/api/payments/fee-items/fi-1"_s && r.method == "PATCH")
        return itemUpdateFails ? json(500, {{"detail", "Payments are down"}}) : json(200, Json::object());
      if (path == u"/api/payments/fee-items/fi-1"_s && r.method == "DELETE") {
        itemGone = true;
        return json(200, Json::object());
      }
      if (path.startsWith(u"/api/erp/records/fee-transport-fee/"_s) && r.method == "DELETE")
        return rowDeleteFails ? json(503, {{"detail", "Records are down"}}) : json(200, Json::object());
      // Answers the remaining record requests, such as saves. This prefix also matches the list,
      // the fee-type list and the row DELETE, so it must stay below those checks or it would
      // answer them with a single row.
      if (path.startsWith(u"/api/erp/records/fee-transport-fee"_s)) return json(200, row("n", Json::object()));
      return base(r);
    };
  }
  // Polls until rows or an error arrive, for at most 100 rounds, so a load that brings neither
  // cannot hang the test. The window is the screen's parent and deletes it.
  TransportFeeScreen *open() {
    auto *s = new TransportFeeScreen(&sw.window);
    s->resize(800, 600);
    s->show();
    for (int i = 0; i < 100 && s->rows().empty() && !s->error(); ++i) settle(2);
    return s;
  }
  static QDialog *visible(const QString &name) {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
    // A dialog embedded in another window is not a top-level widget, so the whole widget list is
    // searched as a second step.
    for (QWidget *w : QApplication::allWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
  }
  // Returns null when the dialog has not appeared after 100 rounds, so callers assert on the
  // result before using it.
  static QDialog *waitFor(const QString &name) {
    for (int i = 0; i < 100 && !visible(name); ++i) settle(2);
    return visible(name);
  }
  // Keeps going after a match so that the latest request wins; null means none was sent. The
  // pointer refers into the recorded requests, so read it before causing more.
  const HttpRequest *last(const QByteArray &method, const QString &prefix) const {
    const HttpRequest *out = nullptr;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r).startsWith(prefix)) out = &r;
    return out;
  }
};

TEST_F(TransportScreen, LoadsTheCurrentSessionAndFiltersWithoutReading) {
  TransportFeeScreen *s = open();
  ASSERT_FALSE(s->error()) << s->error()->toStdString();
  EXPECT_EQ(s->session(), u"2026-27");
  EXPECT_EQ(s->feeTypes(), (QStringList{u"AC Bus Fee"_s, u"Bus Fee"_s, u"Van Fee"_s}));
  EXPECT_EQ(ids(s->shown()), QStringList{u"a"_s});
  // The request count taken here must not move when the session changes.
  const int reads = int(sw.fake->requests.size());
  s->chooseSession(u"2025-26"_s);
  EXPECT_EQ(ids(s->shown()), QStringList{u"b"_s});
  EXPECT_EQ(int(sw.fake->requests.size()), reads); // filters work on the loaded rows
  run(s->reload());
  EXPECT_EQ(s->session(), u"2025-26"); // a later load keeps the user's choice
  s->setSearch(u"nothing like it"_s);
  EXPECT_TRUE(s->shown().empty());
  bool empty = false;
  // The message may sit in any of the screen's notes, so the loop collects a match over all of
  // them.
  for (Note *n : s->findChildren<Note *>()) empty = empty || n->text() == u"No transport fees for this session.";
  EXPECT_TRUE(empty);
}

TEST_F(TransportScreen, EditingKeepsOldChoicesAndReportsAFailedFeeItemUpdate) {
  TransportFeeScreen *s = open();
  s->chooseSession(u"2025-26"_s);
  // The edit is held unfinished while its sheet is open. Running it to the end here would wait for
  // a sheet that nothing has closed yet.
  auto editing = s->edit(s->shown().front()); // fee type and route no longer offered
  auto *sheet = qobject_cast<TransportFeeSheet *>(waitFor(u"transportFeeSheet"_s));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<QComboBox *>(u"transportFeeType"_s)->currentText(), u"Retired Fee");
  EXPECT_EQ(sheet->findChild<QComboBox *>(u"transportFeeRoute"_s)->currentText(), u"R2");
  EXPECT_TRUE(sheet->stopChoices().isEmpty()); // a route without stops is typed
  EXPECT_EQ(sheet->findChild<QLineEdit *>(u"transportFeeStopText"_s)->text(), u"Old");
  auto *route = sheet->findChild<QComboBox *>(u"transportFeeRoute"_s);
  route->setCurrentIndex(0);
  // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the test sends the
  // signal itself to trigger the route change.
  Q_EMIT route->activated(0);
  EXPECT_EQ(sheet->stopChoices(), (QStringList{u"Gate 2"_s, u"Gate 3"_s}));
  EXPECT_EQ(sheet->input().stoppage, u""); // another route empties the stoppage
  // The sheet has to close before the edit is run, since the edit ends with it.
  sheet->reject();
  run(std::move(editing));

  itemUpdateFails = true;
  s->chooseSession(u"2026-27"_s);
  // Row a is linked to fi-1, so saving it also updates that fee item, which the flag now makes
  // fail.
  auto again = s->edit(s->shown().front());
  sheet = qobject_cast<TransportFeeSheet *>(waitFor(u"transportFeeSheet"_s));
  ASSERT_TRUE(sheet);
  sheet->findChild<QLineEdit *>(u"transportFeeAmount"_s)->setText(u"950"_s);
  run(sheet->submitForm());
  run(std::move(again));
  const HttpRequest *item = last("PATCH", u"/api/payments/fee-items/fi-1"_s);
  ASSERT_TRUE(item);
  EXPECT_EQ(FakeTransport::bodyOf(*item), (Json{{"name", "Bus Fee — R1 / Gate 2"}, {"amount", 950}, {"is_active", true}}));
  const HttpRequest *patch = last("PATCH", u"/api/erp/records/fee-transport-fee/a"_s);
  ASSERT_TRUE(patch);
  // The row is saved with its link intact although the fee item's update failed, so a later edit
  // can still reach the item.
  EXPECT_EQ(FakeTransport::bodyOf(*patch)["data"]["feeItemId"], "fi-1");
  EXPECT_EQ(lastSnack(), u"Transport fee updated, but its fee item was not: Payments are down");
}

TEST_F(TransportScreen, ADeleteStoppedHalfWaySaysSoAndARetryFinishesIt) {
  TransportFeeScreen *s = open();
  // The fee item is deleted before the row, so a failing row DELETE leaves the item gone and the
  // row in place.
  rowDeleteFails = true;
  auto removing = s->remove(s->shown().front());
  QDialog *ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  run(std::move(removing));
  EXPECT_EQ(lastSnack(), u"Its fee item was removed, but the transport fee was not: Records are down");
  EXPECT_EQ(sw.fake->count("DELETE", u"/api/payments/fee-items/fi-1"_s), 1);

  rowDeleteFails = false;
  itemGone = false; // the screen still holds the link; the server answers that item no longer exists
  sw.fake->reply("DELETE", u"/api/payments/fee-items/fi-1"_s, 404, Json{{"detail", "Not found"}});
  auto retry = s->remove(s->shown().front());
  ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  run(std::move(retry));
  // A fee item that is already gone must not block the row's own delete, or a delete stopped half
  // way could not be completed.
  EXPECT_EQ(lastSnack(), u"Transport fee deleted");
}

} // namespace
} // namespace kavrel::fees
