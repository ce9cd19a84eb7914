/*
 * Derives what the migration screens show and permit from the server's loosely typed maps. Members
 * are read through a few small tolerant readers, so the rules above them need no checks of their
 * own for missing or mistyped data. The batch status, helped by completed_at and the row and error
 * counts, decides the step, the permitted actions and what a retry does. These functions test the
 * same status words separately, so a new status has to be considered in each of them.
 */
#include "core/migration/migration_rules.h"

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Returns a reference into the map, or to one shared null when the map is no object or lacks the
// key. The map must outlive the result, so do not pass a temporary and keep the reference.
const Json &memberMigration(const Json &map, const char *key) {
  static const Json none;
  if (!map.is_object()) return none;
  const auto it = map.find(key);
  return it == map.end() ? none : *it;
}

qint64 wholeAt(const Json &map, const char *key) { return migrationWhole(memberMigration(map, key)); }

QString textAt(const Json &map, const char *key) {
  const Json &v = memberMigration(map, key);
  return v.is_string() ? qs(v.get<std::string>()) : QString();
}

// Tells a batch that failed after it was completed from one that failed earlier; migrationStepOf()
// and migrationRetryProvisions() both depend on the difference.
bool completed(const Json &batch) { return !memberMigration(batch, "completed_at").is_null(); }

// The summary's row counts by stage; empty when the summary or its "rows" is missing.
Json rowsOf(const std::optional<Json> &summary) {
  if (!summary) return Json::object();
  const Json &rows = memberMigration(*summary, "rows");
  return rows.is_object() ? rows : Json::object();
}

bool refused(const Json &row) {
  const QString status = textAt(row, "status");
  return status == u"invalid"_s || status == u"failed"_s;
}

} // namespace

// The number 4.7 gives 4, the text " 42 " gives 42, but the text "4.7" gives 0, because text has
// to be an integer as a whole.
qint64 migrationWhole(const Json &value) {
  if (value.is_number()) return wholeNumber(value.get<double>()).value_or(0);
  if (value.is_null()) return 0;
  bool ok = false;
  const qint64 n = textOf(value).trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

// The noun is passed in the singular and gets a plain "s" for counts other than 1, so nouns with
// an irregular plural do not fit.
QString migrationCount(const Json &count, const QString &noun) {
  const qint64 n = migrationWhole(count);
  return QString::number(n) + u' ' + noun + (n == 1 ? QString() : u"s"_s);
}

// "deduped" and "staged" share one label, just as migrationStepOf() treats them as one step. An
// unknown status is shown as it came.
QString migrationStatusLabel(const QString &status) {
  if (status == u"uploaded"_s) return u"Uploaded"_s;
  if (status == u"validated"_s) return u"Validated"_s;
  if (status == u"deduped"_s || status == u"staged"_s) return u"Approved"_s;
  if (status == u"committed"_s) return u"Provisioned"_s;
  if (status == u"failed"_s) return u"Failed"_s;
  if (status == u"rolled_back"_s) return u"Rolled back"_s;
  return status;
}

// The keys are the names of the counts in the summary's "rows". Without a summary the stages are
// still returned, with the value 0, so the display keeps its shape.
std::vector<MigrationStage> migrationPipeline(const std::optional<Json> &summary) {
  struct Line {
    const char *key;
    QString label, hint;
  };
  static const Line lines[] = {
      {"uploaded", u"Uploaded"_s, u"Not validated yet"_s},
      {"validated", u"Validated"_s, u"Passed, waiting for Approve"_s},
      {"approved", u"Approved"_s, u"Waiting for Provision"_s},
      {"provisioned", u"Provisioned"_s, u"Imported into the school"_s},
      {"failed", u"Failed"_s, u"Refused: fix and retry"_s},
      {"skipped", u"Skipped"_s, u"Already in the school for that session"_s},
      {"rolled_back", u"Rolled back"_s, u"Imported, then taken out"_s},
  };
  const Json rows = rowsOf(summary);
  std::vector<MigrationStage> out;
  for (const Line &l : lines) out.push_back({QString::fromLatin1(l.key), l.label, l.hint, wholeAt(rows, l.key)});
  return out;
}

// listedBatches stands in for the batch total only when there is no summary at all; a summary
// without "batches" gives 0.
std::vector<MigrationKpi> migrationKpis(const std::optional<Json> &summary, qint64 listedBatches) {
  const Json s = summary ? *summary : Json::object();
  const Json rows = rowsOf(summary);
  const qint64 pending = wholeAt(s, "batches_pending_validation");
  const qint64 failed = wholeAt(rows, "failed");
  return {
      {u"batches"_s, u"Total Batches"_s, QString::number(wholeAt(s, "batches_provisioned")) + u" provisioned"_s,
       summary ? wholeAt(s, "batches") : listedBatches},
      {u"imported"_s, u"Students Imported"_s,
       QString::number(wholeAt(rows, "provisioned")) + u" of "_s + QString::number(wholeAt(s, "total_rows")) + u" rows provisioned"_s,
       wholeAt(s, "students")},
      {u"pending"_s, u"Pending Validation"_s, pending < 1 ? u"All validated"_s : u"Needs review"_s, pending},
      {u"failed"_s, u"Failed Rows"_s, failed < 1 ? u"No failures"_s : u"Fix and retry, or correct the sheet"_s, failed},
  };
}

// The batches are taken in the order given, so the caller's sorting decides which five appear.
std::vector<Json> migrationAlerts(const std::vector<Json> &batches) {
  std::vector<Json> out;
  for (const Json &b : batches) {
    if (out.size() == 5) break;
    if (wholeAt(b, "error_count") >= 1 || textAt(b, "status") == u"failed"_s) out.push_back(b);
  }
  return out;
}

// Groups the errors of refused rows by their leading text, adding one for each error entry.
// "Invalid phone: 123" and "Invalid phone (too short)" both count as "Invalid phone".
std::optional<MigrationProblem> migrationTopProblem(const std::vector<Json> &rows) {
  std::vector<MigrationProblem> counts; // in the order the problems first occur
  for (const Json &row : rows) {
    if (!refused(row)) continue;
    const Json &errors = memberMigration(row, "validation_errors");
    if (!errors.is_array()) continue;
    for (const Json &e : errors) {
      QString text = e.is_string() ? qs(e.get<std::string>()) : textOf(e);
      const qsizetype colon = text.indexOf(u':'), bracket = text.indexOf(u'(');
      qsizetype cut = -1;
      // Cuts at whichever comes first, the colon or the bracket. In "Bad date (day: 40)" the
      // bracket is first, which leaves "Bad date"; text with neither is used whole.
      if (colon >= 0 && (bracket < 0 || colon < bracket)) cut = colon;
      else if (bracket >= 0) cut = bracket;
      const QString key = (cut >= 0 ? text.left(cut) : text).trimmed();
      if (key.isEmpty()) continue;
      auto it = std::find_if(counts.begin(), counts.end(), [&key](const MigrationProblem &p) { return p.text == key; });
      if (it == counts.end())
        counts.push_back({key, 1});
      else
        ++it->rows;
    }
  }
  std::optional<MigrationProblem> best;
  // The strict comparison keeps the earlier problem on a tie, so the answer follows the order of
  // first occurrence.
  for (const MigrationProblem &p : counts)
    if (!best || p.rows > best->rows) best = p;
  return best;
}

// A status not matched by the tests, such as "failed" without completed_at, is placed by its rows:
// 1 while there are none, else 2.
int migrationStepOf(const std::optional<Json> &batch) {
  if (!batch) return 0;
  const QString s = textAt(*batch, "status");
  if (s == u"committed"_s) return 5;
  if (s == u"failed"_s && completed(*batch)) return 5;
  if (s == u"staged"_s || s == u"deduped"_s) return 4;
  if (s == u"validated"_s) return 3;
  return wholeAt(*batch, "total_rows") < 1 ? 1 : 2;
}

// The rows must be those of the same batch: provisioning is offered only if at least one of them
// is "staged", so an empty list turns it off. Without a batch every action is off.
MigrationActions migrationActions(const std::optional<Json> &batch, const std::vector<Json> &rows) {
  MigrationActions a;
  if (!batch) return a;
  const QString s = textAt(*batch, "status");
  const qint64 total = wholeAt(*batch, "total_rows"), errors = wholeAt(*batch, "error_count");
  a.validate = s == u"uploaded"_s && total > 0;
  // At least one row has to be free of errors: with 10 rows, 9 errors still allow approval and 10
  // do not.
  a.approve = s == u"validated"_s && errors < total;
  a.provision = (s == u"staged"_s || s == u"deduped"_s) &&
                std::any_of(rows.begin(), rows.end(), [](const Json &r) { return textAt(r, "status") == u"staged"_s; });
  a.retry = errors >= 1 && s != u"uploaded"_s && s != u"rolled_back"_s;
  a.rollback = s == u"committed"_s;
  return a;
}

// These are the same two states for which migrationStepOf() answers 5, so the two have to change
// together.
bool migrationRetryProvisions(const Json &batch) {
  const QString s = textAt(batch, "status");
  return s == u"committed"_s || (s == u"failed"_s && completed(batch));
}

QString migrationStillInSchool(const Json &impact) {
  QStringList parts;
  if (wholeAt(impact, "students") >= 1) parts << migrationCount(memberMigration(impact, "students"), u"student"_s);
  if (wholeAt(impact, "class_records") >= 1) parts << migrationCount(memberMigration(impact, "class_records"), u"past-session class record"_s);
  return parts.join(u" and "_s);
}

// Blocks in exactly the cases where migrationStillInSchool() has text to show, so a blocked delete
// can be explained; keep the thresholds equal.
bool migrationDeleteBlocked(const Json &impact) { return wholeAt(impact, "students") >= 1 || wholeAt(impact, "class_records") >= 1; }

// "class7.2025.csv" becomes "class7.2025". A name without a dot, or with one as its last
// character, is kept whole.
QString migrationBatchName(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot < 0 || dot == fileName.size() - 1) return fileName;
  return fileName.left(dot);
}

// A missing or malformed setting leaves the requirement on; the text "false" or the number 0 does
// not switch it off.
bool migrationRequiresAadhaar(const std::optional<Json> &settingValue) {
  if (!settingValue || !settingValue->is_object()) return true;
  const Json &flag = memberMigration(*settingValue, "require_aadhaar");
  return !(flag.is_boolean() && !flag.get<bool>());
}

} // namespace kavrel
