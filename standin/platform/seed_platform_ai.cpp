// The platform's AI as the demo finds it: five models (one switched off, one without a price),
// each feature's route, an OpenAI key saved in the console and Gemini's from the environment,
// and six weeks of gateway calls across the live schools. Counted, not drawn.
#include "service/routes.h"
#include "service/seed_parts.h"

#include <QCryptographicHash>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// key is a short handle used only inside this seeding, while the stored rows refer to a model by
// its generated id. in and out are prices per million tokens.
struct Model {
  const char *key, *provider, *model, *label;
  double in, out;
  bool vision, enabled;
};

const Model models[] = {
    {"mini", "openai", "gpt-4o-mini", "GPT-4o mini", 0.15, 0.6, true, true},
    {"full", "openai", "gpt-4o", "GPT-4o", 2.5, 10, true, true},
    {"flash", "gemini", "gemini-1.5-flash", "Gemini Flash", 0.075, 0.3, true, true},
    {"haiku", "anthropic", "claude-3-5-haiku", "Claude Haiku", 0.8, 4, false, false},
    {"voice", "sarvam", "bulbul-v1", "Sarvam voice", 0, 0, false, true},
};

// primary and fallback hold Model keys, or nullptr where the feature has no choice of its own.
struct Route {
  const char *feature, *label, *primary, *fallback;
};

// A key used here must exist in models. A feature with a null primary is stored as NULL, and its
// sample calls go to flash, the same model the default row names.
const Route routes[] = {
    {"default", "Every other feature", "flash", "mini"}, {"assistant", "Portal assistant", "mini", nullptr},
    {"tutor", "Student tutor", nullptr, nullptr},        {"quiz", "Quiz builder", "full", "flash"},
    {"assignment", "Assignment writer", nullptr, nullptr}, {"grading", "Assignment check", "full", nullptr},
    {"notes", "Notes", nullptr, nullptr},                {"board", "Smart board", "flash", nullptr},
    {"reports", "Reports", nullptr, nullptr},
};

} // namespace

// Runs after the schools, memberships and students are in place, because the callers are read back
// from those tables. The call times count back from the given now.
void seedPlatformAi(School &s, const QDateTime &now) {
  ensurePlatformAiTables(s.db);
  QHash<QString, QString> idOf;
  // The pointers lead into the static models array, so they stay valid for the whole run.
  QHash<QString, const Model *> modelOf;
  int sort = 10;
  for (const Model &m : models) {
    const QString id = newId();
    idOf.insert(QString::fromLatin1(m.key), id);
    modelOf.insert(QString::fromLatin1(m.key), &m);
    const Json body{{"id", str(id)},       {"provider", m.provider},          {"model", m.model},
                    {"label", m.label},    {"input_price_per_m", m.in},       {"output_price_per_m", m.out},
                    {"vision", m.vision},  {"enabled", m.enabled}};
    s.db.run(u"INSERT INTO cp_ai_models (id, sort, body) VALUES (?, ?, ?)"_s, {id, sort, qstr(body.dump())});
    sort += 10;
  }
  sort = 10;
  for (const Route &r : routes) {
    // idOf gives an empty string for an unknown key, not NULL, so a misspelt key would be stored
    // as an empty model id.
    s.db.run(u"INSERT INTO cp_ai_routes (feature, label, sort, primary_model_id, fallback_model_id) VALUES (?, ?, ?, ?, ?)"_s,
             {QString::fromLatin1(r.feature), QString::fromLatin1(r.label), sort,
              r.primary ? QVariant(idOf.value(QString::fromLatin1(r.primary))) : QVariant(),
              r.fallback ? QVariant(idOf.value(QString::fromLatin1(r.fallback))) : QVariant()});
    sort += 10;
  }
  // a key saved in the console: only its digest and last four characters are kept
  s.db.run(u"INSERT INTO cp_ai_keys (provider, last4, digest, base_url, updated_at) VALUES ('openai', 'k3Xa', ?, NULL, ?)"_s,
           {QString::fromLatin1(QCryptographicHash::hash("demo-openai-key", QCryptographicHash::Sha256).toHex()),
            now.addDays(-20).toString(Qt::ISODate)});

  // who calls: the demo school's people and the other live schools' principals
  struct Actor {
    QString school, user, role;
  };
  QList<Actor> actors;
  for (const char *role : {"principal", "teacher", "student"})
    if (s.userOfRole.contains(QString::fromLatin1(role)))
      actors.append({s.id, s.userOfRole.value(QString::fromLatin1(role)), QString::fromLatin1(role)});
  // The student from userOfRole may turn up again here, which only gives that student a larger
  // share of the calls.
  QSqlQuery st = s.db.run(u"SELECT user_id FROM students WHERE school_id = ? AND user_id IS NOT NULL ORDER BY admission_no LIMIT 4"_s, {s.id});
  while (st.next()) actors.append({s.id, st.value(0).toString(), u"student"_s});
  // Sorting by slug keeps the callers in the same order on each run. With the tenants seeded
  // beside this, it yields green-valley, hill-view, st-xaviers and sunrise.
  QSqlQuery others = s.db.run(u"SELECT m.school_id, m.user_id FROM memberships m JOIN schools sc ON sc.id = m.school_id "
                              "WHERE m.role = 'principal' AND sc.id <> ? AND sc.status IN ('active', 'trial', 'due') ORDER BY sc.slug"_s,
                              {s.id});
  while (others.next()) actors.append({others.value(0).toString(), others.value(1).toString(), u"principal"_s});
  // The loop below takes a remainder by actors.size(), which must not be zero.
  if (actors.isEmpty()) return;

  // The tutor stands three times in ten to get more traffic. The remainder by 10 below must match
  // the length of this list.
  const char *features[] = {"tutor", "assistant", "tutor", "quiz", "grading", "notes", "board", "tutor", "reports", "assignment"};
  const auto routed = [&](const QString &feature) {
    for (const Route &r : routes)
      if (QString::fromLatin1(r.feature) == feature && r.primary) return QString::fromLatin1(r.primary);
    return u"flash"_s;
  };
  int n = 0;
  for (int day = 0; day < 42; ++day) {
    // Gives 6 to 16 calls a day: day 0 has 6, day 1 has 13, day 2 has 9.
    const int calls = 6 + (day * 7) % 11;
    for (int i = 0; i < calls; ++i, ++n) {
      const Actor &a = actors[(day * 5 + i * 3) % actors.size()];
      const QString feature = QString::fromLatin1(features[(day + i * 7) % 10]);
      // The lookup gives nullptr for an unknown key, and m is read without a check, so each
      // primary must name a model.
      const Model *m = modelOf.value(routed(feature));
      QString status = u"ok"_s;
      QVariant error;
      // n runs on across the days, so calls 7, 30 and 53 are refused while 11, 48 and 85 fail. A
      // number that fits both tests counts as refused.
      if (n % 23 == 7) {
        status = u"refused"_s;
        error = u"Monthly allowance reached"_s;
      } else if (n % 37 == 11) {
        status = u"error"_s;
        error = u"The provider took too long to answer."_s;
      }
      // A refused call uses no tokens; the others use 400 to 3999, failed ones included. Day 1,
      // call 2 gives 400 + 2085 = 2485.
      const qint64 tokens = status == u"refused" ? 0 : 400 + (day * 131 + i * 977) % 3600;
      // A price per million tokens times a token count is already in millionths, so no division is
      // needed. With 70% input and 30% output, 1000 tokens on full cost 1000 * (1.75 + 3) = 4750.
      const qint64 cost = qint64(double(tokens) * (0.7 * m->in + 0.3 * m->out));
      // The calls of a day lie 13 minutes apart, the first two minutes back, so no call falls
      // after now.
      const QDateTime at = now.addDays(-day).addSecs(-60LL * (i * 13 + 2));
      s.db.run(u"INSERT INTO cp_ai_calls (id, school_id, user_id, role, feature, model, tokens, cost_micros, status, "
               "latency_ms, error, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               {newId(), a.school, a.user, a.role, feature, QString::fromLatin1(m->model), tokens, cost, status,
                300 + (i * 53 + day * 17) % 1500, error, at.toString(Qt::ISODate)});
    }
  }
}

} // namespace kavrel::standin::seeding
