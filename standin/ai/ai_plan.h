#pragma once
// What of the AI a school's plan gives it, and the service's own record of the school's AI calls.
// A plan whose `ai_enabled` is not true switches the AI off; a plan that lists `ai_features`
// gives only the tools those features name; a plan that lists none (enterprise), or a school on
// no plan, has every tool.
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
  bool allows(const QString &tool) const;
};

PlanAi planAi(Db &db, const QString &school);

// The reply of "/api/ai/policy": `enabled` and each tool of `allowed`.
Json policy(Db &db, const QString &school);

// One AI call of the signed-in member: refused (403, with a sentence) when the school's plan does
// not give `tool`, else recorded in the service's record of the school's calls, inside the
// request's own work.
void use(Db &db, const Request &r, const QString &tool);

} // namespace kavrel::standin::ai
