// The hall tickets of 500 students, each with its own photo and a six-paper date sheet,
// printed as one A4 PDF: photos decoded from their data URLs, tickets laid out and the file
// written. `--dump FOLDER` writes the same tickets and photos for hall_tickets_node.mjs.
#include "features/exams/hall_ticket_pdf.h"
#include "features/exams/hall_ticket_screen.h"
#include "features/print/pdf_print.h"
#include "print_bench.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {
// Tickets and photos are computed from the student's index alone, so the timed printing and the
// dumped folder get the same data. tickets() joins the two, with each photo either embedded as a
// data URL or named as a file. BM_HallTickets builds the embedded form once and prints it
// repeatedly through printTickets, while dump writes the named form with the JPEGs beside it.
constexpr int kStudents = 500;

// A 240 x 288 passport-style JPEG, different for every student.
QByteArray photo(int i) {
  QImage image(240, 288, QImage::Format_RGB32);
  // The hue steps round the colour circle by index: student 10 gets background hue 370 % 360 = 10
  // and figure hue 530 % 360 = 170.
  image.fill(QColor::fromHsv((i * 37) % 360, 40, 245));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromHsv((i * 53) % 360, 90, 120));
  p.drawEllipse(QPointF(120, 110), 55, 65);
  // Centred below the 288-pixel image, so just its top, from y = 200 down, shows as shoulders
  // under the head.
  p.drawEllipse(QPointF(120, 320), 110, 120);
  // Painting must be finished before the image is encoded.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 85);
  return bytes;
}

// Students fill rooms of 40, and sections cycle A, B, C with the rooms. Student 130 has 130 / 40 =
// 3, so Room 104, section 'A' + 3 % 3 = A and roll number 130 % 40 + 1 = 11.
Json ticket(int i) {
  static const char *subjects[] = {"English", "Hindi", "Mathematics", "Science", "Social Science", "Computer Applications"};
  Json papers = Json::array();
  for (int p = 0; p < 6; ++p)
    papers.push_back(Json{{"subject", subjects[p]},
                          {"paper_date", "2026-09-" + std::to_string(21 + p)},
                          {"start_time", "09:30:00"},
                          {"end_time", "12:30:00"},
                          {"reporting_time", "09:00:00"},
                          {"room", "Room " + std::to_string(101 + i / 40)}});
  return Json{{"student_name", "Student " + std::to_string(i) + " Kumar"},
              {"guardian_name", "Ramesh " + std::to_string(i) + " Kumar"},
              {"hall_ticket_no", "HT2026-" + std::to_string(100000 + i)},
              {"roll_no", std::to_string(i % 40 + 1)},
              {"admission_no", "ADM/2025/" + std::to_string(100000 + i)},
              {"class_name", "Class 10"},
              {"section", std::string(1, char('A' + i / 40 % 3))},
              {"exam", "Half Yearly Examination"},
              {"semester", "Term 1"},
              {"exam_center", ""},
              {"instructions", ""},
              {"papers", papers}};
}

std::vector<Json> tickets(bool dataUrls) {
  std::vector<Json> out;
  for (int i = 0; i < kStudents; ++i) {
    Json t = ticket(i);
    // The plain name must match the file name dump gives that student's photo.
    t["photo_url"] = dataUrls ? "data:image/jpeg;base64," + photo(i).toBase64().toStdString()
                              : "photo_" + std::to_string(i) + ".jpg";
    out.push_back(std::move(t));
  }
  return out;
}


// The print action's work after the tickets arrived: photos, layout, PDF.
QCoro::Task<void> printTickets(std::vector<Json> list) {
  // `list` is taken by value so that the coroutine owns the tickets across its suspensions.
  exams::HallTicketDocument doc;
  doc.schoolName = u"Kavrel Demo School"_s;
  // The photos have to be in `doc` before the section is built from it.
  doc.photos = co_await exams::HallTicketScreen::photos(list);
  std::vector<PdfSection> sections{exams::hallTicketSection(list, doc)};
  co_await printPages(nullptr, nullptr, u"Hall tickets · Half Yearly Examination"_s, std::move(sections),
                      PrintOptions{.landscape = false, .letterhead = false});
}

int dump(const QString &folder) {
  QDir dir(folder);
  // Creates the folder itself along with missing parents. A folder or file that can't be made or
  // opened ends the dump with 2, leaving what was already written.
  if (!dir.mkpath(u"."_s)) return 2;
  Json all = Json::array();
  for (const Json &t : tickets(false)) all.push_back(t);
  QFile json(dir.filePath(u"tickets.json"_s));
  if (!json.open(QIODevice::WriteOnly)) return 2;
  json.write(QByteArray::fromStdString(all.dump()));
  for (int i = 0; i < kStudents; ++i) {
    QFile f(dir.filePath(u"photo_"_s + QString::number(i) + u".jpg"_s));
    if (!f.open(QIODevice::WriteOnly)) return 2;
    f.write(photo(i));
  }
  return 0;
}
} // namespace

static void BM_HallTickets(benchmark::State &state) {
  // Built outside the measured call, so drawing and encoding the JPEGs is not timed; each print
  // then receives its own copy of the list.
  const auto list = tickets(true);
  bench::measurePrint(state, u"bench_hall_tickets.pdf"_s, [&] { return printTickets(list); });
}
BENCHMARK(BM_HallTickets)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return bench::printBenchMain(argc, argv, dump); }
