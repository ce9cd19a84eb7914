/*
 * Fills the teacher route table by pairing six paths with factories, each of which makes a new
 * screen when called.
 */
#include "features/ai_studio/register_ai_studio.h"

#include "features/ai_studio/ai_assignments_screen.h"
#include "features/ai_studio/ai_check_screen.h"
#include "features/ai_studio/ai_quiz_builder_screen.h"
#include "features/ai_studio/ai_studio_screen.h"
#include "features/ai_studio/my_notes_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::ai_studio {

void registerAiStudioScreens() {
  // the teacher table serves every staff role
  const QString teacher = u"teacher"_s;
  // The factories ignore the parent they are given, so a new screen starts without one and whoever
  // calls the factory has to place or own it. This path and /ai open the same kind of screen.
  registerRoute(teacher, u"/ai-tools"_s, [](QWidget *) -> QWidget * { return new AiStudioScreen; });
  registerRoute(teacher, u"/ai"_s, [](QWidget *) -> QWidget * { return new AiStudioScreen; });
  registerRoute(teacher, u"/ai/quiz"_s, [](QWidget *) -> QWidget * { return new AiQuizBuilderScreen; });
  registerRoute(teacher, u"/ai/assignments"_s, [](QWidget *) -> QWidget * { return new AiAssignmentsScreen; });
  registerRoute(teacher, u"/ai/check"_s, [](QWidget *) -> QWidget * { return new AiCheckScreen; });
  registerRoute(teacher, u"/notes"_s, [](QWidget *) -> QWidget * { return new MyNotesScreen; });
}

} // namespace kavrel::ai_studio
