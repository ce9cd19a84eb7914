/*
 * Checks the leave forms from the date rules up to the requests they send. Each form has its own
 * rule function with its own field names and sentences, yet they agree on the order of dates. The
 * callbacks turn a leave type's name into a code and an employee's name into an id before they
 * post. Failures from the service are either replaced by a clearer sentence or passed on.
 */
#include "core/forms/leave_form_rules.h"
#include "core/forms/leave_forms.h"
#include "ops_forms_fixture.h"

using namespace kavrel;
using namespace kavrel::forms;
using namespace kavrel::test;

namespace {

class LeaveFormsTest : public OpsFormsTest {
protected:
  LeaveFormsTest() {
    // The first type has a code and the second has none, so its code must be made from the name.
    // The raw string needs the x delimiter because the text itself contains a closing bracket
    // followed by a quote.
    answer("GET", "/api/erp/settings/leave_types",
           j(R"x({"value":{"types":[{"code":"cl","name":"Casual Leave"},{"name":"Maternity Leave (Paid)"}]}})x"));
    answer("GET", "/api/erp/staff", j(R"({"items":[{"id":"t1","first_name":"Asha","last_name":"Rao"}]})"));
  }
};

} // namespace

TEST(LeaveFormRules, EveryFormRefusesAnEndBeforeTheStart) {
  const QString backwards = u"End date can't be before start date."_s;
  EXPECT_EQ(myLeaveProblem(j(R"({"from":"2026-07-03","to":"2026-07-01"})")), backwards);
  EXPECT_EQ(applyLeaveProblem(j(R"({"fromDate":"2026-07-03","toDate":"2026-07-01"})")), backwards);
  EXPECT_EQ(addLeaveProblem(j(R"({"employee":"Asha Rao","fromDate":"2026-07-03","toDate":"2026-07-01"})")), backwards);
  EXPECT_EQ(myLeaveProblem(j(R"({"from":"2026-07-03"})")), u"Pick both dates."_s);
  EXPECT_EQ(applyLeaveProblem(j(R"({"toDate":"2026-07-03"})")), u"Both dates are required."_s);
  // The end date is missing here too, so this also shows that the employee is checked first.
  EXPECT_EQ(addLeaveProblem(j(R"({"fromDate":"2026-07-03"})")), u"Select an employee."_s);
  // Leave for a single day starts and ends on the same date, so equal dates must pass.
  EXPECT_FALSE(applyLeaveProblem(j(R"({"fromDate":"2026-07-03","toDate":"2026-07-03"})")));
  EXPECT_TRUE(isPendingLeave(j(R"({"status":"pending"})")));
  EXPECT_FALSE(isPendingLeave(j("{}")));
}

TEST_F(LeaveFormsTest, CodesFromTheSchoolsTypes) {
  EXPECT_EQ(run(leaveCode(api, u""_s)), u"casual"_s);
  EXPECT_EQ(run(leaveCode(api, u"Casual Leave"_s)), u"cl"_s);
  // With no stored code, the name is lowered, the word Leave and the brackets go, and the rest is
  // joined by an underscore.
  EXPECT_EQ(run(leaveCode(api, u"Maternity Leave (Paid)"_s)), u"maternity_paid"_s);
  // This type is not in the school's list, so its code comes from the name as well: 2nd_half would
  // start with a digit, so an l is put in front.
  EXPECT_EQ(run(leaveCode(api, u"2nd Half Leave"_s)), u"l2nd_half"_s);
}

TEST_F(LeaveFormsTest, AddLeaveSendsTheStaffMember) {
  const Json values = j(R"({"employee":"Asha Rao","leaveType":"Casual Leave","fromDate":"2026-07-01","toDate":"2026-07-02"})");
  EXPECT_EQ(run(addLeave(api, values)), u"Employee leave added"_s);
  EXPECT_EQ(bodies("POST").back().dump(), R"({"staff_id":"t1","leave_type":"cl","from_date":"2026-07-01","to_date":"2026-07-02"})");
  EXPECT_EQ(sent().back(), u"POST /api/erp/hr/leave"_s);
  Json gone = values;
  // The name matches nobody in the staff reply, so there is no id to send and the form refuses.
  gone["employee"] = "Ravi Kumar";
  EXPECT_EQ(outcome(addLeave(api, gone)), u"That employee is no longer on the roll."_s);
}

TEST_F(LeaveFormsTest, OwnLeaveKeepsTheServersMessageUnlessNoStaffRecord) {
  const Json values = j(R"({"from":"2026-07-01","to":"2026-07-01","reason":" fever "})");
  EXPECT_EQ(run(applyForMyLeave(api, values)), u"Leave request submitted"_s);
  // No type was given, so casual is sent, and the reason loses its outer spaces.
  EXPECT_EQ(bodies("POST").back().dump(), R"({"leave_type":"casual","from_date":"2026-07-01","to_date":"2026-07-01","reason":"fever"})");

  // A 404 and a 403 both give the sentence about the linked staff record, whatever the detail
  // says. The 409 below keeps the service's words, and its api: prefix shows that it arrived as an
  // ApiError and not as a FormProblem.
  answer("POST", "/api/erp/hr/leave/mine", j(R"({"detail":"No staff record for this account."})"), 404);
  EXPECT_EQ(outcome(applyForMyLeave(api, values)), u"Couldn't submit — is your login linked to a staff record?"_s);
  answer("POST", "/api/erp/hr/leave/mine", j(R"({"detail":"Not allowed"})"), 403);
  EXPECT_EQ(outcome(applyForMyLeave(api, values)), u"Couldn't submit — is your login linked to a staff record?"_s);
  answer("POST", "/api/erp/hr/leave/mine", j(R"({"detail":"Leave overlaps an approved leave."})"), 409);
  EXPECT_EQ(outcome(applyForMyLeave(api, values)), u"api:Leave overlaps an approved leave."_s);
}

TEST_F(LeaveFormsTest, ApproveAndReject) {
  EXPECT_EQ(run(approveLeave(api, j(R"({"id":"l1"})"))), u"Leave approved"_s);
  EXPECT_EQ(run(rejectLeave(api, j(R"({"id":"l1"})"))), u"Leave rejected"_s);
  // The requests are kept in order, so index 0 is the approval and index 1 the rejection.
  EXPECT_EQ(bodies("PATCH")[0].dump(), R"({"status":"approved"})");
  EXPECT_EQ(bodies("PATCH")[1].dump(), R"({"status":"rejected"})");
}
