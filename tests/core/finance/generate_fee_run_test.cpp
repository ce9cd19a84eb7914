/*
 * Runs the monthly fee run against a scripted transport and checks both its totals and the
 * requests it sent. A run reads the existing fee items page by page, looks for one named after the
 * head and the period, creates it if it is absent, and then assigns the students of the matching
 * class to it. The totals come from the replies to those assign requests. Each test scripts its
 * replies before starting the run, and the recorded requests show what was sent, in which order,
 * and what was held back after a failure.
 */
#include "core/finance/fee_items.h"
#include "core/finance/generate_fee_run.h"
#include "core/forms/form_problem.h"

#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;
using kavrel::test::FakeTransport;

namespace {

const QDate kApril(2025, 4, 1);
// Later pages are scripted as this path followed by the offset.
const QString kFirstPage = u"/api/payments/fee-items?limit=100"_s;

// Tuition Fee matches two of the sample students and Lab Fee one. Annual Fee applies to Class 9,
// which none of them attends, so it does not appear among the expected posts.
Json settings() {
  return {{"heads",
           {{{"name", "Tuition Fee"}, {"amount", 1500}, {"applies", "Class 1"}},
            {{"name", "Lab Fee"}, {"amount", "250.5"}, {"applies", "Class 2"}},
            {{"name", "Annual Fee"}, {"amount", 900}, {"freq", "Annually"}, {"applies", "Class 9"}}}}};
}

// The class text carries a section, and "Class 1" on a head covers both "Class 1 · A" and "Class 1
// · B".
std::vector<RunStudent> students() {
  return {{u"Class 1 · A"_s, u"s1"_s, u"Asha"_s},
          {u"Class 2 · A"_s, u"s2"_s, u"Ravi"_s},
          {u"Class 1 · B"_s, u"s3"_s, u"Mira"_s}};
}

// Filler for the pages: the names "Other — 0", "Other — 1" and so on match no head used in these
// tests.
Json itemsNamed(int from, int count) {
  Json list = Json::array();
  for (int i = from; i < from + count; ++i)
    list.push_back({{"id", "f" + std::to_string(i)}, {"name", "Other — " + std::to_string(i)}});
  return list;
}

// The message of the error the run ends with, or nothing when it completes.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<RunResult> task) {
  // The await has to sit inside the try, because the error of a failed run is thrown when the task
  // is awaited.
  try {
    co_await std::move(task);
  } catch (const ApiError &e) {
    co_return e.message;
  }
  co_return std::nullopt;
}

struct Fixture {
  // Must stay above client, whose initializer uses it: members are initialized in the order of
  // their declaration. The shared pointer lets a test go on scripting and inspecting the transport
  // that the client sends through.
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  // Paths are kept in sending order, so comparing the list also checks the sequence of requests.
  QStringList posts() const {
    QStringList out;
    for (const auto &r : fake->requests)
      if (r.method == "POST") out << FakeTransport::pathOf(r);
    return out;
  }
  Json bodyOfPost(const QString &path) const {
    for (const auto &r : fake->requests)
      if (r.method == "POST" && FakeTransport::pathOf(r) == path) return FakeTransport::bodyOf(r);
    // Becomes a JSON null, which dumps as "null" and so fails a comparison with an expected body.
    return nullptr;
  }
};

} // namespace

TEST(GenerateFeeRun, CreatesMissingItemsAndAssignsTheirStudents) {
  Fixture f;
  // Lab Fee already has its April item, so only Tuition Fee needs creating. The numeric id 77 ends
  // up as text in the assign path.
  f.fake->reply("GET", kFirstPage, 200, Json{{"items", {{{"id", 77}, {"name", "Lab Fee — April 2025"}}}}});
  f.fake->reply("POST", u"/api/payments/fee-items"_s, 200, Json{{"id", "new-1"}});
  f.fake->reply("POST", u"/api/payments/fee-items/new-1/assign"_s, 200, Json{{"created", 2}, {"skipped", 0}});
  f.fake->reply("POST", u"/api/payments/fee-items/77/assign"_s, 200,
                Json{{"created", 0.0}, {"skipped", 1.9}});

  const RunResult r = kavrel::test::run(generateFeeRun(f.client, QDate(2025, 4, 10), kApril, settings(), students()));
  // The totals add up both assign replies: 2 + 0.0 invoices, and 0 + 1.9 skipped, where the
  // fraction is cut off to give 1.
  EXPECT_EQ(r.invoices, 2);
  EXPECT_EQ(r.items, 1);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(f.posts(), (QStringList{u"/api/payments/fee-items"_s, u"/api/payments/fee-items/new-1/assign"_s,
                                    u"/api/payments/fee-items/77/assign"_s}));
  EXPECT_EQ(f.bodyOfPost(u"/api/payments/fee-items"_s).dump(),
            R"({"name":"Tuition Fee — April 2025","amount":1500,"due_date":"2025-04-10","is_active":true})");
  // Only s1 and s3 are in Class 1; s2 must not be billed for this head.
  EXPECT_EQ(
      f.bodyOfPost(u"/api/payments/fee-items/new-1/assign"_s).dump(),
      R"({"students":[{"student_id":"s1","student_name":"Asha"},{"student_id":"s3","student_name":"Mira"}]})");
}

TEST(GenerateFeeRun, NothingDueSendsNothing) {
  Fixture f;
  // An annual head is not due in May, so the run ends without even reading the list of items.
  const Json onlyAnnual = {{"heads", {{{"name", "Annual Fee"}, {"amount", 900}, {"freq", "Annually"}}}}};
  const RunResult r =
      kavrel::test::run(generateFeeRun(f.client, QDate(2025, 5, 10), QDate(2025, 5, 1), onlyAnnual, students()));
  EXPECT_EQ(r.invoices + r.items + r.skipped, 0);
  EXPECT_TRUE(f.fake->requests.isEmpty());
}

TEST(GenerateFeeRun, FindsAnExistingItemPastTheFirstPage) {
  // 150 fee items: the period's item is on the second page, so nobody is billed twice.
  Fixture f;
  f.fake->reply("GET", kFirstPage, 200, Json{{"items", itemsNamed(0, 100)}});
  // 49 fillers and the wanted item make a page of 50, short of the limit of 100, so reading stops
  // here.
  Json second = itemsNamed(100, 49);
  second.push_back({{"id", "t-1"}, {"name", "Tuition Fee — April 2025"}});
  f.fake->reply("GET", kFirstPage + u"&offset=100"_s, 200, Json{{"items", second}});
  f.fake->reply("POST", u"/api/payments/fee-items/t-1/assign"_s, 200, Json{{"created", 0}, {"skipped", 2}});
  // These two replies exist so that a wrongly created item would show up in the totals and in the
  // posts, instead of failing for want of a reply.
  f.fake->reply("POST", u"/api/payments/fee-items"_s, 200, Json{{"id", "dup"}});
  f.fake->reply("POST", u"/api/payments/fee-items/dup/assign"_s, 200, Json{{"created", 1}});

  const Json tuitionOnly = {{"heads", {{{"name", "Tuition Fee"}, {"amount", 1500}}}}};
  const RunResult r =
      kavrel::test::run(generateFeeRun(f.client, QDate(2025, 4, 10), kApril, tuitionOnly, students()));
  EXPECT_EQ(r.items, 0);
  EXPECT_EQ(r.invoices, 0);
  EXPECT_EQ(r.skipped, 2);
  EXPECT_EQ(f.posts(), QStringList{u"/api/payments/fee-items/t-1/assign"_s});
}

TEST(GenerateFeeRun, AFailedRequestEndsTheRun) {
  Fixture f;
  f.fake->reply("GET", kFirstPage, 200, Json::array());
  f.fake->reply("POST", u"/api/payments/fee-items"_s, 500, Json{{"detail", "boom"}});
  EXPECT_TRUE(
      kavrel::test::run(failureOf(generateFeeRun(f.client, QDate(2025, 4, 10), kApril, settings(), students()))));
  // The failed create is the only post: nothing is assigned, and the run does not go on to Lab
  // Fee.
  EXPECT_EQ(f.posts().size(), 1);

  // A success status without an id counts as a failure too, since there is no item to assign
  // students to.
  Fixture noId;
  noId.fake->reply("GET", kFirstPage, 200, Json::array());
  noId.fake->reply("POST", u"/api/payments/fee-items"_s, 200, Json::object());
  EXPECT_EQ(
      kavrel::test::run(failureOf(generateFeeRun(noId.client, QDate(2025, 4, 10), kApril, settings(), students()))),
      u"The server sent a reply that could not be read."_s);
  EXPECT_EQ(noId.posts().size(), 1); // no assign to a made-up id
}

TEST(AllFeeItems, FollowsThePagingRecord) {
  Fixture f;
  // Two items are far fewer than the 100 asked for, but the total of 4 says that more remain. On
  // the second page has_next ends the reading.
  f.fake->reply("GET", kFirstPage, 200,
                Json{{"items", itemsNamed(0, 2)}, {"meta", {{"total", 4}, {"offset", 0}, {"limit", 2}}}});
  f.fake->reply("GET", kFirstPage + u"&offset=100"_s, 200,
                Json{{"items", itemsNamed(2, 2)},
                     {"meta", {{"total", 4}, {"offset", 2}, {"limit", 2}, {"has_next", false}}}});
  EXPECT_EQ(kavrel::test::run(allFeeItems(f.client)).size(), 4u);
  EXPECT_EQ(f.fake->requests.size(), 2);

  // Without a paging record a full page asks for the next one; a list that never ends fails
  // rather than come back cut.
  Fixture many;
  // Every request gets the same full page with no paging record, so there is no short page to stop
  // at and the reader has to give up by itself.
  many.fake->handler = [](const HttpRequest &) {
    return kavrel::test::Scripted{200, QByteArray::fromStdString(itemsNamed(0, 100).dump())};
  };
  EXPECT_THROW(kavrel::test::run(allFeeItems(many.client)), ApiError);
}

TEST(GenerateFeeRun, RefusesTwoHeadsOfOneNameBeforeAnyRequest) {
  Fixture f;
  // Both heads would share the item name "Tuition Fee — April 2025" although their amounts differ,
  // so one item could not serve both.
  const Json twice = {{"heads",
                       {{{"name", "Tuition Fee"}, {"amount", 1500}, {"applies", "Class 1"}},
                        {{"name", "Tuition Fee"}, {"amount", 1800}, {"applies", "Class 2"}}}}};
  try {
    kavrel::test::run(generateFeeRun(f.client, QDate(2025, 4, 10), kApril, twice, students()));
    // Reached only if the run completes, which would otherwise let the test pass without checking
    // anything.
    ADD_FAILURE() << "the run went ahead";
  } catch (const FormProblem &p) {
    EXPECT_TRUE(p.message.startsWith(u"More than one fee head due this month is named \"Tuition Fee\""_s));
  }
  EXPECT_TRUE(f.fake->requests.isEmpty());
}

TEST(GenerateFeeRun, CountsBeyondAnIntAreMissingNotWrapped) {
  Fixture f;
  f.fake->reply("GET", kFirstPage, 200, Json{{"items", {{{"id", 77}, {"name", "Lab Fee — April 2025"}}}}});
  f.fake->reply("POST", u"/api/payments/fee-items"_s, 200, Json{{"id", "new-1"}});
  // 1e19 and 3e9 are above the largest 32-bit int, 2147483647, so each counts as 0, as does the
  // negative −4 in the next reply. That leaves 0 + 1 invoices and 0 skipped.
  f.fake->reply("POST", u"/api/payments/fee-items/new-1/assign"_s, 200, Json{{"created", "1e19"}, {"skipped", 3e9}});
  f.fake->reply("POST", u"/api/payments/fee-items/77/assign"_s, 200, Json{{"created", 1}, {"skipped", -4}});
  const RunResult r = kavrel::test::run(generateFeeRun(f.client, QDate(2025, 4, 10), kApril, settings(), students()));
  EXPECT_EQ(r.invoices, 1);
  EXPECT_EQ(r.skipped, 0);
}
