/*
 * Works out document numbers from rules held as JSON, one for each school and type, in the records
 * table. A call finds the built-in default with defaultOf, lays the saved row over it in stored,
 * lets nextOf decide whether the count starts again, and has formatted build the text. rule and
 * peek stop there, while issue and save write the result back through keep. The saved next_seq and
 * period belong together: the period says which stretch of time the count was for. The rest reads
 * a session's first year from dates, names or exams, and numbers documents by the highest count
 * already held.
 */
#include "admissions/number_series.h"

#include "service/clock.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kavrel::standin::series {

using namespace Qt::StringLiterals;

namespace {

// stored looks rows up by this value and keep writes it, so changing it alone would leave saved
// rules unfound and put the built-in defaults, with their starting counts, back in force.
const QString numberingKind = u"numbering-rule"_s;

// The part of a rule that differs between types; stored fills in the rest. next is the count a
// school starts from before it has a saved row.
struct SeriesDefault {
  const char *type, *label, *prefix, *separator;
  int padding;
  qint64 next;
};
// the platform's rules, in force until a school sets its own
constexpr SeriesDefault defaults[] = {{"receipt", "Fee receipt", "RCP", "/", 6, 1208},
                                      {"admission", "Admission number", "ADM", "-", 5, 311}};

// The pointer goes into the static table, so it stays valid for the whole run. Null means the type
// is not numbered, and each caller tests for that before using it.
const SeriesDefault *defaultOf(const QString &type) {
  for (const SeriesDefault &d : defaults)
    if (type == QLatin1StringView(d.type)) return &d;
  return nullptr;
}

// A missing key, a null and a value of another type all come back as an empty string, so callers
// need only one test.
QString textOf(const Json &o, const char *key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

// The id is built, not random, so a school has one row per type and the upsert in keep finds it
// again: school "S1" and type "receipt" give "S1:receipt".
QString recordId(const QString &school, const QString &type) { return school + u':' + type; }

// The stretch of time the running number counts within, by the rule's reset: empty for "never".
QString periodOf(const Json &rule, const QDate &today) {
  const QString reset = textOf(rule, "reset_rule");
  if (reset == u"monthly") return today.toString(u"yyyy-MM"_s);
  // Changes on 1 April, not 1 January: 15 February 2027 gives "2026" and 1 April 2027 gives
  // "2027".
  if (reset == u"session") return QString::number(sessionYear(today));
  if (reset == u"never") return {};
  return QString::number(today.year()); // "yearly", the editor's default
}

// The running number the next document receives: back at 1 once the rule's period has turned
// since it last issued or was saved.
qint64 nextOf(const Json &rule, const QDate &today) {
  // The rule has to hold next_seq, as one from stored does, because [] on a const object does not
  // add a missing key. A value that is not an integer counts as 1.
  const qint64 next = rule.value("next_seq", Json(1)).is_number_integer() ? rule["next_seq"].get<qint64>() : 1;
  const QString was = textOf(rule, "period");
  // An empty period means no reset. That covers "never" and also a default not yet issued from,
  // which so begins at its own count and not at 1. With a yearly reset, period "2026" and next_seq
  // 1300, the first call in 2027 gives 1.
  return !was.isEmpty() && was != periodOf(rule, today) ? 1 : std::max<qint64>(1, next);
}

// In 2027 the receipt default with count 1208 gives the parts RCP, 2027 and 001208, joined as
// "RCP/2027/001208".
QString formatted(const Json &rule, qint64 seq, const QDate &today) {
  QStringList parts{textOf(rule, "prefix")};
  if (rule.value("include_session", false) == Json(true)) {
    const int start = sessionYear(today);
    // The remainder and the padding keep the second year at two digits: 2007 gives "2007-08" and
    // 2099 gives "2099-00".
    parts << QString::number(start) + u'-' + QString::number((start + 1) % 100).rightJustified(2, u'0');
  } else if (rule.value("include_year", false) == Json(true)) {
    parts << QString::number(today.year());
  }
  if (rule.value("include_campus", false) == Json(true)) parts << u"MAIN"_s;
  const int pad = rule.value("padding", Json(5)).is_number_integer() ? rule["padding"].get<int>() : 5;
  // Padding only fills up and never cuts: at 6 digits, 1208 becomes 001208 while 1000000 keeps all
  // seven.
  parts << QString::number(seq).rightJustified(std::clamp(pad, 1, 12), u'0');
  parts << textOf(rule, "suffix");
  // Empty parts go before the join, or a rule without a suffix would end in a stray separator.
  parts.removeAll(QString());
  // A separator saved as empty joins the parts with nothing between them; the dash is only for a
  // rule that has no such key.
  return parts.join(rule.contains("separator") ? textOf(rule, "separator") : u"-"_s);
}

// The rule with what the school saved (and the count it has issued) over the platform's.
Json stored(Db &db, const QString &school, const SeriesDefault &d) {
  Json rule{{"doc_type", d.type},        {"label", d.label},          {"configured", false},
            {"active", true},            {"prefix", d.prefix},        {"separator", d.separator},
            {"suffix", ""},              {"include_year", true},      {"include_session", false},
            {"include_campus", false},   {"padding", d.padding},      {"reset_rule", "yearly"},
            {"next_seq", d.next}};
  const QVariant saved = db.scalar(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                                   {school, numberingKind, recordId(school, QString::fromLatin1(d.type))});
  if (saved.isValid()) {
    const Json data = jsonColumn(saved);
    // Saved fields win one by one. keep stores the defaults along with the count, so after a
    // school's first issue a change to the table above no longer alters its prefix, padding or
    // separator.
    for (auto it = data.begin(); it != data.end(); ++it) rule[it.key()] = it.value();
    // a rule the service has only counted on stays the platform's
    rule["configured"] = data.value("configured", Json(true)) == Json(true);
  }
  return rule;
}

void keep(Db &db, const QString &school, const QString &type, const Json &rule) {
  Json data = Json::object();
  // Only these keys reach the row, so label and doc_type keep coming from the defaults. Without
  // period in the list, nextOf would see an empty one and the count would not start again.
  for (const char *key : {"prefix", "suffix", "separator", "include_year", "include_session", "include_campus", "active", "padding",
                          "reset_rule", "next_seq", "period", "configured"})
    if (rule.contains(key)) data[key] = rule[key];
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  // On a second write only data and updated_at change; created_at keeps the time of the first.
  db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?) "
         "ON CONFLICT (id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at"_s,
         {recordId(school, type), school, numberingKind, jsonText(data), now, now});
}

bool active(const Json &rule) { return rule.value("active", Json(true)) != Json(false); }

} // namespace

const QStringList &types() {
  static const QStringList list = [] {
    QStringList out;
    for (const SeriesDefault &d : defaults) out << QString::fromLatin1(d.type);
    return out;
  }();
  return list;
}

std::optional<Json> rule(Db &db, const QString &school, const QString &type) {
  const SeriesDefault *d = defaultOf(type);
  if (!d) return std::nullopt;
  Json out = stored(db, school, *d);
  const QDate today = clock::today();
  // The page gets the count after any reset, the same figure save uses as its lower limit. Unlike
  // peek, this also previews a rule that is switched off.
  out["next_seq"] = nextOf(out, today);
  out["preview"] = str(formatted(out, nextOf(out, today), today));
  out.erase("period");
  return out;
}

// Nothing is reserved, and numbers already used by hand are not checked, so a later issue may
// return a different one.
std::optional<QString> peek(Db &db, const QString &school, const QString &type) {
  const SeriesDefault *d = defaultOf(type);
  if (!d) return std::nullopt;
  const Json r = stored(db, school, *d);
  if (!active(r)) return std::nullopt;
  const QDate today = clock::today();
  return formatted(r, nextOf(r, today), today);
}

std::optional<QString> issue(Db &db, const QString &school, const QString &type, const std::function<bool(const QString &)> &taken) {
  const SeriesDefault *d = defaultOf(type);
  if (!d) return std::nullopt;
  Json r = stored(db, school, *d);
  if (!active(r)) return std::nullopt;
  const QDate today = clock::today();
  qint64 seq = nextOf(r, today);
  QString number = formatted(r, seq, today);
  // a number written by hand earlier is not given twice; the guard keeps a full series finite
  for (int guard = 0; taken && taken(number) && guard < 100000; ++guard) number = formatted(r, ++seq, today);
  // Counts on from the number really given: with 1208 and 1209 taken, 1210 is issued and 1211
  // stored.
  r["next_seq"] = seq + 1;
  // Has to be written along with the count. If the old period stayed after a reset, every later
  // call would start at 1 again.
  r["period"] = str(periodOf(r, today));
  // Written out as false because stored takes a row without this field for one the school
  // configured.
  if (!r.contains("configured") || r["configured"] != Json(true)) r["configured"] = false;
  keep(db, school, type, r);
  return number;
}

// Builds the new rule from the body alone, so a text or switch left out becomes empty or false and
// does not keep its earlier value. The checks come before the write, and d is used below on the
// understanding that fail does not return.
Json save(Db &db, const QString &school, const QString &type, const Json &body) {
  const SeriesDefault *d = defaultOf(type);
  if (!d) fail(404, u"No such number series."_s);
  const QDate today = clock::today();
  const Json before = stored(db, school, *d);
  // A missing or non-integer count becomes 0, which the check below refuses because nextOf gives
  // at least 1.
  const qint64 next = body.value("next_seq", Json(0)).is_number_integer() ? body.value("next_seq", Json(0)).get<qint64>() : 0;
  const qint64 padding = body.value("padding", Json(0)).is_number_integer() ? body.value("padding", Json(0)).get<qint64>() : 0;
  if (padding < 1 || padding > 12) invalid(422, u"The padding must be between 1 and 12 digits."_s, u"invalid_field"_s, Json{{"field", "padding"}});
  // The limit comes from the rule as it stood before. With 1300 next, 1299 is refused and 1300
  // accepted; once that rule's period has turned, the limit is 1.
  if (next < nextOf(before, today))
    invalid(422, u"The next number can only move forward."_s, u"invalid_field"_s, Json{{"field", "next_seq"}});
  const QStringList resets{u"never"_s, u"yearly"_s, u"monthly"_s, u"session"_s};
  if (!resets.contains(textOf(body, "reset_rule")))
    invalid(422, u"reset_rule must be never, yearly, monthly or session."_s, u"invalid_field"_s, Json{{"field", "reset_rule"}});
  Json saved = Json::object();
  for (const char *key : {"prefix", "suffix", "separator"}) saved[key] = str(textOf(body, key));
  for (const char *key : {"include_year", "include_session", "include_campus"}) saved[key] = body.value(key, false) == Json(true);
  // only false switches a rule off
  saved["active"] = body.value("active", Json(true)) != Json(false);
  saved["padding"] = padding;
  saved["reset_rule"] = str(textOf(body, "reset_rule"));
  saved["next_seq"] = next;
  // Needs reset_rule set first, since periodOf reads it from saved. The fresh period keeps the
  // count just entered: going from yearly to monthly with the old "2027" left in place would not
  // match "2027-05" and would drop it to 1.
  saved["period"] = str(periodOf(saved, today));
  saved["configured"] = true;
  keep(db, school, type, saved);
  return *rule(db, school, type);
}

// 31 March 2027 gives 2026 and 1 April 2027 gives 2027.
int sessionYear(const QDate &day) { return day.month() >= 4 ? day.year() : day.year() - 1; }

std::optional<int> sessionYear(const QString &name) {
  static const QRegularExpression pattern(u"^\\s*(\\d{4})\\s*[-–/]\\s*(\\d{2}|\\d{4})\\s*$"_s);
  const QRegularExpressionMatch m = pattern.match(name);
  if (!m.hasMatch()) return std::nullopt;
  const int start = m.captured(1).toInt(), end = m.captured(2).toInt();
  // The second year must follow the first: "2027-28" passes, "2099-00" passes through the
  // remainder, and "2027-29" is refused.
  if (end != start + 1 && end != (start + 1) % 100) return std::nullopt;
  return start;
}

int cardSession(Db &db, const QString &school, const QString &section, const QString &term) {
  // a year named otherwise than "2027-28" is read by the day it starts
  const auto yearOf = [](const QString &name, const QString &start) -> std::optional<int> {
    if (const auto named = sessionYear(name)) return named;
    // Ten characters are the date alone, so a start stored with a time of day is still read.
    const QDate day = QDate::fromString(start.left(10), Qt::ISODate);
    return day.isValid() ? std::optional<int>(sessionYear(day)) : std::nullopt;
  };
  // Only the exam's own term text is trimmed, so term must come in without outer spaces. An exam
  // whose year has no row drops out in the join.
  QSqlQuery q = db.run(u"SELECT y.name, y.start_date FROM exams e JOIN academic_years y ON y.school_id = e.school_id "
                       "AND y.id = json_extract(e.data, '$.academic_year_id') WHERE e.school_id = ? AND e.section_id = ? "
                       "AND trim(json_extract(e.data, '$.exam_term')) = ? ORDER BY y.start_date DESC LIMIT 1"_s,
                       {school, section, term});
  // A year with neither a readable name nor a valid start date falls through to the next source,
  // so the function still ends with a year.
  if (q.next())
    if (const auto year = yearOf(q.value(0).toString(), q.value(1).toString())) return *year;
  QSqlQuery current = db.run(u"SELECT name, start_date FROM academic_years WHERE school_id = ? AND is_current = 1 "
                             "ORDER BY start_date DESC LIMIT 1"_s,
                             {school});
  if (current.next())
    if (const auto year = yearOf(current.value(0).toString(), current.value(1).toString())) return *year;
  return sessionYear(clock::today());
}

QString nextAfter(const QString &prefix, int padding, const QStringList &held) {
  qint64 highest = 0;
  for (const QString &number : held) {
    // Needed after the SQL search too: LIKE in SQLite ignores the case of ASCII letters and reads
    // an underscore as a wildcard, while this test is exact.
    if (!number.startsWith(prefix)) continue;
    bool whole = false;
    const QString tail = number.mid(prefix.size());
    // Letters, an empty tail or a count too large for 64 bits leave whole false, and the number is
    // passed over.
    const qint64 n = tail.toLongLong(&whole);
    // only digits after the prefix: "APP-2027-0042", not "APP-2027-0042-B" or "APP-2027--1"
    if (whole && !tail.isEmpty() && tail.at(0).isDigit()) highest = std::max(highest, n);
  }
  // With prefix "APP-2027-", padding 4 and 0007 and 0042 held, the result ends in 0043; with
  // nothing held it ends in 0001.
  return prefix + QString::number(highest + 1).rightJustified(padding, u'0');
}

// The rows may come in any order, because the highest is found by value and not by text, which
// would put 9999 above 10000.
QString nextAfter(Db &db, const QString &prefix, int padding, const QString &sql, QVariantList args) {
  args << QVariant(prefix + u'%');
  QSqlQuery q = db.run(sql, args);
  QStringList held;
  while (q.next()) held << q.value(0).toString();
  return nextAfter(prefix, padding, held);
}

} // namespace kavrel::standin::series
