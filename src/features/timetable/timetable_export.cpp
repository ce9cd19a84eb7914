/*
 * Turns a week's slots into rows for a CSV table, a grid for print and finally PDF sections. Both
 * tables look slots up in the same index by period and day and walk the same period list, so they
 * agree on which slot fills a place. timetablePrintPages() then takes finished grids and needs no
 * slots.
 */
#include "features/timetable/timetable_export.h"

#include "core/academic/school_hours.h"
#include "features/print/pdf_blocks.h"

#include <algorithm>
#include <map>

namespace kavrel::timetable {

using namespace Qt::StringLiterals;

namespace {

// Both tables look up days 0 to 5 only, so a slot with any other day_of_week appears in neither.
const QStringList dayNames{u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s, u"Thursday"_s, u"Friday"_s, u"Saturday"_s};

QString textIn(const Json &slot, const char *key) {
  auto it = slot.find(key);
  if (it == slot.end() || it->is_null()) return {};
  return textOf(*it);
}

// A number gives its whole part; anything else is read as text, 0 when no whole number.
qint64 intOf(const Json &slot, const char *key) {
  auto it = slot.find(key);
  if (it == slot.end() || it->is_null()) return 0;
  if (it->is_number()) return wholeNumber(it->get<double>()).value_or(0);
  bool ok = false;
  // Text such as " 3 " gives 3, while "3.5" or "three" gives 0.
  const qint64 n = textOf(*it).trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

bool isBreak(const Json &slot) {
  auto it = slot.find("is_break");
  // Only a JSON true counts; the number 1 or the text "true" does not make a break.
  return it != slot.end() && it->is_boolean() && it->get<bool>();
}

QString rangeOf(const Json &slot) {
  const auto at = [&](const char *key) {
    auto it = slot.find(key);
    return it == slot.end() ? QString() : timetableTime(*it);
  };
  const QString start = at("start_time"), end = at("end_time");
  if (start.isEmpty() && end.isEmpty()) return {};
  // Both times give "09:00–09:40", a start alone "09:00", and an end alone "–09:40" with the dash
  // kept.
  return end.isEmpty() ? start : start + u'\u2013' + end;
}

QString subjectText(const Json &slot, const NameMap &subjects) {
  if (isBreak(slot)) {
    const QString label = textIn(slot, "label");
    return label.isEmpty() ? u"Break"_s : label;
  }
  const QString name = subjects.value(textIn(slot, "subject_id"));
  // The dash covers both a slot without a subject and an id that the name map does not know.
  return name.isEmpty() ? u"\u2014"_s : name;
}

QString teacherText(const Json &slot, const NameMap &teachers) {
  // A break shows no teacher, even when its slot carries a teacher_id.
  return isBreak(slot) ? QString() : teachers.value(textIn(slot, "teacher_id"));
}

// Period, then day; a later slot under the same key wins.
std::map<std::pair<qint64, qint64>, const Json *> indexOf(const std::vector<Json> &slots) {
  // The values point into the caller's vector, so the index is good only while that vector lives
  // unchanged.
  std::map<std::pair<qint64, qint64>, const Json *> out;
  for (const Json &s : slots) {
    if (!s.is_object()) continue;
    out[{timetablePeriodOf(s), intOf(s, "day_of_week")}] = &s;
  }
  return out;
}

} // namespace

int timetablePeriodOf(const Json &slot) {
  if (!slot.is_object()) return 0;
  // Clamped before the cast so that it fits an int: -2 becomes 0, the value for "no number", and
  // 5,000,000 becomes 1,000,000.
  return int(std::clamp<qint64>(intOf(slot, "period_no"), 0, 1'000'000));
}

// Gives the periods 1 to the highest in use, but at least 8, so a week that stops at period 5
// still gets eight rows. A 0 is added once if some slot has no number, and it is placed by start
// time.
std::vector<int> timetablePeriods(const std::vector<Json> &slots) {
  qint64 highest = 0;
  bool unnumbered = false;
  std::map<int, int> startOf; // period -> its earliest start, in minutes of the day
  for (const Json &s : slots) {
    if (!s.is_object()) continue;
    const int period = timetablePeriodOf(s);
    highest = std::max<qint64>(highest, period);
    if (period == 0) unnumbered = true;
    auto it = s.find("start_time");
    if (it == s.end() || it->is_null()) continue;
    if (const std::optional<int> m = parseDayMinute(textOf(*it))) {
      // emplace leaves an existing entry alone and returns it, so the second and later times of a
      // period only lower its minimum.
      auto [at, fresh] = startOf.emplace(period, *m);
      if (!fresh) at->second = std::min(at->second, *m);
    }
  }
  // a runaway period number from the server must not make millions of rows
  const int last = int(std::clamp<qint64>(highest, 8, 1000));
  std::vector<int> out;
  for (int p = 1; p <= last; ++p) out.push_back(p);
  if (!unnumbered) return out;
  // before the first numbered period that starts later; last when its time is unknown
  auto place = out.end();
  if (auto zero = startOf.find(0); zero != startOf.end())
    place = std::find_if(out.begin(), out.end(), [&](int p) {
      auto t = startOf.find(p);
      return t != startOf.end() && t->second > zero->second;
    });
  out.insert(place, 0);
  return out;
}

QString timetableRowName(int period, const std::vector<Json> &slots) {
  // Numbered rows need no search. For row 0 the first break with a label names it; breaks without
  // labels give "Break", and no break at all gives a dash.
  if (period != 0) return QString::number(period);
  bool pause = false;
  for (const Json &s : slots)
    if (s.is_object() && timetablePeriodOf(s) == 0 && isBreak(s)) {
      const QString label = textIn(s, "label").trimmed();
      if (!label.isEmpty()) return label;
      pause = true;
    }
  return pause ? u"Break"_s : u"\u2014"_s;
}

QString timetableTime(const Json &value) {
  const QString text = value.is_null() ? QString() : textOf(value);
  // The word "null" as text is treated like a missing time.
  if (text.isEmpty() || text == u"null") return {};
  const QStringList parts = text.split(u':');
  // Text without a colon is returned as it is; otherwise seconds are dropped, so "09:00:00" gives
  // "09:00".
  if (parts.size() < 2) return text;
  return parts[0] + u':' + parts[1];
}

TableRows timetableCsv(const std::vector<Json> &slots, const NameMap &subjects, const NameMap &teachers) {
  TableRows out{{u"Day"_s, u"Period"_s, u"Time"_s, u"Subject"_s, u"Teacher"_s}, {}};
  const auto index = indexOf(slots);
  const std::vector<int> periods = timetablePeriods(slots);
  for (int day = 0; day < 6; ++day)
    for (int period : periods) {
      auto it = index.find({period, day});
      // The list leaves empty places out, unlike the print grid, which marks them with a dash.
      if (it == index.end()) continue;
      const Json &s = *it->second;
      out.rows.push_back({dayNames[day], timetableRowName(period, slots), rangeOf(s), subjectText(s, subjects),
                          teacherText(s, teachers)});
    }
  return out;
}

TableRows timetablePrintGrid(const std::vector<Json> &slots, const NameMap &subjects, const NameMap &teachers) {
  TableRows out{QStringList{u"Period"_s} + dayNames, {}};
  const auto index = indexOf(slots);
  for (int period : timetablePeriods(slots)) {
    QStringList row{timetableRowName(period, slots)};
    for (int day = 0; day < 6; ++day) {
      auto it = index.find({period, day});
      if (it == index.end()) {
        row << u"\u2014"_s;
        continue;
      }
      const Json &s = *it->second;
      QStringList lines{subjectText(s, subjects), teacherText(s, teachers), rangeOf(s)};
      // Drops the empty parts so no blank line is printed: a break gives "Break" and its time,
      // with no gap for the teacher.
      lines.removeAll(QString());
      row << lines.join(u'\n');
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

QString timetablePrintTitle(const QString &sectionLabel) {
  return sectionLabel.isEmpty() ? u"Weekly Timetable"_s : sectionLabel + u" — Weekly Timetable"_s;
}

std::vector<PdfSection> timetablePrintPages(const std::vector<PrintedWeek> &weeks) {
  std::vector<PdfSection> out;
  out.reserve(weeks.size());
  for (const PrintedWeek &w : weeks) {
    std::vector<PdfValue> header(w.grid.header.begin(), w.grid.header.end());
    std::vector<std::vector<PdfValue>> rows;
    rows.reserve(size_t(w.grid.rows.size()));
    for (const QStringList &r : w.grid.rows) {
      std::vector<PdfValue> row;
      row.reserve(size_t(r.size()));
      for (const QString &cell : r) {
        // The line break put in by timetablePrintGrid() is the signal here; a cell without one
        // goes in as plain text.
        if (!cell.contains(u'\n')) {
          row.emplace_back(cell);
          continue;
        }
        // a cell of lines is a column of one-line paragraphs: each is set as a single glyph run
        std::vector<PdfElementPtr> lines;
        for (const QString &line : cell.split(u'\n')) lines.push_back(pdfParagraph({PdfSpan{line, 8.5}}));
        row.emplace_back(pdfColumn(std::move(lines)));
      }
      rows.push_back(std::move(row));
    }
    // Each week becomes a section of its own, title first and then its table, in the order given.
    out.push_back({pdfTitle(w.title), pdfTable(header, rows)});
  }
  return out;
}

} // namespace kavrel::timetable
