/*
 * Decides from status, amount owed and due day whether an invoice is late and which date comes
 * next. Both functions pass over invoices that owe nothing; one due today is not late by its date
 * and still counts as next.
 */
#include "core/values/invoice_due.h"

namespace kavrel {

namespace {

std::optional<QDate> dueDayOf(const std::optional<QString> &due) {
  if (!due) return std::nullopt;
  // The cut to ten characters lets a date with a time after it read as its day.
  const QDate d = QDate::fromString(due->trimmed().left(10), Qt::ISODate);
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

bool owes(const Invoice &invoice) { return invoice.isPayable() && invoice.outstanding() > 0; }

} // namespace

bool invoiceOverdue(const Invoice &invoice, const QDate &today) {
  if (!owes(invoice)) return false;
  // This status decides alone, even with a missing or unreadable due date.
  if (invoice.status == QLatin1String("overdue")) return true;
  const std::optional<QDate> due = dueDayOf(invoice.dueDate);
  return due && *due < today;
}

std::optional<QString> nextDueDate(const std::vector<Invoice> &invoices, const QDate &today) {
  std::optional<QString> next;
  std::optional<QDate> nextDay;
  for (const Invoice &inv : invoices) {
    if (!owes(inv)) continue;
    const std::optional<QDate> due = dueDayOf(inv.dueDate);
    if (!due || *due < today) continue;
    if (!nextDay || *due < *nextDay) {
      nextDay = due;
      // Returns the invoice's own text, not a reformatted date; of equal days the first is kept.
      next = inv.dueDate;
    }
  }
  return next;
}

} // namespace kavrel
