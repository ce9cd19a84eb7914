#pragma once
// What of the AI a school's plan gives it, and the service's own record of the school's AI calls.
// A plan whose `ai_enabled` is not true switches the AI off, all but the assistant's trial: each
// person of such a school has the plan's `ai_trial_chats` questions (at most 100; 0 gives none).
// A plan that lists `ai_features` gives only the tools those features name; a plan that lists
// none (enterprise), or a school on no plan, has every tool.
#include "service/db.h"
#include "service/http.h"

namespace kavrel::standin::ai {

// The plan's features and the tools of the school's AI policy each gives:
//   "assistant"      -> assistant
//   "question_paper" -> quiz, assignment, grading (papers drafted and marked)
//   "lesson_plan"    -> notes, board (the notes the AI reads and the smart board's AI help)
//   "tutor"          -> the AI tutor and the AI teacher's lessons
//   "site_builder"   -> the website assistant
struct PlanAi {
  bool enabled = true;
  QStringList features; // empty: every feature
  qint64 trialChats = 0;  // a plan without AI: the assistant questions each person may ask
  bool allows(const QString &tool) const;
  // The assistant runs on the trial: the plan has no AI of its own.
  bool onTrial() const { return !enabled; }
};

PlanAi planAi(Db &db, const QString &school);

// The reply of "/api/ai/policy": `enabled` and each tool of `allowed` (the assistant of a plan
// without AI while the plan gives a trial).
Json policy(Db &db, const QString &school);

// One AI call of the signed-in member: refused (403, with a sentence) when the school's plan does
// not give `tool` (a plan's trial gives the assistant: its caller keeps the wall), else recorded
// in the service's record of the school's calls, inside the request's own work.
void use(Db &db, const Request &r, const QString &tool);

} // namespace kavrel::standin::ai
