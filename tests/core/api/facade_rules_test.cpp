// Rules every facade shares: whole lists read to the end, ids checked and encoded in paths,
// one error for a reply of the wrong shape, and online-exam writes that drop the cached lists.
#include "core/api/control_plane_api.h"
#include "core/api/paging.h"
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {

// gtest builds a new fixture for each test, but the ERP memo is static and outlives the client. It
// is emptied on both sides, so a test neither starts from remembered replies nor leaves its own to
// the next suite.
class FacadeRules : public FacadeTest {
protected:
  FacadeRules() { ErpApi::clearCache(); }
  ~FacadeRules() override { ErpApi::clearCache(); }
};

// Ids run on from the offset: a page asked for at 200 holds ids 200 to 299. Without meta the reply
// is the bare array, with it an object of items and meta. The 100 rows equal the limit=100 in the
// paths, so the page counts as full.
QByteArray fullPage(qint64 from, const std::optional<Json> &meta = std::nullopt) {
  Json items = Json::array();
  for (qint64 i = 0; i < 100; ++i) items.push_back(Json{{"id", from + i}});
  Json reply = meta ? Json{{"items", items}, {"meta", *meta}} : items;
  return QByteArray::fromStdString(reply.dump());
}

// The facade is a local of this coroutine, so it lives in the coroutine frame until the awaited
// call is done. A plain function returning the inner task would destroy it on return, before the
// task had finished.
QCoro::Task<void> savePlan(KavrelApi &api, Json plan) {
  ControlPlaneApi controlPlane(api.client);
  co_await controlPlane.savePlan(std::move(plan));
}

// Takes the text after "offset=", so offset has to be the last query member: "200&x=1" would not
// parse and would give 0. A first page without an offset also gives 0.
qint64 offsetOf(const HttpRequest &r) { return r.url.query().section(u"offset="_s, 1).toLongLong(); }

} // namespace

TEST_F(FacadeRules, AListThatNeverEndsFailsInsteadOfComingBackCut) {
  const std::pair<const char *, std::function<Scripted(const HttpRequest &)>> servers[] = {
      {"full pages without meta", [](const HttpRequest &r) { return Scripted{200, fullPage(offsetOf(r))}; }},
      {"has_next always true",
       [](const HttpRequest &r) {
         // The record contradicts itself on purpose: total 1 and offset 0 stay the same on each
         // page while has_next promises more, so only a limit on the rows read can end the loop.
         const Json meta{{"total", 1}, {"offset", 0}, {"limit", 100}, {"has_next", true}};
         return Scripted{200, fullPage(offsetOf(r), meta)};
       }},
  };
  for (const auto &[name, server] : servers) {
    SCOPED_TRACE(name);
    fake->requests.clear();
    fake->handler = server;
    const PagedList list{
        [](qint64 offset) -> QString { return u"/api/erp/records/x?limit=100&offset="_s + QString::number(offset); }};
    const ApiError e = failure(readWholeList(client, list));
    EXPECT_EQ(e.message, u"The list is too long to read whole. Narrow it down and try again."_s);
    // One request beyond the row limit is allowed, as a reader may notice that it is past the
    // limit only after fetching the next page.
    EXPECT_LE(qint64(fake->requests.size()), maxWholeListRows / 100 + 1);
  }
  // an announced count beyond reason is refused after the first page, before asking for the rest
  fake->requests.clear();
  answerAll(200, R"({"items":[{"id":1}],"meta":{"pages":1e9}})");
  // The refusal keeps the HTTP status of the reply, so the error carries 200 although the exchange
  // itself succeeded.
  EXPECT_EQ(failure(api.erp.sections()).status, 200);
  EXPECT_EQ(fake->requests.size(), 1);
}

TEST_F(FacadeRules, OnlineExamWritesDropTheCachedExamList) {
  const std::pair<const char *, std::function<QCoro::Task<void>(KavrelApi &)>> writes[] = {
      {"delete", [](KavrelApi &a) { return drop(a.erp.deleteOnlineExam(u"e1"_s)); }},
      {"publish", [](KavrelApi &a) { return drop(a.erp.updateOnlineExam(u"e1"_s, Json{{"status", "live"}})); }},
      {"add a question", [](KavrelApi &a) { return drop(a.erp.addExamQuestion(u"e1"_s, Json{{"text", "?"}})); }},
      {"delete a question", [](KavrelApi &a) { return drop(a.erp.deleteExamQuestion(u"q1"_s)); }},
      {"questions in bulk", [](KavrelApi &a) { return drop(a.aiStudio.addExamQuestionsBulk(u"e1"_s, {})); }},
  };
  const QString list = u"/api/erp/online-exams?limit=100"_s;
  for (const auto &[name, write] : writes) {
    SCOPED_TRACE(name);
    client.clearCache();
    fake->requests.clear();
    // This first read fills the cache. If the write then left it in place, the second read would
    // be served from it and the count would stay at 1.
    run(api.erp.onlineExams());
    run(write(api));
    run(api.erp.onlineExams());
    EXPECT_EQ(fake->count("GET", list), 2); // the second read shows the new state
  }
  // an answer saved during an attempt leaves the cache alone
  client.clearCache();
  fake->requests.clear();
  run(api.erp.onlineExams());
  run(api.erp.saveAttemptAnswers(u"a1"_s, {}));
  run(api.erp.onlineExams());
  EXPECT_EQ(fake->count("GET", list), 1);
}

TEST_F(FacadeRules, AMissingIdIsRefusedBeforeAnythingIsSent) {
  // An id counts as missing when it is absent, null, empty or only spaces. The value ".." is
  // refused too, since as a whole path segment it means the parent path.
  const std::pair<const char *, std::function<QCoro::Task<void>(KavrelApi &)>> calls[] = {
      {"savePlan without a code", [](KavrelApi &a) { return savePlan(a, Json{{"name", "Gold"}}); }},
      {"savePlan with a null code", [](KavrelApi &a) { return savePlan(a, Json{{"code", nullptr}}); }},
      {"savePlan with an empty code", [](KavrelApi &a) { return savePlan(a, Json{{"code", ""}}); }},
      {"deleteStudent", [](KavrelApi &a) { return drop(a.erp.deleteStudent(u""_s)); }},
      {"updateStaff with spaces", [](KavrelApi &a) { return drop(a.erp.updateStaff(u"  "_s, Json::object())); }},
      {"deleteOnlineExam with ..", [](KavrelApi &a) { return drop(a.erp.deleteOnlineExam(u".."_s)); }},
      {"childGrades", [](KavrelApi &a) { return drop(a.erp.childGrades(QString())); }},
      {"childDocuments", [](KavrelApi &a) { return drop(a.family.childDocuments(u""_s)); }},
      {"putSetting", [](KavrelApi &a) { return drop(a.erp.putSetting(u""_s, Json::object())); }},
      {"deleteFeeItem", [](KavrelApi &a) { return drop(a.payments.deleteFeeItem(u""_s)); }},
      {"deleteMessage", [](KavrelApi &a) { return drop(a.comm.deleteMessage(u""_s)); }},
      {"removeMember", [](KavrelApi &a) { return drop(a.tenancy.removeMember(u""_s)); }},
      {"libraryRetireFile", [](KavrelApi &a) { return drop(a.contentBank.libraryRetireFile(u""_s)); }},
  };
  for (const auto &[name, call] : calls) {
    SCOPED_TRACE(name);
    fake->requests.clear();
    // When a call does not fail, the helper returns an error with an empty message, so this
    // comparison fails as well.
    EXPECT_EQ(failure(call(api)).message, u"This record has no id, so nothing was sent."_s);
    EXPECT_TRUE(fake->requests.empty());
  }
}

TEST_F(FacadeRules, IdsInPathsAreEncodedAndPlainIdsStayAsTheyAre) {
  // The slashes become %2F, so the id stays one path segment and cannot lead to the staff path.
  // Letters, digits and - . _ ~ are unreserved in URLs and go out unchanged.
  run(api.erp.deleteStudent(u"../staff/s1"_s));
  EXPECT_EQ(lastPath(), u"/api/erp/students/..%2Fstaff%2Fs1"_s);
  run(api.erp.deleteStudent(u"st-42_a.b~c"_s));
  EXPECT_EQ(lastPath(), u"/api/erp/students/st-42_a.b~c"_s);
  // one guardian-child path for the ERP and the family operations
  run(api.erp.childGrades(u"k/1"_s));
  EXPECT_EQ(lastPath(), u"/api/erp/guardians/me/children/k%2F1/grades"_s);
  run(api.family.childDocuments(u"k/1"_s));
  EXPECT_EQ(lastPath(), u"/api/erp/guardians/me/children/k%2F1/documents"_s);
}

TEST_F(FacadeRules, AReplyOfTheWrongShapeIsOneErrorInEveryFacade) {
  // This is valid JSON with status 200, so neither the transport nor the parser objects. Only the
  // step that reads an object from the reply can fail.
  answerAll(200, "[1]");
  const std::pair<const char *, std::function<QCoro::Task<void>(KavrelApi &)>> calls[] = {
      {"erp", [](KavrelApi &a) { return drop(a.erp.student(u"s1"_s)); }},
      {"payments", [](KavrelApi &a) { return drop(a.payments.feeItemUsage(u"f1"_s)); }},
      {"tenancy", [](KavrelApi &a) { return drop(a.tenancy.school(u"sc1"_s)); }},
      {"comm", [](KavrelApi &a) { return drop(a.comm.startConversation(u"u1"_s)); }},
      {"platform", [](KavrelApi &a) { return drop(a.platform.platformHealth()); }},
  };
  for (const auto &[name, call] : calls) {
    SCOPED_TRACE(name);
    client.clearCache();
    // The exception is caught inside the task because a throwing task would never let the wait
    // return. The lambda captures nothing, so its coroutine frame does not depend on the lambda
    // object. Any other exception ends in false and fails the check instead of hanging the run.
    auto caughtModel = [](QCoro::Task<void> task) -> QCoro::Task<bool> {
      try {
        co_await std::move(task);
      } catch (const ModelError &) {
        co_return true;
      } catch (...) {
      }
      co_return false;
    };
    EXPECT_TRUE(run(caughtModel(call(api))));
  }
}
