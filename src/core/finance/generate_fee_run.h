#pragma once
// Raising a period's invoices: one fee item per head and month, assigned to its students.
#include "core/net/api_client.h"
#include "core/finance/fee_runs.h"

#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

struct RunResult {
  int invoices = 0; // invoices the server created
  int items = 0;    // fee items created by this run
  int skipped = 0;  // students the server found already billed
  int notBilled = 0; // students it billed not for another reason: not on the roll, or left
};

// Requests go one after another; a failure ends the run there and reaches the caller. Two
// heads of one name due in the month are refused first with FormProblem, as planFeeRun says.
QCoro::Task<RunResult> generateFeeRun(ApiClient &client, QDate dueDate, QDate month, Json settingValue,
                                      std::vector<RunStudent> students);

} // namespace kavrel
