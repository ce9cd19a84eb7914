// The CSV reader: quoting, line ends and the rows it leaves out.
#include "core/values/csv_read.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

TEST(CsvRead, QuotesLineEndsAndBlankRows) {
  const auto rows = parseCsv(u"a,\"b,c\",\"say \"\"hi\"\"\"\r\n\r\n , ,\nx\"y\"z,\"multi\nline\"\rlast"_s);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], (QStringList{u"a"_s, u"b,c"_s, u"say \"hi\""_s}));
  EXPECT_EQ(rows[1], (QStringList{u"xyz"_s, u"multi\nline"_s}));
  EXPECT_EQ(rows[2], QStringList{u"last"_s});
  EXPECT_EQ(csvTrimmed(QChar(0xFEFF) + u" Name "_s), u"Name");
}

} // namespace
} // namespace kavrel
