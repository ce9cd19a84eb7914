// Student data migration batches: a batch is created, gets its mapped rows and perhaps its file,
// and is taken through validate, dedupe, stage and commit; refused rows are corrected and
// retried, a provisioned batch rolled back, a batch renamed or deleted. Batches, rows, activity
// and kept files are rows of the desk table.
#include "records/desk_rows.h"
#include "service/paging.h"
#include "service/routes.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Four kinds of row share the desk table. A batch is stored with an empty owner, while its rows,
// activity entries and kept file carry the batch's id as their owner, which is how each is found
// again and how removeBatch clears them together.
constexpr const char *batchKind = "migration_batch";
constexpr const char *rowKind = "migration_row";
constexpr const char *activityKind = "migration_activity";
constexpr const char *fileKind = "migration_file";

QString nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

// Reads a member as trimmed text. A missing member, a null and a map that is not an object all
// give an empty string, so a cell of spaces counts as not filled in. The contains test must come
// first, because indexing a const Json by an absent key is undefined.
QString text(const Json &map, const char *key) {
  if (!map.is_object() || !map.contains(key) || map[key].is_null()) return {};
  return valueText(map[key]).trimmed();
}

// A missing or non-numeric member counts as 0, so the callers can compare and subtract counts
// without checking the batch first.
qint64 count(const Json &map, const char *key) {
  return map.is_object() && map.contains(key) && map[key].is_number() ? map[key].get<qint64>() : 0;
}

// Falls back to the e-mail only when full_name is NULL. The callers store the resulting text, not
// the user's id, so past entries keep the name as it was then.
QString userName(Service &s, const Request &r) {
  return s.db.scalar(u"SELECT COALESCE(full_name, email) FROM users WHERE id = ?"_s, {r.who().userId}).toString();
}

// The id is looked up within the caller's school, so a batch of another school is answered with
// the same 404 as one that does not exist. Handlers for a single batch call this before they touch
// its rows.
DeskRow batchOf(Service &s, const QString &school, const QString &id) {
  std::optional<DeskRow> row = deskRowById(s.db, school, batchKind, id);
  if (!row) fail(404, u"No such import batch."_s);
  return *row;
}

std::vector<DeskRow> rowsOf(Db &db, const QString &school, const QString &batchId) {
  return deskRows(db, school, rowKind, batchId);
}

// Adds one entry to the batch's activity. The default time is worked out afresh at each call; the
// seed passes its own times so that its history lies in the past.
void note(Db &db, const QString &school, const QString &batchId, const QString &action, const QString &actor,
          const QString &summary, const QString &at = nowText()) {
  Json entry{{"id", str(newId())}, {"action", str(action)}, {"created_at", str(at)}, {"actor_name", str(actor)},
             {"summary", str(summary)}};
  insertDeskRow(db, school, activityKind, batchId, entry);
}

// The problems of one row's raw values, as the validation step words them.
Json problemsOf(const Json &raw) {
  // The problems are gathered, not stopped at the first, so one pass shows everything to correct
  // in the row. An empty array means the row passes.
  Json out = Json::array();
  auto need = [&](const char *key, const char *label) {
    if (text(raw, key).isEmpty()) out.push_back(str(QString::fromLatin1(label) + u": required"_s));
  };
  need("admission_no", "Admission No.");
  need("first_name", "Full Name");
  need("class_name", "Class");
  need("section_name", "Section");
  const QString dob = text(raw, "date_of_birth");
  // The pattern checks the shape and QDate checks the calendar: 14/06/2015 fails the first,
  // 2015-02-30 passes it and fails the second.
  static const QRegularExpression iso(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
  if (dob.isEmpty())
    out.push_back("Date of Birth: required");
  else if (!iso.match(dob).hasMatch() || !QDate::fromString(dob, Qt::ISODate).isValid())
    out.push_back(str(u"Date of Birth: must be YYYY-MM-DD (got \""_s + dob + u"\")"_s));
  // Compared in lower case, so "M" and "Female" pass and "Boy" does not. The message reads the raw
  // value again to quote it as it was typed.
  const QString gender = text(raw, "gender").toLower();
  static const QSet<QString> genders{u"male"_s, u"female"_s, u"other"_s, u"m"_s, u"f"_s};
  if (gender.isEmpty())
    out.push_back("Gender: required");
  else if (!genders.contains(gender))
    out.push_back(str(u"Gender: must be Male, Female or Other (got \""_s + text(raw, "gender") + u"\")"_s));
  // One named adult is enough, whichever of the three it is.
  if (text(raw, "father_name").isEmpty() && text(raw, "mother_name").isEmpty() && text(raw, "guardian_name").isEmpty())
    out.push_back("Parent name: required (Father's, Mother's or Guardian)");
  static const QRegularExpression mobile(u"^[6-9]\\d{9}$"_s);
  bool anyMobile = false;
  const std::pair<const char *, const char *> phones[] = {{"phone", "Contact No."},
                                                          {"father_phone", "Father's Contact"},
                                                          {"mother_phone", "Mother's Contact"},
                                                          {"guardian_phone", "Guardian Phone"}};
  for (const auto &[key, label] : phones) {
    QString digits = text(raw, key);
    if (digits.isEmpty()) continue;
    // Set before the format is checked: a row whose only number is malformed gets the message
    // about that number and not also the one saying a mobile is required.
    anyMobile = true;
    // Spaces and hyphens go first, then the country prefix: "+91 98123-45601" becomes
    // "+919812345601" and then "9812345601". A prefix typed without the plus stays on, and the
    // twelve digits are refused.
    digits.remove(QRegularExpression(u"[\\s-]"_s));
    if (digits.startsWith(u"+91"_s)) digits = digits.mid(3);
    if (!mobile.match(digits).hasMatch())
      out.push_back(str(QString::fromLatin1(label) + u": not a 10-digit mobile number (got \""_s + text(raw, key) + u"\")"_s));
  }
  if (!anyMobile) out.push_back("Mobile: required (Contact No., or Father's, Mother's or Guardian Phone)");
  static const QRegularExpression aadhaar(u"^[2-9]\\d{11}$"_s);
  // Aadhaar numbers are optional, so an empty one is passed over. Spaces are dropped, so "2345
  // 6789 0123" passes, but hyphens are not, and the first digit must be 2 to 9.
  for (const char *key : {"aadhaar", "father_aadhaar", "mother_aadhaar"}) {
    QString digits = text(raw, key);
    digits.remove(u' ');
    if (!digits.isEmpty() && !aadhaar.match(digits).hasMatch())
      out.push_back(str(u"Aadhaar (not 12 digits): "_s + text(raw, key)));
  }
  return out;
}

// The batch's counts follow its rows.
void recount(Db &db, const QString &school, DeskRow &batch) {
  // The counts are taken again from the stored rows and never adjusted by hand, so row changes
  // must be saved before this is called. Waiting, validated, staged, skipped and rolled back rows
  // count only towards the total.
  qint64 total = 0, errors = 0, success = 0;
  for (const DeskRow &row : rowsOf(db, school, batch.id)) {
    ++total;
    const QString status = text(row.data, "status");
    if (status == u"invalid"_s || status == u"failed"_s) ++errors;
    if (status == u"provisioned"_s) ++success;
  }
  batch.data["total_rows"] = total;
  batch.data["error_count"] = errors;
  batch.data["success_count"] = success;
  // This save also writes whatever else the caller has changed in batch.data. A status set after
  // the call needs a save of its own.
  saveDeskRow(db, school, batch.id, batch.data);
}

// The reply to a step carries the counts held in the batch, not a fresh count, so a step that
// changes which rows are refused or provisioned must call recount first.
Json stepReply(const DeskRow &batch) {
  return Json{{"total_rows", count(batch.data, "total_rows")},
              {"error_count", count(batch.data, "error_count")},
              {"success_count", count(batch.data, "success_count")}};
}

// Status and errors are written together. Leaving out the errors clears the old ones, so a row
// that moves forward does not keep the messages of an earlier refusal.
void setRow(Db &db, const QString &school, DeskRow &row, const QString &status, const Json &errors = Json::array()) {
  row.data["status"] = str(status);
  row.data["validation_errors"] = errors;
  saveDeskRow(db, school, row.id, row.data);
}

// Marks the row provisioned and records what it was provisioned as, such as class "Class 6 A" from
// "Class 6" and "A". The rows in this status are what recount takes as successes and what impactOf
// and rollback look for.
void provision(Db &db, const QString &school, DeskRow &row) {
  row.data["status"] = "provisioned";
  row.data["validation_errors"] = Json::array();
  row.data["provisioning"] = Json{{"admission_no", str(text(row.data["raw"], "admission_no"))},
                                  {"class", str(text(row.data["raw"], "class_name") + u" "_s + text(row.data["raw"], "section_name"))}};
  saveDeskRow(db, school, row.id, row.data);
}

// Validation of every row still waiting: what passes is validated, the rest refused.
void validateRows(Db &db, const QString &school, const QString &batchId, const QSet<QString> &waiting, bool provisionPassed) {
  // Each row is copied because setRow and provision change it. Rows whose status is not in the
  // waiting set are left alone, so running this again does not disturb rows that are already
  // staged, skipped or provisioned.
  for (DeskRow row : rowsOf(db, school, batchId)) {
    if (!waiting.contains(text(row.data, "status"))) continue;
    const Json problems = problemsOf(row.data["raw"]);
    if (!problems.empty())
      setRow(db, school, row, u"invalid"_s, problems);
    else if (provisionPassed)
      provision(db, school, row);
    else
      setRow(db, school, row, u"validated"_s);
  }
}

// The stored batch is handed out unchanged, so a member added to the batch's data also reaches the
// clients of the list.
Json publicBatch(const Json &data) { return data; }

Reply listBatches(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Page page = pageOf(r);
  std::vector<DeskRow> rows = deskRows(s.db, school, batchKind);
  Json slice = Json::array();
  // All batches are read and the page is cut from them. With 25 batches, offset 20 and limit 10,
  // the loop gives the last 5; an offset past the end gives an empty page that still carries the
  // total of 25.
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i)
    slice.push_back(publicBatch(rows[size_t(i)].data));
  return {200, pagedReply(slice, qint64(rows.size()), page)};
}

Reply createBatch(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  // A long name is cut to 64 characters here, whereas rename refuses one. The name may also be
  // left empty at this point.
  const QString name = optionalText(body, "source_system").value_or(QString()).left(64);
  const QString file = optionalText(body, "file_name").value_or(QString()).left(255);
  const QString id = newId();
  // The batch starts with no rows and no completion time. completed_at stays null until commit,
  // and later code reads it to tell whether a failed batch was ever committed.
  Json batch{{"id", str(id)},
             {"source_system", str(name)},
             {"file_name", file.isEmpty() ? Json() : Json(str(file))},
             {"has_file", false},
             {"status", "uploaded"},
             {"total_rows", 0},
             {"success_count", 0},
             {"error_count", 0},
             {"started_at", str(nowText())},
             {"completed_at", nullptr},
             {"uploaded_by_name", str(userName(s, r))}};
  insertDeskRow(s.db, school, batchKind, QString(), batch);
  return {201, batch};
}

Reply uploadRows(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  DeskRow batch = batchOf(s, school, r.params[0]);
  const Json &body = requiredObject(r.body);
  if (!body.contains("rows") || !body["rows"].is_array())
    invalid(422, u"rows must be a list."_s, u"invalid_field"_s, Json{{"field", "rows"}});
  // Rows are taken once, before validation. An empty list leaves total_rows at 0, so a batch that
  // was sent no rows can still receive them.
  if (text(batch.data, "status") != u"uploaded"_s || count(batch.data, "total_rows") > 0)
    invalid(409, u"This batch already has its rows."_s, u"conflict"_s);
  qint64 index = 0;
  for (const Json &raw : body["rows"]) {
    if (!raw.is_object()) invalid(422, u"Each row must be an object."_s, u"invalid_field"_s, Json{{"field", "rows"}});
    // row_index counts from 0 in the order sent. After the loop, index is the number of rows
    // stored, which the activity entry reports.
    insertDeskRow(s.db, school, rowKind, batch.id,
                  Json{{"id", str(newId())}, {"row_index", index++}, {"status", "uploaded"}, {"raw", raw},
                       {"validation_errors", Json::array()}, {"provisioning", Json::object()}});
  }
  recount(s.db, school, batch);
  note(s.db, school, batch.id, u"uploaded"_s, userName(s, r), QString::number(index) + u" rows mapped"_s);
  return {201, batch.data};
}

Reply keepFile(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  DeskRow batch = batchOf(s, school, r.params[0]);
  const Json &body = requiredObject(r.body);
  const QString data = requiredText(body, "data");
  // Strict decoding gives an empty array for malformed base64, and an empty text decodes to the
  // same, so the second test keeps the two apart. The decoded bytes serve only this check; the
  // base64 text is what is stored.
  if (QByteArray::fromBase64(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors).isEmpty() && !data.isEmpty())
    invalid(422, u"data is not base64."_s, u"invalid_field"_s, Json{{"field", "data"}});
  const QString name = optionalText(body, "file_name").value_or(text(batch.data, "file_name"));
  // The earlier file is deleted first, so a batch keeps one file and a second upload replaces it.
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind = ? AND owner = ?"_s,
           {school, QString::fromLatin1(fileKind), batch.id});
  insertDeskRow(s.db, school, fileKind, batch.id, Json{{"id", str(newId())}, {"file_name", str(name)}, {"data", str(data)}});
  batch.data["has_file"] = true;
  saveDeskRow(s.db, school, batch.id, batch.data);
  note(s.db, school, batch.id, u"file_kept"_s, userName(s, r), name);
  return {200, batch.data};
}

Reply fileOf(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const DeskRow batch = batchOf(s, school, r.params[0]);
  const std::vector<DeskRow> files = deskRows(s.db, school, fileKind, batch.id);
  if (files.empty()) fail(404, u"This batch has no kept file."_s);
  // Although this answers a GET, it writes to the activity, so each download of the kept file
  // leaves a trace with the user's name.
  note(s.db, school, batch.id, u"file_downloaded"_s, userName(s, r), text(files.back().data, "file_name"));
  Reply reply;
  // The file was stored as base64 text and is decoded back to bytes here. It goes out as a raw
  // body, not as JSON, with a content type that makes no claim about its format.
  reply.raw = std::make_pair(QByteArray::fromBase64(text(files.back().data, "data").toLatin1()), QByteArray("application/octet-stream"));
  return reply;
}

Reply listRows(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const DeskRow batch = batchOf(s, school, r.params[0]);
  const Page page = pageOf(r);
  const std::vector<DeskRow> rows = rowsOf(s.db, school, batch.id);
  Json slice = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) slice.push_back(rows[size_t(i)].data);
  return {200, pagedReply(slice, qint64(rows.size()), page)};
}

Reply fixRow(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const DeskRow batch = batchOf(s, school, r.params[0]);
  std::optional<DeskRow> row = deskRowById(s.db, school, rowKind, r.params[1]);
  if (!row || text(row->data, "id").isEmpty()) fail(404, u"No such row in this batch."_s);
  const Json &body = requiredObject(r.body);
  if (!body.contains("raw") || !body["raw"].is_object())
    invalid(422, u"raw must be an object."_s, u"invalid_field"_s, Json{{"field", "raw"}});
  const QString status = text(row->data, "status");
  // Rows that passed, were skipped or were provisioned are closed to editing; a change to them
  // would escape validation.
  if (status != u"invalid"_s && status != u"failed"_s) invalid(409, u"Only a refused row can be corrected."_s, u"conflict"_s);
  // Only the members sent are replaced and the others keep their values, so a client can send just
  // the corrected cell. A member sent as null does overwrite, and validation then reads it as
  // empty.
  for (auto it = body["raw"].begin(); it != body["raw"].end(); ++it) row->data["raw"][it.key()] = it.value();
  // The correction is not checked here. The row waits as "corrected" until the retry step
  // validates it, and the batch's error_count still includes it until then.
  row->data["status"] = "corrected";
  row->data["validation_errors"] = Json::array();
  saveDeskRow(s.db, school, row->id, row->data);
  note(s.db, school, batch.id, u"row_fixed"_s, userName(s, r),
       u"Row "_s + QString::number(count(row->data, "row_index") + 1));
  return {200, row->data};
}

// Takes the batch through one step. Each branch first checks that the batch's status allows the
// step, then moves the rows, recounts where refusals or successes may have changed, and sets the
// new status, which the save at the end stores.
Reply runStep(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  DeskRow batch = batchOf(s, school, r.params[0]);
  const QString step = r.params[1];
  const QString status = text(batch.data, "status");
  const QString actor = userName(s, r);
  // "failed" has two meanings: no row passed validation, or a commit left refused rows behind.
  // Only commit sets completed_at, so its presence tells the second from the first.
  const bool provisioned = status == u"committed"_s || (status == u"failed"_s && !text(batch.data, "completed_at").isEmpty());
  if (step == u"validate"_s) {
    if (status != u"uploaded"_s) invalid(409, u"Only an uploaded batch can be validated."_s, u"conflict"_s);
    validateRows(s.db, school, batch.id, {u"uploaded"_s}, false);
    recount(s.db, school, batch);
    // One passing row is enough to go on: 5 rows with 2 refused give "validated". All refused
    // gives "failed", and so does a batch with no rows, since 0 is not less than 0.
    batch.data["status"] = count(batch.data, "error_count") < count(batch.data, "total_rows") ? "validated" : "failed";
    note(s.db, school, batch.id, u"validated"_s, actor,
         QString::number(count(batch.data, "total_rows") - count(batch.data, "error_count")) + u" valid, "_s +
             QString::number(count(batch.data, "error_count")) + u" failed"_s);
  } else if (step == u"dedupe"_s) {
    if (status != u"validated"_s) invalid(409, u"Validate the batch before approving it."_s, u"conflict"_s);
    QSet<QString> seen;
    for (DeskRow row : rowsOf(s.db, school, batch.id)) {
      if (text(row.data, "status") != u"validated"_s) continue;
      // Duplicates are sought within the batch only, by admission number without regard to case,
      // together with the session. ADM-7 and adm-7 in the same session clash; the same number in
      // two sessions does not.
      const QString key = text(row.data["raw"], "admission_no").toLower() + u'|' + text(row.data["raw"], "session");
      // The first row with a key stays and the later ones are skipped. No later step picks up a
      // skipped row. The counts need no refresh, as validated and skipped rows both count only
      // towards the total.
      if (seen.contains(key)) setRow(s.db, school, row, u"skipped"_s);
      seen.insert(key);
    }
    batch.data["status"] = "deduped";
  } else if (step == u"stage"_s) {
    // Deduplication may be left out: a batch that is only validated can be staged directly.
    if (status != u"deduped"_s && status != u"validated"_s) invalid(409, u"Approve the batch first."_s, u"conflict"_s);
    for (DeskRow row : rowsOf(s.db, school, batch.id))
      if (text(row.data, "status") == u"validated"_s) setRow(s.db, school, row, u"staged"_s);
    batch.data["status"] = "staged";
  } else if (step == u"commit"_s) {
    if (status != u"staged"_s && status != u"deduped"_s) invalid(409, u"Approve the batch before provisioning it."_s, u"conflict"_s);
    // Only staged rows are provisioned, so the refused and skipped ones stay as they are.
    for (DeskRow row : rowsOf(s.db, school, batch.id))
      if (text(row.data, "status") == u"staged"_s) provision(s.db, school, row);
    recount(s.db, school, batch);
    // Refused rows left from validation make the batch "failed" even though the others were
    // provisioned: 10 rows with 1 refused give 9 successes and "failed". Retry can bring it to
    // "committed" once the last one passes.
    batch.data["status"] = count(batch.data, "error_count") > 0 ? "failed" : "committed";
    batch.data["completed_at"] = str(nowText());
    note(s.db, school, batch.id, u"committed"_s, actor, QString::number(count(batch.data, "success_count")) + u" students"_s);
  } else if (step == u"retry"_s) {
    if (status == u"uploaded"_s || status == u"rolled_back"_s) invalid(409, u"This batch has no rows to retry."_s, u"conflict"_s);
    // Refused rows are checked again whether or not they were corrected. In a batch that was
    // committed before, those that pass are provisioned straight away; otherwise they become
    // validated.
    validateRows(s.db, school, batch.id, {u"corrected"_s, u"invalid"_s, u"failed"_s}, provisioned);
    recount(s.db, school, batch);
    // A batch in which every row was refused comes back into the pipeline once one row passes: 3
    // refused of 3 is "failed", 2 of 3 is "validated". Other statuses before commit are left as
    // they are.
    if (status == u"failed"_s && !provisioned && count(batch.data, "error_count") < count(batch.data, "total_rows"))
      batch.data["status"] = "validated";
    if (provisioned) batch.data["status"] = count(batch.data, "error_count") > 0 ? "failed" : "committed";
    note(s.db, school, batch.id, u"retried"_s, actor, QString::number(count(batch.data, "error_count")) + u" still failing"_s);
  } else if (step == u"rollback"_s) {
    if (status != u"committed"_s) invalid(409, u"Only a provisioned batch can be rolled back."_s, u"conflict"_s);
    for (DeskRow row : rowsOf(s.db, school, batch.id))
      if (text(row.data, "status") == u"provisioned"_s) setRow(s.db, school, row, u"rolled_back"_s);
    // The counts are not refreshed after the rows change, so success_count still holds the number
    // that had been provisioned. The activity entry and the reply both use it.
    const qint64 removed = count(batch.data, "success_count");
    batch.data["status"] = "rolled_back";
    note(s.db, school, batch.id, u"rolled_back"_s, actor, QString::number(removed) + u" students taken out"_s);
    saveDeskRow(s.db, school, batch.id, batch.data);
    return {200, stepReply(batch)};
  } else {
    fail(404, u"No such step."_s);
  }
  saveDeskRow(s.db, school, batch.id, batch.data);
  return {200, stepReply(batch)};
}

// Counts what a batch has put into the school, from the present status of its rows. Provisioned
// rows of the current session count as students and those of another session as class records.
Json impactOf(Db &db, const QString &school, const QString &batchId) {
  qint64 rows = 0, students = 0, past = 0;
  // The school year begins in April: in February 2026 this is "2025", from April 2026 it is
  // "2026". A session such as "2025-26" is matched by its opening year.
  const QString thisYear = QString::number(QDate::currentDate().month() >= 4 ? QDate::currentDate().year()
                                                                            : QDate::currentDate().year() - 1);
  for (const DeskRow &row : rowsOf(db, school, batchId)) {
    ++rows;
    if (text(row.data, "status") != u"provisioned"_s) continue;
    // The row is const here, so "raw" must be present; uploadRows and the seed both store it with
    // every row. A row without a session is taken as belonging to the current year.
    const QString session = text(row.data["raw"], "session");
    if (!session.isEmpty() && !session.startsWith(thisYear)) ++past;
    else ++students;
  }
  return Json{{"rows", rows}, {"students", students}, {"class_records", past}};
}

Reply impact(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const DeskRow batch = batchOf(s, school, r.params[0]);
  return {200, impactOf(s.db, school, batch.id)};
}

Reply activity(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const DeskRow batch = batchOf(s, school, r.params[0]);
  Json items = Json::array();
  const std::vector<DeskRow> entries = deskRows(s.db, school, activityKind, batch.id);
  // newest first
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) items.push_back(it->data);
  return {200, Json{{"items", items}}};
}

Reply rename(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  DeskRow batch = batchOf(s, school, r.params[0]);
  // Runs of spaces inside the name are reduced to one before its length is measured, so padding
  // does not count towards the 64 characters.
  const QString name = requiredText(requiredObject(r.body), "source_system").simplified();
  if (name.isEmpty()) invalid(422, u"Give the batch a name."_s, u"invalid_field"_s, Json{{"field", "source_system"}});
  if (name.size() > 64) invalid(422, u"A batch name is at most 64 characters."_s, u"invalid_field"_s, Json{{"field", "source_system"}});
  // Taken before the name is overwritten, because the activity entry shows both the old name and
  // the new one.
  const QString before = text(batch.data, "source_system");
  batch.data["source_system"] = str(name);
  saveDeskRow(s.db, school, batch.id, batch.data);
  note(s.db, school, batch.id, u"renamed"_s, userName(s, r), before + u" → "_s + name);
  return {200, batch.data};
}

Reply removeBatch(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const DeskRow batch = batchOf(s, school, r.params[0]);
  const Json hit = impactOf(s.db, school, batch.id);
  // The two counts together cover every provisioned row. A batch that was never committed can be
  // deleted at once, and a committed one after rollback, since its rows then read "rolled_back".
  if (count(hit, "students") > 0 || count(hit, "class_records") > 0)
    invalid(409, u"Roll this batch back first: its students are still in the school."_s, u"conflict"_s);
  // The batch is matched by its own id and its rows, activity and kept file by their owner, all in
  // one statement, so nothing is left that points at a batch that is gone.
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND ((kind = ? AND id = ?) OR (kind IN (?, ?, ?) AND owner = ?))"_s,
           {school, QString::fromLatin1(batchKind), batch.id, QString::fromLatin1(rowKind), QString::fromLatin1(activityKind),
            QString::fromLatin1(fileKind), batch.id});
  return {200, Json{{"deleted", true}, {"id", str(batch.id)}}};
}

// Adds up all batches of the school by reading the rows of each one, so the work grows with the
// number of rows and not only of batches.
Reply summary(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  qint64 batches = 0, provisioned = 0, pending = 0, students = 0, total = 0;
  Json stages{{"uploaded", 0}, {"validated", 0}, {"approved", 0}, {"provisioned", 0},
              {"failed", 0},   {"skipped", 0},   {"rolled_back", 0}};
  for (const DeskRow &b : deskRows(s.db, school, batchKind)) {
    ++batches;
    const QString status = text(b.data, "status");
    // The same test as in runStep: a failed batch with a completion time was committed and still
    // has refused rows.
    if (status == u"committed"_s || (status == u"failed"_s && !text(b.data, "completed_at").isEmpty())) ++provisioned;
    if (status == u"uploaded"_s) ++pending;
    total += count(b.data, "total_rows");
    for (const DeskRow &row : rowsOf(s.db, school, b.id)) {
      const QString st = text(row.data, "status");
      // Row statuses are grouped for display: a corrected row waits for validation like an
      // uploaded one, and a staged row is shown as approved. A status outside the list adds to no
      // stage, though its row is still in total_rows.
      const char *key = st == u"uploaded"_s || st == u"corrected"_s ? "uploaded"
                        : st == u"validated"_s                     ? "validated"
                        : st == u"staged"_s                        ? "approved"
                        : st == u"provisioned"_s                   ? "provisioned"
                        : st == u"invalid"_s || st == u"failed"_s  ? "failed"
                        : st == u"skipped"_s                       ? "skipped"
                        : st == u"rolled_back"_s                   ? "rolled_back"
                                                                   : nullptr;
      if (key) stages[key] = stages[key].get<qint64>() + 1;
      if (st == u"provisioned"_s) ++students;
    }
  }
  return {200, Json{{"batches", batches},
                    {"batches_provisioned", provisioned},
                    {"batches_pending_validation", pending},
                    {"students", students},
                    {"total_rows", total},
                    {"rows", stages}}};
}

} // namespace

void addMigrationRoutes(Router &router, Service &s) {
  const QString base = u"/api/erp/migration/batches"_s;
  // the student list's "Import students" opens the migration; no page of the tree is its own
  const Rule pipeline = officePages("admission", {"/students"});
  // Each handler keeps a reference to the service, which must therefore outlive the router.
  router.add("GET", u"/api/erp/migration/summary"_s, pipeline, [&s](const Request &r) { return summary(s, r); });
  router.add("GET", base, pipeline, [&s](const Request &r) { return listBatches(s, r); });
  router.add("POST", base, pipeline, [&s](const Request &r) { return createBatch(s, r); });
  router.add("PATCH", base + u"/{}"_s, pipeline, [&s](const Request &r) { return rename(s, r); });
  router.add("DELETE", base + u"/{}"_s, pipeline, [&s](const Request &r) { return removeBatch(s, r); });
  router.add("GET", base + u"/{}/rows"_s, pipeline, [&s](const Request &r) { return listRows(s, r); });
  router.add("POST", base + u"/{}/rows"_s, pipeline, [&s](const Request &r) { return uploadRows(s, r); });
  router.add("PATCH", base + u"/{}/rows/{}"_s, pipeline, [&s](const Request &r) { return fixRow(s, r); });
  router.add("PUT", base + u"/{}/file"_s, pipeline, [&s](const Request &r) { return keepFile(s, r); });
  router.add("GET", base + u"/{}/file"_s, pipeline, [&s](const Request &r) { return fileOf(s, r); });
  router.add("GET", base + u"/{}/activity"_s, pipeline, [&s](const Request &r) { return activity(s, r); });
  router.add("GET", base + u"/{}/impact"_s, pipeline, [&s](const Request &r) { return impact(s, r); });
  // The second placeholder is the step's name. This pattern also fits a POST to a batch's rows,
  // which belongs to uploadRows; runStep knows no step of that name and would answer 404.
  router.add("POST", base + u"/{}/{}"_s, pipeline, [&s](const Request &r) { return runStep(s, r); });
}

void seedMigrationBatches(Db &db, const QString &school, const QString &uploader, const QDateTime &now) {
  struct Student {
    const char *name, *dob, *gender, *cls, *section, *father, *phone;
  };
  // a provisioned export of the old register, and a sheet of this year's joiners with two slips
  const Student oldRegister[] = {
      {"Aarav Menon", "2013-02-11", "Male", "Class 6", "A", "Suresh Menon", "9812345601"},
      {"Diya Kulkarni", "2013-07-30", "Female", "Class 6", "A", "Prakash Kulkarni", "9812345602"},
      {"Ishaan Reddy", "2012-11-05", "Male", "Class 7", "B", "Ravi Reddy", "9812345603"},
      {"Meher Gill", "2012-04-19", "Female", "Class 7", "B", "Harpreet Gill", "9812345604"},
      {"Rohan Das", "2011-09-23", "M", "Class 8", "A", "Anil Das", "9812345605"},
      {"Sara Thomas", "2011-01-14", "F", "Class 8", "A", "Jacob Thomas", "9812345606"},
  };
  // Two of the five are refused: Vihaan for the date's form, and Reyansh with two messages, for
  // the gender "Boy" and the short phone number. The batch ends validated with 5 rows and 2
  // errors, which gives the correction and retry steps something to work on.
  const Student joiners[] = {
      {"Kavya Nair", "2015-03-08", "Female", "Class 4", "A", "Manoj Nair", "9823456701"},
      {"Vihaan Joshi", "14/06/2015", "Male", "Class 4", "A", "Amit Joshi", "9823456702"},
      {"Anaya Iyer", "2015-10-21", "Female", "Class 4", "B", "Ganesh Iyer", "9823456703"},
      {"Reyansh Patil", "2015-12-02", "Boy", "Class 4", "B", "Sunil Patil", "98234"},
      {"Myra Sethi", "2014-05-17", "Female", "Class 5", "A", "Kunal Sethi", "9823456705"},
  };
  // Builds a batch with the same helpers the routes use, so the seeded rows get real validation
  // results. A provisioned batch goes from validated to provisioned directly, without the dedupe
  // and stage steps.
  auto addBatch = [&](const QString &name, const QString &file, const QDateTime &at, const auto &students, bool provisioned,
                      const QString &prefix) {
    const QString id = newId();
    Json batch{{"id", str(id)},          {"source_system", str(name)}, {"file_name", str(file)},
               {"has_file", true},       {"status", "uploaded"},       {"total_rows", 0},
               {"success_count", 0},     {"error_count", 0},           {"started_at", str(at.toString(Qt::ISODate))},
               {"completed_at", nullptr}, {"uploaded_by_name", str(uploader)}};
    insertDeskRow(db, school, batchKind, QString(), batch);
    QString csv = u"Name,DOB,Gender,Admission No,Class,Section,Father Name,Father Phone\n"_s;
    qint64 index = 0;
    for (const Student &st : students) {
      const QString name0 = QString::fromUtf8(st.name);
      // Must be worked out before index is raised in the insert below. The first student of the
      // old register gets MIG-OLD-101, the next MIG-OLD-102.
      const QString adm = prefix + QString::number(101 + index);
      // The raw values carry no session, so impactOf counts the provisioned ones as students of
      // the current year.
      Json raw{{"name", str(name0)},
               {"date_of_birth", st.dob},
               {"gender", st.gender},
               {"admission_no", str(adm)},
               {"class_name", st.cls},
               {"section_name", st.section},
               {"father_name", st.father},
               {"father_phone", st.phone},
               {"first_name", str(name0.section(u' ', 0, 0))},
               {"last_name", str(name0.section(u' ', 1))}};
      insertDeskRow(db, school, rowKind, id,
                    Json{{"id", str(newId())}, {"row_index", index++}, {"status", "uploaded"}, {"raw", raw},
                         {"validation_errors", Json::array()}, {"provisioning", Json::object()}});
      // The values are joined without quoting, so a student added to these lists must have no
      // comma in any field.
      csv += name0 + u',' + QString::fromUtf8(st.dob) + u',' + QString::fromUtf8(st.gender) + u',' + adm + u',' +
             QString::fromUtf8(st.cls) + u',' + QString::fromUtf8(st.section) + u',' + QString::fromUtf8(st.father) +
             u',' + QString::fromUtf8(st.phone) + u'\n';
    }
    insertDeskRow(db, school, fileKind, id,
                  Json{{"id", str(newId())}, {"file_name", str(file)}, {"data", str(QString::fromLatin1(csv.toUtf8().toBase64()))}});
    const QString when = at.toString(Qt::ISODate);
    note(db, school, id, u"uploaded"_s, uploader, QString::number(index) + u" rows mapped"_s, when);
    note(db, school, id, u"file_kept"_s, uploader, file, when);
    // A working copy of the batch just inserted. recount fills in its counts, and the status set
    // afterwards is stored by the save at the end.
    DeskRow row{id, batch};
    validateRows(db, school, id, {u"uploaded"_s}, false);
    recount(db, school, row);
    row.data["status"] = "validated";
    note(db, school, id, u"validated"_s, uploader, u"checked"_s, at.addSecs(600).toString(Qt::ISODate));
    if (provisioned) {
      // The rows are read again because validateRows changed the stored ones. All six of the old
      // register pass, so this batch is committed with 6 students and no errors.
      for (DeskRow r0 : rowsOf(db, school, id))
        if (text(r0.data, "status") == u"validated"_s) provision(db, school, r0);
      recount(db, school, row);
      row.data["status"] = "committed";
      row.data["completed_at"] = str(at.addSecs(3600).toString(Qt::ISODate));
      note(db, school, id, u"committed"_s, uploader, QString::number(count(row.data, "success_count")) + u" students"_s,
           at.addSecs(3600).toString(Qt::ISODate));
    }
    saveDeskRow(db, school, id, row.data);
  };
  // The old register is dated twenty days back and committed an hour after its start. It can be
  // rolled back, and must be before it can be deleted.
  addBatch(u"Old register 2024-25"_s, u"old-register.csv"_s, now.addDays(-20), oldRegister, true, u"MIG-OLD-"_s);
  addBatch(u"New joiners sheet"_s, u"new-joiners.csv"_s, now.addDays(-2), joiners, false, u"MIG-NEW-"_s);
}

} // namespace kavrel::standin
