#pragma once
// Class fees: fee items named by fee type and class, described by session and due month.
#include "core/values/json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

QString classFeeName(const QString &feeType, const QString &className);
QString classFeeDescription(const QString &session, const QString &dueMonth);
// The due months a class fee offers: "Apr" to "Mar", then "One Time".
QStringList classFeeDueMonths();
// "yyyy-MM-10" of the due month in the session's year; none for "One Time" or an unknown month.
std::optional<QString> classFeeDueDate(const QString &session, const QString &dueMonth);
Json classFeeBody(double amount, const QString &dueMonth, const QString &feeType, const QString &className,
                  const QString &session);

// Fee type (lower case) to the number of class fees of that type among the given fee items.
// Pass every fee item (allFeeItems), not a first page, or a type in use can look unused.
QHash<QString, int> classFeeUsage(const std::vector<Json> &feeItems);

// Fee types to offer: the enabled "fee-class-fee-type" rows, then the standard ones.
QStringList feeTypeNames(const std::vector<Json> &rows);

} // namespace kavrel
