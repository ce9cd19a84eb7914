#pragma once
// Fee runs over the school's configured fee heads: which heads fall due in a month, which
// students they apply to, and the plan shown before invoices are raised.
#include "core/values/json.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

struct FeeHead {
  QString name;
  double amount = 0;
  QString freq = u"Monthly"_s;
  QString applies = u"All Classes"_s;
  bool mandatory = true;
  bool active = true;
};

struct RunStudent {
  QString classLabel; // "Class 1 · A"; empty when the section is unknown
  QString id;
  QString name;
};

struct RunLine {
  std::vector<FeeHead> heads;
  RunStudent student;
};

struct RunPlan {
  std::vector<FeeHead> dueHeads;
  int invoiceCount = 0;
  int studentCount = 0;
  double totalAmount = 0;
  std::vector<FeeHead> unmatchedHeads;
  // Set when the run must not go ahead as planned; the confirmation shows it instead.
  std::optional<QString> problem;
};

// The billable heads of the "fee_setup_config" value (null for none).
std::vector<FeeHead> configuredHeads(const Json &value);

QStringList feeAppliesList(const Json &applies);
QString feeAppliesJoin(const Json &applies);
bool meansAllClasses(const QString &entry);

bool headDueIn(const FeeHead &head, const QDate &month);
bool headAppliesTo(const FeeHead &head, const QString &classLabel);

// Students that are not inactive, with their class label from the section map.
std::vector<RunStudent> feeRunStudents(const std::vector<Json> &students,
                                       const QHash<QString, QString> &classOfSection);

std::vector<RunLine> feeRunLines(const std::vector<FeeHead> &heads, const QDate &month,
                                 const std::vector<RunStudent> &students);
RunPlan planFeeRun(const std::vector<FeeHead> &heads, const QDate &month,
                   const std::vector<RunStudent> &students);

// "Tuition Fee — April 2025"
QString periodTitle(const FeeHead &head, const QDate &month);

QDate defaultFeeDueDate(const QDate &month, const QDateTime &today);
bool feeDueIsPast(const QDate &dueDate, const QDateTime &now);

// An amount for a request body: whole amounts as integers.
Json moneyJson(double amount);

} // namespace kavrel
