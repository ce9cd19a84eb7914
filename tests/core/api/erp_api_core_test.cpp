// Whole-list paging, the memo of classes and subjects, the school hours and settings reads.
#include "erp_fixture.h"

#include "support/fake_transport.h"

#include <QFuture>
#include <functional>
#include <QPromise>
#include <qcoro6/qcoro/qcorofuture.h>

using namespace kavrel;
using namespace kavrel::test;
using namespace std::chrono_literals;

namespace {

// Holds every reply until the test answers it, in any order.
class GatedTransport : public HttpTransport {
public:
  // A request as the test sees it. The promise is shared because the suspended send and this list
  // both hold it, and either may let go first.
  struct Pending {
    QString path;
    std::shared_ptr<QPromise<HttpReply>> promise;
  };

  // Each call waits on a future of its own, which is what lets replies be given in an order other
  // than that of sending.
  QCoro::Task<HttpReply> send(HttpRequest request) override {
    auto promise = std::make_shared<QPromise<HttpReply>>();
    promise->start();
    QFuture<HttpReply> future = promise->future();
    // The entry must be added before the first suspension; otherwise the sender would wait on a
    // promise that the test has no way to reach.
    pending.append({wirePath(request), promise});
    co_await qCoro(future).waitForFinished();
    co_return future.result();
  }
  // This is not a coroutine, so the error is thrown by the call itself and not when a task is
  // awaited. A read that tried to stream here would fail at once instead of hanging.
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest) override { throw TransportError(false); }

  // Completes one request. The result has to be added before finish, because finishing resumes the
  // sender, which reads it straight away. Settling at the end lets the resumed code run on, so
  // tests can look for follow-up requests as soon as this returns. Each index can be answered
  // once.
  void answer(int index, const Json &body, int status = 200) {
    pending[index].promise->addResult(HttpReply{status, QByteArray::fromStdString(body.dump())});
    pending[index].promise->finish();
    settle();
  }

  // Entries are only appended and stay after being answered, so an index is the position in
  // sending order, and the size counts all requests so far.
  QList<Pending> pending;
};

// Builds one list reply. With nullopt the reply has no meta at all, while a JSON null gives a meta
// whose pages member is null; the paging tests treat these as separate cases.
Json page(std::initializer_list<const char *> ids, std::optional<Json> pages) {
  Json items = Json::array();
  for (const char *id : ids)
    items.push_back(Json{{"id", id}});
  Json reply{{"items", items}};
  if (pages) reply["meta"] = Json{{"pages", *pages}};
  return reply;
}

QStringList idsOf(const ErpApi::List &rows) {
  QStringList out;
  for (const Json &r : rows)
    out << strOf(r, "id");
  return out;
}

} // namespace

TEST(ErpPaging, LaterPagesGoTogetherAndComeBackInOffsetOrder) {
  // The clear is static, so what it drops is not tied to one ErpApi object. A test that builds its
  // own objects clears first to start without lists from an earlier test.
  ErpApi::clearCache();
  auto gated = std::make_shared<GatedTransport>();
  ApiClient client(gated);
  ErpApi erp(client);

  auto task = erp.allPages(u"/api/erp/sections?class_id=c1"_s);
  settle();
  ASSERT_EQ(gated->pending.size(), 1);
  // This path already has a query, so the paging parameters join it with an ampersand; a path
  // without one gets a question mark, as in the tests below.
  EXPECT_EQ(gated->pending[0].path, u"/api/erp/sections?class_id=c1&limit=100&offset=0"_s);
  gated->answer(0, page({"a"}, 3));
  // both later pages are asked for before either answers
  ASSERT_EQ(gated->pending.size(), 3);
  EXPECT_EQ(gated->pending[1].path, u"/api/erp/sections?class_id=c1&limit=100&offset=100"_s);
  EXPECT_EQ(gated->pending[2].path, u"/api/erp/sections?class_id=c1&limit=100&offset=200"_s);
  // The third page is answered before the second. Rows joined in order of arrival would read a, c,
  // b.
  gated->answer(2, page({"c"}, 3));
  gated->answer(1, page({"b"}, 3));
  EXPECT_EQ(idsOf(run(std::move(task))), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

// Each reply uses the requested offset as its row id, so the rows show which pages were read. With
// 45 pages of 100 rows, the last offset is 44 * 100 = 4400.
TEST_F(ErpTest, PagingReadsEveryAnnouncedPage) {
  fake.handler = [](const HttpRequest &r) {
    // Takes the text after "offset=", which is the bare number only because offset is the last
    // query parameter.
    const std::string offset = r.url.query().section(u"offset="_s, 1).toStdString();
    const Json reply{{"items", Json::array({Json{{"id", offset}}})}, {"meta", {{"pages", 45}}}};
    return Scripted{200, QByteArray::fromStdString(reply.dump())};
  };
  const auto rows = run(erp.sections());
  ASSERT_EQ(fake.requests.size(), 45);
  ASSERT_EQ(rows.size(), 45);
  EXPECT_EQ(strOf(rows.back(), "id"), u"4400"_s); // nothing past the 30th page is left out
  EXPECT_EQ(h.paths().last(), u"/api/erp/sections?limit=100&offset=4400"_s);
}

TEST_F(ErpTest, PayslipsAndLoansReadEveryPage) {
  fake.handler = [](const HttpRequest &r) {
    const std::string offset = r.url.query().section(u"offset="_s, 1).toStdString();
    const Json reply{{"items", Json::array({Json{{"id", offset}}})}, {"meta", {{"pages", 3}}}};
    return Scripted{200, QByteArray::fromStdString(reply.dump())};
  };
  // The reads are kept as functions so that each request starts inside the loop, under its own
  // trace label. With three pages the last row must carry offset 200.
  const std::pair<const char *, std::function<QCoro::Task<ErpApi::List>()>> reads[] = {
      {"payslips", [&] { return erp.payslips(u"2026-03"_s); }},
      {"staffLoans", [&] { return erp.staffLoans(u"pending"_s); }},
  };
  for (const auto &[name, read] : reads) {
    SCOPED_TRACE(name);
    const auto rows = run(read());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(strOf(rows.back(), "id"), u"200"_s);
  }
}

// For 40 pages the first goes alone, since it announces the count. Then come 29 together (offsets
// 100 to 2900) and finally the remaining ten (3000 to 3900).
TEST(ErpPaging, LaterPagesGoInBoundedWindows) {
  ErpApi::clearCache();
  auto gated = std::make_shared<GatedTransport>();
  ApiClient client(gated);
  ErpApi erp(client);
  auto task = erp.sections();
  settle();
  gated->answer(0, page({"p0"}, 40));
  ASSERT_EQ(gated->pending.size(), 30); // the first page and 29 together
  // Index 0 is already answered, so this window is 1 to 29. It is answered backwards to show that
  // progress does not depend on the order of replies.
  for (int i = 29; i >= 1; --i) gated->answer(i, page({"w1"}, 40));
  ASSERT_EQ(gated->pending.size(), 40); // then the last ten
  EXPECT_EQ(gated->pending.back().path, u"/api/erp/sections?limit=100&offset=3900"_s);
  for (int i = 30; i < 40; ++i) gated->answer(i, page({"w2"}, 40));
  const auto rows = run(std::move(task));
  ASSERT_EQ(rows.size(), 40);
  EXPECT_EQ(strOf(rows.back(), "id"), u"w2"_s);
}

// A count of one, zero, below zero or null, a missing meta and a bare array all mean that the
// first reply is the whole list. The single request matters as much as the row.
TEST(ErpPaging, OnePageWhenNothingMoreIsAnnounced) {
  const std::pair<const char *, Json> cases[] = {
      {"pages 1", page({"a"}, 1)},
      {"pages 0", page({"a"}, 0)},
      {"pages negative", page({"a"}, -2)},
      {"no meta", page({"a"}, std::nullopt)},
      {"plain array", Json::array({Json{{"id", "a"}}})},
      {"pages null", page({"a"}, Json(nullptr))},
  };
  for (const auto &[name, reply] : cases) {
    SCOPED_TRACE(name);
    ErpHarness h;
    h.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200, reply);
    const auto staff = run(h.erp.allStaff());
    EXPECT_EQ(h.fake->requests.size(), 1);
    ASSERT_EQ(staff.size(), 1);
    EXPECT_EQ(staff[0].id, u"a"_s);
  }
}

// Paging is all or nothing: row "a" arrived, but the 500 on the second page must surface rather
// than a shortened list.
TEST_F(ErpTest, PagingFailsWholeOnABadPageOrMeta) {
  fake.reply("GET", u"/api/erp/guardians?limit=100&offset=0"_s, 200, page({"a"}, 3));
  fake.reply("GET", u"/api/erp/guardians?limit=100&offset=100"_s, 500, Json{{"detail", "boom"}});
  try {
    run(erp.allGuardians());
    FAIL() << "a failed page must fail the read";
  } catch (const ApiError &e) {
    EXPECT_EQ(e.status, 500);
  }
  // A meta that is text, or a page count given as the text "3", is an error. Reading it as a
  // single page would silently cut the list.
  for (const Json &meta : {Json("x"), Json{{"pages", "3"}}}) {
    ErpHarness bad;
    bad.fake->reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200,
                    Json{{"items", Json::array()}, {"meta", meta}});
    EXPECT_THROW(run(bad.erp.sections()), ApiError) << meta.dump();
  }
}

// ---- the memo -------------------------------------------------------------------------

TEST_F(ErpTest, ClassesAreReadOnceUntilCleared) {
  fake.reply("GET", u"/api/erp/classes?limit=100"_s, 200, Json::array({Json{{"id", "c1"}}}));
  run(erp.classes());
  client.clearCache(); // the memo answers, not the client's GET cache
  EXPECT_EQ(idsOf(run(erp.classes())), QStringList{u"c1"_s});
  EXPECT_EQ(idsOf(run(erp.classes())), QStringList{u"c1"_s}); // answering does not use the memo up
  EXPECT_EQ(fake.requests.size(), 1);

  // Both layers must go before a new request is due: with only the memo cleared, the client's GET
  // cache could still supply the old list.
  ErpApi::clearCache();
  client.clearCache();
  run(erp.classes());
  EXPECT_EQ(fake.requests.size(), 2);
}

TEST_F(ErpTest, ALoadStartedBeforeAClearIsNotKept) {
  fake.reply("GET", u"/api/erp/subjects?limit=100"_s, 200, Json::array({Json{{"id", "old-school"}}}));
  fake.reply("GET", u"/api/erp/subjects?limit=100"_s, 200, Json::array({Json{{"id", "new-school"}}}));
  // The load starts when subjects() is called, not when the task is run, so it is already under
  // way at the clear.
  auto early = erp.subjects();
  ErpApi::clearCache(); // the school changes while the list is on its way
  client.clearCache();
  EXPECT_EQ(idsOf(run(std::move(early))), QStringList{u"old-school"_s}); // its caller still gets it
  // Had the early load stored its result after the clear, this read would return "old-school" and
  // no second request would be made.
  EXPECT_EQ(idsOf(run(erp.subjects())), QStringList{u"new-school"_s});
  EXPECT_EQ(fake.requests.size(), 2);
}

// Replies scripted for one path are used in turn, so the second call succeeds only if it really
// asks again after the 500.
TEST_F(ErpTest, AFailedMemoLoadKeepsNothing) {
  fake.reply("GET", u"/api/erp/classes?limit=100"_s, 500, Json::object());
  fake.reply("GET", u"/api/erp/classes?limit=100"_s, 200, Json::array({Json{{"id", "c1"}}}));
  EXPECT_THROW(run(erp.classes()), ApiError);
  EXPECT_EQ(idsOf(run(erp.classes())), QStringList{u"c1"_s});
}

// ---- school hours ---------------------------------------------------------------------

TEST_F(ErpTest, SchoolHoursAreReadOnceWithASixSecondLimit) {
  const Json report{{"start", "09:00"}, {"end", "15:00"}, {"timezone", "Asia/Kolkata"}};
  fake.reply("GET", u"/api/erp/school-hours"_s, 200, report);
  // Times are minutes after midnight: 09:00 is 9 * 60 = 540 and 15:00 is 900.
  EXPECT_EQ(run(erp.schoolHours()).start(), 540);
  EXPECT_EQ(run(erp.schoolHours()).end(), 900);
  ASSERT_EQ(fake.requests.size(), 1);
  EXPECT_EQ(fake.requests[0].limit, 6s);
}

// This read never reports these failures: the caller gets the default hours, 510 (08:30) to 870
// (14:30), at an offset of 19800 seconds, which is five and a half hours. The default is not
// remembered, so the second call sends a second request and can pick up the real hours once the
// server recovers.
TEST(ErpSchoolHours, FailuresGiveTheDefaultAndAreNotKept) {
  const std::pair<const char *, Scripted> cases[] = {
      {"no answer", Scripted{200, "{}", 0ms, true}},
      {"past the limit", Scripted{200, R"({"start":"09:00"})", 7s}},
      {"error status", Scripted{503, "{}"}},
      {"not an object", Scripted{200, "[1,2]"}},
      {"not json", Scripted{200, "<html>"}},
  };
  for (const auto &[name, reply] : cases) {
    SCOPED_TRACE(name);
    ErpHarness h;
    h.fake->reply("GET", u"/api/erp/school-hours"_s, reply);
    EXPECT_EQ(run(h.erp.schoolHours()), ErpApi::defaultSchoolHours());
    run(h.erp.schoolHours());
    EXPECT_EQ(h.fake->requests.size(), 2);
  }
  EXPECT_EQ(ErpApi::defaultSchoolHours().start(), 510);
  EXPECT_EQ(ErpApi::defaultSchoolHours().end(), 870);
  EXPECT_EQ(ErpApi::defaultSchoolHours().timezone(), u"Asia/Kolkata"_s);
  EXPECT_EQ(ErpApi::defaultSchoolHours().offset(), std::chrono::seconds(19800));
}

TEST_F(ErpTest, SchoolHoursLoadIsSharedAndAClearLeavesNothingKept) {
  const Json report{{"start", "09:00"}, {"end", "15:00"}};
  fake.reply("GET", u"/api/erp/school-hours"_s, 200, report);
  // Both calls are made before either is run, so the second has to join the load in progress; no
  // finished value exists yet.
  auto first = erp.schoolHours();
  auto second = erp.schoolHours();
  EXPECT_EQ(run(std::move(first)).start(), 540);
  EXPECT_EQ(run(std::move(second)).start(), 540);
  EXPECT_EQ(fake.requests.size(), 1);

  ErpApi::clearCache();
  auto during = erp.schoolHours();
  ErpApi::clearCache();
  EXPECT_EQ(run(std::move(during)).start(), 540); // its callers still get the value
  run(erp.schoolHours());
  // One request for the shared load, one for the load overtaken by the clear, and one here because
  // that load was not kept.
  EXPECT_EQ(fake.requests.size(), 3);
}

// ---- settings and the office-access read ----------------------------------------------

TEST_F(ErpTest, SettingIsNothingOnlyWhenThereIsNone) {
  // Two replies count as no setting: a 404 and a successful reply with an empty body.
  fake.reply("GET", u"/api/erp/settings/unknown"_s, 404, Json{{"detail", "Not found"}});
  fake.reply("GET", u"/api/erp/settings/blank"_s, Scripted{200, ""});
  fake.reply("GET", u"/api/erp/settings/general"_s, 200, Json{{"value", {{"a", 1}}}});
  EXPECT_EQ(run(erp.setting(u"unknown"_s)), std::nullopt);
  EXPECT_EQ(run(erp.setting(u"blank"_s)), std::nullopt);
  EXPECT_EQ(run(erp.setting(u"general"_s)), (Json{{"value", {{"a", 1}}}}));
}

TEST(ErpSettings, AFailedReadIsAnErrorNotNone) {
  // an editor that took any of these for "no document" would write its defaults over the school's
  const std::pair<const char *, Scripted> cases[] = {
      {"no answer", Scripted{200, "", {}, true}},
      {"server error", Scripted{500, R"({"detail":"down"})"}},
      {"refused", Scripted{403, R"({"detail":"no"})"}},
      {"not an object", Scripted{200, "[]"}},
  };
  for (const auto &[name, reply] : cases) {
    SCOPED_TRACE(name);
    ErpHarness h;
    h.fake->reply("GET", u"/api/erp/settings/general"_s, reply);
    EXPECT_THROW(run(h.erp.setting(u"general"_s)), ApiError);
  }
}

// The preference read is the control: its second call is answered from the GET cache, so the count
// of two for office access comes from a bypass and not from caching being off.
TEST_F(ErpTest, OfficeAccessBypassesTheGetCache) {
  run(erp.myOfficeAccess());
  run(erp.myOfficeAccess());
  EXPECT_EQ(fake.count("GET", u"/api/erp/staff/me/office-access"_s), 2);
  run(erp.preference());
  run(erp.preference());
  EXPECT_EQ(fake.count("GET", u"/api/erp/preferences/notifications"_s), 1);
}
