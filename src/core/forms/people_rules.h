#pragma once
// Rules the staff and student forms and their row actions share.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kavrel {

struct NameParts {
  QString first;
  std::optional<QString> last; // nothing for a one-word name
};
// Split at runs of white space: the first word, then the rest joined by single spaces.
NameParts splitName(const QString &fullName);

// Role or designation text -> membership role ("accountant", "hr", "teacher" or "staff").
QString mapMemberRole(const QString &text);

// Trimmed, non-empty texts of a list; empty unless the value is a list.
QStringList staffList(const Json &value);
// The choice equal to the value's trimmed text ignoring case, spelt as the choice is.
std::optional<QString> pickChoice(const Json &value, const QStringList &choices);
// For an edit's prefill: the choice as pickChoice finds it, else the stored trimmed text itself
// (the picker shows it as one more choice), so a save never blanks what it was not shown.
std::optional<QString> pickOrStored(const Json &value, const QStringList &choices);
// First and last name joined by one space, trimmed.
QString recordPersonName(const Json &record);
// A copy of the record's `profile` map, else an empty map.
Json profileOf(const Json &record);

bool isEmailAddress(const QString &text); // ^[^\s@]+@[^\s@]+\.[^\s@]+$

// What a part-way add hands its next press (FormProblem::kept), so that press makes neither
// again: the sign-in account's reply with the `email` it was made for, and the new record's id.
inline constexpr const char *madeAccountKey = "_madeAccount";
inline constexpr const char *madeRecordKey = "_madeRecordId";
// "e-mail, password …" of a made account, and " (also emailed)" when the service sent it.
QString madeSignIn(const Json &account);

} // namespace kavrel
