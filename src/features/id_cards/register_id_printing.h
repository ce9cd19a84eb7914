#pragma once

namespace kavrel::id_cards {
// The ID card printing routes, and the record actions that open it with chosen people.
void registerIdPrintScreens();
}
