/*
 * Works out leave allowances, used days and the wording shown about them from the school's setting
 * and the teacher's requests. leaveUsed is the shared base: leaveBalance and allowanceNote both
 * subtract it from an allowance looked up by code, so they agree on which requests count. Dates
 * travel as ISO text and are parsed only where days or school rules are needed.
 */
#include "features/teacher/leave_rules.h"

#include "features/teacher/teacher_desk_rules.h"

#include <cmath>

namespace kavrel::teacher {

const std::vector<LeaveType> &builtInLeaveTypes() {
  static const std::vector<LeaveType> types{{u"casual"_s, 6, true, u"Casual Leave"_s},
                                            {u"sick"_s, 6, true, u"Sick Leave"_s},
                                            {u"earned"_s, 10, true, u"Earned Leave"_s},
                                            {u"unpaid"_s, 20, true, u"Unpaid Leave"_s}};
  return types;
}

// Takes the list from value.types when "value" is an object, else from a top-level "types". A
// missing or empty list falls back to the built-in types.
std::vector<LeaveType> parseLeaveTypes(const std::optional<Json> &setting) {
  Json list;
  if (setting && setting->is_object()) {
    auto value = setting->find("value");
    if (value != setting->end() && value->is_object()) list = value->value("types", Json());
    else list = setting->value("types", Json());
  }
  if (!list.is_array() || list.empty()) return builtInLeaveTypes();
  std::vector<LeaveType> out;
  for (const Json &e : list) {
    if (!e.is_object()) continue;
    const QString code = textAt(e, "code");
    if (code.isEmpty()) continue;
    LeaveType t;
    t.code = code;
    t.name = e.contains("name") && !e["name"].is_null() ? textAt(e, "name") : code;
    // Whole text such as "12" converts directly; "7.5" fails that and goes to readNumber, with 0
    // if it gives nothing.
    const QString days = e.contains("default_days") ? textAt(e, "default_days").trimmed() : u"0"_s;
    bool whole = false;
    const qint64 n = days.toLongLong(&whole);
    t.days = whole ? double(n) : readNumber(days).value_or(0);
    // Only a boolean false switches a type off; a missing or non-boolean value leaves it on.
    t.enabled = !(e.contains("enabled") && e["enabled"].is_boolean() && !e["enabled"].get<bool>());
    out.push_back(t);
  }
  return out;
}

// Pending days count as used along with approved ones, so waiting requests already lower the
// balance.
double leaveUsed(const std::vector<LeaveRequest> &requests, const QString &code) {
  double used = 0;
  for (const LeaveRequest &r : requests)
    if (r.leaveType == code && r.status != u"rejected") used += double(r.days);
  return used;
}

// The first type with the code wins. An unknown code has allowance 0, so the result can go below
// zero.
double leaveBalance(const std::vector<LeaveType> &types, const std::vector<LeaveRequest> &requests, const QString &code) {
  double allowance = 0;
  for (const LeaveType &t : types)
    if (t.code == code) {
      allowance = t.days;
      break;
    }
  return allowance - leaveUsed(requests, code);
}

// Both ends count: the 4th to the 6th is 2 + 1 = 3 days. 0 means no usable range.
int leaveRequestDays(const QString &from, const QString &to) {
  const auto a = parseIsoDate(from), b = parseIsoDate(to);
  if (!a || !b || *b < *a) return 0;
  return int(a->daysTo(*b)) + 1;
}

QString leaveFigure(double n) {
  if (std::floor(n) == n) return QString::number(qint64(n));
  return fixedText(n, 1);
}

bool leaveTileMatches(LeaveTile tile, const LeaveRequest &r) {
  switch (tile) {
  case LeaveTile::all:
    return true;
  case LeaveTile::casual:
    return r.leaveType == u"casual";
  case LeaveTile::sick:
    return r.leaveType == u"sick";
  case LeaveTile::pending:
    return r.status == u"pending";
  case LeaveTile::taken:
    return r.status == u"approved";
  }
  return false;
}

// Checks run in the order the sheet is filled in. Comparing the dates as text works because ISO
// dates sort by time.
std::optional<QString> leaveProblem(const QString &from, const QString &to, const QString &reason, const SchoolHours &hours) {
  if (from.isEmpty() || to.isEmpty()) return u"Pick both dates."_s;
  if (to < from) return u"End date can't be before start date."_s;
  if (const auto first = parseIsoDate(from))
    if (auto problem = hours.firstDayProblem(*first)) return problem;
  if (reason.trimmed().isEmpty()) return u"Say briefly why you need the leave."_s;
  return std::nullopt;
}

// With 6 allowed and 4 used, asking for 2 leaves 0 and is not over; asking for 3 gives -1, shown
// as 1 day beyond. A type without an allowance gets no note.
std::optional<AllowanceNote> allowanceNote(const std::vector<LeaveType> &enabled, const std::vector<LeaveRequest> &requests,
                                           const QString &type, const QString &from, const QString &to) {
  const int days = leaveRequestDays(from, to);
  double allowance = 0;
  QString word = type;
  for (const LeaveType &t : enabled)
    if (t.code == type) {
      allowance = t.days;
      word = t.name;
      break;
    }
  if (days < 1 || allowance == 0) return std::nullopt;
  word = word.toLower();
  const double left = allowance - leaveUsed(requests, type) - days;
  const QString asked = QString::number(days) + (days == 1 ? u" day"_s : u" days"_s) + u" requested. "_s;
  if (left >= 0)
    return AllowanceNote{asked + u"You would have "_s + leaveFigure(left) + (left == 1 ? u" day"_s : u" days"_s) + u" of "_s +
                             word + u" left."_s,
                         false};
  return AllowanceNote{asked + u"That is "_s + leaveFigure(-left) + (-left == 1 ? u" day"_s : u" days"_s) + u" beyond your "_s +
                           word + u" allowance. You can still apply — the principal decides, and the excess may be unpaid."_s,
                       true};
}

// Rewrites the text in place and accepts everything, so no keystroke is refused.
QValidator::State UpperCaseFormatter::validate(QString &input, int &) const {
  input = input.toUpper();
  return Acceptable;
}

} // namespace kavrel::teacher
