// The platform's other tenant schools beside the demo school, each with a plan, an owner and a
// standing, so the platform console opens on a believable list. No draws.
#include "service/routes.h"
#include "service/seed_parts.h"

#include <QDateTime>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// The pointers refer to UTF-16 literals, which live as long as the program, so no copy is owned
// here. They become QString through fromUtf16 as each row is bound.
struct Tenant {
  const char16_t *name, *slug, *code, *plan, *status, *owner, *ownerName, *city;
};

// The status column also decides who appears in the AI call log: seedPlatformAi takes the
// principals of schools that are active, trial or due, so the suspended and archived rows here get
// no calls.
const Tenant tenants[] = {
    {u"Green Valley Public School", u"green-valley", u"GVPS", u"premium", u"active", u"owner@greenvalley.example",
     u"Anita Rao", u"Pune"},
    {u"Sunrise Academy", u"sunrise", u"SUNRISE", u"basic", u"trial", u"head@sunrise.example", u"Vikram Sethi",
     u"Jaipur"},
    {u"Riverside Convent School", u"riverside", u"RCS", u"enterprise", u"suspended", u"admin@riverside.example",
     u"Sister Mary Thomas", u"Kochi"},
    {u"Hill View School", u"hill-view", u"HVS", u"premium", u"due", u"office@hillview.example", u"Karan Bhatia",
     u"Dehradun"},
    {u"St. Xavier's High School", u"st-xaviers", u"SXHS", u"basic", u"active", u"principal@stxaviers.example",
     u"Joseph D'Souza", u"Mumbai"},
    {u"Old Town Primary", u"old-town", u"OTP", u"basic", u"archived", u"owner@oldtown.example", u"Rekha Pillai",
     u"Chennai"},
};

} // namespace

// Expects s.id, the demo school's own row, the family digest in s and an unfilled set of tenants,
// since the inserts don't look for earlier rows. The demo school's period ends one year less a day
// after yearStart(), so a year from 1 April runs to 31 March and the last day belongs to it.
void seedPlatformSchools(School &s, const QString &ownerEmail) {
  ensurePlatformTables(s.db);
  seedPlatformPlans(s.db);
  // Taken once, so the profiles written here share one created_at.
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  s.db.run(u"INSERT INTO school_profiles (school_id, plan, owner_email, city, created_at) VALUES (?, 'enterprise', ?, 'Bengaluru', ?)"_s,
           {s.id, ownerEmail, now});
  // the demo school's term runs with the school year; the other schools come in with a sync
  s.db.run(u"INSERT INTO cp_schools (school_id, subscription_status, period_start, period_end) VALUES (?, 'active', ?, ?)"_s,
           {s.id, yearStart().toString(u"yyyy-MM-dd"_s), yearStart().addYears(1).addDays(-1).toString(u"yyyy-MM-dd"_s)});
  // the owners share the family digest: their passwords are never needed in the demo
  for (const Tenant &t : tenants) {
    // This id ties the school, its profile and the owner's membership together.
    const QString id = newId();
    s.db.run(u"INSERT INTO schools (id, name, slug, code, institution_type, status, timezone) VALUES (?, ?, ?, ?, 'school', ?, 'Asia/Kolkata')"_s,
             {id, QString::fromUtf16(t.name), QString::fromUtf16(t.slug), QString::fromUtf16(t.code),
              QString::fromUtf16(t.status)});
    s.db.run(u"INSERT INTO school_profiles (school_id, plan, owner_email, city, created_at) VALUES (?, ?, ?, ?, ?)"_s,
             {id, QString::fromUtf16(t.plan), QString::fromUtf16(t.owner), QString::fromUtf16(t.city), now});
    // The user has an id of its own, because the membership row is what links a person to a
    // school.
    const QString userId = newId();
    s.db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s,
             {userId, QString::fromUtf16(t.owner), QString::fromUtf16(t.ownerName), s.familyDigestSalt,
              s.familyDigestHash});
    // The principal role matters beyond the login: seedPlatformAi finds the other schools' callers
    // by it.
    s.db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status) VALUES (?, ?, ?, 'principal', 'active')"_s,
             {newId(), userId, id});
  }
  // the audit trail of the last days, so the console's security page opens filled
  const QDateTime at = QDateTime::currentDateTimeUtc();
  const QString admin = u"superadmin@demo.kavrel.example"_s;
  // One line of the trail. minutesAgo counts back from a shared moment, and byAdmin false leaves
  // the actor's address NULL.
  struct Event {
    const char16_t *action, *targetType;
    QString targetId;
    const char16_t *detail;
    int minutesAgo;
    bool byAdmin;
  };
  // Newest first, with ages over a few hours written as 60 times the hours: 60 * 26 is 26 hours
  // ago, and 60 * 50 a little over two days.
  const Event events[] = {
      {u"auth.login", u"user", QString(), u"{}", 5, true},
      {u"school.update", u"school", s.id, u"{\"plan\":\"enterprise\"}", 40, true},
      {u"member.grant", u"membership", u"7f3c2a91-5b1d-4e8a-9c20-1a2b3c4d5e6f"_s, u"{\"role\":\"principal\",\"school\":\"Sunrise Academy\"}", 180, true},
      {u"platform_setting.update", u"platform_setting", u"maintenance"_s, u"{\"enabled\":false}", 60 * 26, true},
      {u"auth.login_failed", u"user", QString(), u"{\"reason\":\"wrong password\"}", 60 * 30, false},
      {u"school.suspend", u"school", u"riverside"_s, u"{\"status\":\"suspended\"}", 60 * 50, true},
  };
  // An age of 180 becomes -10800 seconds, three hours before at. An empty QVariant binds as NULL,
  // which is how the failed login is stored without an actor.
  for (const Event &e : events)
    s.db.run(u"INSERT INTO platform_activity (id, action, actor_email, target_type, target_id, detail, created_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
             {newId(), QString::fromUtf16(e.action), e.byAdmin ? QVariant(admin) : QVariant(), QString::fromUtf16(e.targetType),
              e.targetId, QString::fromUtf16(e.detail),
              at.addSecs(-60LL * e.minutesAgo).toString(Qt::ISODateWithMs)});
}

} // namespace kavrel::standin::seeding
