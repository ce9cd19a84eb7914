/*
 * Checks the requests of the family facade and how it reads a stored preference. The first test
 * hands a table to the fixture's checkCalls, which runs each row against a cleared cache and
 * compares method, encoded path and body. The second scripts replies of several shapes and looks
 * only at the value that comes back. Table rows are answered with an empty object and their errors
 * are not caught, so an operation added there must accept {} without throwing.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class FamilyOpsTest : public FacadeTest {};
} // namespace

TEST_F(FamilyOpsTest, OperationsSendTheirRequests) {
  // Some rows pin values the caller never passes: studentRecords adds kind=achievement, and the
  // lists of lessons, assignments and tutor messages add limit=100. putPreference wraps its
  // argument in a value member. A wrong request count ends checkCalls at once, so later rows are
  // not run.
  checkCalls({
      {"academicCalendar", [](KavrelApi &a) { return drop(a.family.academicCalendar()); }, "GET", u"/api/erp/academic-calendar"_s},
      {"myTransportList", [](KavrelApi &a) { return drop(a.family.myTransportList()); }, "GET", u"/api/erp/transport/mine"_s},
      {"myTransportRequests", [](KavrelApi &a) { return drop(a.family.myTransportRequests()); }, "GET",
       u"/api/erp/transport/requests/mine"_s},
      {"requestTransportChange without a stop",
       [](KavrelApi &a) {
         // The arguments go date, kind, stop, reason, student, which is not the order of the body.
         // Four of them are plain strings of the same kind, so a swap would show only in the
         // compared body. The empty stop must leave new_stop out, not send it as "".
         return drop(a.family.requestTransportChange(u"2024-06-01"_s, u"stop_service"_s, u""_s, u"moving"_s, u"s1"_s));
       },
       "POST", u"/api/erp/transport/requests/mine"_s,
       j(R"({"student_id":"s1","kind":"stop_service","from_date":"2024-06-01","reason":"moving"})")},
      {"requestTransportChange with a stop",
       [](KavrelApi &a) {
         return drop(a.family.requestTransportChange(u"2024-06-01"_s, u"change_stop"_s, u"Gate 2"_s, u"new home"_s, u"s1"_s));
       },
       "POST", u"/api/erp/transport/requests/mine"_s,
       j(R"({"student_id":"s1","kind":"change_stop","new_stop":"Gate 2","from_date":"2024-06-01","reason":"new home"})")},
      {"childDocuments", [](KavrelApi &a) { return drop(a.family.childDocuments(u"c1"_s)); }, "GET",
       u"/api/erp/guardians/me/children/c1/documents"_s},
      {"childDocumentFile", [](KavrelApi &a) { return drop(a.family.childDocumentFile(u"c1"_s, u"d1"_s)); }, "GET",
       u"/api/erp/guardians/me/children/c1/documents/d1/file"_s},
      {"myMaterials", [](KavrelApi &a) { return drop(a.family.myMaterials()); }, "GET", u"/api/erp/course-materials/mine"_s},
      {"myMaterials of a category", [](KavrelApi &a) { return drop(a.family.myMaterials(u"note"_s)); }, "GET",
       u"/api/erp/course-materials/mine?category=note"_s},
      {"childMaterials", [](KavrelApi &a) { return drop(a.family.childMaterials(u"c1"_s, std::nullopt)); }, "GET",
       u"/api/erp/guardians/me/children/c1/materials"_s},
      {"childMaterials of a category", [](KavrelApi &a) { return drop(a.family.childMaterials(u"c1"_s, u"note"_s)); }, "GET",
       u"/api/erp/guardians/me/children/c1/materials?category=note"_s},
      {"materialFile", [](KavrelApi &a) { return drop(a.family.materialFile(u"m1"_s)); }, "GET", u"/api/erp/course-materials/m1/file"_s},
      {"courseLessons", [](KavrelApi &a) { return drop(a.family.courseLessons(u"k1"_s)); }, "GET",
       u"/api/lms/courses/k1/lessons?limit=100"_s},
      {"courseAssignments", [](KavrelApi &a) { return drop(a.family.courseAssignments(u"k1"_s)); }, "GET",
       u"/api/lms/courses/k1/assignments?limit=100"_s},
      {"studentRecords", [](KavrelApi &a) { return drop(a.family.studentRecords(u"s1"_s)); }, "GET",
       u"/api/erp/student-records?kind=achievement&student_id=s1"_s},
      {"tutorMessages", [](KavrelApi &a) { return drop(a.family.tutorMessages(u"t1"_s)); }, "GET",
       u"/api/ai/tutor/conversations/t1?limit=100"_s},
      {"preference", [](KavrelApi &a) { return drop(a.family.preference(u"parent-portal"_s)); }, "GET",
       u"/api/erp/preferences/parent-portal"_s},
      {"putPreference", [](KavrelApi &a) { return drop(a.family.putPreference(u"language"_s, j(R"({"code":"hi"})"))); }, "PUT",
       u"/api/erp/preferences/language"_s, j(R"({"value":{"code":"hi"}})")},
  });
}

TEST_F(FamilyOpsTest, PreferenceIsTheStoredObjectOrEmpty) {
  struct Case { const char *reply; const char *value; };
  // Only a value that is itself an object comes back. A list as value, a reply without value and a
  // reply that is a list all give {} and no error.
  const Case cases[] = {
      {R"({"value":{"code":"hi"}})", R"({"code":"hi"})"},
      {R"({"value":["hi"]})", "{}"},
      {R"({"other":1})", "{}"},
      {R"([1])", "{}"},
  };
  for (const auto &c : cases) {
    answerAll(200, c.reply);
    // Each case reads the same path, so without this a cached reply from the case before could
    // answer.
    client.clearCache();
    // dump() returns a std::string, so the comparison with the const char pointer is by text and
    // not by address.
    EXPECT_EQ(run(api.family.preference(u"language"_s)).dump(), c.value) << c.reply;
  }
}
