// Filtering and searching a record console of 5,000 rows, against a bare QSortFilterProxyModel
// over the same rows' text. Target: the console's model at most twice the proxy's time.
#include "features/records/record_rows.h"

#include <QCoreApplication>
#include <QDate>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

using namespace kavrel;
using namespace kavrel::records;
using namespace Qt::StringLiterals;

namespace {

// Generates voucher records, turns them into row views once, and runs the same searches and
// account filter through the console's model and through a plain proxy. Both sides draw on one
// shared fixture, and each fills its model before its timed loop, so loading the rows is not
// measured. Each pass ends with search and filter cleared, which gives the next pass the same
// start.
RecordModuleConfig config() {
  RecordModuleConfig c;
  c.kind = u"fin-expense"_s;
  for (const char *key : {"voucherNo", "head", "amount", "date", "account", "remarks"}) {
    RecordField f;
    f.key = QString::fromLatin1(key);
    f.label = f.key;
    c.fields.push_back(f);
  }
  return c;
}

// What the stand-in serves for a busy school's year of vouchers.
RecordRows rows(int n) {
  const char *heads[] = {"Electricity", "Stationery", "Salaries", "Maintenance", "Transport", "Canteen"};
  const char *accounts[] = {"Main Account", "Cash Box", "Petty Cash"};
  RecordRows out;
  // Row 10 gets voucher 1011, head Transport, amount 1570, date 2026-05-11 and account Cash Box,
  // while its remark names Electricity, two heads further on. Months stay within 4 to 12 and days
  // within 1 to 28, so every date is valid.
  for (int i = 0; i < n; ++i)
    out.push_back(Json{{"id", "r" + std::to_string(i)},
                       {"data",
                        {{"voucherNo", 1001 + i},
                         {"head", heads[i % 6]},
                         {"amount", 1200 + (i * 37) % 9000},
                         {"date", ss(QDate(2026, 4 + i % 9, 1 + i % 28).toString(Qt::ISODate))},
                         {"account", accounts[i % 3]},
                         {"remarks", ss(u"Voucher %1 for the %2 bill"_s.arg(i).arg(QString::fromLatin1(heads[(i + 2) % 6])))}}}});
  return out;
}

const QStringList kTyped{u"e"_s, u"el"_s, u"ele"_s, u"elec"_s, u""_s, u"cash"_s, u"voucher 12"_s, u""_s, u"main account"_s, u""_s};

// The views are built from the two members declared above them, so they must stay last.
struct Fixture {
  RecordModuleConfig cfg = config();
  RecordRows data = rows(5000);
  std::vector<RecordRowView> views = recordRowViews(cfg, data, Json::object(), Json::object());
};
// Built on the first call, which both benchmarks make before their timed loops.
Fixture &fixture() {
  static Fixture f;
  return f;
}

} // namespace

// Typing a search letter by letter and clearing it, then choosing a filter value.
static void BM_ConsoleModelSearch(benchmark::State &state) {
  RecordListModel model;
  model.setRows(fixture().views);
  for (auto _ : state) {
    for (const QString &q : kTyped) {
      model.setSearch(q);
      benchmark::DoNotOptimize(model.rowCount());
    }
    model.setScope({}, {{u"account"_s, u"Cash Box"_s}});
    model.setScope({}, {});
  }
}
BENCHMARK(BM_ConsoleModelSearch)->Unit(benchmark::kMillisecond);

static void BM_BareProxySearch(benchmark::State &state) {
  // Declared before the proxy, so that it is destroyed after it.
  QStandardItemModel source;
  for (const RecordRowView &v : fixture().views) {
    auto *text = new QStandardItem(v.haystack);
    auto *account = new QStandardItem(textOf(v.merged.value("account", Json(""))));
    source.appendRow({text, account});
  }
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&source);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  for (auto _ : state) {
    // The pass before left the key column at 1, the account, so it goes back to the search text.
    proxy.setFilterKeyColumn(0);
    for (const QString &q : kTyped) {
      proxy.setFilterFixedString(q);
      benchmark::DoNotOptimize(proxy.rowCount());
    }
    proxy.setFilterKeyColumn(1);
    proxy.setFilterFixedString(u"Cash Box"_s);
    proxy.setFilterFixedString(QString());
  }
}
BENCHMARK(BM_BareProxySearch)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows; a leftover, such as a mistyped one, ends the run
  // with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
