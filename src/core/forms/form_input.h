#pragma once
// How the form callbacks of the school-operations forms read what a user entered.
#include "core/json.h"

#include <QString>

namespace kavrel::forms {

// The entered value as trimmed text; "" when missing or null.
QString entered(const Json &values, const char *key);

// The entered value of a checkbox: on unless it is exactly false.
bool tickedUnlessFalse(const Json &values, const char *key);
// On only when it is exactly true.
bool tickedOnly(const Json &values, const char *key);

// First and last name joined by one blank, empty parts left out.
QString fullName(const Json &firstName, const Json &lastName);

} // namespace kavrel::forms
