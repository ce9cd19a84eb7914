/*
 * Passes calls on to the shared readableScroll; the kavrel:: prefix keeps it from calling itself.
 */
#include "features/account/account_scroll.h"

#include "features/common/readable_scroll.h"

namespace kavrel::account {

QScrollArea *readableScroll(QWidget *page, int maxWidth) { return kavrel::readableScroll(page, maxWidth); }

} // namespace kavrel::account
