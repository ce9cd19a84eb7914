#include "core/net/api_error.h"
#include "features/common/save_failure.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace kavrel;
using namespace Qt::StringLiterals;

// The service's sentence when it gave one; the screen's own when it is missing or blank, or
// when the failure is no service error at all.
TEST(FailureMessage, TheScreensSentenceStandsInForAMissingOne) {
  const QString own = u"Could not save the marks"_s;
  struct Case { std::exception_ptr failure; QString shown; QString shownAlone; };
  const Case cases[] = {
      {std::make_exception_ptr(ApiError(422, u"Marks are locked."_s)), u"Marks are locked."_s, u"Marks are locked."_s},
      {std::make_exception_ptr(ApiError(500, QString())), own, u"Something went wrong."_s},
      {std::make_exception_ptr(ApiError(500, u"  \n"_s)), own, u"Something went wrong."_s},
      {std::make_exception_ptr(std::runtime_error("parse")), own, u"parse"_s},
      {std::make_exception_ptr(42), own, u"Something went wrong."_s},
      {nullptr, own, u"Something went wrong."_s},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(failureMessage(c.failure, own), c.shown) << c.shown.toStdString();
    EXPECT_EQ(failureMessage(c.failure), c.shownAlone) << c.shownAlone.toStdString();
  }
}
