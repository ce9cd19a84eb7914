#pragma once
// The smart board and the AI teacher in the route tables.
namespace kavrel::smart_board {

void registerSmartBoardScreens();

} // namespace kavrel::smart_board
