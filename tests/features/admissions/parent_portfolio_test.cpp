// What a handed-in paper's row says on the family's portfolio.
#include "features/admissions/parent_portfolio_screen.h"

#include <gtest/gtest.h>

namespace kavrel::admissions_records {
namespace {

TEST(ParentPortfolio, DocumentRows) {
  struct Case {
    Json doc;
    bool failed;
    QString line, chip;
  };
  const std::vector<Case> cases{
      {Json{{"type_label", "Birth certificate"}, {"status", "verified"}}, false, u"Birth certificate"_s, u"Verified"_s},
      {Json{{"type_label", "Medical"}, {"status", "rejected"}, {"note", ""}}, false, u"Medical"_s, u"Please send again"_s},
      {Json{{"type_label", "Medical"}, {"status", "rejected"}, {"note", "Photo is not readable"}}, false,
       u"Medical · Photo is not readable"_s, u"Please send again"_s},
      // a note on a paper that is not rejected is the school's own and stays off the row
      {Json{{"type_label", "Aadhaar"}, {"status", "pending"}, {"note", "x"}}, true, u"Aadhaar · could not open"_s,
       u"Being checked"_s},
      {Json{{"type_label", "TC"}, {"status", "archived"}}, false, u"TC"_s, u"archived"_s},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(documentLine(c.doc, c.failed), c.line);
    EXPECT_EQ(documentStatusLabel(QString::fromStdString(c.doc.value("status", ""))), c.chip);
  }
}

} // namespace
} // namespace kavrel::admissions_records
