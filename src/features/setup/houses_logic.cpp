/*
 * Converts server rows, form texts and pasted CSV into houses and request bodies, and houses into
 * the rankings, shares, totals and rows that get displayed or exported. The functions keep no
 * state between calls and send nothing. Ranked output builds on houseLeaderboard, so the summary,
 * the shares and both exports agree on order. Sums over houses stop at the 64-bit limits, whereas
 * input that would push a counter past kMaxCount is refused. An import is two steps: parseHouseCsv
 * names the cells, then houseImportPlan turns them into bodies or one problem.
 */
#include "features/setup/houses_logic.h"

#include "core/files/csv.h"
#include "core/values/bounded_number.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kavrel::setup {

namespace {

// Reading is lenient: a missing, null, unreadable or unrepresentable counter becomes 0, and a
// number sent as text is accepted. No lower bound is applied here, so later code must cope with
// negative values.
qint64 wholeHouses(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return 0;
  if (it->is_number()) return wholeNumber(it->get<double>()).value_or(0);
  const auto n = readNumber(textOf(*it).trimmed());
  return n ? wholeNumber(*n).value_or(0) : 0;
}

QString textHouses(const Json &row, const char *key) {
  auto it = row.find(key);
  return it == row.end() || it->is_null() ? QString() : textOf(*it);
}

// These names serve as CSV columns, as body keys and as arguments of House::counter, so a new
// counter has to be added there too or it reads as 0.
const char *const kCounters[] = {"members", "points", "senior", "middle", "junior", "male", "female"};

// A count past kMaxCount reads as no count, so nothing adds it to a house.
std::optional<qint64> roundedCount(const QString &t) {
  // The limit is tested before rounding, and halves round away from zero, so "2.5" counts as 3.
  // Callers treat an empty result as 0 and refuse it.
  const auto n = readNumber(t.trimmed());
  if (!n || std::fabs(*n) > double(kMaxCount)) return std::nullopt;
  return wholeNumber(std::round(*n));
}

// Sums of the server's counters stop at the ends of 64 bits instead of wrapping.
void addTo(qint64 &sum, qint64 v) {
  // The builtin stores the wrapped sum even on overflow, so it has to be replaced. Overflow needs
  // two values of the same sign, so the sign of v tells which end was passed.
  if (__builtin_add_overflow(sum, v, &sum)) sum = v > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// A counter plus what is added, when the total stays a count.
std::optional<qint64> addedCount(qint64 n, qint64 held) {
  // A negative stored counter counts as 0, so adding 5 to -3 gives 5. A counter already at
  // kMaxCount yields nothing for any positive addition.
  const qint64 total = n + std::clamp<qint64>(held, 0, kMaxCount);
  return total <= kMaxCount ? std::optional<qint64>(total) : std::nullopt;
}

// Null means the column is absent, which houseImportPlan treats differently from an empty cell.
// The pointer leads into the row and is valid only as long as the row is.
const CsvRecord::value_type *cellOf(const CsvRecord &row, const QString &key) {
  const CsvRecord::value_type *found = nullptr;
  for (const auto &kv : row)
    if (kv.first == key) found = &kv; // of two equal header names the later column wins
  return found;
}

} // namespace

House House::fromJson(const Json &row) {
  House h;
  h.id = textHouses(row, "id");
  h.name = textHouses(row, "name");
  // Only a missing or null colour becomes blue. Other text is kept as stored, even if unknown, so
  // that the form can send it back unchanged.
  h.color = row.contains("color") && !row["color"].is_null() ? textOf(row["color"]) : u"blue"_s;
  if (auto m = row.find("master"); m != row.end() && !m->is_null()) {
    // The one strict field: a master of another type fails the whole row with an exception instead
    // of being turned into text.
    if (!m->is_string()) throw std::runtime_error("A house's master is not a name.");
    h.master = qs(m->get<std::string>());
  }
  h.members = wholeHouses(row, "members");
  h.points = wholeHouses(row, "points");
  h.senior = wholeHouses(row, "senior");
  h.middle = wholeHouses(row, "middle");
  h.junior = wholeHouses(row, "junior");
  h.male = wholeHouses(row, "male");
  h.female = wholeHouses(row, "female");
  return h;
}

qint64 House::counter(const QString &key) const {
  if (key == u"members"_s) return members;
  if (key == u"points"_s) return points;
  if (key == u"senior"_s) return senior;
  if (key == u"middle"_s) return middle;
  if (key == u"junior"_s) return junior;
  if (key == u"male"_s) return male;
  if (key == u"female"_s) return female;
  return 0;
}

QString normHouseColour(const QString &colour) { return kHouseColours.contains(colour) ? colour : u"blue"_s; }

Argb houseColour(const QString &colour) {
  // Runs parallel to kHouseColours, entry by entry. A colour added to that list needs its value at
  // the same position here, or the index runs past the end; blue must stay in the list, as it is
  // the fallback.
  static const Argb drawn[] = {0xFF3B82F6, 0xFF10B981, 0xFFEF4444, 0xFFF59E0B, 0xFF0054F8, 0xFFF43F5E};
  return drawn[kHouseColours.indexOf(normHouseColour(colour))];
}

std::vector<House> houseLeaderboard(const std::vector<House> &houses) {
  std::vector<House> out = houses;
  // Stable, so houses with equal points keep their incoming order.
  std::stable_sort(out.begin(), out.end(), [](const House &a, const House &b) { return a.points > b.points; });
  return out;
}

HouseKpis houseKpis(const std::vector<House> &houses) {
  HouseKpis k;
  k.houses = int(houses.size());
  for (const House &h : houses) {
    addTo(k.students, h.members);
    addTo(k.points, h.points);
    // The strict comparison keeps the first of several equal houses, the same one that
    // houseLeaderboard puts on top. The first house is taken even with no points, so the leader is
    // missing only for an empty list.
    if (!k.leader || h.points > k.leader->points) k.leader = h;
  }
  k.average = k.students == 0 ? 0 : double(k.points) / double(k.students);
  return k;
}

std::vector<House> houseSummaryRows(const std::vector<House> &houses, const QString &level, const QString &house,
                                    const QString &query) {
  const QString q = query.trimmed().toLower();
  std::vector<House> out;
  for (const House &h : houseLeaderboard(houses)) {
    if (house != u"all"_s && h.name != house) continue;
    // The level decides which houses appear, namely those with at least one member there; their
    // figures are not reduced to that level.
    if (level != u"all"_s && h.counter(level) <= 0) continue;
    if (!q.isEmpty() && !h.name.toLower().contains(q)) continue;
    out.push_back(h);
  }
  return out;
}

HouseTotals houseTotals(const std::vector<House> &rows) {
  HouseTotals t;
  qint64 points = 0;
  for (const House &h : rows) {
    addTo(t.members, h.members);
    addTo(t.senior, h.senior);
    addTo(t.middle, h.middle);
    addTo(t.junior, h.junior);
    addTo(t.male, h.male);
    addTo(t.female, h.female);
    addTo(points, h.points);
  }
  // Weighted by members, not a mean of averages: 100 points over 10 members and 100 over 40 give
  // 200 / 50 = 4, not 6.25.
  t.average = t.members == 0 ? 0 : double(points) / double(t.members);
  return t;
}

HousePage housePage(const std::vector<House> &rows, int page) {
  HousePage p;
  const int n = int(rows.size());
  // Rounds up to pages of six: 13 rows give (13 + 5) / 6 = 3 pages. Asking for page 9 is clamped
  // to 3, which covers index 12 only and reports 13 to 13. An empty list still has one page, so
  // the clamp has a valid range.
  p.pages = n == 0 ? 1 : (n + 5) / 6;
  p.page = std::clamp(page, 1, p.pages);
  const int from = (p.page - 1) * 6, to = std::min(p.page * 6, n);
  for (int i = from; i < to; ++i) p.rows.push_back(rows[i]);
  p.first = n > 0 ? from + 1 : 0;
  p.last = to;
  return p;
}

// Percentages of all points, highest first: 120 of 480 gives 25. Without any points the shares are
// 0, which avoids dividing by zero.
std::vector<HouseShare> houseShares(const std::vector<House> &houses) {
  qint64 total = 0;
  for (const House &h : houses) addTo(total, h.points);
  std::vector<HouseShare> out;
  for (const House &h : houseLeaderboard(houses))
    out.push_back({h, total == 0 ? 0.0 : double(h.points) / double(total) * 100.0});
  return out;
}

QString houseAverage(qint64 points, qint64 members) {
  return fixedText(members == 0 ? 0.0 : double(points) / double(members), 2);
}

// Data rows only, without a header, so the caller's header must follow this column order. The
// share has one decimal here, while the on-screen legend uses two.
QList<QStringList> houseReportCsvRows(const std::vector<House> &houses) {
  QList<QStringList> rows;
  int rank = 0;
  for (const HouseShare &s : houseShares(houses)) {
    const House &h = s.house;
    rows << QStringList{QString::number(++rank), h.name,
                        h.master.value_or(QString()), QString::number(h.members),
                        QString::number(h.points),    houseAverage(h.points, h.members),
                        fixedText(s.pct, 1)};
  }
  return rows;
}

QList<QStringList> houseSummaryCsvRows(const std::vector<House> &houses) {
  QList<QStringList> rows;
  for (const House &h : houseLeaderboard(houses))
    rows << QStringList{h.name,
                        h.master.value_or(QString()),
                        QString::number(h.members),
                        QString::number(h.senior),
                        QString::number(h.middle),
                        QString::number(h.junior),
                        QString::number(h.male),
                        QString::number(h.female),
                        QString::number(h.points),
                        houseAverage(h.points, h.members),
                        h.color};
  return rows;
}

// Gives either the body or the message for the first problem found, checking name, master, members
// and points in that order. The level and gender counters are not part of the body.
std::variant<Json, QString> houseFormBody(const QString &name, const QString &colour, const QString &master,
                                          const QString &members, const QString &points,
                                          const std::optional<QString> &keptColour) {
  static const QRegularExpression wholeText(u"^[+-]?[0-9]+$"_s);
  static const QRegularExpression nonZero(u"[1-9]"_s);
  // a whole number of zero or more, and no more than a count holds
  const auto count = [](const QString &raw, const QString &label) -> std::variant<qint64, QString> {
    const QString t = raw.trimmed().isEmpty() ? u"0"_s : raw.trimmed();
    // The pattern refuses "3.5", and the sign test refuses "-5" but lets "-0" through, as it holds
    // no digit other than zero. The size limit is left to readBounded.
    if (!wholeText.match(t).hasMatch() || (t.startsWith(u'-') && t.contains(nonZero)))
      return label + u" must be zero or more."_s;
    const BoundedNumber n = readBounded(t, label, countRule());
    if (!n.ok()) return *n.problem + u'.';
    return *n.whole();
  };
  if (name.trimmed().isEmpty()) return u"House name is required."_s;
  if (master.trimmed().isEmpty()) return u"House master is required."_s;
  const auto m = count(members, u"Members"_s);
  if (const auto *problem = std::get_if<QString>(&m)) return *problem;
  const auto p = count(points, u"Points"_s);
  if (const auto *problem = std::get_if<QString>(&p)) return *problem;
  Json body = Json::object();
  body["name"] = ss(name.trimmed());
  // A kept colour wins over the selected one and is sent without normalising; houseFormDialog
  // passes it until a swatch is clicked.
  body["color"] = ss(keptColour ? *keptColour : normHouseColour(colour));
  body["master"] = ss(master.trimmed());
  body["members"] = std::get<qint64>(m);
  body["points"] = std::get<qint64>(p);
  return body;
}

std::optional<Json> assignStudentsBody(const House &house, const QString &count, const QString &level,
                                       const QString &gender) {
  const qint64 n = roundedCount(count).value_or(0);
  if (n < 1) return std::nullopt;
  // Matched by how the option text begins, and anything else counts as junior, so renaming the
  // options means changing this line as well.
  const QString levelKey = level.startsWith(u"Senior"_s) ? u"senior"_s : level.startsWith(u"Middle"_s) ? u"middle"_s : u"junior"_s;
  const QString genderKey = gender == u"Female"_s ? u"female"_s : u"male"_s;
  // The body carries new totals, not the increase: 5 students added to 120 members, 40 senior and
  // 60 female send 125, 45 and 65. If one of the three would exceed the limit, none is sent.
  const auto members = addedCount(n, house.members), atLevel = addedCount(n, house.counter(levelKey)),
             ofGender = addedCount(n, house.counter(genderKey));
  if (!members || !atLevel || !ofGender) return std::nullopt;
  Json body = Json::object();
  body["members"] = *members;
  body[ss(levelKey)] = *atLevel;
  body[ss(genderKey)] = *ofGender;
  return body;
}

std::optional<Json> awardPointsBody(const House &house, const QString &points) {
  const qint64 n = roundedCount(points).value_or(0);
  // Tested after rounding, so "0.4" becomes 0 and is refused.
  if (n <= 0) return std::nullopt;
  const auto total = addedCount(n, house.points);
  if (!total) return std::nullopt;
  // Also a new total: 30 points awarded to a house with 450 send 480. The inner pair of text and
  // value makes the JSON library build an object here, not an array.
  return Json{{"points", *total}};
}

std::vector<CsvRecord> parseHouseCsv(const QString &textHouses) {
  const QList<QStringList> rows = parseCsv(textHouses);
  std::vector<CsvRecord> out;
  if (rows.isEmpty()) return out;
  QStringList header;
  for (const QString &h : rows[0]) header << h.trimmed().toLower();
  for (qsizetype r = 1; r < rows.size(); ++r) {
    CsvRecord rec;
    // A short row is padded with empty cells, and cells beyond the header are dropped. Header
    // names were trimmed and lower-cased above, so the lookups in houseImportPlan must use lower
    // case.
    for (qsizetype c = 0; c < header.size(); ++c) rec.push_back({header[c], c < rows[r].size() ? rows[r][c].trimmed() : QString()});
    out.push_back(std::move(rec));
  }
  return out;
}

// All or nothing: the first number that cannot be used clears the entries gathered so far and
// reports its row. Houses are matched by name, ignoring case.
HouseImportPlan houseImportPlan(const std::vector<CsvRecord> &rows, const std::vector<House> &houses) {
  // digits with thousands separators and an optional sign and decimals; "1e3" is no plain number
  static const QRegularExpression plain(u"^[+-]?([0-9]{1,3}(,[0-9]{3})+|[0-9]+)(\\.[0-9]+)?$"_s);
  HouseImportPlan plan;
  // Starts at the header, so the first data row is reported as row 2. Rows skipped for lack of a
  // name are counted too, which keeps later numbers in step with the parsed rows.
  int line = 1;
  for (const CsvRecord &row : rows) {
    ++line;
    const auto *nameCell = cellOf(row, u"name"_s);
    const auto *houseCell = cellOf(row, u"house"_s);
    // A name column takes precedence even where its cell is blank; the house column is used only
    // when there is no name column.
    const QString name = (nameCell ? nameCell->second : houseCell ? houseCell->second : QString()).trimmed();
    if (name.isEmpty()) continue;
    const House *existing = nullptr;
    for (const House &h : houses)
      if (h.name.toLower() == name.toLower()) {
        existing = &h;
        break;
      }
    Json body = Json::object();
    body["name"] = ss(name);
    const auto *colour = cellOf(row, u"color"_s);
    // An existing house keeps its colour when the column is absent, but an empty cell gives blue.
    // This differs from the counters below, where an empty cell keeps the held value.
    QString c = (colour ? colour->second : existing ? existing->color : u"blue"_s).trimmed();
    body["color"] = ss(c.isEmpty() ? u"blue"_s : c);
    const auto *master = cellOf(row, u"master"_s);
    body["master"] = ss((master ? master->second : existing ? existing->master.value_or(QString()) : QString()).trimmed());
    for (const char *key : kCounters) {
      const QString k = QString::fromLatin1(key);
      const auto *cell = cellOf(row, k);
      const QString raw = cell ? cell->second.trimmed() : QString();
      // a column the file leaves out, or an empty cell, keeps what the house holds
      if (raw.isEmpty()) {
        body[key] = existing ? existing->counter(k) : 0;
        continue;
      }
      // a cell without any digit ("n/a", "-", "none") counts none
      static const QRegularExpression digit(u"[0-9]"_s);
      // Has to come before the plain-number test, which would refuse "n/a" and with it the whole
      // import.
      if (!raw.contains(digit)) {
        body[key] = 0;
        continue;
      }
      if (!plain.match(raw).hasMatch()) {
        plan.problem = u"Row "_s + QString::number(line) + u": "_s + k + u" “"_s + raw +
                       u"” is not a plain number. Nothing was imported."_s;
        plan.entries.clear();
        return plan;
      }
      QString digits = raw;
      // Commas are removed only after the pattern has shown that they separate thousands:
      // "1,234.5" becomes 1234.5 and rounds to 1235, while "1,20" was refused above.
      digits.remove(u',');
      const double v = std::round(digits.toDouble());
      // a count too large to hold is refused rather than saved as 0 over the house's own
      if (v > double(kMaxCount)) {
        plan.problem = u"Row "_s + QString::number(line) + u": "_s + k + u" “"_s + raw + u"” is more than "_s +
                       boundText(double(kMaxCount), NumberKind::Count) + u". Nothing was imported."_s;
        plan.entries.clear();
        return plan;
      }
      // A negative number is accepted but stored as 0, so "-3" clears the counter.
      body[key] = v < 0 ? qint64(0) : wholeNumber(v).value_or(0);
    }
    // An id marks an update of that house; without one the entry is for a new house.
    plan.entries.push_back({body, existing ? std::optional<QString>(existing->id) : std::nullopt});
  }
  return plan;
}

} // namespace kavrel::setup
