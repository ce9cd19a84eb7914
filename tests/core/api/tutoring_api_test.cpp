/*
 * Pins the tutoring requests and checks that a directory longer than one page is fetched to its
 * end and joined in order.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class TutoringApiTest : public FacadeTest {};
} // namespace

TEST_F(TutoringApiTest, OperationsSendTheirRequests) {
  checkCalls({
      {"profiles", [](KavrelApi &a) { return drop(a.tutoring.profiles()); }, "GET", u"/api/tutoring/profiles?limit=100&offset=0"_s},
      {"profiles online", [](KavrelApi &a) { return drop(a.tutoring.profiles(u"online"_s)); }, "GET",
       u"/api/tutoring/profiles?mode=online&limit=100&offset=0"_s},
      {"book", [](KavrelApi &a) { return drop(a.tutoring.book(j(R"({"tutor_profile_id":"t1","duration_mins":60})"))); }, "POST",
       u"/api/tutoring/bookings"_s, j(R"({"tutor_profile_id":"t1","duration_mins":60})")},
  });
}

TEST_F(TutoringApiTest, TheDirectoryIsReadToItsLastPage) {
  // Builds rows from t<from> up to but not including t<to>; both pages carry the same totals.
  const auto page = [](int from, int to) {
    Json items = Json::array();
    for (int i = from; i < to; ++i) items.push_back(Json{{"id", "t" + std::to_string(i)}});
    return Json{{"items", items}, {"meta", {{"total", 150}, {"pages", 2}}}};
  };
  // 150 rows at 100 a page need offsets 0 and 100. Ending on t149 shows that the second page was
  // appended after the first.
  fake->reply("GET", u"/api/tutoring/profiles?mode=online&limit=100&offset=0"_s, 200, page(0, 100));
  fake->reply("GET", u"/api/tutoring/profiles?mode=online&limit=100&offset=100"_s, 200, page(100, 150));
  const std::vector<Json> tutors = run(api.tutoring.profiles(u"online"_s));
  ASSERT_EQ(tutors.size(), 150u);
  EXPECT_EQ(tutors.back()["id"], "t149");
}
