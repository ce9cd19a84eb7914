// The admissions register's filter and search over 3,000 applicants, beside a bare
// QSortFilterProxyModel filtering the same rows by the same text. Target: under twice the bare
// proxy's time for each step.
#include "features/admissions/admissions_model.h"

#include <QCoreApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

using namespace kavrel;
using namespace kavrel::students;
using namespace Qt::StringLiterals;

namespace {

// The name tables hold ten entries each and the other two hold five, and applicants() indexes them
// with the literals 10 and 5. A table that changes length needs its modulus changed too.
const char *const firsts[] = {"Aarav", "Diya", "Kabir", "Myra", "Reyansh", "Anika", "Vihaan", "Ira", "Arjun", "Navya"};
const char *const lasts[] = {"Rao", "Menon", "Kulkarni", "Shetty", "Bhat", "Hegde", "Pai", "Kamath", "Nayak", "Gowda"};
const char *const stages[] = {"enquiry", "application", "interview", "offer", "enrolled"};
const char *const sources[] = {"website", "walk_in", "referral", "campaign", "other"};

// Rows depend only on i, so every run filters the same data. The first name turns with i % 10 and
// the last with i / 10 % 10: i = 37 takes firsts[7] and lasts[3]. One last name therefore covers
// 10 rows in each 100, or 300 of 3,000.
std::vector<Json> applicants(int n) {
  std::vector<Json> out;
  for (int i = 0; i < n; ++i) {
    Json r = Json::object();
    r["id"] = i + 1;
    r["application_no"] = "APP-2026-" + std::to_string(10000 + i);
    r["applicant_name"] = std::string(firsts[i % 10]) + " " + lasts[(i / 10) % 10];
    r["parent_name"] = std::string("Parent ") + lasts[(i / 10) % 10];
    r["class_applied"] = "Class " + std::to_string(1 + i % 12);
    r["phone"] = "98450" + std::to_string(10000 + i);
    r["email"] = "family" + std::to_string(i) + "@mail.example";
    // Source and stage share i % 5 and move in step: a row at stage "offer" has i % 5 == 3 and so
    // the source "campaign".
    r["source"] = sources[i % 5];
    r["stage"] = stages[i % 5];
    // The day runs from 10 to 28, always two digits and valid in November.
    r["created_at"] = "2026-11-" + std::to_string(10 + i % 19) + "T05:30:00Z";
    out.push_back(std::move(r));
  }
  return out;
}

// The step the user takes: typing a search, then narrowing by stage.
const QString query = u"rao"_s;

void BareProxy(benchmark::State &state) {
  const auto rows = applicants(3000);
  QStandardItemModel model;
  for (const Json &r : rows) {
    // The searched fields are joined into one cell because a bare proxy filters on a single
    // column, column 0 by default.
    QStringList parts;
    for (const char *k : {"applicant_name", "parent_name", "application_no", "email", "class_applied", "source"})
      parts << qs(r[k].get<std::string>());
    model.appendRow(new QStandardItem(parts.join(u' ')));
  }
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  for (auto _ : state) {
    proxy.setFilterFixedString(query);
    benchmark::DoNotOptimize(proxy.rowCount());
    // Dropping the filter brings the hidden rows back, so the next round filters all 3,000 again.
    // This reset is inside the timed loop, as it is in the register benchmarks.
    proxy.setFilterFixedString(QString());
  }
}
BENCHMARK(BareProxy)->Unit(benchmark::kMicrosecond);

void RegisterFilter(benchmark::State &state) {
  AdmissionRowsModel rows;
  rows.setRows(applicants(3000));
  // The filter is given the address of rows, which is declared first and so is destroyed after it.
  AdmissionFilterModel filter(&rows);
  for (auto _ : state) {
    AdmissionFilters f;
    f.search = query;
    filter.setFilters(f);
    benchmark::DoNotOptimize(filter.rowCount());
    filter.setFilters({});
  }
}
BENCHMARK(RegisterFilter)->Unit(benchmark::kMicrosecond);

void RegisterFilterAndStage(benchmark::State &state) {
  AdmissionRowsModel rows;
  rows.setRows(applicants(3000));
  AdmissionFilterModel filter(&rows);
  for (auto _ : state) {
    AdmissionFilters f;
    f.search = query;
    // Text and stage reach the filter in one setFilters call. Of the 300 rows with the searched
    // last name, those with i % 100 equal to 3 or 8 are at this stage: 60 rows.
    f.stage = u"offer"_s;
    filter.setFilters(f);
    benchmark::DoNotOptimize(filter.rowCount());
    filter.setFilters({});
  }
}
BENCHMARK(RegisterFilterAndStage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
