/*
 * Turns raw enrolment, year, invoice, result and attendance rows into what one student's profile
 * shows for one session. profileSessions builds one entry per academic year, pickProfileSession
 * chooses among them, and profileRange gives the SessionRange that the filters for invoices,
 * results and records then take. Dates are kept as yyyy-MM-dd text, so plain string comparison
 * puts them in calendar order; cutting to ten characters keeps that true for timestamps. A session
 * runs from April to March wherever the data gives no dates. Percentages go through rounded, and
 * an empty optional means there was nothing to divide by.
 */
#include "core/records/student_profile_data.h"
#include "core/values/field_read.h"
#include "core/finance/money_text.h"

#include "core/values/clock.h"
#include "core/values/json.h"
#include "core/values/whole_or_zero.h"

#include <QDate>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace kavrel {

namespace {

bool isTrue(const Json &row, const char *key) {
  // Only a JSON boolean true counts. A missing key, a null, the text "true" or the number 1 all
  // read as false.
  if (!row.is_object()) return false;
  auto it = row.find(key);
  return it != row.end() && it->is_boolean() && it->get<bool>();
}

QString todayIso() { return isoDate(Clock::today()); }

// The year in which the running April to March session began: 10 February 2025 gives 2024, 1 April
// 2025 gives 2025.
int runningStartYear() {
  const QDate t = Clock::today();
  return t.month() >= 4 ? t.year() : t.year() - 1;
}

// A value that wholeNumber can't give becomes 0, and the clamp keeps the cast to int within range.
int rounded(double v) {
  return int(std::clamp<qint64>(wholeNumber(roundHalfAway(v)).value_or(0), INT_MIN, INT_MAX));
}

double amountOf(const QString &t) { return readNumber(t).value_or(0); }

} // namespace

QString SessionRange::text() const {
  return u"SessionRange("_s + label + u", "_s + from + u".."_s + to + (current ? u", current"_s : QString()) + u')';
}

QString ProfileSession::yearId() const { return fieldText(entry, "academic_year_id"); }
bool ProfileSession::isCurrent() const { return isTrue(entry, "is_current"); }

// 45 obtained out of 60 gives 75. With no marks to divide by there is no percentage, which is not
// the same as 0.
std::optional<int> ExamGroup::pct() const {
  if (maxMarks <= 0) return std::nullopt;
  return rounded(100 * obtained / maxMarks);
}

AttendanceTotals AttendanceTotals::operator+(const AttendanceTotals &o) const {
  return {workingDays + o.workingDays, present + o.present, late + o.late, absent + o.absent};
}

AttendanceTotals AttendanceTotals::fromJson(const Json &j) {
  auto whole = [&](const char *k) -> qint64 {
    // The key is checked first because operator[] on a const Json must not be given a key that is
    // absent.
    if (!j.is_object() || !j.contains(k)) return qint64(0);
    return wholeOrZero(j[k]);
  };
  return {whole("working_days"), whole("present"), whole("late"), whole("absent")};
}

// months runs newest first, so the front is the latest month of the range; for a session that has
// ended, that is its last month and not today's.
std::optional<MonthResult> SessionAttendance::thisMonth() const {
  if (months.empty()) return std::nullopt;
  return months.front();
}

// Takes the months oldest first, as sessionMonths yields them, and stores them reversed, which
// thisMonth relies on. No months give zero totals.
SessionAttendance SessionAttendance::of(const QString &since, const std::vector<MonthResult> &inMonthOrder) {
  SessionAttendance out{since, {inMonthOrder.rbegin(), inMonthOrder.rend()}, {}};
  for (const MonthResult &m : inMonthOrder) out.totals = out.totals + m.totals;
  return out;
}

// Builds the range from a year row that may be missing or lack any field. The start is settled
// before the end, because a missing end is worked out from the start.
SessionRange sessionRange(const std::optional<Json> &year, bool current) {
  const Json y = year && year->is_object() ? *year : Json::object();
  const QString today = todayIso();
  const int running = runningStartYear();
  SessionRange r;
  r.label = fieldText(y, "name");
  r.current = current;
  std::optional<int> nameYear;
  // "2024-25" gives 2024. toInt also accepts spaces and signs, so the first and last of the four
  // characters must be digits; otherwise "-202" would pass as a year.
  if (r.label.size() >= 4) {
    bool ok = false;
    const int v = r.label.left(4).toInt(&ok);
    if (ok && r.label.left(4).at(0).isDigit() && r.label.left(4).at(3).isDigit()) nameYear = v;
  }
  r.from = fieldText(y, "start_date").left(10);
  // With no start date, a past session takes the year from its name, while the current one, or one
  // whose name has no year, takes the running year.
  if (r.from.isEmpty())
    r.from = QString::number(current || !nameYear ? running : *nameYear) + u"-04-01"_s;
  // A current session must not start after today. On 10 March 2025 a start of 2025-04-01 is
  // replaced by 2024-04-01.
  if (current && r.from > today) r.from = QString::number(running) + u"-04-01"_s;
  QString end = fieldText(y, "end_date").left(10);
  // A missing end is 31 March of the year after the start: 2024-04-01 gives 2025-03-31.
  if (end.isEmpty()) {
    bool ok = false;
    int fromYear = r.from.left(4).toInt(&ok);
    if (!ok) fromYear = running;
    end = QString::number(fromYear + 1) + u"-03-31"_s;
  }
  // The current session runs up to today even if its end date has passed. A past session keeps its
  // own end, but never one later than today.
  r.to = (!current && end <= today) ? end : today;
  return r;
}

// Gives one session per academic year id, newest start first. An enrolment whose year is not in
// the list still gets a session, with dates filled in by sessionRange.
std::vector<ProfileSession> profileSessions(const std::vector<Json> &enrolments, const std::vector<Json> &years) {
  std::map<QString, Json> byId;
  // emplace keeps the first row when two years share an id.
  for (const Json &y : years) byId.emplace(fieldText(y, "id"), y);
  std::vector<Json> rows = enrolments;
  // Current enrolments go first so that, when a year has several rows, the skip below keeps the
  // current one.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Json &a, const Json &b) { return isTrue(a, "is_current") && !isTrue(b, "is_current"); });
  std::vector<ProfileSession> out;
  QStringList seen;
  for (const Json &row : rows) {
    const QString yearId = fieldText(row, "academic_year_id");
    // Rows without a year id share the empty id, so the first of them stands for all.
    if (seen.contains(yearId)) continue;
    seen << yearId;
    auto it = byId.find(yearId);
    const Json year = it == byId.end() ? Json::object() : it->second;
    QString name = fieldText(row, "session_name");
    if (name.isEmpty()) name = fieldText(year, "name");
    Json map = Json::object();
    map["name"] = ss(name);
    map["start_date"] = ss(fieldText(year, "start_date"));
    map["end_date"] = ss(fieldText(year, "end_date"));
    out.push_back({row, sessionRange(map, isTrue(row, "is_current"))});
  }
  // The stable sort leaves sessions with the same start in the order above, current ones before
  // the rest.
  std::stable_sort(out.begin(), out.end(),
                   [](const ProfileSession &a, const ProfileSession &b) { return a.range.from > b.range.from; });
  return out;
}

// Tries the requested year, then the current session, then the front one, which is the newest if
// the list comes from profileSessions.
std::optional<ProfileSession> pickProfileSession(const std::vector<ProfileSession> &sessions, const QString &yearId) {
  for (const ProfileSession &s : sessions)
    if (s.yearId() == yearId) return s;
  for (const ProfileSession &s : sessions)
    if (s.isCurrent()) return s;
  if (sessions.empty()) return std::nullopt;
  return sessions.front();
}

// Without a session, the year marked current is used, and failing that the running April to March
// year, so callers always get a range.
SessionRange profileRange(const std::optional<ProfileSession> &session, const std::vector<Json> &years) {
  if (session) return session->range;
  for (const Json &y : years)
    if (isTrue(y, "is_current")) return sessionRange(y, true);
  return sessionRange(std::nullopt, true);
}

// The day is taken in local time: 20:00 UTC on 31 March is already 1 April at UTC+5:30.
QString profileIsoDay(const QDateTime &at) { return isoDate(at.toLocalTime().date()); }

// Both ends count. The cut to ten characters matters on the last day, since "2025-03-31T18:00"
// sorts after "2025-03-31". An empty date is in no session.
bool inSession(const QString &date, const SessionRange &range) {
  if (date.isEmpty()) return false;
  const QString d = date.left(10);
  return range.from <= d && d <= range.to;
}

// An invoice is placed by its due date, or by its creation date when it has none. A past session
// takes just the invoices dated inside it.
std::vector<Invoice> invoicesInSession(const std::vector<Invoice> &invoices, const SessionRange &range) {
  std::vector<Invoice> out;
  for (const Invoice &inv : invoices) {
    const QString date = inv.dueDate && !inv.dueDate->isEmpty()
                             ? inv.dueDate->left(10)
                             : (inv.createdAt ? inv.createdAt->left(10) : QString());
    bool keep;
    // The current session drops an invoice only if it is dated before the start and fully paid.
    // Older unpaid bills, undated ones and those due after today stay in.
    if (range.current) {
      const bool settled = amountOf(inv.amount) - amountOf(inv.amountPaid) <= 0;
      keep = !(!date.isEmpty() && date < range.from && settled);
    } else {
      keep = inSession(date, range);
    }
    if (keep) out.push_back(inv);
  }
  return out;
}

FeeTotals profileFeeTotals(const std::vector<Invoice> &invoices) {
  // summed in paise: a bill paid in parts leaves exactly nothing outstanding
  qint64 billed = 0, paid = 0;
  for (const Invoice &inv : invoices) {
    if (inv.status == u"cancelled"_s) continue;
    billed += paiseOf(amountOf(inv.amount));
    paid += paiseOf(amountOf(inv.amountPaid));
  }
  // Outstanding comes from the sums, not bill by bill: bills of 500 and 300 with 600 paid on the
  // first leave 200. It never goes below 0.
  return {rupeesOf(billed), rupeesOf(paid), rupeesOf(std::max<qint64>(0, billed - paid))};
}

// The stored status wins over the date, so a partly paid bill past its due date still reads
// Partial. A due date that can't be read leaves the bill Pending.
QString profileInvoiceStatus(const Invoice &invoice) {
  if (invoice.status == u"cancelled"_s) return u"Cancelled"_s;
  if (invoice.status == u"paid"_s) return u"Paid"_s;
  if (invoice.status == u"partial"_s) return u"Partial"_s;
  if (invoice.dueDate) {
    std::optional<QDateTime> due = parseIsoDateTime(*invoice.dueDate);
    if (!due || invoice.dueDate->size() <= 10) {
      if (auto d = parseIsoDate(invoice.dueDate->left(10))) due = QDateTime(*d, QTime(0, 0));
    }
    if (due && *due < Clock::now()) return u"Overdue"_s;
  }
  return u"Pending"_s;
}

std::vector<Json> resultsInSession(const std::vector<Json> &rows, const SessionRange &range) {
  std::vector<Json> out;
  for (const Json &r : rows) {
    const QString date = fieldText(r, "exam_date");
    // A result with no exam date is counted in the current session and in no past one.
    if (date.isEmpty() ? range.current : inSession(date, range)) out.push_back(r);
  }
  return out;
}

// Undated records fall out, because inSession refuses an empty date. The rest come newest first,
// with records of the same day in their given order.
std::vector<Json> recordsInSession(const std::vector<Json> &rows, const SessionRange &range) {
  std::vector<Json> out;
  for (const Json &r : rows)
    if (inSession(fieldText(r, "occurred_on"), range)) out.push_back(r);
  std::stable_sort(out.begin(), out.end(),
                   [](const Json &a, const Json &b) { return fieldText(a, "occurred_on") > fieldText(b, "occurred_on"); });
  return out;
}

// "2025-02-10" gives 2024 and "2025-04-01" gives 2025. Text too short to hold a month, or with no
// number there, gives an empty string.
QString sessionYearOf(const QString &date) {
  if (date.size() <= 6) return {};
  bool okY = false, okM = false;
  const int year = date.mid(0, 4).toInt(&okY);
  const int month = date.mid(5, 2).toInt(&okM);
  if (!okY || !okM) return {};
  return QString::number(month < 4 ? year - 1 : year);
}

std::vector<ExamGroup> groupExams(const std::vector<Json> &rows) {
  std::vector<ExamGroup> groups;
  for (const Json &r : rows) {
    const QString date = fieldText(r, "exam_date");
    // The session year is part of the key, so an exam held under the same name in two sessions
    // makes two groups. Undated rows have an empty year and group together.
    const QString key = fieldText(r, "exam") + u'|' + fieldText(r, "exam_type") + u'|' + sessionYearOf(date);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const ExamGroup &g) { return g.key == key; });
    if (it == groups.end()) {
      groups.push_back({key, fieldText(r, "exam"), fieldText(r, "exam_type"),
                        date.isEmpty() ? std::nullopt : std::optional<QString>(date), {}, 0, 0, false});
      it = groups.end() - 1;
    }
    ExamGroup &g = *it;
    g.rows.push_back(r);
    const std::optional<double> max = fieldNumber(r, "max_marks");
    // A row without maximum marks is still listed in the group, but its marks are left out of both
    // sums so that they can't inflate the percentage.
    if (max && *max != 0) {
      g.maxMarks += *max;
      g.obtained += fieldNumber(r, "marks_obtained").value_or(0);
    }
    // One row with "published" false marks the whole group; a missing flag does not.
    if (r.is_object() && r.contains("published") && r["published"].is_boolean() && !r["published"].get<bool>())
      g.unpublished = true;
    // The group carries the latest date among its rows.
    if (!date.isEmpty() && (!g.date || date > *g.date)) g.date = date;
  }
  // Newest first, undated groups last. Two undated groups compare as equal, which the sort needs
  // for a consistent order.
  std::stable_sort(groups.begin(), groups.end(), [](const ExamGroup &a, const ExamGroup &b) {
    if (!a.date) return false;
    if (!b.date) return true;
    return *a.date > *b.date;
  });
  return groups;
}

// Marks are pooled per subject before dividing, so bigger papers weigh more: 80 of 100 and 14 of
// 20 make 94 of 120, which is 78. Best subject first.
std::vector<SubjectStanding> subjectStanding(const std::vector<Json> &rows) {
  std::vector<std::pair<QString, std::pair<double, double>>> sums;
  for (const Json &r : rows) {
    const QString subject = fieldText(r, "subject");
    if (subject.isEmpty() || !r.contains("marks_obtained")) continue;
    const double max = fieldNumber(r, "max_marks").value_or(0);
    if (max == 0) continue;
    auto it = std::find_if(sums.begin(), sums.end(), [&](const auto &s) { return s.first == subject; });
    if (it == sums.end()) {
      sums.push_back({subject, {0, 0}});
      it = sums.end() - 1;
    }
    it->second.first += fieldNumber(r, "marks_obtained").value_or(0);
    it->second.second += max;
  }
  std::vector<SubjectStanding> out;
  for (const auto &[subject, s] : sums) out.push_back({rounded(100 * s.first / s.second), subject});
  std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.pct > b.pct; });
  return out;
}

// Each result weighs the same here, unlike in subjectStanding: 80 of 100 and 14 of 20 are 80 and
// 70 per cent, which average 75.
std::optional<int> averageOf(const std::vector<Json> &rows) {
  double total = 0;
  int n = 0;
  for (const Json &r : rows) {
    if (!r.is_object() || !r.contains("marks_obtained")) continue;
    const double max = fieldNumber(r, "max_marks").value_or(0);
    if (max <= 0) continue;
    // in per cent before the mean, as the family's homes take it: 63.5 stays 63.5, never 63.49…
    total += fieldNumber(r, "marks_obtained").value_or(0) / max * 100;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return rounded(total / n);
}

// A result with no "published" flag is kept. The object check comes first because value() throws
// on anything else.
std::vector<Json> publishedResults(const std::vector<Json> &rows) {
  std::vector<Json> out;
  for (const Json &r : rows)
    if (!(r.is_object() && r.value("published", Json()) == Json(false))) out.push_back(r);
  return out;
}

// Splits the range into calendar months, oldest first, cut to its ends: 15 April to 10 June gives
// 15 to 30 April, all of May, and 1 to 10 June. An unreadable or reversed range gives none.
std::vector<MonthSlice> sessionMonths(const SessionRange &range) {
  std::vector<MonthSlice> out;
  const auto from = parseIsoDate(range.from);
  const auto to = parseIsoDate(range.to);
  if (!from || !to || *from > *to) return out;
  for (QDate first(from->year(), from->month(), 1); first <= *to; first = first.addMonths(1)) {
    const QDate last = first.addMonths(1).addDays(-1);
    out.push_back({isoDate(std::max(first, *from)), isoDate(std::min(last, *to)),
                   first.toString(u"yyyy-MM"_s)});
  }
  return out;
}

// 18 of 24 gives 75; a whole below 1 gives nothing.
std::optional<int> pctOf(double part, double whole) {
  if (whole < 1) return std::nullopt;
  return rounded(part / whole * 100);
}

namespace {
QString valueText(const Json &v) { return v.is_null() ? QString() : textOf(v); }
} // namespace

// Returns the definitions, in their own order, that are not switched off and have a value to show.
// False and 0 are answers and stay; null, blank text and an empty list do not.
std::vector<Json> customFieldsShown(const std::vector<Json> &definitions, const Json &values) {
  std::vector<Json> out;
  for (const Json &d : definitions) {
    if (d.is_object() && d.contains("active") && d["active"].is_boolean() && !d["active"].get<bool>()) continue;
    const std::string key = ss(fieldText(d, "field_key"));
    if (!values.is_object() || !values.contains(key)) continue;
    const Json &v = values[key];
    if (v.is_null() || (v.is_string() && qs(v.get<std::string>()).trimmed().isEmpty()) ||
        (v.is_array() && v.empty()))
      continue;
    out.push_back(d);
  }
  return out;
}

QString customFieldDisplay(const Json &definition, const Json &value) {
  const QString type = fieldText(definition, "data_type");
  // Shows the label of the matching option, or the stored value itself when no option matches.
  auto labelOf = [&](const Json &v) {
    const QString t = valueText(v);
    if (definition.is_object() && definition.contains("options") && definition["options"].is_array())
      for (const Json &o : definition["options"])
        if (fieldText(o, "value") == t) return fieldText(o, "label");
    return t;
  };
  if (type == u"boolean"_s)
    return (value.is_boolean() && value.get<bool>()) || (value.is_string() && value.get<std::string>() == "true")
               ? u"Yes"_s
               : u"No"_s;
  if (type == u"select"_s) return labelOf(value);
  // A single value stored where a list is expected is shown as one choice.
  if (type == u"multiselect"_s) {
    QStringList parts;
    if (value.is_array())
      for (const Json &v : value) parts << labelOf(v);
    else
      parts << labelOf(value);
    return parts.join(u", "_s);
  }
  return valueText(value);
}

} // namespace kavrel
