#pragma once
// The books' bank side in the stand-in: statement references of cleared lines and the keys of
// vouchers imported from Tally, beside the ledger store's tables.
#include "service/db.h"

#include <QDate>

namespace kavrel::standin::ledger {

void ensureBankTables(Db &db);
// Marks the demo school's bank lines as cleared a few days after their entries, up to a week
// before `today`, so a reconciliation shows both kinds.
void seedBankClearing(Db &db, const QString &schoolId, const QDate &today);

} // namespace kavrel::standin::ledger
