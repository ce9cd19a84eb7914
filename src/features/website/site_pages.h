#pragma once
// A website page as the home's Pages tab shows it, and the sheet that adds one.
#include "core/values/json.h"

#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {
class ApiClient;
}

namespace kavrel::website {

// "Live · edited", "Live" or "Draft".
QString pageStatusWord(const Json &page);

// Asks for a title and an address and adds the page; true when one was added. The sheet stays
// open, with what was typed, on a refused address or a failed request.
QCoro::Task<bool> askAndAddPage(QWidget *context, ApiClient &client);

} // namespace kavrel::website
