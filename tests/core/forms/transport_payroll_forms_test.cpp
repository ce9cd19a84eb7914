/*
 * Checks the transport, payroll, notice, calendar, homework, certificate and health forms at two
 * levels. The plain tests call the rule functions directly and compare the bodies or problems they
 * build. The fixture tests run the whole action against canned answers, where a picked name is
 * first resolved to an id and the request is then sent and recorded. Many bodies are compared as
 * dumped text, which makes the order of keys part of the expectation.
 */
#include "core/forms/course_form_rules.h"
#include "core/forms/health_forms.h"
#include "core/forms/payroll_form_rules.h"
#include "core/forms/payroll_forms.h"
#include "core/forms/transport_form_rules.h"
#include "core/forms/transport_forms.h"
#include "ops_forms_fixture.h"
#include "support/clock_guard.h"

using namespace kavrel;
using namespace kavrel::forms;
using namespace kavrel::test;

namespace {
// Supplies one staff member and one student with their section and class. The links matter: p1
// points to s1, and s1 points to c7, which is how a certificate arrives at "Class 7 - A".
class PeopleFormsTest : public OpsFormsTest {
protected:
  PeopleFormsTest() {
    answer("GET", "/api/erp/staff",
           j(R"({"items":[{"id":"t1","employee_no":"E7","first_name":"Asha","last_name":"Rao",
                           "profile":{"city":"Pune","payroll":{"bank":"SBI","components":{"old":1}}}}]})"));
    answer("GET", "/api/erp/students",
           j(R"({"items":[{"id":"p1","admission_no":"A12","first_name":"Ravi","section_id":"s1"}]})"));
    answer("GET", "/api/erp/sections", j(R"({"items":[{"id":"s1","name":"A","class_id":"c7"}]})"));
    answer("GET", "/api/erp/classes", j(R"({"items":[{"id":"c7","name":"Class 7"}]})"));
    answer("POST", "/api/erp/certificates", j(R"({"certificate_no":"BC-9"})"));
  }
  // Fixes today at 1 June 2026. The future-date check and the default date of a visit depend on
  // it, so without it these tests would change result with the calendar.
  FrozenClock clock{QDateTime(QDate(2026, 6, 1), QTime(10, 0))};
};
} // namespace

TEST(TransportFormRules, StopsRoutesAndPickups) {
  // The text after "@" is the time, a line without one gets a null time, and blank lines are
  // dropped.
  EXPECT_EQ(parseStops(u"Green Park @ 07:30\n\n  Main Gate  "_s).dump(),
            R"([{"name":"Green Park","time":"07:30"},{"name":"Main Gate","time":null}])");
  // A blank fare is sent as the number 0 and missing stops as an empty list.
  EXPECT_EQ(routeBody(j(R"({"name":"R5","fare":""})")).dump(), R"({"name":"R5","fare":0,"stops":[]})");
  const QStringList stops{u"Green  Park"_s, u"Main Gate"_s};
  // Matching ignores case and repeated spaces, but the result is the route's own spelling, double
  // space included.
  EXPECT_EQ(pickupStopFor(u"green park"_s, stops).stop, u"Green  Park"_s);
  EXPECT_EQ(pickupStopFor(u""_s, stops).problem, u"Pick the stop where the student boards."_s);
  EXPECT_EQ(pickupStopFor(u"Zoo"_s, stops).problem, u"Pick one of the route's stops: Green  Park, Main Gate."_s);
  EXPECT_FALSE(pickupStopFor(u""_s, {}).stop);
  // A bare count has no stop names in it, so there is nothing to check against and the typed text
  // is accepted as it is.
  EXPECT_EQ(lastStopFor(u"anything"_s, stopNames(Json(3))).stop, u"anything"_s);
  EXPECT_EQ(assignmentBody(u"p1"_s, u"r1"_s, u"Main Gate"_s, u"Main Gate"_s).dump(),
            R"({"student_id":"p1","route_id":"r1","stop_name":"Main Gate"})");
  // A latitude that is not a number gives no body at all, even though the longitude is valid.
  EXPECT_FALSE(pingBody(j(R"({"lat":"north","lng":"77.5"})"), {}));
}

TEST(PayrollFormRules, ProfileLoanAndRun) {
  const Json profile = j(R"({"city":"Pune","payroll":{"bank":"SBI","components":{"old":1}}})");
  const auto amounts = payrollAmounts(j(R"({"basic":"25000","hra":"2000","da":"1000","allowances":"500"})"));
  ASSERT_TRUE(amounts);
  const Json out = payrollProfile(profile, *amounts, u"2026-04-01"_s, {}, u"Teacher"_s,
                                  QDateTime(QDate(2026, 4, 1), QTime(5, 30), Qt::UTC));
  EXPECT_EQ(out["city"], "Pune");
  EXPECT_EQ(out["payroll"]["bank"], "SBI");
  // The single allowances figure is the sum of the parts: 2000 + 1000 + 500 = 3500.
  EXPECT_EQ(out["payroll"]["allowances"], 3500);
  // The components are replaced as a whole, so "old" is gone, while the bank and the city beside
  // them are kept.
  EXPECT_EQ(out["payroll"]["components"].dump(), R"({"basic":25000,"hra":2000,"da":1000,"otherAllowances":500,"deductions":0})");
  EXPECT_EQ(out["payroll"]["updatedAt"], "2026-04-01T05:30:00.000Z");
  // A basic salary of zero is refused, not stored.
  EXPECT_FALSE(payrollAmounts(j(R"({"basic":"0"})")));
  // Part instalments are cut off, not rounded: "6.7" becomes 6.
  EXPECT_EQ(staffLoanBody(u"t1"_s, 5000, j(R"({"installments":"6.7"})")).dump(),
            R"({"staff_id":"t1","amount":5000,"installments":6})");
  EXPECT_EQ(payrollRunBody(j(R"({"month":"2026-03-15"})")).dump(), R"({"month":"2026-03"})");
  EXPECT_EQ(payrollRunText(j("{}")), u"Payroll run"_s);
}

TEST(CourseFormRules, NoticesAndCalendarEntries) {
  // A switched-off notice loses its start date and gets an end date long past, so its dates
  // already lie behind it.
  const NoticeDraft off = noticeDraft(j(R"({"notice":"Fair on Saturday","displayTo":"Parents","startDate":"2026-06-01","enabled":false})"));
  ASSERT_TRUE(off.draft);
  EXPECT_FALSE(off.draft->startsOn);
  EXPECT_EQ(off.draft->endsOn, u"2000-01-01"_s);
  EXPECT_EQ(off.draft->audienceValue, u"parent"_s);
  const NoticeDraft all = noticeDraft(j(R"({"notice":"Holiday","displayTo":"All","endDate":"2026-06-09"})"));
  EXPECT_EQ(all.draft->audienceType, u"school"_s);
  EXPECT_EQ(all.draft->endsOn, u"2026-06-09"_s);
  // A single letter does not count as a written notice.
  EXPECT_EQ(noticeDraft(j(R"({"notice":"x","displayTo":"All"})")).problem, u"Write the notice."_s);
  // A holiday with no end date lasts one day, so its end_date repeats the date.
  EXPECT_EQ(holidayDraft(j(R"({"name":"Diwali","date":"2026-11-08"})")).body->dump(),
            R"({"name":"Diwali","date":"2026-11-08","end_date":"2026-11-08","type":""})");
  EXPECT_EQ(holidayDraft(j(R"({"name":"D","date":"2026-11-08","end_date":"2026-11-01"})")).problem,
            u"The end date cannot be before the start date."_s);
  // "Section A" alone does not say which class is meant; the combined form "Class 7 · Section A"
  // does.
  EXPECT_EQ(homeworkProblem(j(R"({"title":"Sums","section":"Section A"})")), u"Pick the class."_s);
  EXPECT_FALSE(homeworkProblem(j(R"({"title":"Sums","section":"Class 7 · Section A"})")));
}

TEST_F(PeopleFormsTest, StructureKeepsTheRestOfTheProfile) {
  const Json values = j(R"({"employee":"Asha Rao","template":"Teacher","effectiveFrom":"2026-04-01","basic":"25000"})");
  EXPECT_EQ(run(assignSalaryStructure(api, values)), u"Salary structure assigned to Asha Rao"_s);
  const Json body = bodies("PATCH").back();
  EXPECT_EQ(sent().back(), u"PATCH /api/erp/staff/t1"_s);
  EXPECT_EQ(body["profile"]["city"], "Pune");
  // The canned staff record still has the old component, so its absence shows that the structure
  // was replaced and not merged.
  EXPECT_FALSE(body["profile"]["payroll"]["components"].contains("old"));
  Json noBasic = values;
  noBasic["basic"] = "";
  EXPECT_EQ(outcome(assignSalaryStructure(api, noBasic)), u"Enter a valid basic salary."_s);
}

// A fare or loan past the bound of money is told before anything is sent.
TEST_F(PeopleFormsTest, MoneyPastItsBoundIsToldAndNotSent) {
  // The bound is a 1 followed by 13 zeros; 1e20 and the twenty nines below are both far beyond it.
  EXPECT_EQ(outcome(createRoute(api, j(R"({"name":"Route 9","fare":"1e20"})"))),
            u"The fare must be less than ₹1,00,00,00,00,00,000."_s);
  EXPECT_EQ(outcome(createStaffLoan(api, j(R"({"employee":"Asha Rao","amount":"99999999999999999999"})"))),
            u"The amount must be less than ₹1,00,00,00,00,00,000."_s);
  EXPECT_TRUE(bodies("POST").empty());
}

TEST_F(PeopleFormsTest, AssignAndRecordUseTheRoutesStops) {
  // "main  gate" must be sent as "Main Gate", the route's spelling. The stop whose name is blank
  // is no choice.
  const Json values = j(R"({"student":"Ravi · A12","stop":"main  gate","_route_id":"r1","_route_name":"Route 5",
                            "_stops":[{"name":"Main Gate"},{"name":" "}]})");
  EXPECT_EQ(run(assignToRoute(api, values)), u"Ravi assigned to Route 5"_s);
  EXPECT_EQ(bodies("POST").back().dump(), R"({"student_id":"p1","route_id":"r1","stop_name":"Main Gate"})");
  // The record has both a route_id and an id, and the request below must use route_id. Its stops
  // are only a count, so "Anywhere" is accepted as the last stop.
  const FormOpening ping = pingScreen(j(R"({"route_id":"r1","id":"x","stops":4})"));
  Json position = ping.initial;
  // Adds the typed fields to the opening values, which still carry the route that recordPing needs
  // for its path.
  position.update(j(R"({"lat":"12.9716","lng":"77.5946","stop":"Anywhere"})"));
  EXPECT_EQ(run(recordPing(api, position)), u"Position recorded"_s);
  EXPECT_EQ(sent().back(), u"POST /api/erp/transport/routes/r1/ping"_s);
  EXPECT_EQ(bodies("POST").back()["last_stop"], "Anywhere");
}

TEST_F(PeopleFormsTest, CertificatesForStaffAndStudents) {
  // Both people are given, but a salary certificate belongs to the employee, so Asha's name is
  // used and her employee number E7 fills adm_no.
  EXPECT_EQ(run(issueCertificate(api, j(R"({"cert_type":"Salary Certificate","employee":"Asha Rao","student":"Ravi · A12","issued_date":"2026-06-01"})"))),
            u"Certificate BC-9 issued for Asha Rao."_s);
  EXPECT_EQ(bodies("POST").back().dump(), R"({"cert_type":"salary","status":"issued","student_name":"Asha Rao","adm_no":"E7","issued_date":"2026-06-01"})");
  run(issueCertificate(api, j(R"({"cert_type":"Bonafide Certificate","student":"Ravi · A12","issued_date":"2026-05-30"})")));
  EXPECT_EQ(bodies("POST").back()["class_section"], "Class 7 - A");
  // One day after the frozen today, and therefore in the future.
  EXPECT_EQ(outcome(issueCertificate(api, j(R"({"cert_type":"bonafide","student":"Ravi · A12","issued_date":"2026-06-02"})"))),
            u"The date of issue cannot be in the future."_s);
  EXPECT_EQ(run(addMedicalVisit(api, j(R"({"student":"Ravi · A12","title":"Fever"})"))), u"Visit saved for Ravi"_s);
  // No date was typed, so the visit is dated with the frozen today.
  EXPECT_EQ(bodies("POST").back()["occurred_on"], "2026-06-01");
  EXPECT_EQ(outcome(addHealthRecord(api, j(R"({"student":"Ravi · A12"})"))), u"Enter the record."_s);
}
