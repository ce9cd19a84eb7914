#pragma once
// When an invoice is late and when the next payment falls due: the one rule every role's fee
// screens read, so the office, the parent and the student never tell the same bill apart.
#include "core/values/models.h"

#include <QDate>
#include <optional>
#include <vector>

namespace kavrel {

// Still owed after its due date: payable, owing, and either marked "overdue" by the server or
// due (the first ten characters, an ISO date) before today.
bool invoiceOverdue(const Invoice &invoice, const QDate &today);

// The earliest due date, on or after today, of an invoice that is payable and owes; none when
// nothing more falls due. A date already passed is no "next" date: that invoice is overdue.
std::optional<QString> nextDueDate(const std::vector<Invoice> &invoices, const QDate &today);

} // namespace kavrel
