#pragma once
// The billing screen's rules: derived invoice status, invoice numbers and money texts, the
// look-ups from an invoice to its student, section and class, the fact rows, the filters and
// the figures. No widgets here.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace kavrel::fees {

// "paid", "cancelled", "overdue", "partial" or "pending".
QString billingStatus(const Invoice &invoice, const QDateTime &now);
QString invoiceStatusLabel(const QString &status);
// "INV/" and the first 8 characters of the id, upper-cased.
QString invoiceNo(const QString &id);
// The title before its first em dash, trimmed; the whole title when that is empty.
QString invoiceFeeType(const QString &title);
// Whole rupees with Indian grouping; the sign is judged before rounding (-0.4 gives -₹0).
QString inrWhole(double amount);
// Compact rupees: "₹2.50 Cr", "₹1.50 L", else whole rupees without grouping.
QString compactMoney(const Json &value);
QString compactMoney(double value);
// A money text read as a number, 0 when it is none.
double moneyOf(const QString &text);
// Stored status neither "paid" nor "cancelled", ignoring case.
bool invoiceOwes(const Invoice &invoice);
// The seven fee types offered when no invoice names one.
const QStringList &defaultFeeTypes();

using Fact = std::pair<QString, QString>;

// Students, classes and sections of the school, indexed for the look-ups.
class BillingLookups {
public:
  void setClasses(const std::vector<Json> &classes);
  void setSections(const std::vector<Json> &sections);
  void setStudents(std::vector<StudentRecord> students);

  const StudentRecord *student(const Invoice &invoice) const;
  // The section's name, empty without one.
  QString sectionName(const Invoice &invoice) const;
  QString classOnly(const Invoice &invoice) const;
  // "Class 5 · A", "—" when unknown.
  QString klass(const Invoice &invoice) const;
  QString admissionNo(const Invoice &invoice) const;
  std::vector<Fact> facts(const Invoice &invoice, const QDateTime &now) const;
  // What the search looks in, lower-cased.
  QString searchText(const Invoice &invoice) const;

  QStringList classNames() const;   // loaded order, empty ones left out
  QStringList sectionNames() const; // distinct, sorted
  const std::vector<StudentRecord> &students() const { return students_; }
  const QHash<QString, QString> &sectionLabels() const { return sectionLabels_; }

private:
  std::vector<Json> classes_;
  std::vector<Json> sections_;
  std::vector<StudentRecord> students_;
  QHash<QString, QString> className_;    // class id -> name
  QHash<QString, qsizetype> sectionAt_;  // section id -> index
  QHash<QString, QString> sectionLabels_; // section id -> "Class · Section"
  QHash<QString, qsizetype> studentAt_;  // student id -> index
};

struct BillingFilter {
  QString status = u"all"_s;
  QString search;
  QString klass;
  QString section;
  QString feeType;
};

bool passesFilter(const Invoice &invoice, const BillingLookups &look, const BillingFilter &filter,
                  const QDateTime &now);

struct BillingTotals {
  double billed = 0;
  double collected = 0;
  int overdueCount = 0;
  double overdueBalance = 0;
  // What is still owed on invoices that are not cancelled.
  double pending = 0;
};
BillingTotals billingTotals(const std::vector<Invoice> &invoices, const QDateTime &now);

// Distinct fee types of the titles, empty ones left out, sorted.
QStringList feeTypesOf(const std::vector<Invoice> &invoices);

// The CSV of the export: header and one row per invoice.
QStringList exportHeader();
QStringList exportRow(const std::vector<Fact> &facts);

} // namespace kavrel::fees
