#pragma once
// A student's invoices as payable lines: late fees by the school's rules, spreading a
// counter collection over the lines, and lines by month of their due date.
#include "core/values/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

struct LateFeeRule {
  QString name;
  double amount = 0;
  qint64 afterDays = 0; // a count beyond 64 bits never comes due
  QStringList applicable; // fee heads; empty means every head
  bool perDay = false;
  bool enabled = true;

  // From the `data` map of a "pay-late-fee-rule" record.
  static LateFeeRule fromData(const Json &data);
};

struct DueLine {
  QString id;
  QString title;
  QString status;
  std::optional<QString> dueDate;
  double amount = 0;
  double paid = 0;
  double discount = 0;
  double storedFine = 0;
  double lateFee = 0;
  std::optional<QString> lateFeeRule;
  bool overdue = false;

  double payable() const;
  double balance() const;
  bool collectable() const;
  double fine() const;
  double gross() const;
  QString shownStatus() const;
};

struct FineResult {
  double lateFee = 0;
  std::optional<LateFeeRule> rule;
};

// Money values may be numbers, numeric texts or null.
FineResult computeFine(const Json &amount, const Json &paid, const std::optional<QString> &dueDate,
                       const Json &storedFine, const std::vector<LateFeeRule> &rules, const QString &status,
                       const QString &title, const QDateTime &now);

DueLine dueLineOf(const Json &amount, const Json &paid, const std::optional<QString> &dueDate,
                  const QString &id, const std::vector<LateFeeRule> &rules, const QString &status,
                  const QString &title, const QDateTime &now, const Json &discount = nullptr,
                  const Json &fine = nullptr);

// Whole days from the due date to today; never negative, 0 for a missing or unreadable date.
int daysOverdue(const std::optional<QString> &dueDate, const QDateTime &now);

struct Allocation {
  DueLine line;
  double pay = 0;
};

// Oldest due date first (a line without one before all); what is left over is not returned.
std::vector<Allocation> allocateCollection(const std::vector<DueLine> &lines, double collected);

struct DueMonth {
  QString key;   // "2025-04"
  QString label; // "Apr 2025"
  std::vector<DueLine> lines;

  double billed() const;
  double paid() const;
  double due() const;
};

std::vector<DueMonth> groupByDueMonth(const std::vector<DueLine> &lines);

// The fee head of an invoice title: the part before the first " — ".
QString invoiceHead(const QString &title);

} // namespace kavrel
