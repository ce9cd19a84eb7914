/*
 * Turns the service's JSON objects into typed records and answers small questions about them, such
 * as a full name or the sum still owed. Each fromJson first checks that it was given an object,
 * then fills a fresh record member by member through the field readers. The first bad member
 * throws, so a caller gets a complete record or none. Values are copied out of the JSON, and dates
 * stay text as received.
 */
#include "core/values/models.h"

#include <QRegularExpression>

namespace kavrel {

using namespace fields;

// "Asha" with no last name gives "Asha", without a trailing blank; two empty parts give an empty
// text.
QString joinName(const QString &first, const std::optional<QString> &last) {
  QStringList parts;
  if (!first.isEmpty()) parts << first;
  if (last && !last->isEmpty()) parts << *last;
  return parts.join(u' ');
}

StudentRecord StudentRecord::fromJson(const Json &j) {
  object(j);
  StudentRecord r;
  // The id has no default: a record without one is refused, whereas the other members may be
  // absent.
  r.id = requiredText(j, "id");
  r.admissionNo = text(j, "admission_no");
  r.firstName = text(j, "first_name");
  r.lastName = optText(j, "last_name");
  r.rollNo = optText(j, "roll_no");
  r.sectionId = optText(j, "section_id");
  r.status = text(j, "status");
  r.userId = optText(j, "user_id");
  r.gender = optText(j, "gender");
  r.dateOfBirth = optText(j, "date_of_birth");
  r.academicYearId = optText(j, "academic_year_id");
  r.profile = map(j, "profile");
  r.origAdmissionDate = optText(j, "orig_admission_date");
  r.createdAt = optText(j, "created_at");
  return r;
}

QString StudentRecord::name() const { return joinName(firstName, lastName); }
QString StudentRecord::givenName() const { return givenNameOf(name()); }

QString StudentRecord::prof(const char *key) const {
  auto it = profile.find(key);
  // Null is caught here because textOf would turn it into the word "null".
  if (it == profile.end() || it->is_null()) return {};
  return textOf(*it);
}

StaffRecord StaffRecord::fromJson(const Json &j) {
  object(j);
  StaffRecord r;
  r.id = requiredText(j, "id");
  r.employeeNo = text(j, "employee_no");
  r.firstName = text(j, "first_name");
  r.lastName = optText(j, "last_name");
  r.email = optText(j, "email");
  r.phone = optText(j, "phone");
  r.designation = text(j, "designation");
  r.status = text(j, "status");
  r.userId = optText(j, "user_id");
  r.profile = map(j, "profile");
  return r;
}

QString StaffRecord::name() const { return joinName(firstName, lastName); }

// A record without a status counts as on the staff. The comparison is case-sensitive, so "Active"
// does not match.
bool StaffRecord::onStaff() const { return status.isEmpty() || status == u"active"; }

bool isTeachingRole(const QString &roleOrDesignation) {
  // Compiled once, on the first call. The pattern has no anchors, so a word inside a longer title
  // is enough: "Vice Principal" matches.
  static const QRegularExpression teaching(kTeachingRole.toString(), QRegularExpression::CaseInsensitiveOption);
  return teaching.match(roleOrDesignation).hasMatch();
}

LeaveRequest LeaveRequest::fromJson(const Json &j) {
  object(j);
  LeaveRequest r;
  r.id = requiredText(j, "id");
  // the leave list matches numeric staff ids too, so a number is read as its text
  r.staffId = textForm(j, "staff_id", {});
  r.leaveType = text(j, "leave_type", u"leave"_s);
  r.fromDate = text(j, "from_date");
  r.toDate = text(j, "to_date");
  r.staffName = optText(j, "staff_name");
  r.status = text(j, "status", u"pending"_s);
  r.days = whole(j, "days");
  r.reason = optText(j, "reason");
  return r;
}

AttendanceSummary AttendanceSummary::fromJson(const Json &j) {
  // No member below is required, so without this check a list or a text would pass as a day of
  // zeros.
  object(j);
  AttendanceSummary r;
  r.date = text(j, "date");
  r.total = whole(j, "total");
  r.present = whole(j, "present");
  r.absent = whole(j, "absent");
  r.late = whole(j, "late");
  r.presentPct = real(j, "present_pct");
  return r;
}

Invoice Invoice::fromJson(const Json &j) {
  object(j);
  Invoice r;
  r.id = requiredText(j, "id");
  r.title = text(j, "title");
  // Money may come as a text or a number; either is kept as text, and a missing figure becomes
  // "0".
  r.amount = textForm(j, "amount", u"0"_s);
  r.amountPaid = textForm(j, "amount_paid", u"0"_s);
  r.status = text(j, "status");
  r.studentName = optText(j, "student_name");
  r.dueDate = optText(j, "due_date");
  r.studentId = optText(j, "student_id");
  r.discount = textForm(j, "discount", u"0"_s);
  r.fine = textForm(j, "fine", u"0"_s);
  r.createdAt = optText(j, "created_at");
  return r;
}

double Invoice::outstanding() const {
  // "1500" less "500.50" gives 999.5. An overpaid invoice gives a negative figure; discount and
  // fine take no part.
  return readNumber(amount).value_or(0) - readNumber(amountPaid).value_or(0);
}

// Goes by the status alone, not the balance, so an empty or unknown status counts as payable.
bool Invoice::isPayable() const { return status != u"paid" && status != u"cancelled"; }

Announcement Announcement::fromJson(const Json &j) {
  object(j);
  Announcement r;
  r.id = requiredText(j, "id");
  r.title = text(j, "title");
  auto bodyText = optText(j, "body_text");
  // body_text wins whenever it is present, even when empty; body is read only if body_text is
  // missing or null.
  r.body = bodyText ? *bodyText : text(j, "body");
  r.createdAt = text(j, "created_at");
  r.isPinned = truth(j, "is_pinned");
  r.audienceType = text(j, "audience_type", u"school"_s);
  r.audienceValue = optText(j, "audience_value");
  r.startsOn = optText(j, "starts_on");
  r.endsOn = optText(j, "ends_on");
  return r;
}

AtRiskStudent AtRiskStudent::fromJson(const Json &j) {
  object(j);
  // A missing group becomes an empty object, so the reads from it below fall to their defaults. A
  // group of another type throws.
  const Json identity = map(j, "identity");
  const Json attendance = map(j, "attendance");
  const Json academics = map(j, "academics");
  const Json finance = map(j, "finance");
  AtRiskStudent r;
  // Optional here, unlike the id of the other records, so code that uses it must handle a row
  // without one.
  r.studentId = optText(j, "student_id");
  r.name = text(identity, "name", u"Student"_s);
  r.admissionNo = optText(identity, "admission_no");
  r.risk = text(j, "risk", u"ok"_s);
  r.attendancePct = optReal(attendance, "percent");
  r.avgScore = optReal(academics, "avg_score");
  r.outstanding = optText(finance, "outstanding");
  r.flags = textList(j, "flags");
  return r;
}

} // namespace kavrel
