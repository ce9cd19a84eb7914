#pragma once
// The snack bar's sentence for a save that failed: a sentence raised by a rule or an operation as
// it is, anything else as "Could not save: " and the error's text; or the failure's own message,
// falling back on the screen's sentence where the service gave none.
#include "core/values/json.h"

#include <QString>
#include <exception>

namespace kavrel {

QString saveFailureText(std::exception_ptr failure);
// The service's message of a failed call, else the error's text (a blank one counts as none).
QString failureMessage(std::exception_ptr failure);
// The service's message of a failed call, else `fallback`, the screen's own sentence: for any
// other failure, and for a service message that is missing or blank.
QString failureMessage(std::exception_ptr failure, const QString &fallback);

// A successful reply of the wrong shape (a list or a text where an object was due): the
// user is shown the caller's fallback sentence for it, never wording meant for developers.
struct UnexpectedReply : std::exception {
  const char *what() const noexcept override { return ""; }
};
// Throws UnexpectedReply unless the reply is an object.
void requireObject(const Json &reply);

} // namespace kavrel
