/*
 * Reads what AI a school's plan grants and turns it into permission per tool. planAi follows the
 * school's plan code to that plan's JSON body and fills a PlanAi; policy spreads the result into a
 * table of tools, while use refuses a call or records it. Nothing is cached between calls, so a
 * changed plan counts from the next one.
 */
#include "ai/ai_plan.h"

#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>

namespace kavrel::standin::ai {

using namespace Qt::StringLiterals;

namespace {

const char *const policyTools[] = {"assistant", "quiz", "assignment", "grading", "board", "notes"};

// The plan feature a tool belongs to.
QString featureOf(const QString &tool) {
  // Tools share a feature, so a plan naming "question_paper" opens quiz, assignment and grading
  // together.
  if (tool == u"quiz" || tool == u"assignment" || tool == u"grading") return u"question_paper"_s;
  if (tool == u"board" || tool == u"notes") return u"lesson_plan"_s;
  return tool; // "assistant", "tutor", "site_builder"
}

QString toolWords(const QString &tool) {
  if (tool == u"assistant") return u"the AI assistant"_s;
  if (tool == u"quiz") return u"AI quizzes"_s;
  if (tool == u"assignment") return u"AI assignments"_s;
  if (tool == u"grading") return u"AI marking"_s;
  if (tool == u"board") return u"the smart board's AI help"_s;
  if (tool == u"notes") return u"AI reading of notes"_s;
  if (tool == u"tutor") return u"the AI tutor"_s;
  if (tool == u"site_builder") return u"the website assistant"_s;
  return u"this AI tool"_s;
}

} // namespace

// An empty list means no restriction. With features holding only "lesson_plan", "board" passes and
// "quiz" does not; with enabled false even a listed tool is refused.
bool PlanAi::allows(const QString &tool) const { return enabled && (features.isEmpty() || features.contains(featureOf(tool))); }

PlanAi planAi(Db &db, const QString &school) {
  PlanAi out;
  const QVariant code = db.scalar(u"SELECT plan FROM school_profiles WHERE school_id = ?"_s, {school});
  // The defaults stand here and at the returns below: enabled, with no feature list, so a school
  // without a readable plan has every tool.
  if (!code.isValid() || code.toString().trimmed().isEmpty()) return out;
  const QVariant body = db.scalar(u"SELECT body FROM cp_plans WHERE code = ?"_s, {code.toString().trimmed()});
  if (!body.isValid()) return out;
  // With exceptions turned off, malformed JSON gives a discarded value, which the object check
  // below catches.
  const Json plan = Json::parse(body.toString().toStdString(), nullptr, false);
  if (!plan.is_object()) return out;
  // Only a JSON true enables AI; a missing key, 1 or "true" leaves it off.
  out.enabled = plan.value("ai_enabled", Json()) == Json(true);
  // the plan editor keeps it a whole number to 100; a stored value past that is held to it
  if (const Json trial = plan.value("ai_trial_chats", Json()); trial.is_number())
    out.trialChats = qint64(std::clamp(trial.get<double>(), 0.0, 100.0));
  const Json features = plan.value("ai_features", Json());
  if (features.is_array())
    for (const Json &f : features)
      if (f.is_string()) out.features << qstr(f.get<std::string>());
  return out;
}

Json policy(Db &db, const QString &school) {
  const PlanAi plan = planAi(db, school);
  Json allowed = Json::object();
  for (const char *tool : policyTools) allowed[tool] = plan.allows(QString::fromLatin1(tool));
  // a plan without AI still opens its assistant for the trial's questions
  if (plan.onTrial() && plan.trialChats > 0) allowed["assistant"] = true;
  return Json{{"enabled", plan.enabled}, {"allowed", allowed}};
}

void use(Db &db, const Request &r, const QString &tool) {
  const QString school = r.who().schoolId.value_or(QString());
  const PlanAi plan = planAi(db, school);
  const bool trial = plan.onTrial() && tool == u"assistant" && plan.trialChats > 0;
  if (!plan.enabled && !trial) fail(403, u"AI is not switched on for this school's plan. Your administrator can enable it."_s);
  if (!trial && !plan.allows(tool)) fail(403, u"This school's plan does not include "_s + toolWords(tool) + u"."_s);
  // the stand-in's model answers at once from what it is sent: the call is counted by its request
  const qint64 tokens = std::max<qint64>(1, qint64(r.body.is_null() ? 0 : r.body.dump().size()) / 4);
  db.run(u"INSERT INTO cp_ai_calls (id, school_id, user_id, role, feature, model, tokens, cost_micros, status, latency_ms, error, at) "
         "VALUES (?, ?, ?, ?, ?, 'standin-chat-1', ?, 0, 'ok', 0, NULL, ?)"_s,
         {newId(), school, r.who().userId, r.who().role, tool, tokens, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
}

} // namespace kavrel::standin::ai
