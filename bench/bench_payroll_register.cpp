// The salary register of 500 staff for a month: every payslip's heads read and totalled in
// paise, then exported as the register's CSV and printed as its PDF. Beside each, the same bytes
// written plainly to a file: the floor any export stands on. With `--dump FOLDER` it writes the
// register's cells for the Node peer (payroll_register_node.mjs), which draws the same table.
#include "core/finance/money_text.h"
#include "core/values/export_text.h"
#include "features/payroll/payroll_hr_common.h"
#include "features/payroll/salary_register_screen.h"
#include "features/print/pdf_print.h"
#include "print_bench.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>
#include <tuple>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kStaff = 500;

// A generated month as the server sends it: amounts as numbers, and one slip in seven with its
// figures as texts written with grouping commas.
Json makeRegister() {
  Json heads = Json::array();
  for (const auto &[code, label, kind] : {std::tuple{"BASIC", "Basic", "earning"}, std::tuple{"DA", "DA", "earning"},
                                          std::tuple{"HRA", "HRA", "earning"}, std::tuple{"OTH", "Other allowances", "earning"},
                                          std::tuple{"PF", "PF, employee", "deduction"}, std::tuple{"PT", "Professional tax", "deduction"},
                                          std::tuple{"TDS", "Income tax", "deduction"}})
    heads.push_back(Json{{"code", code}, {"label", label}, {"kind", kind}});
  Json items = Json::array();
  for (int i = 0; i < kStaff; ++i) {
    const double basic = 25000 + 137.5 * (i % 120);
    const double da = std::round(basic * 0.12 * 100) / 100, hra = std::round(basic * 0.2), other = 1600 + (i % 5) * 250.25;
    const double pf = std::round(std::min(basic, 15000.0) * 0.12), pt = 200, tds = basic > 35000 ? 2200 : 800;
    const double gross = basic + da + hra + other, ded = pf + pt + tds;
    const bool texts = i % 7 == 0;
    const auto amount = [texts](double v) -> Json {
      if (!texts) return v;
      return ss(QLocale(QLocale::English, QLocale::India).toString(v, 'f', 2)); // "35,000.00"
    };
    Json lines = Json::array();
    for (const auto &[code, v] : {std::pair{"BASIC", basic}, std::pair{"DA", da}, std::pair{"HRA", hra}, std::pair{"OTH", other},
                                  std::pair{"PF", pf}, std::pair{"PT", pt}, std::pair{"TDS", tds}})
      lines.push_back(Json{{"code", code}, {"amount", amount(v)}});
    items.push_back(Json{{"employee_no", ss(u"E"_s + QString::number(1000 + i))},
                         {"name", ss(u"Employee "_s + QString::number(i) + (i % 3 ? u" Sharma"_s : u", \"Jr\" Rao"_s))},
                         {"status", i % 11 ? "paid" : "pending_approval"},
                         {"paid_days", 26 - i % 3},
                         {"working_days", 26},
                         {"gross", amount(gross)},
                         {"deductions", amount(ded)},
                         {"net", amount(gross - ded)},
                         {"lines", lines},
                         {"employer", Json{{"pf_total", pf}, {"esi", gross <= 21000 ? std::round(gross * 0.0325) : 0}}}});
  }
  return Json{{"month", "2026-11"}, {"heads", heads}, {"items", items}};
}

// The register's rows and a totals row, every money column summed in paise so that 500 slips of
// rupees and paise add up exactly.
QList<QStringList> rowsWithTotals(const Json &reg) {
  QList<QStringList> rows = payroll_hr::registerRows(reg);
  const qsizetype columns = payroll_hr::registerHeader(reg).size();
  std::vector<qint64> paise(size_t(columns), 0);
  for (const QStringList &r : rows)
    for (qsizetype c = 3; c + 1 < columns && c < r.size(); ++c) paise[size_t(c)] += paiseOf(payroll_hr::toNum(Json(ss(r[c]))));
  QStringList total{QString(), u"Total"_s, QString()}; // days are no money
  for (qsizetype c = 3; c + 1 < columns; ++c) total << payroll_hr::numText(Json(rupeesOf(paise[size_t(c)])));
  total << QString();
  rows << total;
  return rows;
}

// The bytes the register's export saves.
QByteArray registerCsv(const Json &reg) { return csvBytes(csvText(payroll_hr::registerHeader(reg), rowsWithTotals(reg))); }

void writePlainly(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(bytes);
}

QString tempPath(const char *name) { return QDir::temp().filePath(QString::fromLatin1(name)); }

int dump(const QString &folder) {
  const Json reg = makeRegister();
  QJsonArray head, body;
  for (const QString &h : payroll_hr::registerHeader(reg)) head.append(h);
  for (const QStringList &r : rowsWithTotals(reg)) body.append(QJsonArray::fromStringList(r));
  QFile f(QDir(folder).filePath(u"register.json"_s));
  if (!f.open(QIODevice::WriteOnly)) return 1;
  f.write(QJsonDocument(QJsonObject{{u"head"_s, head}, {u"rows"_s, body}}).toJson(QJsonDocument::Compact));
  writePlainly(QDir(folder).filePath(u"register.csv"_s), registerCsv(reg));
  return 0;
}

} // namespace

// From the reply, the screen's export: the register's header and rows as its CSV file. The
// screen saves no totals row, so the cells are not read back to total them here.
static void BM_RegisterCsv(benchmark::State &state) {
  const Json reg = makeRegister();
  qint64 bytes = 0;
  for (auto _ : state) {
    const QByteArray csv = csvBytes(payroll_hr::registerCsv(reg));
    writePlainly(tempPath("bench_payroll_register.csv"), csv);
    bytes = csv.size();
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_RegisterCsv)->Unit(benchmark::kMillisecond);

// From the register's cells already made (the Node peer's starting point): the CSV file only.
static void BM_RegisterCsvFromCells(benchmark::State &state) {
  const Json reg = makeRegister();
  const QStringList header = payroll_hr::registerHeader(reg);
  const QList<QStringList> rows = rowsWithTotals(reg);
  qint64 bytes = 0;
  for (auto _ : state) {
    const QByteArray csv = csvBytes(csvText(header, rows));
    writePlainly(tempPath("bench_payroll_register_cells.csv"), csv);
    bytes = csv.size();
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_RegisterCsvFromCells)->Unit(benchmark::kMillisecond);

// The same CSV bytes, already made, written plainly.
static void BM_RegisterCsvBytesPlainly(benchmark::State &state) {
  const QByteArray csv = registerCsv(makeRegister());
  for (auto _ : state) writePlainly(tempPath("bench_payroll_register_plain.csv"), csv);
  state.counters["bytes"] = double(csv.size());
}
BENCHMARK(BM_RegisterCsvBytesPlainly)->Unit(benchmark::kMillisecond);

// Read, total in paise, lay out and write the PDF (landscape, the header on every page).
static void BM_RegisterPdf(benchmark::State &state) {
  const Json reg = makeRegister();
  bench::measurePrint(state, u"bench_payroll_register.pdf"_s, [&reg]() -> QCoro::Task<void> {
    std::vector<PdfValue> head;
    for (const QString &h : payroll_hr::registerHeader(reg)) head.push_back(h);
    std::vector<std::vector<PdfValue>> body;
    for (const QStringList &r : rowsWithTotals(reg)) body.emplace_back(r.begin(), r.end());
    co_await printTable(nullptr, nullptr, std::move(head), std::move(body), u"Salary register"_s, u"Nov 2026"_s);
  });
}
BENCHMARK(BM_RegisterPdf)->Unit(benchmark::kMillisecond);

// The same PDF bytes, already made, written plainly.
static void BM_RegisterPdfBytesPlainly(benchmark::State &state) {
  QFile made(QDir::temp().filePath(u"bench_payroll_register.pdf"_s));
  const QByteArray pdf = made.open(QIODevice::ReadOnly) ? made.readAll() : QByteArray();
  for (auto _ : state) writePlainly(tempPath("bench_payroll_register_plain.pdf"), pdf);
  state.counters["bytes"] = double(pdf.size());
}
BENCHMARK(BM_RegisterPdfBytesPlainly)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return bench::printBenchMain(argc, argv, dump); }
