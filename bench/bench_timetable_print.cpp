// The printed weeks of 36 sections, one landscape A4 page each, built the way the timetable
// screen prints one: each week's grid from its slots, laid out and written as one PDF.
// `--dump FOLDER` writes the same weeks' titles and grid texts for timetable_node.mjs.
#include "features/print/pdf_print.h"
#include "print_bench.h"
#include "features/timetable/timetable_export.h"

#include <QDir>
#include <QFile>

using namespace kavrel;
using namespace kavrel::timetable;
using namespace Qt::StringLiterals;

namespace {
// Makes up a school, turns each section's slots into a titled grid, and either times the printing
// of those grids or writes their texts as JSON. Both paths go through printedWeeks, so the peer
// gets the same titles and cells that are printed. The school is made before timing starts, but
// the grids are rebuilt on each pass and count in the time. The ids put in the name maps must
// match the ones the slots carry.
constexpr int kSections = 36;
const char *const subjectNames[] = {"English", "Hindi", "Mathematics", "Science", "Social Science",
                                    "Computer Applications", "Sanskrit", "Physical Education", "Art & Craft"};
const char *const starts[] = {"08:30:00", "09:10:00", "09:50:00", "10:30:00", "11:30:00", "12:10:00", "12:50:00", "13:30:00"};
// Paired with starts by index; lunch is the gap between 11:10 and 11:30, not a slot of its own.
const char *const ends[] = {"09:10:00", "09:50:00", "10:30:00", "11:10:00", "12:10:00", "12:50:00", "13:30:00", "14:10:00"};

struct School {
  NameMap subjects, teachers;
  std::vector<std::pair<QString, std::vector<Json>>> weeks; // label, slots
};

// Six days of eight periods per section, a lunch break after the fourth, a few free periods.
School school() {
  School s;
  for (int i = 0; i < 9; ++i) s.subjects.insert(u"sub"_s + QString::number(i), QString::fromLatin1(subjectNames[i]));
  for (int t = 0; t < 40; ++t) s.teachers.insert(u"t"_s + QString::number(t), u"Teacher "_s + QString::number(t) + u" Sharma"_s);
  for (int sec = 0; sec < kSections; ++sec) {
    std::vector<Json> slots;
    for (int day = 0; day < 6; ++day) {
      for (int p = 0; p < 8; ++p) {
        // Section 0 is free in day 0's first period, day 4's sixth and day 5's third, which leaves
        // it 45 slots of 48.
        if ((sec + day * 3 + p) % 17 == 0) continue;
        // Day and p each stay below ten, so ids are unique: section 12, day 3, p 4 gives s1234.
        // Seven shares no factor with 40, so with up to 40 sections no teacher has two of them in
        // the same period.
        slots.push_back(Json{{"id", "s" + std::to_string(sec * 100 + day * 10 + p)},
                             {"day_of_week", day},
                             {"period_no", p + 1},
                             {"subject_id", "sub" + std::to_string((sec + day * 8 + p) % 9)},
                             {"teacher_id", "t" + std::to_string((sec * 7 + day + p * 3) % 40)},
                             {"start_time", starts[p]},
                             {"end_time", ends[p]},
                             {"is_break", false}});
      }
    }
    // Three sections to a class: section 7 becomes Class 3 B.
    s.weeks.push_back({u"Class "_s + QString::number(sec / 3 + 1) + u' ' + QChar(u'A' + sec % 3), std::move(slots)});
  }
  return s;
}

std::vector<PrintedWeek> printedWeeks(const School &s) {
  std::vector<PrintedWeek> out;
  for (const auto &[label, slots] : s.weeks)
    out.push_back({timetablePrintTitle(label), timetablePrintGrid(slots, s.subjects, s.teachers)});
  return out;
}


// From the slots to the written file.
QCoro::Task<void> printWeeks(const School *s) {
  // The school is reached through a pointer, so it must outlive the task.
  co_await printPages(nullptr, nullptr, u"Weekly timetables"_s, timetablePrintPages(printedWeeks(*s)),
                      PrintOptions{.landscape = true, .letterhead = false});
}

int dump(const QString &folder) {
  QDir dir(folder);
  // Creates the folder when it is missing; a failure here or on opening the file returns 2, which
  // becomes the exit code.
  if (!dir.mkpath(u"."_s)) return 2;
  Json all = Json::array();
  for (const PrintedWeek &w : printedWeeks(school())) {
    Json rows = Json::array();
    for (const QStringList &r : w.grid.rows) {
      Json row = Json::array();
      for (const QString &c : r) row.push_back(c.toStdString());
      rows.push_back(row);
    }
    Json header = Json::array();
    for (const QString &h : w.grid.header) header.push_back(h.toStdString());
    all.push_back(Json{{"title", w.title.toStdString()}, {"header", header}, {"rows", rows}});
  }
  QFile json(dir.filePath(u"weeks.json"_s));
  if (!json.open(QIODevice::WriteOnly)) return 2;
  json.write(QByteArray::fromStdString(all.dump()));
  return 0;
}
} // namespace

static void BM_TimetablePrint(benchmark::State &state) {
  const School s = school();
  bench::measurePrint(state, u"bench_timetable_print.pdf"_s, [&] { return printWeeks(&s); });
}
BENCHMARK(BM_TimetablePrint)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return bench::printBenchMain(argc, argv, dump); }
