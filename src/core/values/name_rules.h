#pragma once
// Typed names (store products, order items) must be real names in words, and numbers that name
// something hold digits; date pickers of the
// record forms share one first date, a last date (today for a date of birth) and an opening date.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace kavrel {

// The first problem of a typed name, as the sentence shown under the field, or nothing.
std::optional<QString> nameProblem(const QString &text, const QString &label);
// A number that names rather than counts (an account or registration number), taken as typed:
// "<label> can hold digits only" when, trimmed, it holds anything but ASCII digits.
std::optional<QString> digitsProblem(const QString &text, const QString &label);

QDate dateFloor();
bool isBirthDateField(const QString &key, const QString &label);
QDate dateCeiling(const QString &key, const QString &label);
QDateTime dateInitial(const QString &current, const QDate &first, const QDate &last);

} // namespace kavrel
