#pragma once
// The account pages scroll in the shared readable column.
#include "features/common/readable_scroll.h"

namespace kavrel::account {

using kavrel::readableScroll;

} // namespace kavrel::account
