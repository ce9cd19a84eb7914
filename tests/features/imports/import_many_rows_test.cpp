// A large student file of good rows passes the check whole (its time against reading the file
// is a benchmark: bench_import_rows).
#include "core/files/csv.h"
#include "features/imports/import_specs.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

QString tenThousandRows() {
  QString text = u"Name,Phone,Email,Gender,DOB,Roll No,Admission No\n"_s;
  for (int i = 0; i < 10'000; ++i)
    text += u"Student "_s + QString::number(i) + u" Rao,98450 "_s + QString::number(10000 + i) + u",parent"_s + QString::number(i) +
            u"@mail.example,"_s + (i % 2 ? u"Female"_s : u"m"_s) + u","_s + (i % 3 ? u"18/04/2012"_s : u"2012-4-8"_s) + u","_s +
            QString::number(i % 40 + 1) + u",ADM-"_s + QString::number(i) + u"\n"_s;
  return text;
}

TEST(ImportRows, TenThousandGoodStudentRowsPassTheCheck) {
  const CsvRows rows = parseCsv(tenThousandRows());
  const NamedImport named = namedImport(rows, studentImportSpec().columns, false);
  EXPECT_EQ(named.rows.size(), 10'000u);
  const QStringList problems = checkStudentRows(named.rows, named.firstRow);
  EXPECT_TRUE(problems.isEmpty()) << problems.value(0).toStdString();
}

} // namespace
} // namespace kavrel
