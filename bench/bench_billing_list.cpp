// The billing list over 10,000 invoices: a filter and a search through its item model against
// a bare QSortFilterProxyModel over the same rows, and the collection CSV written through the
// export path against writing the same bytes with QSaveFile. Both peers run in this process.
#include "core/files/file_save.h"
#include "core/values/export_text.h"
#include "features/fees/billing_rules.h"
#include "features/fees/invoice_list_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

using namespace kavrel;
using namespace kavrel::fees;
using namespace Qt::StringLiterals;

namespace {

// A fixed time keeps anything worked out from dates the same in every run. It lies between the two
// due dates used below, 31 October and 15 December, so odd invoices are past their date and even
// ones are not.
const QDateTime now(QDate(2026, 11, 20), QTime(10, 0));

struct School {
  BillingLookups look;
  std::vector<Invoice> invoices;
};

// Built once, on the first call, and shared read-only by all the benchmarks. Each calls it before
// its timed loop, so the building is never measured.
const School &school() {
  static const School s = [] {
    School out;
    std::vector<Json> classes, sections;
    std::vector<StudentRecord> students;
    // Twelve classes with two sections each give 24 sections, in the order 1A, 1B, 2A and so on.
    for (int c = 1; c <= 12; ++c) {
      classes.push_back(Json{{"id", "c" + std::to_string(c)}, {"name", "Class " + std::to_string(c)}});
      for (const char *name : {"A", "B"})
        sections.push_back(Json{{"id", "s" + std::to_string(c) + name}, {"class_id", "c" + std::to_string(c)}, {"name", name}});
    }
    for (int i = 0; i < 2500; ++i) {
      StudentRecord st;
      st.id = u"st"_s + QString::number(i);
      st.firstName = u"Student"_s + QString::number(i);
      st.lastName = u"Sharma"_s;
      // The numbers run from ADM202610000 to ADM202612499, so the query "adm202611" is the start
      // of those of students 1000 to 1999.
      st.admissionNo = u"ADM2026"_s + QString::number(10000 + i);
      // Students go round the 24 sections in turn: i = 13 lands on index 13, which is s7B. Class 7
      // holds indexes 12 and 13, so it has 208 of the 2,500 students.
      st.sectionId = qs(sections[size_t(i % int(sections.size()))]["id"].get<std::string>());
      students.push_back(st);
    }
    out.look.setClasses(classes);
    out.look.setSections(sections);
    static const char *const heads[] = {"Tuition Fee — Term 1", "Tuition Fee — Term 2", "Annual Fee — 2026-27",
                                        "Transport Fee — Term 2"};
    static const char *const statuses[] = {"paid", "pending", "partial", "cancelled"};
    for (int i = 0; i < 10000; ++i) {
      Invoice inv;
      // 10,000 invoices over 2,500 students give each student four: student 5 has invoices 5,
      // 2505, 5005 and 7505.
      const StudentRecord &st = students[size_t(i % 2500)];
      // The largest value, 0x10000000 + 9999 * 7919 = 347,617,537, still fits an int and has eight
      // hex digits, so ids are unique and equally long.
      inv.id = QString::number(0x10000000 + i * 7919, 16) + u"-aaaa-bbbb"_s;
      inv.title = QString::fromUtf8(heads[i % 4]);
      inv.studentId = st.id;
      inv.studentName = st.name();
      // Twelve amounts from 18000 to 34500, in steps of 1500.
      inv.amount = QString::number(18000 + (i % 12) * 1500);
      inv.amountPaid = i % 3 ? u"0"_s : inv.amount;
      // The status changes every seven invoices while the paid amount follows i % 3, so each
      // status occurs both with and without a full payment.
      inv.status = QString::fromLatin1(statuses[(i / 7) % 4]);
      inv.dueDate = i % 2 ? u"2026-10-31"_s : u"2026-12-15"_s;
      out.invoices.push_back(inv);
    }
    out.look.setStudents(students);
    return out;
  }();
  return s;
}

const QStringList queries{u"student12"_s, u"class 7"_s, u"inv/10"_s, u"adm202611"_s, u""_s};

void BM_BillingFilterModel(benchmark::State &state) {
  InvoiceListModel model;
  model.reset(school().invoices, school().look, now);
  InvoiceFilterModel proxy;
  proxy.setSourceModel(&model);
  int n = 0;
  for (auto _ : state) {
    BillingFilter f;
    // Five queries against two alternating statuses repeat only after ten rounds: n = 0 and n = 5
    // share "student12", first with "all" and then with "unpaid".
    f.search = queries[n % queries.size()];
    f.status = n % 2 ? u"unpaid"_s : u"all"_s;
    proxy.setFilter(f);
    benchmark::DoNotOptimize(proxy.rowCount());
    ++n;
  }
}
BENCHMARK(BM_BillingFilterModel)->Unit(benchmark::kMicrosecond);

// The peer: the same rows' search text in a standard model, filtered by a bare proxy.
void BM_BareProxyFilter(benchmark::State &state) {
  QStandardItemModel model;
  // The search texts are made before the loop, so the peer's time is that of matching ready
  // strings.
  for (const Invoice &inv : school().invoices) model.appendRow(new QStandardItem(school().look.searchText(inv)));
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  int n = 0;
  for (auto _ : state) {
    // Neighbouring queries differ, so each round really changes the pattern and no reset is needed
    // in between.
    proxy.setFilterFixedString(queries[n % queries.size()]);
    benchmark::DoNotOptimize(proxy.rowCount());
    ++n;
  }
}
BENCHMARK(BM_BareProxyFilter)->Unit(benchmark::kMicrosecond);

// The same bytes the export writes.
QByteArray exportBytes() {
  InvoiceListModel model;
  model.reset(school().invoices, school().look, now);
  std::vector<int> rows(size_t(model.rowCount()));
  // The identity list 0, 1, 2 and so on stands for every loaded row in model order.
  for (int i = 0; i < model.rowCount(); ++i) rows[size_t(i)] = i;
  return model.collectionCsv(rows);
}

// What "Export collection CSV" does with every row visible: the loaded lines joined, then saved.
void BM_CollectionCsvExport(benchmark::State &state) {
  InvoiceListModel model;
  model.reset(school().invoices, school().look, now);
  std::vector<int> rows(size_t(model.rowCount()));
  for (int i = 0; i < model.rowCount(); ++i) rows[size_t(i)] = i;
  const QString dir = QDir::tempPath();
  qint64 bytes = 0;
  for (auto _ : state) {
    // Both joining the lines and saving them are inside the loop, while the peer below writes
    // bytes made beforehand. The difference between the two is the cost of building the text as
    // well as that of the save path.
    const QByteArray file = model.collectionCsv(rows);
    bytes = file.size();
    benchmark::DoNotOptimize(saveInto(dir, u"fees-collection.csv"_s, file));
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_CollectionCsvExport)->Unit(benchmark::kMillisecond);

void BM_SaveFileSameBytes(benchmark::State &state) {
  const QByteArray bytes = exportBytes();
  const QString path = QDir::temp().filePath(u"fees-collection-peer.csv"_s);
  for (auto _ : state) {
    // QSaveFile writes to a temporary file and puts it in place only on commit, so each round
    // needs a new object and replaces the previous round's file.
    QSaveFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    benchmark::DoNotOptimize(f.commit());
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_SaveFileSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
