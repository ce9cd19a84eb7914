#include "features/smart_board/register_smart_board.h"

#include "features/ai_assist/ai_chat_screen.h"
#include "features/common/app_scope.h"
#include "features/shell/route_table.h"
#include "features/smart_board/ai_teacher_screen.h"
#include "features/smart_board/smart_board_screen.h"

namespace kavrel::smart_board {

void registerSmartBoardScreens() {
  registerRoute(u"teacher"_s, u"/ai/board"_s, [](QWidget *) -> QWidget * { return new SmartBoardScreen; });
  // the AI tutor chat's "Teach me on the board" opens the AI teacher on the question typed
  ai_assist::AiChatScreen::setBoardOpener([](QWidget *from, const QString &topic) {
    AppScope *scope = AppScope::of(from);
    if (!scope || !scope->navigator) return;
    scope->navigator->push(new AiTeacherScreen(topic.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(topic)));
  });
}

} // namespace kavrel::smart_board
