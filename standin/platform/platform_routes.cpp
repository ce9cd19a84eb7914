// The platform console's tenancy routes: each school's plan and owner, provisioning a school
// with its first principal, and the look-up of an administrator's e-mail.
#include "access/accounts.h"
#include "auth/passwords.h"
#include "college/college_store.h"
#include "fees/fee_store.h"
#include "service/paging.h"
#include "ai/ai_plan.h"
#include "service/routes.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Nearly every route below is registered with Access::account, so this check is what narrows it to
// platform administrators. The flag is read from users on each call, so a changed is_superadmin
// counts from the next request. An id with no users row yields an invalid QVariant, whose toInt()
// is 0, and is refused with 403 like an ordinary account. Callers rely on fail() not returning.
void requireSuperadmin(Service &s, const Request &r) {
  if (s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() == 0)
    fail(403, u"Only platform administrators manage schools."_s);
}

// The platform's audit trail: each administrative write of the console leaves an event.
void recordActivity(Service &s, const Request &r, const QString &action, const QString &targetType,
                    const QString &targetId, const Json &detail = Json::object()) {
  // The actor is kept as the e-mail held at this moment, not as a user id, so a later change of
  // address leaves old events as they were. Without a users row the column stays NULL and
  // activity() answers null.
  const QVariant email = s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {r.who().userId});
  // The detail goes in as dumped JSON text, "{}" when the caller gives none, and activity() parses
  // it back. The UTC stamp with milliseconds has a fixed width, which lets the list sort it as
  // plain text.
  s.db.run(u"INSERT INTO platform_activity (id, action, actor_email, target_type, target_id, detail, created_at) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
           {newId(), action, email.isValid() ? email : QVariant(), targetType, targetId, qstr(detail.dump()),
            QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

Reply activity(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const Page page = pageOf(r);
  // Counts the whole trail, not the page, because the paged reply carries the overall total beside
  // the rows.
  const qint64 total = s.db.scalar(u"SELECT COUNT(*) FROM platform_activity"_s).toLongLong();
  // Newest first. Two events of the same millisecond have equal created_at text, so rowid decides
  // between them; without it their order could change between two page requests and an event be
  // repeated or missed.
  QSqlQuery q = s.db.run(u"SELECT action, actor_email, target_type, target_id, detail, created_at FROM platform_activity "
                         "ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?"_s,
                         {page.limit, page.offset});
  Json rows = Json::array();
  while (q.next()) {
    Json e = Json::object();
    e["action"] = str(q.value(0).toString());
    e["actor_email"] = q.value(1).isNull() ? Json() : Json(str(q.value(1).toString()));
    e["target_type"] = str(q.value(2).toString());
    e["target_id"] = str(q.value(3).toString());
    e["detail"] = Json::parse(q.value(4).toString().toStdString(), nullptr, false);
    e["created_at"] = str(q.value(5).toString());
    rows.push_back(std::move(e));
  }
  return {200, pagedReply(std::move(rows), total, page)};
}

// Puts together the school as the console shows it. The row is looked up by id alone, whatever its
// status, so an archived school is still found; only an unknown id ends in 404. provision() calls
// it after its inserts to answer with what was really stored.
Json schoolOf(Service &s, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT id, name, slug, institution_type, status FROM schools WHERE id = ?"_s, {id});
  if (!q.next()) fail(404, u"School not found."_s);
  Json school = Json::object();
  school["id"] = str(q.value(0).toString());
  school["name"] = str(q.value(1).toString());
  school["slug"] = str(q.value(2).toString());
  school["institution_type"] = str(q.value(3).toString());
  school["status"] = str(q.value(4).toString());
  // Has to come after "id" is set, since addPlatformFacts() takes the school's id out of this very
  // object.
  addPlatformFacts(s, school);
  return school;
}

// Lets the provisioning form learn whether an address already has a login. An unknown or empty
// address is a normal 200 answer with exists false, not an error, and the reply has the same three
// keys either way.
Reply checkEmail(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const QString email = r.arg(u"email"_s).value_or(QString()).trimmed();
  QSqlQuery q = s.db.run(u"SELECT id, full_name FROM users WHERE email = ?"_s, {email});
  Json reply = Json::object();
  // This next() also moves the query to the found row, which the reads of columns 0 and 1 below
  // depend on. For an empty address it is never reached.
  if (email.isEmpty() || !q.next()) {
    reply["exists"] = false;
    reply["full_name"] = nullptr;
    reply["schools"] = Json::array();
    return {200, reply};
  }
  const QString userId = q.value(0).toString();
  reply["exists"] = true;
  reply["full_name"] = q.value(1).isNull() ? Json() : Json(str(q.value(1).toString()));
  Json schools = Json::array();
  // One person may hold several roles in one school, for example teacher and parent, which are two
  // memberships rows; DISTINCT names that school once. Neither the membership's status nor the
  // school's is filtered.
  QSqlQuery m = s.db.run(u"SELECT DISTINCT sc.name FROM memberships m JOIN schools sc ON sc.id = m.school_id "
                         "WHERE m.user_id = ? ORDER BY sc.name"_s,
                         {userId});
  while (m.next()) schools.push_back(str(m.value(0).toString()));
  reply["schools"] = std::move(schools);
  return {200, reply};
}

// Folds a missing key, a null, a number and a blank string into one empty result, so callers only
// test isEmpty(). " Hill School " comes back as "Hill School".
QString nullableText(const Json &object, const char *key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? qstr(it->get<std::string>()).trimmed() : QString();
}

// Derives a school code from the slug: "green-valley-school" becomes "GREENVALLEYSCHOOL" and is
// cut to "GREENVALLE". If that is taken, "GREENVALLE2" is tried, then "GREENVALLE3", until no
// schools row has it. The ten characters limit the base only, so a numbered code is longer.
QString freeCode(Service &s, const QString &slug) {
  QString base = slug.toUpper().remove(u'-').left(10);
  // A slug of nothing but hyphens would leave no base at all. provision() has already refused such
  // a slug, so this covers other input.
  if (base.isEmpty()) base = u"SCHOOL"_s;
  QString code = base;
  // The number is added to base, not to the previous code, so the third try ends in 3 and not in
  // 23. Archived schools count as well, as the query has no status filter.
  for (int n = 2; s.db.scalar(u"SELECT 1 FROM schools WHERE code = ?"_s, {code}).isValid(); ++n)
    code = base + QString::number(n);
  return code;
}

// Creates a school, its profile and its first principal in one request. All input is checked
// before the first write, and the writes then run together; the answer tells whether the login was
// already there and which password, if any, was set.
Reply provision(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const Json &body = requiredObject(r.body);
  // A missing key becomes a null Json here, so one is_object() test below refuses both an absent
  // part and one of the wrong type.
  const Json school = body.value("school", Json());
  const Json admin = body.value("admin", Json());
  if (!school.is_object()) invalid(422, u"school must be an object."_s, u"invalid_field"_s, Json{{"field", "school"}});
  if (!admin.is_object()) invalid(422, u"admin must be an object."_s, u"invalid_field"_s, Json{{"field", "admin"}});
  const QString name = nullableText(school, "name");
  if (name.isEmpty()) invalid(422, u"A school needs a name."_s, u"invalid_field"_s, Json{{"field", "school.name"}});
  const QString slug = nullableText(school, "slug");
  // Groups of lowercase letters and digits joined by single hyphens: "green-valley-2" matches,
  // while "Green", "-valley" and "green--valley" do not. The empty text does not match either, so
  // a missing slug is refused here too.
  static const QRegularExpression slugShape(u"^[a-z0-9]+(-[a-z0-9]+)*$"_s);
  if (!slugShape.match(slug).hasMatch())
    invalid(422, u"A web address uses lowercase letters, numbers and single hyphens."_s, u"invalid_field"_s,
            Json{{"field", "school.slug"}});
  if (s.db.scalar(u"SELECT 1 FROM schools WHERE slug = ?"_s, {slug}).isValid())
    fail(409, u"The web address \""_s + slug + u"\" is already taken."_s);
  // The plan has no default: a missing one is an empty text and is refused. The accepted codes are
  // spelled out here rather than read from cp_plans, so "pilot-2024" is refused although
  // seedPlatformPlans() stores it.
  QString plan = nullableText(school, "plan").toLower();
  if (plan != u"basic" && plan != u"premium" && plan != u"enterprise")
    invalid(422, u"plan is one of basic, premium, enterprise."_s, u"invalid_field"_s, Json{{"field", "school.plan"}});
  // Unlike the plan, the status may be left out, and the school then starts as active.
  QString status = nullableText(school, "status").toLower();
  if (status.isEmpty()) status = u"active"_s;
  static const QRegularExpression emailShape(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
  const QString email = nullableText(admin, "email");
  if (!emailShape.match(email).hasMatch())
    invalid(422, u"The principal needs a valid e-mail."_s, u"invalid_field"_s, Json{{"field", "admin.email"}});
  // An empty password passes this check because the transaction below makes one up when it needs
  // it. A text of 1 to 7 characters is refused.
  QString password = nullableText(admin, "password");
  if (!password.isEmpty() && password.size() < 8)
    invalid(422, u"A password needs at least 8 characters."_s, u"invalid_field"_s, Json{{"field", "admin.password"}});
  // Only a JSON true asks for the reset. The text "true" or the number 1 does not equal it and
  // leaves an existing login's password alone.
  const bool reset = body.value("reset_existing_password", Json(false)) == Json(true);
  // Used only when a new login is created; an existing one keeps the name it has. For a school
  // named "Hill School" the fallback is "Hill School Principal".
  QString fullName = nullableText(admin, "full_name");
  if (fullName.isEmpty()) fullName = name + u" Principal"_s;

  Json reply = Json::object();
  // School, profile, login and membership are written as one unit, because a school without its
  // principal would be of little use and its slug would stay taken. The reply is filled in here by
  // reference, while the new ids are still at hand.
  s.db.atomically([&] {
    const QString id = newId();
    // The schools row goes first, since school_profiles.school_id and the membership point to it.
    s.db.run(u"INSERT INTO schools (id, name, slug, code, institution_type, status, timezone) VALUES (?, ?, ?, ?, 'school', ?, 'Asia/Kolkata')"_s,
             {id, name, slug, freeCode(s, slug), status});
    s.db.run(u"INSERT INTO school_profiles (school_id, plan, owner_email, phone, city, address, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
             {id, plan, email, nullableText(school, "phone"), nullableText(school, "city"), nullableText(school, "address"),
              QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    // No matching login gives an invalid QVariant and so an empty text, which is how a new address
    // is told from a known one.
    QString userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {email}).toString();
    const bool existed = !userId.isEmpty();
    bool passwordSet = false;
    // A new login always gets a password; an existing one only when the request asks for the
    // reset. Without that, a password sent for an existing login is ignored, password_set is false
    // and temp_password is null.
    if (!existed || reset) {
      // bounded() leaves out its upper limit and the lower one has nine digits, so the number
      // always has nine. With the seven characters before it the password is 16 long, above the
      // minimum of 8 asked of a typed one.
      if (password.isEmpty()) password = u"Kavrel@"_s + QString::number(QRandomGenerator::system()->bounded(100000000, 999999999));
      const auto digest = digestPassword(password);
      if (existed) {
        s.db.run(u"UPDATE users SET password_salt = ?, password_hash = ? WHERE id = ?"_s,
                 {QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash), userId});
        // Sessions opened under the old password end with it, as in resetAdminPassword().
        s.tokens.endSessions(userId);
      } else {
        // The new id also has to reach the membership insert below, so it is put into the outer
        // userId and not into a local one.
        userId = newId();
        s.db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
                 {userId, email, fullName, QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash)});
        // a new owner's login is the new school's; an existing one keeps the home it has
        recordLoginHome(s, userId, id);
      }
      // Set on both branches, so password_set and temp_password cover a new login and a reset one
      // alike.
      passwordSet = true;
    }
    s.db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status) VALUES (?, ?, ?, 'principal', 'active')"_s,
             {newId(), userId, id});
    // Read back only after the membership is in, so that the member count in the reply already
    // includes the principal: 1 for a new school.
    reply["school"] = schoolOf(s, id);
    reply["password_set"] = passwordSet;
    reply["temp_password"] = passwordSet ? Json(str(password)) : Json();
    reply["admin_existed"] = existed;
    reply["admin_email"] = str(email);
    reply["emailed"] = false; // the stand-in sends no mail
  });
  // The id was local to the transaction's lambda, so it is taken from the reply for the audit
  // event, which is written after the transaction has finished.
  const Json made = reply.value("school", Json::object()).value("id", Json(""));
  recordActivity(s, r, u"school.create"_s, u"school"_s, made.is_string() ? qstr(made.get<std::string>()) : QString());
  return {201, reply};
}

// The maintenance setting document: {"enabled", "banner"}, off until an administrator saves it.
Json maintenanceValue(Service &s) {
  // Before the first save there is no row, so the text is empty. Parsing runs without exceptions,
  // and an empty or broken text gives a value that is not an object, which the default below then
  // replaces.
  const QString stored =
      s.db.scalar(u"SELECT value FROM platform_settings WHERE key = 'maintenance'"_s).toString();
  Json value = Json::parse(stored.toStdString(), nullptr, false);
  if (!value.is_object()) value = Json{{"enabled", false}, {"banner", ""}};
  return value;
}

// The stored document; `updated_at` is null until the first save.
Json maintenanceDocument(Service &s) {
  Json doc = Json::object();
  doc["key"] = "maintenance";
  doc["value"] = maintenanceValue(s);
  // The console sends this stamp back as if_unmodified_since, so it serves as the version of the
  // setting. It must be passed on exactly as stored, because putMaintenanceSetting() compares it
  // as text.
  const QVariant at = s.db.scalar(u"SELECT updated_at FROM platform_settings WHERE key = 'maintenance'"_s);
  doc["updated_at"] = at.isValid() ? Json(str(at.toString())) : Json();
  return doc;
}

Reply readMaintenanceSetting(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  return {200, maintenanceDocument(s)};
}

// A write that names the version it was read at is refused once another write came between.
Reply putMaintenanceSetting(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const Json &body = requiredObject(r.body);
  const Json value = body.value("value", Json());
  if (!value.is_object()) invalid(422, u"value must be an object."_s, u"invalid_field"_s, Json{{"field", "value"}});
  const std::optional<QString> since = optionalText(body, "if_unmodified_since");
  // Conflict check: if the form was opened at a stamp ending 10:00:00.000Z and someone else saved
  // at 10:05:00.000Z, the two texts differ and the write gets 409. A request without
  // if_unmodified_since skips the check and overwrites, and so does the first save, when no row
  // exists.
  const QVariant at = s.db.scalar(u"SELECT updated_at FROM platform_settings WHERE key = 'maintenance'"_s);
  if (since && !since->isEmpty() && at.isValid() && at.toString() != *since)
    fail(409, u"Someone saved this setting after you opened it. Your changes are still here — apply again to overwrite."_s);
  // Milliseconds matter here, since the stamp doubles as the version: two saves within one second
  // would otherwise look the same to the conflict check.
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  // There is one row for this key, so the first save inserts it and later ones replace it through
  // ON CONFLICT. The whole object is stored, including keys that maintenance() never reads.
  s.db.run(u"INSERT INTO platform_settings (key, value, updated_at) VALUES ('maintenance', ?, ?) "
           "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"_s,
           {qstr(value.dump()), now});
  recordActivity(s, r, u"platform_setting.update"_s, u"platform_setting"_s, u"maintenance"_s, value);
  return {200, maintenanceDocument(s)};
}

// `live` is false when the school's plan switches its AI off; an account of no school has it live.
Reply aiProvider(Service &s, const Request &r) {
  // The test for a missing school comes first because the optional may only be dereferenced when
  // it holds an id. This handler has no administrator check, so other accounts can ask it too.
  const bool live = !r.who().schoolId || ai::planAi(s.db, *r.who().schoolId).enabled;
  // a plan without AI has no model of its own: its assistant's trial answers are examples
  if (!live) return {200, Json{{"provider", ""}, {"model", nullptr}, {"live", false}}};
  return {200, Json{{"provider", "kavrel-standin"}, {"model", "standin-chat-1"}, {"live", true}}};
}

Reply aiStatus(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  return {200, platformAiStatus(s)};
}

// The one route here registered with Access::open, which is why the request goes unused. It gives
// out just the flag and the banner, not updated_at or other keys of the stored object.
Reply maintenance(Service &s, const Request &) {
  const Json value = maintenanceValue(s);
  Json reply = Json::object();
  // The stored object may hold values of other types, as the write checks only that it is an
  // object. Anything but a JSON true reads as off, and a banner that is not a string becomes "".
  reply["enabled"] = value.value("enabled", Json(false)) == Json(true);
  reply["banner"] = value.value("banner", Json("")).is_string() ? value.value("banner", Json("")) : Json("");
  return {200, reply};
}

// The figures of the whole platform: live schools, logins, students and fee money (paise stored).
Reply platformOverview(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  Json reply = Json::object();
  reply["schools"] = s.db.scalar(u"SELECT COUNT(*) FROM schools WHERE status <> 'archived'"_s).toLongLong();
  reply["active_schools"] = s.db.scalar(u"SELECT COUNT(*) FROM schools WHERE status = 'active'"_s).toLongLong();
  reply["users"] = s.db.scalar(u"SELECT COUNT(*) FROM users WHERE is_active = 1"_s).toLongLong();
  // each school's roll as its own home counts it: a college's is the students of its batches
  qint64 students =
      s.db.scalar(u"SELECT COUNT(*) FROM students st JOIN schools sc ON sc.id = st.school_id "
                  "WHERE st.status = 'active' AND COALESCE(sc.institution_type, '') <> 'college'"_s)
          .toLongLong();
  // The query above left colleges out, so nobody is counted there and here as well. Its COALESCE
  // keeps schools with a NULL type in, since NULL <> 'college' is not true in SQL. Each college is
  // loaded on its own, so the cost grows with their number.
  for (QSqlQuery c = s.db.run(u"SELECT id FROM schools WHERE institution_type = 'college'"_s); c.next();)
    students += college::collegeStudents(college::load(s.db, c.value(0).toString()));
  reply["students"] = students;
  // the schools' own fee totals added up, as the billing pages tell them
  const FeeTotals fees = feeTotals(s.db, QString());
  reply["revenue"] = rupeesJson(fees.collected);
  reply["outstanding"] = rupeesJson(fees.outstanding);
  return {200, reply};
}

// The optional modules a plan can include (the core ERP is in every plan).
Json moduleCatalogue() {
  // The first column is the key that the "modules" lists in seedPlatformPlans() use, so renaming
  // one here means changing those lists and the plans already stored.
  const char *rows[][4] = {
      {"transport", "Transport", "Bus routes, riders, stops and live tracking.", "operations"},
      {"hostel", "Hostel", "Rooms, beds, allotments and hostel fees.", "operations"},
      {"library", "Library", "Catalogue, issues, returns and fines.", "academics"},
      {"exams", "Exams & Results", "Exam schedules, marks entry and report cards.", "academics"},
      {"online_exams", "Online Exams", "Papers sat online with automatic marking.", "academics"},
      {"payroll", "Payroll", "Salary structures, payslips and statutory files.", "finance"},
      {"accounting", "Accounting", "Chart of accounts, vouchers and statements.", "finance"},
      {"admissions", "Admissions", "Enquiries, applications and admission forms.", "front office"},
      {"inventory", "Inventory", "Stock, purchases and the school store.", "operations"},
      {"website", "School Website", "The school's public site and its pages.", "engagement"},
      {"ai_tutor", "AI Tutor", "The assistant for teachers and students.", "engagement"},
  };
  Json out = Json::array();
  for (const auto &r : rows) out.push_back(Json{{"key", r[0]}, {"label", r[1]}, {"description", r[2]}, {"category", r[3]}});
  return out;
}

Reply plans(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  Json items = Json::array();
  // Lists retired plans too: "pilot-2024" appears with active false in its body, and comes last
  // among the seeded plans because its sort is 90.
  QSqlQuery q = s.db.run(u"SELECT code, body FROM cp_plans ORDER BY sort, code"_s);
  while (q.next()) {
    Json plan = Json::parse(q.value(1).toString().toStdString(), nullptr, false);
    // A body that does not parse to an object drops just this plan from the list instead of
    // failing the whole reply.
    if (!plan.is_object()) continue;
    // The code column wins over any code inside the body, as school_profiles.plan is matched
    // against the column in the count below.
    plan["code"] = str(q.value(0).toString());
    plan["schools"] = s.db.scalar(u"SELECT COUNT(*) FROM school_profiles p JOIN schools sc ON sc.id = p.school_id "
                                  "WHERE p.plan = ? AND sc.status <> 'archived'"_s,
                                  {q.value(0).toString()}).toLongLong();
    items.push_back(std::move(plan));
  }
  return {200, Json{{"items", std::move(items)}}};
}

Reply modules(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  return {200, Json{{"items", moduleCatalogue()}}};
}

Reply aiFeatures(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  Json items = Json::array();
  // These keys are the ones a plan's "ai_features" list names, for example "assistant", "tutor"
  // and "lesson_plan" in the premium plan.
  const char *rows[][2] = {{"assistant", "Assistant chat"}, {"tutor", "AI tutor"}, {"lesson_plan", "Lesson plans"},
                           {"question_paper", "Question papers"}, {"site_builder", "Website assistant"}};
  for (const auto &f : rows) items.push_back(Json{{"key", f[0]}, {"label", f[1]}});
  return {200, Json{{"items", std::move(items)}}};
}

// The platform directory: each school's subscription term, which a sync pulls in from the servers.
Json directoryRow(QSqlQuery &q) {
  // Reads columns by position, so directory() and updateDirectoryRow() must select the same five
  // in the same order, and the query must already stand on a row. A period date not set yet is
  // answered as null.
  Json row = Json::object();
  row["school_id"] = str(q.value(0).toString());
  row["name"] = str(q.value(1).toString());
  row["subscription_status"] = str(q.value(2).toString());
  row["period_start"] = q.value(3).isNull() ? Json() : Json(str(q.value(3).toString()));
  row["period_end"] = q.value(4).isNull() ? Json() : Json(str(q.value(4).toString()));
  row["deployment"] = "main";
  return row;
}

Reply directory(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  QSqlQuery q = s.db.run(u"SELECT d.school_id, sc.name, d.subscription_status, d.period_start, d.period_end "
                         "FROM cp_schools d JOIN schools sc ON sc.id = d.school_id ORDER BY sc.name"_s);
  Json items = Json::array();
  while (q.next()) items.push_back(directoryRow(q));
  return {200, Json{{"items", std::move(items)}}};
}

// Changes only the fields the request names and answers with the row as it then stands.
Reply updateDirectoryRow(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const QString id = r.params[0];
  // An UPDATE that matches no row succeeds silently, so an unknown school has to be caught here to
  // get its 404.
  if (!s.db.scalar(u"SELECT 1 FROM cp_schools WHERE school_id = ?"_s, {id}).isValid())
    fail(404, u"That school is not in the platform directory."_s);
  const Json &body = requiredObject(r.body);
  static const QStringList statuses{u"trialing"_s, u"active"_s, u"past_due"_s, u"cancelled"_s, u"expired"_s};
  if (const std::optional<QString> st = optionalText(body, "subscription_status")) {
    if (!statuses.contains(*st))
      invalid(422, u"subscription_status is one of trialing, active, past_due, cancelled, expired."_s, u"invalid_field"_s,
              Json{{"field", "subscription_status"}});
    s.db.run(u"UPDATE cp_schools SET subscription_status = ? WHERE school_id = ?"_s, {*st, id});
  }
  for (const char *key : {"period_start", "period_end"}) {
    // A key left out keeps its date, whereas a null, or any value that is not a string, leaves the
    // QVariant below invalid and so clears the column.
    if (!body.contains(key)) continue;
    const Json &v = body[key];
    QVariant value;
    if (v.is_string()) {
      // Only the first ten characters count, so "2025-04-01T00:00:00Z" is stored as "2025-04-01".
      // A day that does not exist, such as "2025-02-30", gives an invalid date and a 422.
      const QDate d = QDate::fromString(qstr(v.get<std::string>()).left(10), u"yyyy-MM-dd"_s);
      if (!d.isValid()) invalid(422, QString::fromLatin1(key) + u" must be a date."_s, u"invalid_field"_s, Json{{"field", key}});
      value = d.toString(u"yyyy-MM-dd"_s);
    }
    // A column name cannot be bound as a parameter, so it is joined into the text. It comes from
    // the fixed pair in the loop head, never from the request.
    s.db.run(u"UPDATE cp_schools SET "_s + QString::fromLatin1(key) + u" = ? WHERE school_id = ?"_s, {value, id});
  }
  QSqlQuery q = s.db.run(u"SELECT d.school_id, sc.name, d.subscription_status, d.period_start, d.period_end "
                         "FROM cp_schools d JOIN schools sc ON sc.id = d.school_id WHERE d.school_id = ?"_s,
                         {id});
  q.next();
  return {200, directoryRow(q)};
}

// Every school the main server holds comes into the directory (a new one as a trial).
Reply syncAll(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const int before = s.db.scalar(u"SELECT COUNT(*) FROM cp_schools"_s).toInt();
  // school_id is the primary key, so OR IGNORE passes over schools already listed and keeps their
  // status and dates. Only new ones start as trialing, and running the sync again adds nothing
  // twice.
  s.db.run(u"INSERT OR IGNORE INTO cp_schools (school_id, subscription_status) "
           "SELECT id, 'trialing' FROM schools WHERE status <> 'archived'"_s);
  // The difference of the two counts gives the number added: 12 rows before and 15 after report
  // schools 15 and added 3.
  const int after = s.db.scalar(u"SELECT COUNT(*) FROM cp_schools"_s).toInt();
  Json main{{"schools", after}, {"added", after - before}, {"pushed", after}, {"error", nullptr}};
  return {200, Json{{"main", main}}};
}

// Deleting archives the school: its data stays, and it leaves the lists.
Reply deleteSchool(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const QString id = r.params[0];
  // An archived school counts as not found, so a second delete gets 404 and leaves no second event
  // in the trail.
  if (!s.db.scalar(u"SELECT 1 FROM schools WHERE id = ? AND status <> 'archived'"_s, {id}).isValid())
    fail(404, u"School not found."_s);
  s.db.run(u"UPDATE schools SET status = 'archived' WHERE id = ?"_s, {id});
  s.db.run(u"DELETE FROM self_held_schools WHERE school_id = ?"_s, {id});
  recordActivity(s, r, u"school.archive"_s, u"school"_s, id);
  return {200, Json{{"id", str(id)}, {"status", "archived"}}};
}

Reply resetAdminPassword(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const Json &body = requiredObject(r.body);
  const QString email = requiredText(body, "email").trimmed();
  const QString password = requiredText(body, "password");
  if (password.size() < 8)
    invalid(422, u"A password needs at least 8 characters."_s, u"invalid_field"_s, Json{{"field", "password"}});
  const QString userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {email}).toString();
  if (userId.isEmpty()) fail(404, u"No Kavrel login has that email."_s);
  const auto digest = digestPassword(password);
  // Salt and hash change in one statement because the hash can only be checked with the salt it
  // was made with.
  s.db.run(u"UPDATE users SET password_salt = ?, password_hash = ? WHERE id = ?"_s,
           {QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash), userId});
  // whoever held the old password is signed out everywhere
  s.tokens.endSessions(userId);
  return {200, Json{{"email", str(email)}, {"emailed", false}}};
}

// The memberships a school's page lists, whatever their status: the figure the schools list shows.
qint64 platformMemberCount(Service &s, const QString &school) {
  // Joins users just as schoolMemberships() does, so this total agrees with the rows that list can
  // show.
  return s.db
      .scalar(u"SELECT COUNT(*) FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.school_id = ?"_s,
              {school})
      .toLongLong();
}

Reply schoolMemberships(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const Page page = pageOf(r);
  const qint64 total = platformMemberCount(s, r.params[0]);
  // The id comes last in the order so that two people with the same role and name keep a fixed
  // place, and pages cut by LIMIT and OFFSET neither repeat nor lose one.
  QSqlQuery q = s.db.run(u"SELECT m.id, m.user_id, u.full_name, u.email, m.role, m.status FROM memberships m "
                         "JOIN users u ON u.id = m.user_id WHERE m.school_id = ? ORDER BY m.role, u.full_name, m.id LIMIT ? OFFSET ?"_s,
                         {r.params[0], page.limit, page.offset});
  Json items = Json::array();
  while (q.next()) {
    Json m = Json::object();
    m["id"] = str(q.value(0).toString());
    m["user_id"] = str(q.value(1).toString());
    m["full_name"] = q.value(2).isNull() ? Json() : Json(str(q.value(2).toString()));
    m["email"] = str(q.value(3).toString());
    m["role"] = str(q.value(4).toString());
    m["status"] = str(q.value(5).toString());
    items.push_back(std::move(m));
  }
  return {200, pagedReply(std::move(items), total, page)};
}

Reply addSchoolMembership(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const QString school = r.params[0];
  if (!s.db.scalar(u"SELECT 1 FROM schools WHERE id = ?"_s, {school}).isValid()) fail(404, u"School not found."_s);
  const Json &body = requiredObject(r.body);
  const QString email = requiredText(body, "email").trimmed();
  const QString role = requiredText(body, "role").trimmed();
  // The role names a membership may carry; the match is exact, so "Teacher" is refused.
  static const QStringList roles{u"principal"_s, u"teacher"_s, u"student"_s, u"parent"_s,
                                 u"staff"_s,     u"accountant"_s, u"hr"_s};
  if (!roles.contains(role)) invalid(422, u"That role is not one a school has."_s, u"invalid_field"_s, Json{{"field", "role"}});
  const QString userId = s.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {email}).toString();
  if (userId.isEmpty()) fail(404, u"No Kavrel login has that email — they need an account first."_s);
  // The same person may hold different roles in one school, for example teacher and parent, but
  // each only once. The membership's status is not looked at, so an inactive one also gives 409.
  if (s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = ?"_s, {userId, school, role}).isValid())
    fail(409, u"That person already holds this role here."_s);
  const QString id = newId();
  s.db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status) VALUES (?, ?, ?, ?, 'active')"_s,
           {id, userId, school, role});
  return {201, Json{{"id", str(id)}, {"user_id", str(userId)}, {"email", str(email)}, {"role", str(role)}, {"status", "active"}}};
}

// Serves two kinds of caller: a platform administrator, and an active principal of the school the
// membership belongs to.
Reply removeMembership(Service &s, const Request &r) {
  // An unknown id gives an empty school, so the caller cannot count as its principal and must pass
  // the administrator check first. An ordinary account therefore sees 403, and only an
  // administrator sees the 404.
  const QString school = s.db.scalar(u"SELECT school_id FROM memberships WHERE id = ?"_s, {r.params[0]}).toString();
  // the school's own principal removes its members too
  const bool principal = !school.isEmpty() &&
                         s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'principal' AND status = 'active'"_s,
                                     {r.who().userId, school}).isValid();
  if (!principal) requireSuperadmin(s, r);
  if (school.isEmpty()) fail(404, u"No such membership."_s);
  // the platform administrator removes any member; the school's own keeps a principal, and
  // removes its own membership as any other
  if (principal && s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() != 1) {
    // Reached only by a principal who is not also a platform administrator; someone who is both
    // skips these two checks.
    requireSchoolOpen(s, school);
    requireAnotherPrincipal(s, r.params[0]);
  }
  endMembership(s, r.params[0]);
  return {200, Json{{"id", str(r.params[0])}, {"removed", true}}};
}

} // namespace

// Stores the starting plans. It creates the tables itself, so it does not depend on
// addPlatformRoutes() having run before. OR IGNORE keeps a plan that is already stored, so editing
// a row here changes new databases only.
void seedPlatformPlans(Db &db) {
  ensurePlatformTables(db);
  const Json rows[] = {
      Json{{"code", "basic"}, {"name", "Basic"}, {"description", "The core ERP for a small school."}, {"price_monthly", 149900},
           {"currency", "INR"}, {"modules", Json::array()}, {"ai_enabled", false}, {"ai_features", Json::array()},
           {"ai_monthly_tokens", 0}, {"ai_user_monthly_tokens", 0}, {"ai_trial_chats", 10}, {"active", true}, {"sort", 10}},
      Json{{"code", "premium"}, {"name", "Premium"}, {"description", "Exams, transport, the library and AI for teachers."},
           {"price_monthly", 499900}, {"currency", "INR"}, {"modules", {"transport", "library", "exams", "online_exams", "ai_tutor"}},
           {"ai_enabled", true}, {"ai_features", {"assistant", "tutor", "lesson_plan"}}, {"ai_monthly_tokens", 2000000},
           {"ai_user_monthly_tokens", 50000}, {"ai_trial_chats", 0}, {"active", true}, {"sort", 20}},
      Json{{"code", "enterprise"}, {"name", "Enterprise"}, {"description", nullptr}, {"price_monthly", 1299900},
           {"currency", "INR"}, {"modules", nullptr}, {"ai_enabled", true}, {"ai_features", Json::array()},
           {"ai_monthly_tokens", 0}, {"ai_user_monthly_tokens", 0}, {"ai_trial_chats", 0}, {"active", true}, {"sort", 30}},
      Json{{"code", "pilot-2024"}, {"name", "Pilot 2024"}, {"description", "The first schools' plan, closed to new ones."},
           {"price_monthly", 0}, {"currency", "INR"}, {"modules", {"exams"}}, {"ai_enabled", false},
           {"ai_features", Json::array()}, {"ai_monthly_tokens", 0}, {"ai_user_monthly_tokens", 0},
           {"ai_trial_chats", 0}, {"active", false}, {"sort", 90}},
  };
  // Code and sort are copied out of the body into columns, which plans() needs for its order and
  // its counts; the body stays the full document.
  for (const Json &plan : rows)
    db.run(u"INSERT OR IGNORE INTO cp_plans (code, sort, body) VALUES (?, ?, ?)"_s,
           {qstr(plan["code"].get<std::string>()), plan["sort"].get<int>(), qstr(plan.dump())});
}

// Can be called any number of times, and both seedPlatformPlans() and addPlatformRoutes() do so.
// IF NOT EXISTS leaves an existing table as it is, so a column added here does not reach a
// database that already has the table.
void ensurePlatformTables(Db &db) {
  db.run(u"CREATE TABLE IF NOT EXISTS cp_schools (school_id TEXT PRIMARY KEY REFERENCES schools(id), "
         "subscription_status TEXT NOT NULL DEFAULT 'active', period_start TEXT, period_end TEXT)"_s);
  db.run(u"CREATE TABLE IF NOT EXISTS cp_plans (code TEXT PRIMARY KEY, sort INTEGER NOT NULL DEFAULT 10, body TEXT NOT NULL)"_s);
  db.run(u"CREATE TABLE IF NOT EXISTS platform_activity (id TEXT PRIMARY KEY, action TEXT NOT NULL, actor_email TEXT, "
         "target_type TEXT, target_id TEXT, detail TEXT, created_at TEXT NOT NULL)"_s);
  // The primary key on key is what the ON CONFLICT(key) clause in putMaintenanceSetting() needs to
  // work.
  db.run(u"CREATE TABLE IF NOT EXISTS platform_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT NOT NULL)"_s);
  db.run(u"CREATE TABLE IF NOT EXISTS school_profiles (school_id TEXT PRIMARY KEY REFERENCES schools(id), "
         "plan TEXT, owner_email TEXT, phone TEXT, city TEXT, address TEXT, created_at TEXT)"_s);
}

// Adds plan, owner_email and members to a school object in place, reading the id from the object
// itself.
void addPlatformFacts(Service &s, Json &school) {
  const QString id = school.value("id", Json()).is_string() ? qstr(school["id"].get<std::string>()) : QString();
  QSqlQuery q = s.db.run(u"SELECT plan, owner_email FROM school_profiles WHERE school_id = ?"_s, {id});
  // Not every school has a profile row. Keeping the result of next() lets the two lines below
  // answer null without reading from a query that stands on no row.
  const bool known = q.next();
  school["plan"] = known && !q.value(0).isNull() ? Json(str(q.value(0).toString())) : Json();
  school["owner_email"] = known && !q.value(1).isNull() ? Json(str(q.value(1).toString())) : Json();
  school["members"] = platformMemberCount(s, id);
}

// Creates the tables before any handler can query them. The lambdas hold the service by reference,
// so it must outlive the router. Each "{}" in a path is what a handler reads as r.params[0].
void addPlatformRoutes(Router &router, Service &s) {
  ensurePlatformTables(s.db);
  router.add("GET", u"/api/tenancy/schools/admins/check-email"_s, Access::account,
             [&s](const Request &r) { return checkEmail(s, r); });
  router.add("GET", u"/api/analytics/platform"_s, Access::account, [&s](const Request &r) { return platformOverview(s, r); });
  router.add("GET", u"/api/tenancy/platform-settings/maintenance"_s, Access::account,
             [&s](const Request &r) { return readMaintenanceSetting(s, r); });
  router.add("PUT", u"/api/tenancy/platform-settings/maintenance"_s, Access::account,
             [&s](const Request &r) { return putMaintenanceSetting(s, r); });
  router.add("GET", u"/api/ai/provider"_s, Access::account, [&s](const Request &r) { return aiProvider(s, r); });
  router.add("GET", u"/api/cp/ai/status"_s, Access::account, [&s](const Request &r) { return aiStatus(s, r); });
  router.add("GET", u"/api/cp/plans"_s, Access::account, [&s](const Request &r) { return plans(s, r); });
  router.add("GET", u"/api/cp/modules"_s, Access::account, [&s](const Request &r) { return modules(s, r); });
  router.add("GET", u"/api/cp/ai/features"_s, Access::account, [&s](const Request &r) { return aiFeatures(s, r); });
  router.add("GET", u"/api/cp/schools"_s, Access::account, [&s](const Request &r) { return directory(s, r); });
  router.add("PATCH", u"/api/cp/schools/{}"_s, Access::account, [&s](const Request &r) { return updateDirectoryRow(s, r); });
  router.add("POST", u"/api/cp/sync"_s, Access::account, [&s](const Request &r) { return syncAll(s, r); });
  router.add("DELETE", u"/api/tenancy/schools/{}"_s, Access::account, [&s](const Request &r) { return deleteSchool(s, r); });
  router.add("POST", u"/api/tenancy/schools/admins/reset-password"_s, Access::account,
             [&s](const Request &r) { return resetAdminPassword(s, r); });
  router.add("GET", u"/api/tenancy/schools/{}/memberships"_s, Access::account,
             [&s](const Request &r) { return schoolMemberships(s, r); });
  router.add("POST", u"/api/tenancy/schools/{}/memberships"_s, Access::account,
             [&s](const Request &r) { return addSchoolMembership(s, r); });
  router.add("DELETE", u"/api/tenancy/memberships/{}"_s, Access::account, [&s](const Request &r) { return removeMembership(s, r); });
  router.add("GET", u"/api/tenancy/activity"_s, Access::account, [&s](const Request &r) { return activity(s, r); });
  router.add("GET", u"/api/tenancy/maintenance"_s, Access::open, [&s](const Request &r) { return maintenance(s, r); });
  router.add("POST", u"/api/tenancy/schools/provision"_s, Access::account,
             [&s](const Request &r) { return provision(s, r); });
}

} // namespace kavrel::standin
