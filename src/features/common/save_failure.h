#pragma once
// The snack bar's sentence for a save that failed: a sentence raised by a rule or an operation as
// it is, anything else as "Could not save: " and the error's text; or the failure's own message.
#include <QString>
#include <exception>

namespace kavrel {

QString saveFailureText(std::exception_ptr failure);
// The service's message of a failed call, else the error's text.
QString failureMessage(std::exception_ptr failure);

} // namespace kavrel
