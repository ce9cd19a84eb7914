/*
 * Holds the register's rules apart from any widget: stages and labels, filtering, pasted imports,
 * export rows and the enrolment texts. Filtering works in two halves, admissionKeys preparing a
 * record and admissionQuery preparing the filters, so that admissionMatches has only simple
 * comparisons left for each row. An import is read by parseAdmissionImport and, if it stops
 * part-way, cut by admissionImportFrom; the two must agree on which lines count as applicants. The
 * functions keep no state beyond constant tables and compiled patterns.
 */
#include "features/admissions/admissions_register_rules.h"

#include "core/records/options.h"
#include "core/values/class_order.h"
#include "core/values/count_text.h"
#include "core/values/field_read.h"
#include "core/values/json.h"
#include "core/values/month_names.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <set>

namespace kavrel::students {

const std::vector<AdmissionView> &admissionViews() {
  static const std::vector<AdmissionView> views{
      {u"/admissions"_s, u"Admissions"_s, std::nullopt, true},
      {u"/enquiries"_s, u"Enquiries"_s, std::nullopt, false},
      {u"/admissions/my-enquiry"_s, u"My Enquiries"_s, u"enquiry"_s, false},
      {u"/admissions/all-enquiry"_s, u"All Enquiries"_s, std::nullopt, false},
  };
  return views;
}

// The order is the pipeline itself: nextStage steps through this list, so moving or inserting an
// entry changes where "Move to" leads.
const std::vector<std::pair<QString, QString>> &admissionStages() {
  static const std::vector<std::pair<QString, QString>> s{{u"enquiry"_s, u"Enquiry"_s},
                                                          {u"application"_s, u"Application"_s},
                                                          {u"interview"_s, u"Interview"_s},
                                                          {u"offer"_s, u"Offer sent"_s},
                                                          {u"enrolled"_s, u"Enrolled"_s}};
  return s;
}

QString stageLabel(const QString &key) {
  for (const auto &[k, l] : admissionStages())
    if (k == key) return l;
  // A stage missing from the list is shown by its raw key instead of as a blank.
  return key;
}

// "interview" gives "offer". The loop stops one short of the end, so "enrolled" has no successor,
// and neither has an unknown key.
std::optional<QString> nextStage(const QString &key) {
  const auto &s = admissionStages();
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i].first == key) return s[i + 1].first;
  return std::nullopt;
}

QString rowStage(const Json &row) {
  const QString s = fieldText(row, "stage");
  return s.isEmpty() ? u"enquiry"_s : s;
}

// Either sign is enough: the stage, or a linked student on a record whose stage says something
// else.
bool isEnrolled(const Json &row) {
  return fieldText(row, "stage") == u"enrolled"_s || !fieldText(row, "enrolled_student_id").isEmpty();
}

QString admissionDocLabel(const Json &row) {
  const QString s = fieldText(row, "doc_status");
  if (s == u"complete"_s) return u"Complete"_s;
  if (s == u"missing"_s) {
    const auto it = row.find("missing_docs");
    // Only a positive integer is used as the count. An absent, non-integer, zero or negative value
    // shows "Missing 1", since the status itself says that something is missing.
    const qint64 n = it != row.end() && it->is_number_integer() ? it->get<qint64>() : 0;
    return u"Missing "_s + QString::number(n > 0 ? n : 1);
  }
  return u"Pending Review"_s;
}

const std::vector<std::pair<QString, QString>> &feeStatuses() {
  static const std::vector<std::pair<QString, QString>> f{{u"not_started"_s, u"Not Started"_s},
                                                          {u"registration_paid"_s, u"Registration Paid"_s},
                                                          {u"admission_invoiced"_s, u"Admission Fee Raised"_s},
                                                          {u"admission_paid"_s, u"Admission Paid"_s}};
  return f;
}

std::optional<QString> feeLabel(const QString &key) {
  for (const auto &[k, l] : feeStatuses())
    if (k == key) return l;
  return std::nullopt;
}

const QStringList &sourceKeys() {
  static const QStringList keys{u"website"_s, u"walk_in"_s, u"referral"_s, u"campaign"_s, u"other"_s};
  return keys;
}

namespace {
std::optional<QDateTime> rowTime(const Json &row, const char *key) {
  const auto it = row.find(key);
  // Absent, null and non-string values all give no time, so callers need only one test.
  if (it == row.end() || !it->is_string()) return std::nullopt;
  return parseIsoDateTime(qs(it->get<std::string>()));
}
} // namespace

QString whenText(const Json &row, const char *key) {
  const auto t = rowTime(row, key);
  if (!t) return u"—"_s;
  // The date is taken after conversion to local time: 20:00 UTC falls on the next day where clocks
  // run five hours ahead.
  return dayMonthYear(t->toLocalTime().date(), true);
}

// Counts the filters in use; a search of blanks adds nothing and the academic year is not counted.
// A search for "rao" with both dates set gives 3.
int AdmissionFilters::active() const {
  return int(!search.trimmed().isEmpty()) + int(bool(stage)) + int(bool(source)) + int(bool(classApplied)) +
         int(bool(documents)) + int(bool(feeStatus)) + int(bool(from)) + int(bool(to));
}

namespace {
std::optional<QString> keyOf(const Json &row, const char *key) {
  const auto it = row.find(key);
  if (it == row.end() || it->is_null()) return std::nullopt;
  return textOf(*it);
}
// No wanted value accepts every row; a wanted value rejects rows that lack the field.
bool sameKey(const std::optional<QString> &have, const std::optional<QString> &want) { return !want || (have && *have == *want); }
const QRegularExpression &nonDigit() {
  static const QRegularExpression re(u"\\D"_s);
  return re;
}
} // namespace

AdmissionKeys admissionKeys(const Json &row) {
  AdmissionKeys k;
  if (!row.is_object()) return k;
  k.stage = keyOf(row, "stage");
  k.source = keyOf(row, "source");
  k.documents = keyOf(row, "doc_status");
  k.feeStatus = keyOf(row, "fee_status");
  k.classApplied = fieldText(row, "class_applied");
  k.academicYear = fieldText(row, "academic_year");
  QStringList parts;
  for (const char *key : {"applicant_name", "parent_name", "application_no", "email", "class_applied", "source"})
    parts << fieldText(row, key);
  // Lower-cased here once, and the query is lower-cased in admissionQuery, so a plain contains
  // ignores case.
  k.haystack = parts.join(u' ').toLower();
  k.phoneDigits = fieldText(row, "phone").remove(nonDigit());
  auto t = rowTime(row, "created_at");
  // The update time stands in only when the "created_at" key is absent altogether. A null or
  // unreadable creation time leaves `when` empty, and the row then fails any date filter.
  if (!row.contains("created_at")) t = rowTime(row, "updated_at");
  if (t) k.when = t->toLocalTime();
  return k;
}

AdmissionQuery admissionQuery(const AdmissionFilters &f) {
  AdmissionQuery q;
  q.filters = f;
  q.query = f.search.trimmed().toLower();
  static const QRegularExpression phoneLike(u"^[\\d\\s+()-]+$"_s);
  // Digits are drawn only from a search made up wholly of digits, spaces, plus signs, brackets and
  // hyphens: "98765-432" gives "98765432", while "rao 12" gives none and is matched as text only.
  if (!q.query.isEmpty() && phoneLike.match(q.query).hasMatch()) q.digits = QString(q.query).remove(nonDigit());
  if (f.from) q.start = QDateTime(*f.from, QTime(0, 0));
  // The last day counts in full, up to its final millisecond, because the comparison in
  // admissionMatches is inclusive.
  if (f.to) q.end = QDateTime(*f.to, QTime(23, 59, 59, 999));
  return q;
}

// Each set filter must hold; the search, tested last, may match either the text or the phone
// number.
bool admissionMatches(const AdmissionKeys &k, const AdmissionQuery &q) {
  const AdmissionFilters &f = q.filters;
  if (!sameKey(k.stage, f.stage) || !sameKey(k.source, f.source) || !sameKey(k.documents, f.documents) ||
      !sameKey(k.feeStatus, f.feeStatus))
    return false;
  if (f.classApplied && k.classApplied != *f.classApplied) return false;
  if (f.academicYear && k.academicYear != *f.academicYear) return false;
  if (q.start || q.end) {
    if (!k.when) return false;
    if (q.start && *k.when < *q.start) return false;
    if (q.end && *k.when > *q.end) return false;
  }
  if (q.query.isEmpty()) return true;
  if (k.haystack.contains(q.query)) return true;
  // The minimum of three digits keeps a short number from matching a large share of phones, and an
  // empty digit string, which contains would accept everywhere, from matching all rows.
  return q.digits.size() >= 3 && k.phoneDigits.contains(q.digits);
}

// Prepares keys and query afresh on each call; the item model keeps both and uses the overload
// above.
bool admissionMatches(const Json &row, const AdmissionFilters &f) { return admissionMatches(admissionKeys(row), admissionQuery(f)); }

std::vector<Json> filterAdmissions(const std::vector<Json> &rows, const AdmissionFilters &f) {
  std::vector<Json> out;
  for (const Json &r : rows)
    if (admissionMatches(r, f)) out.push_back(r);
  return out;
}

// The school's classes come first in their own order. Names found only on applicants follow
// alphabetically, each once, so a row whose class is not in the list can still be filtered.
QStringList admissionClassNames(const std::vector<Json> &classes, const std::vector<Json> &rows) {
  QStringList out;
  for (const Json &c : classesInOrder(classes)) {
    const QString n = fieldText(c, "name");
    if (!n.isEmpty()) out << n;
  }
  std::set<QString> extra;
  for (const Json &r : rows) {
    const QString n = fieldText(r, "class_applied");
    if (!n.isEmpty() && !out.contains(n)) extra.insert(n);
  }
  for (const QString &n : extra) out << n;
  return out;
}

QStringList admissionYears(const std::vector<Json> &rows) {
  // Distinct years in descending text order, which puts "2025-26" before "2024-25".
  std::set<QString, std::greater<>> years;
  for (const Json &r : rows) {
    const QString y = fieldText(r, "academic_year");
    if (!y.isEmpty()) years.insert(y);
  }
  return QStringList(years.begin(), years.end());
}

QStringList admissionSources(const std::vector<Json> &rows, bool fullPipeline) {
  // The set removes duplicates and sorts by key, so the result is alphabetical and does not follow
  // the order of sourceKeys.
  std::set<QString> keys;
  if (fullPipeline)
    for (const QString &k : sourceKeys()) keys.insert(k);
  for (const Json &r : rows) {
    const QString s = fieldText(r, "source");
    if (!s.isEmpty()) keys.insert(s);
  }
  return QStringList(keys.begin(), keys.end());
}

// Maps typed text to a source key, first by label without regard to case, then by shape: "Walk
// In" becomes "walk_in" because each run of other characters turns into one underscore. Text that
// fits neither, such as "Friend", becomes "website".
QString admissionSourceToEnum(const QString &text) {
  const QString t = text.trimmed();
  for (const QString &k : sourceKeys())
    if (admissionSourceLabel(k).compare(t, Qt::CaseInsensitive) == 0) return k;
  static const QRegularExpression runs(u"[^a-z0-9]+"_s);
  const QString key = t.toLower().replace(runs, u"_"_s);
  return sourceKeys().contains(key) ? key : u"website"_s;
}

// Reads one applicant per line, with cells in the order name, class, parent, phone, e-mail,
// source. Every comma separates cells and quotes have no special meaning. Blank lines and lines
// without a name are skipped.
std::vector<Json> parseAdmissionImport(const QString &text, const std::optional<QString> &academicYear) {
  std::vector<Json> out;
  for (const QString &raw : text.split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    QStringList cells = line.split(u',');
    for (QString &c : cells) c = c.trimmed();
    if (cells.value(0).isEmpty()) continue;
    // QStringList::value gives an empty string past the end, so short lines are fine; a missing or
    // empty cell is sent as null, not as "".
    const auto cell = [&](int i) { return cells.value(i).isEmpty() ? Json(nullptr) : Json(ss(cells.value(i))); };
    Json body = Json::object();
    body["applicant_name"] = ss(cells[0]);
    if (academicYear) body["academic_year"] = ss(*academicYear);
    body["class_applied"] = cell(1);
    body["parent_name"] = cell(2);
    body["phone"] = cell(3);
    body["email"] = cell(4);
    body["source"] = ss(admissionSourceToEnum(cells.value(5).isEmpty() ? u"Website"_s : cells.value(5)));
    body["stage"] = "enquiry";
    out.push_back(std::move(body));
  }
  return out;
}

// Returns the text from applicant number `row`, counted from zero, to the end. For the lines "A",
// blank, "B", "C" and row 1, the blank is not counted, so the result starts at "B". The skip test
// has to match parseAdmissionImport, or accepted applicants could be sent twice or refused ones
// lost. Past the last applicant the result is empty.
QString admissionImportFrom(const QString &text, int row) {
  const QStringList lines = text.split(u'\n');
  int seen = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty() || line.section(u',', 0, 0).trimmed().isEmpty()) continue;
    if (seen++ == row) return lines.mid(i).join(u'\n');
  }
  return QString();
}

QStringList admissionExportHeader() {
  return {u"Applicant"_s, u"Application ID"_s, u"Class Applied"_s, u"Parent"_s,     u"Phone"_s,      u"Email"_s,
          u"Source"_s,    u"Stage"_s,          u"Documents"_s,     u"Fee Status"_s, u"Last Update"_s};
}

QList<QStringList> admissionExportRows(const std::vector<Json> &rows) {
  QList<QStringList> out;
  for (const Json &r : rows) {
    // Cells must follow the order of admissionExportHeader. The raw stage is read here, so a
    // record without one exports an empty cell where the card would show "Enquiry"; an unknown fee
    // status is exported as its raw key.
    const QString fee = fieldText(r, "fee_status");
    const QString stage = fieldText(r, "stage");
    const QString source = fieldText(r, "source");
    out << QStringList{fieldText(r, "applicant_name"),
                       fieldText(r, "application_no"),
                       fieldText(r, "class_applied"),
                       fieldText(r, "parent_name"),
                       fieldText(r, "phone"),
                       fieldText(r, "email"),
                       source.isEmpty() ? QString() : admissionSourceLabel(source),
                       stage.isEmpty() ? QString() : stageLabel(stage),
                       admissionDocLabel(r),
                       feeLabel(fee).value_or(fee),
                       whenText(r, "updated_at")};
  }
  return out;
}

Json admissionFormStart(const Json &row) {
  Json out = Json::object();
  // Each pair is the form's field and the record's key. Blank values are left out, so the form
  // receives only fields that have something in them.
  const std::pair<const char *, const char *> keys[] = {{"name", "applicant_name"}, {"phone", "phone"}, {"email", "email"},
                                                        {"className", "class_applied"}, {"session", "academic_year"},
                                                        {"guardianName", "parent_name"}};
  for (const auto &[field, key] : keys) {
    const QString v = fieldText(row, key).trimmed();
    if (!v.isEmpty()) out[field] = ss(v);
  }
  return out;
}

QString exportQuestion(int count) {
  return u"Download "_s + countText(count, u"application"_s) + u" (current filters) as a CSV file?"_s;
}

// Only what was filled in is sent: no date, no gender and a blank roll number give an empty
// object.
Json enrolBody(const std::optional<QDate> &dob, const std::optional<QString> &gender, const QString &rollNo) {
  Json body = Json::object();
  if (dob) body["date_of_birth"] = ss(isoDate(*dob));
  if (gender) body["gender"] = ss(gender->toLower());
  if (!rollNo.trimmed().isEmpty()) body["roll_no"] = ss(rollNo.trimmed());
  return body;
}

// A reply flagged as already enrolled overrides everything else. Otherwise the text is built up:
// number "A-12" with an invoice gives "Enrolled as A-12 · admission fee invoiced.", and with
// neither just "Enrolled."
QString enrolMessage(const Json &reply, bool invoiced) {
  const auto already = reply.is_object() ? reply.find("already_enrolled") : reply.end();
  if (reply.is_object() && already != reply.end() && already->is_boolean() && already->get<bool>()) return u"Already enrolled — nothing changed."_s;
  QString out = u"Enrolled"_s;
  const QString no = fieldText(reply, "admission_no");
  if (!no.isEmpty()) out += u" as "_s + no;
  if (invoiced) out += u" · admission fee invoiced"_s;
  return out + u"."_s;
}

} // namespace kavrel::students
