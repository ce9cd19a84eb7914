// Validating a large student file (naming its rows and checking every one) takes at most twice
// the time parseCsv takes to read it.
#include "core/files/csv.h"
#include "features/imports/import_specs.h"

#include <QElapsedTimer>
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

// The fastest of a few runs, in nanoseconds: a busy machine slows single runs, not the best one.
template <typename F> qint64 best(F &&f) {
  qint64 out = std::numeric_limits<qint64>::max();
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer t;
    t.start();
    f();
    out = std::min(out, t.nsecsElapsed());
  }
  return out;
}

TEST(ImportSpeed, TenThousandStudentRowsValidateWithinTwiceTheReadingTime) {
  const QString text = tenThousandRows();
  const QStringList columns = studentImportSpec().columns;
  qsizetype sink = 0;
  const qint64 parse = best([&] { sink += parseCsv(text).size(); });
  const CsvRows rows = parseCsv(text);
  QStringList problems;
  const qint64 validate = best([&] {
    const NamedImport named = namedImport(rows, columns, false);
    problems = checkStudentRows(named.rows, named.firstRow);
    sink += qsizetype(named.rows.size());
  });
  EXPECT_GT(sink, 0);
  EXPECT_TRUE(problems.isEmpty()) << problems.value(0).toStdString();
  EXPECT_LE(validate, 2 * parse) << "parse " << parse / 1000 << " µs, validate " << validate / 1000 << " µs";
}

} // namespace
} // namespace kavrel
