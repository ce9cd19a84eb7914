// Health, the caller's memberships, the school context switch and the school lookups.
#include "auth/school_status.h"
#include "service/routes.h"

#include <QDateTime>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Columns are read by name, so a query that feeds this must select all five, and the caller must
// already have moved q onto a row.
Json schoolJson(QSqlQuery &q) {
  Json school = Json::object();
  school["id"] = str(q.value(u"id"_s).toString());
  school["name"] = str(q.value(u"name"_s).toString());
  school["slug"] = str(q.value(u"slug"_s).toString());
  school["institution_type"] = str(q.value(u"institution_type"_s).toString());
  school["status"] = str(q.value(u"status"_s).toString());
  return school;
}

bool isSuperadmin(Service &s, const QString &userId) {
  return s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {userId}).toInt() != 0;
}

// Nothing is probed here: the list of loaded services is fixed and the failed one is always empty.
Reply health(const Request &) {
  Json reply = Json::object();
  reply["status"] = "ok";
  reply["service"] = "kavrel-standin";
  reply["time"] = str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  // the platform dashboard's health card: every service of the stand-in answers
  reply["loaded"] = Json::array({"auth-service", "tenancy-service", "erp-service", "payment-service", "comm-service",
                                 "analytics-service", "ai-service"});
  reply["failed"] = Json::object();
  return {200, reply};
}

// The optional modules of the school's plan: null (every module) when the plan sets no list or
// the school has no plan the platform knows.
Json planModules(Service &s, const QString &school) {
  const QVariant body = s.db.scalar(u"SELECT pl.body FROM school_profiles p JOIN cp_plans pl ON pl.code = p.plan "
                                    "WHERE p.school_id = ?"_s,
                                    {school});
  // The join finds no row when the school has no profile or when its plan code is not in cp_plans;
  // both mean no restriction.
  if (!body.isValid()) return Json();
  const Json plan = Json::parse(body.toString().toStdString(), nullptr, false);
  // A body that does not parse, is not an object or holds something other than a list under
  // modules gives null as well.
  return plan.is_object() && plan.value("modules", Json()).is_array() ? plan["modules"] : Json();
}

// Gives one item per membership, so a person with two roles in one school sees that school twice.
// Memberships that are not active are listed too, with their status.
Reply myMemberships(Service &s, const Request &r) {
  // a school that may not be used is listed with its own status, so the picker says why
  QSqlQuery q = s.db.run(u"SELECT m.id, m.school_id, sc.name, sc.slug, m.role, m.status, sc.institution_type, sc.status "
                         "FROM memberships m JOIN schools sc ON sc.id = m.school_id "
                         "WHERE m.user_id = ? ORDER BY sc.name, m.role"_s,
                         {r.who().userId});
  Json items = Json::array();
  while (q.next()) {
    Json m = Json::object();
    m["id"] = str(q.value(0).toString());
    m["school_id"] = str(q.value(1).toString());
    m["school_name"] = str(q.value(2).toString());
    m["school_slug"] = str(q.value(3).toString());
    m["role"] = str(q.value(4).toString());
    // The school's standing wins over the membership's: an active membership in a suspended school
    // goes out as suspended, while one in a school on trial keeps its own status.
    m["status"] = str(schoolStatusRefusal(q.value(7).toString()) ? q.value(7).toString() : q.value(5).toString());
    m["institution_type"] = str(q.value(6).toString());
    m["modules"] = planModules(s, q.value(1).toString());
    items.push_back(std::move(m));
  }
  return {200, Json{{"items", std::move(items)}}};
}

// Trades the caller's sign-in for an access token bound to one school and one role. The session id
// is carried over, so ending the sign-in also ends the tokens made here. The school's existence
// and standing are settled before any role is looked up, and a closed school therefore refuses
// superadmins as well.
Reply contextSwitch(Service &s, const Request &r) {
  const QString schoolId = requiredText(r.body, "school_id");
  const std::optional<QString> asked = optionalText(r.body, "role");
  const QVariant standing = s.db.scalar(u"SELECT status FROM schools WHERE id = ?"_s, {schoolId});
  if (!standing.isValid()) fail(404, u"School not found."_s);
  if (const auto refusal = schoolStatusRefusal(standing.toString())) fail(schoolRefusedStatus, *refusal);
  const QString userId = r.who().userId;
  QString role;
  // A role asked for by name must be held exactly. If it is not, role stays empty and the request
  // ends in a 403; it never falls back to another role the person has.
  if (asked && !asked->isEmpty()) {
    if (s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = ? AND status = 'active'"_s,
                    {userId, schoolId, *asked}).isValid())
      role = *asked;
  } else {
    // With no role asked for, the first in alphabetical order is taken, so someone who is both
    // principal and teacher enters as principal.
    role = s.db.scalar(u"SELECT role FROM memberships WHERE user_id = ? AND school_id = ? AND status = 'active' "
                       "ORDER BY role LIMIT 1"_s,
                       {userId, schoolId}).toString();
  }
  // Reached without a membership role. A superadmin gets in only when asking for no role or for
  // superadmin itself; asking for teacher without being one is still refused.
  if (role.isEmpty() && isSuperadmin(s, userId) && (!asked || asked->isEmpty() || *asked == u"superadmin"_s))
    role = u"superadmin"_s;
  if (role.isEmpty()) fail(403, u"This account is not a member of that school in that role."_s);
  // A cut names one session and one school, so a new sign-in passes and the same sign-in still
  // works in other schools. Tokens::verify looks at the same table for members' tokens already
  // handed out.
  if (s.db.scalar(u"SELECT 1 FROM school_session_cuts WHERE session_id = ? AND school_id = ?"_s, {r.who().session, schoolId})
          .isValid())
    fail(403, u"The school ended this sign-in. Sign in again."_s);
  Json reply = Json::object();
  reply["access_token"] = str(s.tokens.access(userId, r.who().session, schoolId, role));
  reply["role"] = str(role);
  reply["school_id"] = str(schoolId);
  reply["expires_in"] = s.tokens.accessTtl();
  return {200, reply};
}

Reply schoolBySlug(Service &s, const Request &r) {
  // The slug is trimmed and lowered before the search, so " Green-Hill " looks for green-hill.
  QSqlQuery q = s.db.run(u"SELECT id, name, slug, institution_type, status FROM schools WHERE slug = ?"_s,
                         {r.params[0].trimmed().toLower()});
  // A closed school answers exactly like an unknown one on this open route. The order matters: the
  // status can only be read once next() has found a row.
  if (!q.next() || schoolStatusRefusal(q.value(4).toString())) fail(404, u"School not found."_s);
  return {200, schoolJson(q)};
}

// Unlike the slug lookup, this returns suspended and archived schools with their status. Access is
// checked before existence, so a stranger gets the same 403 for a real id and an invented one.
Reply schoolById(Service &s, const Request &r) {
  const QString id = r.params[0];
  if (!isSuperadmin(s, r.who().userId) &&
      !s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ?"_s, {r.who().userId, id}).isValid())
    fail(403, u"You don't have access to that school."_s);
  QSqlQuery q = s.db.run(u"SELECT id, name, slug, institution_type, status FROM schools WHERE id = ?"_s, {id});
  if (!q.next()) fail(404, u"School not found."_s);
  return {200, schoolJson(q)};
}

// The school's plan as the platform keeps it; empty when it has none.
QString planOf(Service &s, const QString &school) {
  return s.db.scalar(u"SELECT plan FROM school_profiles WHERE school_id = ?"_s, {school}).toString().trimmed();
}

// The school's principal (or a platform administrator) renames it or changes its status; the
// platform alone changes its plan. A standing the platform gave (a suspension, an archive, a
// trial or dues) is the platform's to lift: the school's own settings never reactivate it. A
// plan or status sent as the school already has it changes nothing, whatever it is.
Reply updateSchool(Service &s, const Request &r) {
  const QString id = r.params[0];
  // Decides most of what follows: the platform skips the membership check, the closed-school check
  // and the limits on plan and status.
  const bool platform = isSuperadmin(s, r.who().userId);
  if (!platform &&
      !s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'principal' AND status = 'active'"_s,
                   {r.who().userId, id}).isValid())
    fail(403, u"Only the school's principal may change it."_s);
  // a closed school is closed to its principal too, but for a standing the school gave itself
  if (!platform && !s.db.scalar(u"SELECT 1 FROM self_held_schools WHERE school_id = ?"_s, {id}).isValid()) requireSchoolOpen(s, id);
  const Json &body = requiredObject(r.body);
  // Empty when there is no such school. The 404 for that comes after the body checks, so a
  // malformed field is reported first.
  const QString now = s.db.scalar(u"SELECT status FROM schools WHERE id = ?"_s, {id}).toString();
  // An optional left unset means the column is not written.
  std::optional<QString> name, status, plan;
  if (const auto given = body.find("name"); given != body.end()) {
    if (!given->is_string() || qstr(given->get<std::string>()).trimmed().isEmpty())
      invalid(422, u"name must be non-empty text."_s, u"invalid_field"_s, Json{{"field", "name"}});
    name = qstr(given->get<std::string>()).trimmed();
  }
  if (const auto given = body.find("status"); given != body.end()) {
    const QString text = given->is_string() ? qstr(given->get<std::string>()) : QString();
    static const QStringList statuses{u"active"_s, u"trial"_s, u"suspended"_s, u"archived"_s};
    // A status outside the four is accepted only when the school already has it, so a client may
    // send back what it read. A value that is not text becomes an empty string and is refused.
    if (!statuses.contains(text) && (text.isEmpty() || text != now))
      invalid(422, u"status is one of active, trial, suspended, archived."_s, u"invalid_field"_s, Json{{"field", "status"}});
    status = text;
  }
  // an empty or missing plan is no plan sent: nothing erases the one the school has
  if (const auto given = body.find("plan"); given != body.end() && !given->is_null()) {
    const QString text = given->is_string() ? qstr(given->get<std::string>()).trimmed() : valueText(*given);
    static const QStringList plans{u"basic"_s, u"premium"_s, u"enterprise"_s};
    // Sending the current plan leaves the optional unset, so a principal who saves the whole form
    // is not stopped by the platform-only check below.
    if (!text.isEmpty() && text != planOf(s, id)) {
      if (!plans.contains(text))
        invalid(422, u"\u201c"_s + text + u"\u201d is not a plan: plan is one of basic, premium, enterprise."_s,
                u"invalid_field"_s, Json{{"field", "plan"}});
      plan = text;
    }
  }
  if (now.isEmpty()) fail(404, u"School not found."_s);
  if (plan && !platform) fail(403, u"Only the platform changes a school's plan."_s);
  const bool changes = status && *status != now;
  if (changes && !platform && *status == u"trial"_s) fail(403, u"Only the platform puts a school on trial."_s);
  // Suspended and archived schools without a mark in self_held_schools were already stopped by
  // requireSchoolOpen, so for a principal this catches the remaining standings, such as trial. A
  // school that suspended itself has the mark and may go back to active.
  if (changes && !platform && now != u"active"_s &&
      !s.db.scalar(u"SELECT 1 FROM self_held_schools WHERE school_id = ?"_s, {id}).isValid())
    fail(403, u"The platform set this school's status to "_s + now + u"; only the platform can change it."_s);
  // Name, plan, status and the self-held mark are written together, because a status without its
  // matching mark would change who may lift it.
  s.db.atomically([&] {
    if (name) s.db.run(u"UPDATE schools SET name = ? WHERE id = ?"_s, {*name, id});
    if (plan)
      s.db.run(u"INSERT INTO school_profiles (school_id, plan) VALUES (?, ?) "
               "ON CONFLICT (school_id) DO UPDATE SET plan = excluded.plan"_s,
               {id, *plan});
    // a standing the platform gives, even the one the school already had, is the platform's
    if (status && (platform || *status == u"active"_s))
      s.db.run(u"DELETE FROM self_held_schools WHERE school_id = ?"_s, {id});
    // Leaves only the lambda, so the name, the plan and the removed mark are kept. When the
    // platform sends suspended to a school that had suspended itself, the status stays but the
    // principal can no longer lift it.
    if (!changes) return;
    s.db.run(u"UPDATE schools SET status = ? WHERE id = ?"_s, {*status, id});
    // A self-suspended school that then archives itself already has its mark, which is why the
    // insert ignores a duplicate.
    if (!platform && *status != u"active"_s)
      s.db.run(u"INSERT OR IGNORE INTO self_held_schools (school_id) VALUES (?)"_s, {id});
  });
  // Reads the row again, so the reply shows what is stored and not what was sent.
  return schoolById(s, r);
}

Reply schools(Service &s, const Request &r) {
  if (!isSuperadmin(s, r.who().userId)) fail(403, u"Only platform administrators list schools."_s);
  // Only the exact text false hides archived schools; a missing argument or any other value keeps
  // them.
  const bool withArchived = r.arg(u"include_archived"_s).value_or(u"true"_s) != u"false"_s;
  QSqlQuery q = s.db.run(u"SELECT id, name, slug, institution_type, status FROM schools "
                         "WHERE (? OR status <> 'archived') ORDER BY name"_s,
                         {withArchived});
  Json items = Json::array();
  while (q.next()) {
    Json school = schoolJson(q);
    addPlatformFacts(s, school);
    items.push_back(std::move(school));
  }
  return {200, Json{{"items", std::move(items)}}};
}

} // namespace

// Returns empty text when the school may be used. An unknown school counts as closed, so
// requireSchoolOpen refuses it with the same status as a suspended one.
QString schoolClosedSentence(Service &s, const QString &schoolId) {
  const QVariant status = s.db.scalar(u"SELECT status FROM schools WHERE id = ?"_s, {schoolId});
  if (!status.isValid()) return u"School not found."_s;
  return schoolStatusRefusal(status.toString()).value_or(QString());
}

void requireSchoolOpen(Service &s, const QString &schoolId) {
  if (const QString sentence = schoolClosedSentence(s, schoolId); !sentence.isEmpty()) fail(schoolRefusedStatus, sentence);
}

// The handlers keep a reference to s, so the service must outlive the router.
void addTenancyRoutes(Router &router, Service &s) {
  router.add("GET", u"/health"_s, Access::open, health);
  router.add("GET", u"/api/tenancy/memberships/me"_s, Access::account, [&s](const Request &r) { return myMemberships(s, r); });
  router.add("POST", u"/api/tenancy/context/switch"_s, Access::account, [&s](const Request &r) { return contextSwitch(s, r); });
  router.add("GET", u"/api/tenancy/schools/by-slug/{}"_s, Access::open, [&s](const Request &r) { return schoolBySlug(s, r); });
  router.add("GET", u"/api/tenancy/schools"_s, Access::account, [&s](const Request &r) { return schools(s, r); });
  router.add("GET", u"/api/tenancy/schools/{}"_s, Access::account, [&s](const Request &r) { return schoolById(s, r); });
  router.add("PATCH", u"/api/tenancy/schools/{}"_s, Access::account, [&s](const Request &r) { return updateSchool(s, r); });
}

} // namespace kavrel::standin
