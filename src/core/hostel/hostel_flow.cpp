/*
 * Works out the plain decisions behind hostel registration and bed allocation: request paths and
 * bodies, whether a day fits a session, which meal plan or room suits, and the sentences shown. A
 * screen picks a session with sessionOf and passes it to the date checks, which share one
 * convention: days are ISO text (YYYY-MM-DD), so comparing the strings compares the dates. A
 * missing session or a missing boundary date sets no limit. Today's date comes in as an argument,
 * so results depend on the arguments alone.
 */
#include "core/hostel/hostel_flow.h"

#include "core/forms/student_forms.h"
#include "core/hostel/ht_values.h"

#include <QRegularExpression>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {
QString s(const Json &v) { return htTxt(v); }
// Takes a JSON number as it is, or a number written as text; everything else counts as 0.
double num(const Json &v) {
  if (v.is_number()) return v.get<double>();
  return readNumber(s(v)).value_or(0);
}
QString startKey(const Json &session) { return isoDay(htAt(session, "start_date")); }
QString endKey(const Json &session) { return isoDay(htAt(session, "end_date")); }
QString nameOf(const Json &session) { return s(htAt(session, "name")); }
} // namespace

QString registrationsPath(const QString &view) { return u"/api/erp/hostel/registrations?view="_s + view; }
// The id is encoded because it becomes one segment of the path; a "/" in it would otherwise split
// the path.
QString cancelRegistrationPath(const QString &id) {
  return u"/api/erp/hostel/registrations/"_s + encodeComponent(id) + u"/cancel"_s;
}
QString vacatePath(const QString &id) { return u"/api/erp/hostel/allocations/"_s + encodeComponent(id) + u"/end"_s; }
QString shiftPath(const QString &id) { return u"/api/erp/hostel/allocations/"_s + encodeComponent(id) + u"/shift"_s; }

// Blank text, spaces included, becomes null; other text is sent trimmed.
Json orNull(const QString &text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? Json(nullptr) : Json(ss(t));
}

Json registrationBody(const QString &studentId, const QString &yearId, const QString &wantedFrom, const QString &roomType,
                      const QString &mealPlan, const QString &guardianName, const QString &guardianPhone,
                      const QString &notes) {
  Json b = Json::object();
  b["student_id"] = ss(studentId);
  b["academic_year_id"] = orNull(yearId);
  b["wanted_from"] = orNull(wantedFrom);
  b["room_type"] = orNull(roomType);
  b["meal_plan"] = orNull(mealPlan);
  b["guardian_name"] = orNull(guardianName);
  b["guardian_phone"] = orNull(guardianPhone);
  b["notes"] = orNull(notes);
  return b;
}

Json allocationBody(const AllocationArgs &a) {
  Json b = Json::object();
  b["student_id"] = ss(a.studentId);
  b["room_id"] = ss(a.roomId);
  b["bed_no"] = a.bedNo;
  b["from_date"] = ss(a.fromDate);
  b["meal_plan"] = orNull(a.mealPlan);
  // The monthly fee is the sum of the two parts, so the three figures agree: room 4000 and mess
  // 2500 give 6500.
  b["monthly_fee"] = a.roomFee + a.messFee;
  b["room_fee"] = a.roomFee;
  b["mess_fee"] = a.messFee;
  return b;
}

Json shiftBody(const QString &roomId, int bedNo, const QString &onDate, double roomFee, double messFee) {
  Json b = Json::object();
  b["room_id"] = ss(roomId);
  b["bed_no"] = bedNo;
  b["on_date"] = ss(onDate);
  b["room_fee"] = roomFee;
  b["mess_fee"] = messFee;
  return b;
}

double chargeOf(const QString &typed) {
  static const QRegularExpression plain(uR"(^-?(\d+\.?\d*|\.\d+)$)"_s);
  const QString t = typed.trimmed();
  if (!plain.match(t).hasMatch()) return 0;
  return t.toDouble();
}

QString isoDay(const Json &value) {
  const QString t = s(value);
  // Cuts the time off a timestamp: "2025-04-01T00:00:00Z" becomes "2025-04-01", which can then be
  // compared with other days as text.
  return t.size() >= 10 ? t.left(10) : t;
}

// An id that no session has falls through to the current session, just like an empty id. Only a
// boolean true marks a session as current; the first such session wins.
std::optional<Json> sessionOf(const std::vector<Json> &sessions, const QString &id) {
  if (!id.isEmpty())
    for (const Json &y : sessions)
      if (s(htAt(y, "id")) == id) return y;
  for (const Json &y : sessions)
    if (htAt(y, "is_current").is_boolean() && htAt(y, "is_current").get<bool>()) return y;
  return std::nullopt;
}

bool outsideSession(const std::optional<Json> &session, const QString &day) {
  if (!session || day.isEmpty()) return false;
  const QString start = startKey(*session), end = endKey(*session);
  // Both boundary days belong to the session. In one from 2025-04-01 to 2026-03-31, the day
  // 2026-03-31 is inside and 2026-04-01 is outside.
  return (!start.isEmpty() && day < start) || (!end.isEmpty() && day > end);
}

QString sessionFrom(const std::optional<Json> &session, const QString &today) {
  if (!session) return today;
  const QString start = startKey(*session), end = endKey(*session);
  if (start.isEmpty()) return today;
  // Today is kept as the start day while it lies in the session; before or after it, the session's
  // first day is used. On 2025-02-10, a session starting 2025-04-01 gives 2025-04-01.
  if (today < start || (!end.isEmpty() && today > end)) return start;
  return today;
}

// A session is closed only when its last day has passed and a later session has already begun.
// With an end on 2025-03-31 and the next start on 2025-04-10, it is still open on 2025-04-05 and
// closed from 2025-04-10. Without both of its dates it never counts as closed.
bool sessionClosed(const std::optional<Json> &session, const std::vector<Json> &sessions, const QString &today) {
  if (!session) return false;
  const QString start = startKey(*session), end = endKey(*session);
  if (start.isEmpty() || end.isEmpty() || !(end < today)) return false;
  for (const Json &other : sessions) {
    const QString os = startKey(other);
    // The other session must start after this one, so the session itself, if it is in the list,
    // does not count as the next.
    if (!os.isEmpty() && os > start && os <= today) return true;
  }
  return false;
}

// Returns the first problem found, or empty text when there is none. The guardian's phone is
// optional and checked only when given.
QString registrationProblem(bool studentChosen, const QString &phone, const QString &wantedFrom,
                            const std::optional<Json> &session) {
  if (!studentChosen) return u"Choose the student."_s;
  // outsideSession is false without a session, so the name is read only when there is one.
  if (outsideSession(session, wantedFrom))
    return u"The start date must fall inside the "_s + nameOf(*session) + u" session."_s;
  if (!phone.isEmpty() && !isIndianPhone(phone)) return u"Enter a valid 10-digit mobile number for the guardian."_s;
  return {};
}

QString allocationFromProblem(const std::optional<Json> &session, const std::vector<Json> &sessions, const QString &from,
                              const QString &today) {
  // Asked before the date window: in a closed session even a day inside the window is refused.
  // sessionClosed is false without a session, so reading the name below needs no check of its own.
  if (sessionClosed(session, sessions, today))
    return u"The "_s + nameOf(*session) +
           u" session is over and the next one has begun, so its stays have ended. Choose a session that has not ended."_s;
  if (outsideSession(session, from)) return u"From must fall inside the "_s + nameOf(*session) + u" session."_s;
  return {};
}

QString allocationEndNote(const std::optional<Json> &session, bool closed) {
  const QString end = session ? endKey(*session) : QString();
  // A missing session also leaves the end empty, so the sentence below, which names the session,
  // is reached only with a session that has a last day.
  if (end.isEmpty() || closed)
    return u"A stay ends on its own when its session closes and the next session has begun; its last day is the "
           u"session's last day."_s;
  return u"This stay ends on its own with the "_s + nameOf(*session) + u" session (last day "_s + htDay(end) +
         u"), once the next session has begun."_s;
}

std::vector<MealPlan> mealPlanChoices(const std::vector<Json> &records) {
  std::vector<MealPlan> out;
  for (const Json &r : records) {
    // A record may hold its fields under a data map or directly; both shapes are read alike.
    const Json &data = htAt(r, "data").is_object() ? htAt(r, "data") : r;
    const Json &status = htAt(data, "status");
    // Only the exact text "Inactive" hides a plan; one without a status is offered.
    if (status.is_string() && status.get<std::string>() == "Inactive") continue;
    const QString name = s(htAt(data, "name"));
    if (name.isEmpty()) continue;
    out.push_back({name, num(htAt(data, "fee"))});
  }
  return out;
}

std::optional<MealPlan> findMealPlan(const std::vector<MealPlan> &plans, const Json &name) {
  // Empty text means no plan was asked for. Otherwise the first plan with that name, ignoring
  // case, is returned with its fee.
  const QString want = s(name);
  if (want.isEmpty()) return std::nullopt;
  for (const MealPlan &p : plans)
    if (p.name.compare(want, Qt::CaseInsensitive) == 0) return p;
  return std::nullopt;
}

// Only a known mismatch refuses: "Female" or "f" for a boys' room, "Male" or "m" for a girls'
// room. An empty gender, or one starting with another letter, fits both, and a room for neither
// group takes everyone.
bool studentFitsRoom(const std::optional<QString> &gender, const QString &forGender) {
  const QString g = gender.value_or(QString()).trimmed().toLower();
  if (forGender == u"boys") return !g.startsWith(u'f');
  if (forGender == u"girls") return !g.startsWith(u'm');
  return true;
}

QString genderLabel(const Json &forGender) {
  const QString g = forGender.is_string() ? qs(forGender.get<std::string>()) : QString();
  if (g == u"boys") return u"Boys"_s;
  if (g == u"girls") return u"Girls"_s;
  return u"Any"_s;
}

// Orders room numbers the way people read them, by cutting each into runs of digits and of other
// characters: "A-2" becomes "a-" and "2", and sorts before "A-10". Returns -1, 0 or 1. Case and
// leading zeros do not count, so "A-07" and "a-7" compare as equal.
int compareRoomNo(const QString &a, const QString &b) {
  static const QRegularExpression runs(uR"(\d+|\D+)"_s);
  const auto split = [](const QString &t) {
    QStringList out;
    auto it = runs.globalMatch(t.toLower());
    while (it.hasNext()) out << it.next().captured();
    return out;
  };
  const QStringList x = split(a), y = split(b);
  for (qsizetype i = 0; i < x.size() && i < y.size(); ++i) {
    // The pattern's \d matches ASCII digits only, while isDigit also accepts digits of other
    // scripts. The check below 128 leaves those runs to the text comparison.
    const bool xd = x[i][0].isDigit() && x[i][0].unicode() < 128, yd = y[i][0].isDigit() && y[i][0].unicode() < 128;
    if (xd && yd) {
      // compare digit runs as numbers without overflowing: drop leading zeros, then length, then text
      QString p = x[i], q = y[i];
      while (p.size() > 1 && p[0] == u'0') p.remove(0, 1);
      while (q.size() > 1 && q[0] == u'0') q.remove(0, 1);
      // Without leading zeros the longer run is the larger number, so 9 comes before 10; runs of
      // equal length compare correctly as text.
      if (p.size() != q.size()) return p.size() < q.size() ? -1 : 1;
      if (const int c = p.compare(q); c != 0) return c < 0 ? -1 : 1;
    } else if (const int c = x[i].compare(y[i]); c != 0) {
      return c < 0 ? -1 : 1;
    }
  }
  // All shared runs are equal here, so the number with fewer runs comes first: "101" before
  // "101A".
  if (x.size() == y.size()) return 0;
  return x.size() < y.size() ? -1 : 1;
}

// Each detail is added only when the registration has it. With all of them: "Choose a free bed for
// Asha (8 B), who asked for a Double room and the Veg meal plan."
QString registrationBanner(const Json &reg) {
  QString out = u"Choose a free bed for "_s + s(htAt(reg, "name"));
  const QString cls = s(htAt(reg, "class_name")), type = s(htAt(reg, "room_type")), meal = s(htAt(reg, "meal_plan"));
  if (!cls.isEmpty()) out += u" ("_s + cls + u")"_s;
  if (!type.isEmpty()) out += u", who asked for a "_s + type + u" room"_s;
  if (!meal.isEmpty()) out += u" and the "_s + meal + u" meal plan"_s;
  return out + u"."_s;
}

QString registrationHint(const Json &reg) {
  QString out = u"Registered for the hostel"_s;
  const QString type = s(htAt(reg, "room_type")), meal = s(htAt(reg, "meal_plan"));
  if (!type.isEmpty()) out += u", asked for "_s + type;
  if (!meal.isEmpty()) out += u", "_s + meal;
  return out;
}

QString registrationFeeLine(const Json &bed) {
  const Json &room = htAt(bed, "room_fee");
  // The split is shown whenever a room fee is present, even 0; a bed without one shows the monthly
  // total alone.
  if (!room.is_null())
    return u"Room "_s + htMoney(room) + u" + mess "_s + htMoney(htAt(bed, "mess_fee")) + u" = "_s +
           htMoney(htAt(bed, "monthly_fee")) + u" a month"_s;
  return htMoney(htAt(bed, "monthly_fee")) + u" a month"_s;
}

QString registrationBedLine(const Json &bed) {
  return s(htAt(bed, "block")) + u" "_s + s(htAt(bed, "room_no")) + u", bed "_s + s(htAt(bed, "bed_no"));
}

} // namespace kavrel::hostel
