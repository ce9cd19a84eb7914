#include "features/smart_board/register_smart_board.h"

#include "features/shell/route_table.h"
#include "features/smart_board/smart_board_screen.h"

namespace kavrel::smart_board {

void registerSmartBoardScreens() {
  registerRoute(u"teacher"_s, u"/ai/board"_s, [](QWidget *) -> QWidget * { return new SmartBoardScreen; });
}

} // namespace kavrel::smart_board
