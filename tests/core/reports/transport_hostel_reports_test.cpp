/*
 * Checks the reports that join students with bus routes and with hostel rooms. Most cases share a
 * Fixture whose students, routes and assignments are chosen so that the joins meet duplicates,
 * unknown ids and empty fields. The two transport reports differ in where they start:
 * transportStudentReport goes through the assignments, so an unknown student still gets a row,
 * while transportReport goes through the students.
 */
#include "core/reports/transport_hostel_reports.h"

#include "report_fixture.h"

using namespace kavrel;
using namespace kavrel::reports;

namespace {

// Profile members come in two spellings, such as father_name and fatherName. Asha has an empty
// hostelName beside a filled hostel_name, so a lookup that stops at the first member present would
// lose "North". Dev is inactive but still has a room, and Chitra has neither transport nor hostel.
const char *kStudents = R"([
  {"id":"s1","admission_no":"A-1","first_name":"Asha","section_id":"10","roll_no":"4","gender":"F",
   "date_of_birth":"2014-01-09","profile":{"phone":"98765 00001","father_name":"Ravi","email":"a@x.in",
   "hostelName":"","hostel_name":"North","hostel_room":"12","aadhar":"1111"}},
  {"id":"s2","admission_no":"A-2","first_name":"Bala","section_id":"20","profile":{"fatherName":"Kumar","smartCard":"SC-77"}},
  {"id":"s3","admission_no":"A-3","first_name":"Chitra","section_id":"10"},
  {"id":"s4","admission_no":"A-4","first_name":"Dev","section_id":"10","status":"inactive",
   "profile":{"hostelName":"South","hostelRoom":"7"}}])";

struct Fixture : test::ReportFixture {
  // The base constructor has already installed the handler, which looks into replies at each
  // request, so filling the table here is early enough.
  Fixture() {
    school(Json::parse(kStudents), test::demoClasses(), test::demoSections());
    replies[u"/api/erp/transport/routes"_s] = Json::parse(
        R"([{"id":1,"name":"East","vehicle_no":"KA-01","driver_name":"  Mohan  "},{"id":2,"name":"West","vehicle_no":"KA-02"}])");
    replies[u"/api/erp/transport/assignments?limit=100&offset=0"_s] = Json::parse(R"([
        {"student_id":"s1","route_id":1,"stop_name":"Gate"},
        {"student_id":"ghost","route_id":2,"stop_name":"","student_name":"Old Boy"},
        {"student_id":"s1","route_id":2,"stop_name":"Park"},
        {"student_id":"s2","route_id":9,"stop_name":"Mill"}])");
  }
};

} // namespace

TEST(TransportStudentReport, OneRowPerStudentAtTheFirstPlace) {
  Fixture f;
  const Rows rows = test::run(transportStudentReport(f.api, {}));
  // Asha is assigned twice: she keeps the position of her first assignment but shows the route and
  // stop of the later one. The unknown student takes the name from the assignment, and an empty
  // stop reads N/A. Bala's route 9 does not exist, so route and vehicle stay empty while the stop
  // remains.
  EXPECT_EQ(rows, test::rowsOf({{u"1"_s, u"Asha"_s, u"Class 5"_s, u"West"_s, u"Park"_s, u"KA-02"_s, u""_s},
                                {u"2"_s, u"Old Boy"_s, u""_s, u"West"_s, u"N/A"_s, u"KA-02"_s, u""_s},
                                {u"3"_s, u"Bala"_s, u"Class 6"_s, u""_s, u"Mill"_s, u""_s, u""_s}}));
  const Rows west =
      test::run(transportStudentReport(f.api, {{u"route"_s, u"West"_s}, {u"stop"_s, u"Park"_s}}));
  EXPECT_EQ(west.size(), 1);
  // N/A is only what an empty stop is shown as; the filter does not match it.
  EXPECT_TRUE(test::run(transportStudentReport(f.api, {{u"stop"_s, u"N/A"_s}})).isEmpty());
}

TEST(TransportStudentRows, DriverNameTrimmed) {
  // In the shared fixture Asha ends up on West, which has no driver, so trimming needs this
  // separate join.
  const std::vector<TransportOf> transport =
      joinTransport({Json::parse(R"({"id":1,"name":"East","driver_name":"  Mohan  "})")},
                    {Json::parse(R"({"student_id":"x","route_id":1})")});
  const Rows rows = transportStudentRows({}, [](const StudentRecord &) { return QString(); }, transport, {});
  EXPECT_EQ(rows[0][6], u"Mohan"_s);
}

TEST(TransportReport, StartsFromTheStudentsAndSearches) {
  Fixture f;
  const Rows all = test::run(transportReport(f.api, {}));
  ASSERT_EQ(all.size(), 2); // no row for the assignment of an unknown student
  EXPECT_EQ(all[0],
            (QStringList{u"Asha"_s, u"A-1"_s, u"4"_s, u"Class 5"_s, u"09 Jan 2014"_s, u"a@x.in"_s, u"West"_s,
                         u"KA-02"_s, u"F"_s, u"Ravi"_s, u""_s, u"98765 00001"_s, u"1111"_s}));
  EXPECT_EQ(all[1][9], u"Kumar"_s);
  // The search reaches into the profile: "9876" is found within the phone number, and "sc-77"
  // finds the card in spite of its case.
  EXPECT_EQ(test::run(transportReport(f.api, {{u"q"_s, u"9876"_s}})).size(), 1);
  EXPECT_EQ(test::run(transportReport(f.api, {{u"q"_s, u"sc-77"_s}}))[0][0], u"Bala"_s);
  EXPECT_EQ(test::run(transportReport(f.api, {{u"className"_s, u"Class 6"_s}})).size(), 1);
}

TEST(Matches, AcrossThePartsOfTheText) {
  const StudentRecord s =
      StudentRecord::fromJson(Json::parse(R"({"id":"1","first_name":"Asha","admission_no":"A-1"})"));
  // A blank search matches everyone. "asha a-1" spans the first name and the admission number, so
  // the parts are searched as one joined text and not one by one.
  EXPECT_TRUE(matches(s, u"  "_s, u""_s));
  EXPECT_TRUE(matches(s, u"CLASS 5"_s, u"Class 5"_s));
  EXPECT_TRUE(matches(s, u"asha a-1"_s, u""_s));
  EXPECT_FALSE(matches(s, u"bala"_s, u""_s));
}

// A resident who has left the school still holds her bed until the office checks her out: her row
// says so where the class stands, as Rooms & Beds does; one at school reads her class.
TEST(HostelReport, ResidentsByEitherKeyAndOneWhoLeftIsMarked) {
  Fixture f;
  const Rows rows = test::run(hostelReport(f.api, {}));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][6], u"North"_s);
  EXPECT_EQ(rows[0][7], u"12"_s);
  EXPECT_EQ(rows[0][3], u"Class 5"_s);
  EXPECT_EQ(rows[1][0], u"Dev"_s);
  EXPECT_EQ(rows[1][3], u"Left the school"_s);
  EXPECT_EQ(rows[1][7], u"7"_s);
  // Bala is the one student in Class 6 and has no hostel, so nothing is left.
  EXPECT_TRUE(test::run(hostelReport(f.api, {{u"className"_s, u"Class 6"_s}})).isEmpty());
}
