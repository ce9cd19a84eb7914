#include "features/common/save_failure.h"

#include "core/forms/form_problem.h"
#include "core/net/api_error.h"

namespace kavrel {

using namespace Qt::StringLiterals;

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

QString failureMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError &e) {
    return e.message;
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return u"Something went wrong."_s;
}

} // namespace kavrel
