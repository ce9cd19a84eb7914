// The tutoring service: tutor profiles (narrowed by teaching mode), each with its reviews, and
// the session requests students send, which a tutor later accepts or declines.
#include "records/desk_rows.h"
#include "service/paging.h"
#include "service/routes.h"

#include <QDateTime>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Handlers read and write JSON payloads in desk_rows, using the school id that schoolTutoring
// takes from the login, or an empty string when the login has none. Profiles and reviews are read
// as stored, with the review rows found by the tutor's id as owner. A booking runs through its
// checks in order and is inserted once they have passed. addTutoringRoutes ties the handlers to
// their paths.
QString schoolTutoring(const Request &r) { return r.who().schoolId.value_or(QString()); }

// A missing key, a null and a row that is no object read alike as empty text, so callers need one
// test for "not given".
QString textTutoring(const Json &row, const char *key) {
  auto it = row.find(key);
  if (!row.is_object() || it == row.end() || it->is_null()) return {};
  return valueText(*it);
}

Reply profiles(Service &s, const Request &r) {
  const QString mode = r.arg(u"mode"_s).value_or(QString());
  // An empty mode counts as no filter, so `?mode=` lists the same tutors as leaving it out.
  if (!mode.isEmpty() && mode != u"online" && mode != u"in_person" && mode != u"hybrid")
    invalid(422, u"mode must be online, in_person or hybrid."_s, u"invalid_mode"_s);
  Json items = Json::array();
  for (const DeskRow &t : deskRows(s.db, schoolTutoring(r), "tutor_profile"))
    if (mode.isEmpty() || textTutoring(t.data, "mode") == mode) items.push_back(t.data);
  const qint64 total = qint64(items.size());
  // The whole list goes out as one page; the page size is kept at 1 or more even when no tutor
  // matches.
  return {200, pagedReply(items, total, Page{std::max<qint64>(total, 1), 0})};
}

DeskRow profileOr404(Service &s, const Request &r) {
  const std::optional<DeskRow> t = deskRowById(s.db, schoolTutoring(r), "tutor_profile", r.params.value(0));
  if (!t) fail(404, u"No such tutor."_s);
  return *t;
}

Reply profile(Service &s, const Request &r) { return {200, profileOr404(s, r).data}; }

Reply reviews(Service &s, const Request &r) {
  const DeskRow t = profileOr404(s, r);
  Json items = Json::array();
  // A tutor without reviews gives an empty list, while an unknown tutor has already ended in a
  // 404.
  for (const DeskRow &v : deskRows(s.db, schoolTutoring(r), "tutor_review", t.id)) items.push_back(v.data);
  return {200, pagedReply(items, qint64(items.size()), pageOf(r))};
}

Reply book(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString tutorId = requiredText(body, "tutor_profile_id");
  if (!deskRowById(s.db, schoolTutoring(r), "tutor_profile", tutorId)) fail(404, u"No such tutor."_s);
  const QString subject = requiredText(body, "subject").trimmed();
  const QDateTime at = QDateTime::fromString(requiredText(body, "scheduled_at"), Qt::ISODateWithMs);
  if (!at.isValid()) invalid(422, u"scheduled_at must be a date and time."_s, u"invalid_time"_s);
  // Both sides are compared as instants, so an offset sent with the time is taken into account;
  // the present moment itself is refused.
  if (at <= QDateTime::currentDateTimeUtc()) invalid(422, u"Pick a time in the future."_s, u"past_time"_s);
  const auto minutes = valueNumber(body.value("duration_mins", Json()));
  // Both ends are allowed: 15 and 240 pass, 14 and 241 do not.
  if (!minutes || *minutes < 15 || *minutes > 240) invalid(422, u"The duration must be 15 to 240 minutes."_s, u"invalid_duration"_s);
  const QString mode = textTutoring(body, "mode");
  // "hybrid" describes a tutor, not a single session, so a booking has to choose one of the two; a
  // missing mode is refused here too.
  if (mode != u"online" && mode != u"in_person") invalid(422, u"mode must be online or in_person."_s, u"invalid_mode"_s);
  Json data{{"id", str(newId())},          {"tutor_profile_id", str(tutorId)}, {"subject", str(subject)},
            {"scheduled_at", body["scheduled_at"]}, {"duration_mins", qint64(*minutes)}, {"mode", str(mode)},
            {"status", "requested"}};
  if (body.contains("student_id")) data["student_id"] = body["student_id"];
  if (body.contains("notes")) data["notes"] = body["notes"];
  // The row belongs to the login that booked, not to the tutor, whose id is kept in the payload.
  insertDeskRow(s.db, schoolTutoring(r), "tutor_booking", r.who().userId, data);
  return {201, data};
}

} // namespace

void addTutoringRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    // The handler outlives this call, so fn is copied into it; the Service is held by reference
    // and must live as long as the router.
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/tutoring/profiles", profiles, members);
  on("GET", "/api/tutoring/profiles/{}", profile, members);
  on("GET", "/api/tutoring/profiles/{}/reviews", reviews, members);
  on("POST", "/api/tutoring/bookings", book, members);
}

} // namespace kavrel::standin
