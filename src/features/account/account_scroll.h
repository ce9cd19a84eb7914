#pragma once
#include "features/common/readable_scroll.h"

namespace kavrel::account {

using kavrel::readableScroll;

} // namespace kavrel::account
