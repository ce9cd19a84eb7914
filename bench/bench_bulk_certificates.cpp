// A class-wide certificate run printed as one document: 500 register certificates, each on its
// own A4 page with the school's name, the rule, the number and date line, the heading, the
// wording in the school's year and the seal and signature, written as one PDF. `--dump FOLDER`
// writes the same pages' texts for the Node peer.
#include "core/academic/certificates.h"
#include "features/certificates/certificate_register.h"
#include "features/print/pdf_document.h"
#include "print_bench.h"

#include <QBuffer>
#include <QFile>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

const QString kSchool = u"Kavrel Demo School"_s;
const QString kYear = u"2026-27"_s;

// The one source for both the benchmark and dump, so the two print the same records. The kind
// turns with i % 5, which gives 100 certificates of each type.
std::vector<Json> certificates() {
  static const char *first[] = {"Aarav", "Diya", "Kabir", "Meera", "Rohan", "Sana", "Vivaan", "Ishita", "Arjun", "Tara"};
  static const char *last[] = {"Kumar", "Sharma", "Iyer", "Reddy", "Das", "Khan", "Nair", "Patel", "Singh", "Gupta"};
  static const char *kinds[] = {"bonafide", "study", "character", "fee", "transfer"};
  std::vector<Json> out;
  for (int i = 0; i < 500; ++i) {
    const std::string kind = kinds[i % 5];
    char number[32], adm[32], date[16];
    // The first three letters of the kind, then a four-digit count: i = 3 is a fee certificate
    // numbered fee-2026-0004. At 13 characters it fits the buffer with room to spare.
    std::snprintf(number, sizeof number, "%s-2026-%04d", kind.substr(0, 3).c_str(), i + 1);
    std::snprintf(adm, sizeof adm, "ADM2015%04d", i + 1);
    // Days stay within 01 to 28, so each date is valid.
    std::snprintf(date, sizeof date, "2026-05-%02d", 1 + i % 28);
    out.push_back(Json{{"student_name", std::string(first[i % 10]) + " " + last[(i / 10) % 10]},
                       {"adm_no", adm},
                       {"class_section", "Class " + std::to_string(1 + i % 12) + " · " + std::string(1, char('A' + i % 3))},
                       {"cert_type", kind},
                       {"certificate_no", number},
                       {"status", "issued"},
                       {"issued_date", date},
                       {"approved_by", "Office"}});
  }
  return out;
}

// Writes finished texts, not raw records: heading, wording and date come from the client's own
// certificate functions, so the peer needs none of those rules. Returns 0 when the file was opened
// and written to, and 1 when it could not be opened.
int dump(const QString &folder) {
  // Creates missing parent folders too, and does nothing to a folder that is already there.
  QDir().mkpath(folder);
  Json pages = Json::array();
  for (const Json &c : certificates()) {
    const QString heading = certificateHeading(QString::fromStdString(c["cert_type"].get<std::string>()));
    pages.push_back(Json{{"ref", "Ref No: " + c["certificate_no"].get<std::string>()},
                         {"date", "Date: " + certificateDate(c["issued_date"]).toStdString()},
                         {"heading", heading.toUpper().toStdString()},
                         {"body", certificateBody(c, kYear).toStdString()},
                         {"signatory", c["approved_by"]}});
  }
  QFile f(folder + u"/certificates.json"_s);
  if (!f.open(QIODevice::WriteOnly)) return 1;
  f.write(QByteArray::fromStdString(Json{{"school", kSchool.toStdString()}, {"pages", pages}}.dump()));
  return 0;
}

} // namespace

static void BM_BulkCertificates(benchmark::State &state) {
  // The records are made once outside the loop; laying out the pages and writing the PDF are what
  // is timed.
  const std::vector<Json> records = certificates();
  QByteArray pdf;
  for (auto _ : state) {
    // The lambda captures nothing and takes its data as parameters. Captures would live in the
    // closure object, not in the coroutine's frame, and could be gone when the coroutine resumes;
    // records and pdf belong to this function and outlast the run.
    test::run([](const std::vector<Json> &records, QByteArray *out) -> QCoro::Task<void> {
      // Made afresh in each round, because buildPrintPdf is given the sections by move.
      std::vector<PdfSection> sections;
      sections.reserve(records.size());
      for (const Json &r : records) sections.push_back(registerCertificatePage(r, kSchool, kYear));
      *out = co_await buildPrintPdf(std::move(sections));
    }(records, &pdf));
  }
  // After the loop, pdf holds the last round's document. Loading it back shows how many pages were
  // really written: 500 when each certificate took exactly one. The buffer is declared before doc,
  // so it outlives the document that reads from it.
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&buffer);
  state.counters["pages"] = doc.pageCount();
  state.counters["bytes"] = double(pdf.size());
}
BENCHMARK(BM_BulkCertificates)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return bench::printBenchMain(argc, argv, dump); }
