#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class TutoringApiTest : public FacadeTest {};
} // namespace

TEST_F(TutoringApiTest, OperationsSendTheirRequests) {
  checkCalls({
      {"profiles", [](KavrelApi &a) { return drop(a.tutoring.profiles()); }, "GET", u"/api/tutoring/profiles"_s},
      {"profiles online", [](KavrelApi &a) { return drop(a.tutoring.profiles(u"online"_s)); }, "GET",
       u"/api/tutoring/profiles?mode=online"_s},
      {"book", [](KavrelApi &a) { return drop(a.tutoring.book(j(R"({"tutor_profile_id":"t1","duration_mins":60})"))); }, "POST",
       u"/api/tutoring/bookings"_s, j(R"({"tutor_profile_id":"t1","duration_mins":60})")},
  });
}
