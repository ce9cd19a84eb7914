/*
 * Turns a caught exception into a sentence for the user by rethrowing it and choosing on its type.
 * A reply rejected by requireObject() is no ApiError, so the failureMessage() with a fallback
 * answers it with that fallback.
 */
#include "features/common/save_failure.h"

#include "core/forms/form_problem.h"
#include "core/net/api_error.h"

namespace kavrel {

using namespace Qt::StringLiterals;

// The pointer must not be null, as it is rethrown untested. The specific types come before
// std::exception, whose handler would otherwise take those derived from it.
QString saveFailureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const FormProblem &p) {
    return p.message;
  } catch (const ApiError &e) {
    return u"Could not save: "_s + e.message;
  } catch (const std::exception &e) {
    return u"Could not save: "_s + QString::fromUtf8(e.what());
  } catch (...) {
  }
  return u"Could not save."_s;
}

namespace {
// What the failure itself says: the service's message, and with `anyError` any error's text.
QString saidBy(std::exception_ptr failure, bool anyError) {
  // A null pointer throws nothing and gives an empty text.
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const ApiError &e) {
    return e.message;
  } catch (const std::exception &e) {
    if (anyError) return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return {};
}
} // namespace

QString failureMessage(std::exception_ptr failure) {
  const QString said = saidBy(failure, true);
  return said.trimmed().isEmpty() ? u"Something went wrong."_s : said;
}

void requireObject(const Json &reply) {
  if (!reply.is_object()) throw UnexpectedReply();
}

QString failureMessage(std::exception_ptr failure, const QString &fallback) {
  const QString said = saidBy(failure, false);
  return said.trimmed().isEmpty() ? fallback : said;
}

} // namespace kavrel
