/*
 * Reads service rows into typed records through small helpers that mostly share one rule: an
 * absent or null member takes a default or stays empty, while a member of the wrong JSON type
 * throws and no record is returned. Member reads go through member(), which also refuses a row
 * that is not an object. The ids of an invoice and an announcement are the exception: they must be
 * there.
 */
#include "core/record_models.h"

#include "core/api_error.h"

namespace kavrel {

namespace {

[[noreturn]] void wrongType() { throw ApiFormatError(200); }

// Null for both an absent member and a JSON null, so callers treat the two alike. The pointer
// leads into `j` and holds only while `j` lives unchanged.
const Json *member(const Json &j, const char *key) {
  if (!j.is_object()) wrongType();
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

// An empty string passes; absence, null or another type is refused.
QString requiredText(const Json &j, const char *key) {
  const Json *v = member(j, key);
  if (!v || !v->is_string()) wrongType();
  return qs(v->get<std::string>());
}

std::optional<QString> optText(const Json &j, const char *key) {
  const Json *v = member(j, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongType();
  return qs(v->get<std::string>());
}

QString text(const Json &j, const char *key, const QString &fallback = {}) {
  return optText(j, key).value_or(fallback);
}

// Any scalar in its text form (money is sent as a number or as text).
QString textForm(const Json &j, const char *key, const QString &fallback) {
  const Json *v = member(j, key);
  if (!v) return fallback;
  if (v->is_object() || v->is_array()) wrongType();
  return textOf(*v);
}

bool flag(const Json &j, const char *key) {
  const Json *v = member(j, key);
  if (!v) return false;
  if (!v->is_boolean()) wrongType();
  return v->get<bool>();
}

std::optional<double> optReal(const Json &j, const char *key) {
  const Json *v = member(j, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongType();
  return v->get<double>();
}

// Gives a copy, and an empty map for an absent group, so the reads that follow yield their
// defaults instead of failing.
Json mapOf(const Json &j, const char *key) {
  const Json *v = member(j, key);
  if (!v) return Json::object();
  if (!v->is_object()) wrongType();
  return *v;
}

// Text that readNumber() cannot read counts as 0.
double decimalOr0(const QString &t) { return readNumber(t).value_or(0); }

} // namespace

Invoice Invoice::fromJson(const Json &j) {
  Invoice r;
  r.id = requiredText(j, "id");
  r.title = text(j, "title");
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

// An amount of "1200.50" with "200" paid gives 1000.5; an overpaid invoice gives a negative
// number. Discount and fine do not enter the sum.
double Invoice::outstanding() const { return decimalOr0(amount) - decimalOr0(amountPaid); }

// An exact, case-sensitive test against two closing states; any other status, the empty default
// included, counts as payable.
bool Invoice::isPayable() const { return status != u"paid" && status != u"cancelled"; }

Announcement Announcement::fromJson(const Json &j) {
  Announcement r;
  r.id = requiredText(j, "id");
  r.title = text(j, "title");
  auto bodyText = optText(j, "body_text");
  // A `body_text` that is present wins even when empty; `body` is then not read, so its type is
  // not checked either.
  r.body = bodyText ? *bodyText : text(j, "body");
  r.createdAt = text(j, "created_at");
  r.pinned = flag(j, "is_pinned");
  r.audienceType = text(j, "audience_type", u"school"_s);
  r.audienceValue = optText(j, "audience_value");
  r.startsOn = optText(j, "starts_on");
  r.endsOn = optText(j, "ends_on");
  return r;
}

AtRiskStudent AtRiskStudent::fromJson(const Json &j) {
  AtRiskStudent r;
  const Json identity = mapOf(j, "identity");
  const Json attendance = mapOf(j, "attendance");
  const Json academics = mapOf(j, "academics");
  const Json finance = mapOf(j, "finance");
  r.studentId = optText(j, "student_id");
  r.name = text(identity, "name", u"Student"_s);
  r.admissionNo = optText(identity, "admission_no");
  r.risk = text(j, "risk", u"ok"_s);
  r.attendancePercent = optReal(attendance, "percent");
  r.averageScore = optReal(academics, "avg_score");
  r.outstanding = optText(finance, "outstanding");
  // Absent or null leaves the list empty. Entries are not held to one type: each is taken in its
  // text form.
  if (const Json *flags = member(j, "flags")) {
    if (!flags->is_array()) wrongType();
    for (const Json &f : *flags) r.flags << textOf(f);
  }
  return r;
}

} // namespace kavrel
