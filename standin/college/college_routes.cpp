// The college core: the overview, batches, courses, class attendance, marks, results and the
// semester fee billing of a college, over the school's college document.
#include "college/college_store.h"
#include "home/bell.h"
#include "fees/fee_store.h"
#include "home/audit_trail.h"
#include "service/routes.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace college {

// A school's whole college is one JSON document in one row of this table. A handler that changes
// something calls load, edits the copy in memory and hands it to save, so a request refused before
// save leaves the stored row as it was. IF NOT EXISTS lets load, save and the route setup repeat
// this call without touching an existing table.
void ensureTable(Db &db) {
  db.run(u"CREATE TABLE IF NOT EXISTS college_state (school_id TEXT PRIMARY KEY, doc TEXT NOT NULL)"_s);
}

// Gives the document in a shape the rest of the code can index directly: a school without a row
// gets an empty object, and the lists and maps named below exist afterwards. What is filled in
// here lives in the returned copy and reaches the table only when a caller saves it.
Json load(Db &db, const QString &schoolId) {
  ensureTable(db);
  QSqlQuery q = db.run(u"SELECT doc FROM college_state WHERE school_id = ?"_s, {schoolId});
  Json doc = q.next() ? jsonColumn(q.value(0)) : Json::object();
  if (!doc.is_object()) doc = Json::object();
  // Const readers such as attendanceOf index these lists without checking, and indexing a const
  // document by an absent key is undefined in the JSON library. Keys outside the two loops (seq,
  // attendance_rule, progression_rule, fee_plan_batch) get no default here, so their readers test
  // for them first.
  for (const char *list : {"departments", "programmes", "batches", "students", "courses", "registrations", "classes", "invoices", "payments"})
    if (!doc.contains(list) || !doc[list].is_array()) doc[list] = Json::array();
  for (const char *map : {"marks", "results", "fee_plan"})
    if (!doc.contains(map) || !doc[map].is_object()) doc[map] = Json::object();
  // a login made later ("Create login", an admission with one) is held by the student's row of
  // the students table; the college's own pages find the student who signs in by it
  if (!doc["students"].empty())
    for (QSqlQuery l = db.run(u"SELECT id, user_id FROM students WHERE school_id = ? AND user_id IS NOT NULL"_s, {schoolId}); l.next();)
      if (Json *st = findById(doc["students"], l.value(0).toString()); st && text(*st, "user_id").isEmpty())
        (*st)["user_id"] = str(l.value(1).toString());
  return doc;
}

// Replaces the stored document whole instead of merging into it, so doc must be what load returned
// plus the changes; a document built from parts would drop the rest of the college.
void save(Db &db, const QString &schoolId, const Json &doc) {
  ensureTable(db);
  db.run(u"INSERT INTO college_state (school_id, doc) VALUES (?, ?) ON CONFLICT(school_id) DO UPDATE SET doc = excluded.doc"_s,
         {schoolId, jsonText(doc)});
}

// An absent key, a row that is not an object and an empty value all read as an empty string, so
// callers test isEmpty() and cannot tell these cases apart.
QString text(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  auto it = row.find(key);
  return it == row.end() ? QString() : valueText(*it);
}

// Falls back to 0 when the row is no object, the key is absent or the value gives no number.
// Callers for whom 0 is not acceptable check the range themselves, as saveClass does with slot and
// hours.
double number(const Json &row, const char *key) {
  if (!row.is_object()) return 0;
  auto it = row.find(key);
  return it == row.end() ? 0 : valueNumber(*it).value_or(0);
}

// Sums the semester invoices through the school's own FeeInvoice type, so billed, collected and
// owed come from the same methods that dues uses.
CollegeFees collegeFees(const Json &doc) {
  CollegeFees f;
  for (const Json &row : doc.value("invoices", Json::array())) {
    // what was paid stays collected; a cancelled invoice bills only that, as a school's
    const FeeInvoice i = semesterFeeInvoice(doc, row);
    f.billed += i.billed();
    f.collected += i.collected();
    f.outstanding += i.owed();
    // A cancelled invoice has already added its amounts above but is left out of the counts, so
    // paid and partial are shares of the invoices still standing.
    if (i.cancelled()) continue;
    ++f.invoices;
    // An invoice for 0 counts as paid, because its paid amount already reaches it; semesterStatus
    // treats that case the same way.
    if (i.paid >= i.amount) ++f.paid;
    else if (i.paid > 0) ++f.partial;
  }
  return f;
}

// Adds the student's own status to the batch test: one who left is off the roll even in a running
// batch, while a detained one stays on it.
bool onCollegeRoll(const Json &doc, const Json &student) {
  return text(student, "status") != u"left" && listedOnCollegeRoll(doc, student);
}

bool listedOnCollegeRoll(const Json &doc, const Json &student) {
  const QString batch = text(student, "batch_id");
  if (batch.isEmpty()) return true; // admitted, waiting for a batch
  const auto batches = doc.find("batches");
  // A batch id that matches no batch gives a null pointer and so takes the student off the roll,
  // unlike an empty batch id, which keeps them on it.
  const Json *b = batches != doc.end() ? findById(*batches, batch) : nullptr;
  return b && text(*b, "status") == u"active";
}

// The bool from onCollegeRoll is added as 0 or 1.
qint64 collegeStudents(const Json &doc) {
  qint64 n = 0;
  for (const Json &st : doc.value("students", Json::array())) n += onCollegeRoll(doc, st);
  return n;
}

// An empty optional means the school is not a college, which a caller can tell from a college with
// 0 students. The type is checked first so that other schools do not have their document loaded.
std::optional<qint64> collegeRoll(Db &db, const QString &schoolId) {
  if (db.scalar(u"SELECT institution_type FROM schools WHERE id = ?"_s, {schoolId}).toString() != u"college")
    return std::nullopt;
  return collegeStudents(load(db, schoolId));
}

QString semesterTitle(const Json &invoice) {
  return u"Semester "_s + text(invoice, "semester_no") + u" fees"_s;
}

// Derives the state from the amounts; of the stored status only "cancelled" is read, and it wins
// over whatever was paid. With an amount of 5000, paid 0 gives pending, 2000 gives partial and
// 5000 gives paid. Whether a pending one is overdue is added by invoiceStatus.
QString semesterStatus(const Json &invoice) {
  if (text(invoice, "status") == u"cancelled") return u"cancelled"_s;
  const double amount = number(invoice, "amount"), paid = number(invoice, "paid");
  return paid >= amount ? u"paid"_s : paid > 0 ? u"partial"_s : u"pending"_s;
}

// Works out one student's share of a plan: gross is the sum of the plan's lines, and concession is
// what the student's percentage takes off. billing and raise both call it, so the preview and the
// invoices agree.
SemesterBill semesterBill(const Json &student, const Json &plan) {
  SemesterBill b;
  for (const Json &line : plan) b.gross += number(line, "amount");
  const double share = number(student, "concession_percent");
  // The concession applies to the Tuition lines alone. Amount times percent is the concession in
  // hundredths, so rounding there and dividing by 100 keeps two decimals: 25000 at 12.5 percent is
  // 312500, which gives 3125.00.
  for (const Json &line : plan)
    if (text(line, "component") == u"Tuition") b.concession += std::round(number(line, "amount") * share) / 100.0;
  return b;
}

// Builds the fee lines of one semester from the programme's plan with the batch's own lines laid
// over it. The result is a copy, so merging leaves the stored plans alone. An empty array means
// that no fee is set.
Json semesterPlan(const Json &doc, const Json &batch, int sem) {
  const std::string key = str(text(batch, "programme_id") + u"|"_s + QString::number(sem));
  // Plans are keyed "programme|semester". Both contains tests are needed because doc is const and
  // cannot be indexed by a key it lacks.
  Json plan = doc.contains("fee_plan") && doc["fee_plan"].contains(key) ? doc["fee_plan"][key] : Json::array();
  // a batch's own amounts replace the programme's for those heads
  const std::string own = str(text(batch, "id") + u"|"_s + QString::number(sem));
  if (!doc.contains("fee_plan_batch") || !doc["fee_plan_batch"].contains(own)) return plan;
  for (const Json &line : doc["fee_plan_batch"][own]) {
    bool replaced = false;
    // Lines are matched by component and replaced whole, not just in their amount. With Tuition
    // 20000 and Library 500 in the programme, and Tuition 22000 and Hostel 3000 in the batch, the
    // plan becomes Tuition 22000, Library 500, Hostel 3000.
    for (Json &p : plan)
      if (text(p, "component") == text(line, "component")) {
        p = line;
        replaced = true;
      }
    // A head that the programme does not charge is added for this batch.
    if (!replaced) plan.push_back(line);
  }
  return plan;
}

// Returns a pointer into the list, or null when no row has the id; the first match wins. Adding to
// or erasing from that same list can move its rows, so the pointer must not be used after such a
// change.
Json *findById(Json &list, const QString &id) {
  for (Json &e : list)
    if (text(e, "id") == id) return &e;
  return nullptr;
}

const Json *findById(const Json &list, const QString &id) {
  for (const Json &e : list)
    if (text(e, "id") == id) return &e;
  return nullptr;
}

// One counter serves every prefix, so numbers are not repeated between kinds of record: from a
// fresh document the first ids could be dep-1001 and then prg-1002. The new count is part of doc
// and lasts only if the caller saves it.
QString nextDocId(Json &doc, const char *prefix) {
  const qint64 n = doc.value("seq", qint64(1000)) + 1;
  doc["seq"] = n;
  return QString::fromLatin1(prefix) + QString::number(n);
}

// Lays the college's stored settings over the defaults key by key, so a rule that stores only a
// minimum of 80 still has condonable_from 65.
Json attendanceRule(const Json &doc) {
  Json rule = Json{{"minimum", 75}, {"condonable_from", 65}, {"enforce", true}};
  if (doc.contains("attendance_rule") && doc["attendance_rule"].is_object())
    for (auto it = doc["attendance_rule"].begin(); it != doc["attendance_rule"].end(); ++it) rule[it.key()] = it.value();
  return rule;
}

// Adds up class hours, not classes, for one registration and judges the percentage against the
// attendance rule. The marks sheet, the class register and processResults all take the status from
// here, so a change in it also changes who is graded.
Json attendanceOf(const Json &doc, const QString &registrationId) {
  const Json *reg = findById(doc["registrations"], registrationId);
  double held = 0, attended = 0;
  if (reg)
    for (const Json &c : doc["classes"]) {
      if (text(c, "course_id") != text(*reg, "course_id") || text(c, "batch_id") != text(*reg, "batch_id")) continue;
      const Json &marks = c["marks"];
      auto it = marks.find(str(registrationId));
      // A class whose marks do not name this registration counts neither as held nor as attended,
      // so a student is not charged for hours they were not listed in.
      if (it == marks.end()) continue;
      held += number(c, "hours");
      const QString m = valueText(*it);
      // Duty counts as attendance. Another mark, such as absent, adds to the held hours alone.
      if (m == u"present" || m == u"duty") attended += number(c, "hours");
    }
  Json out = Json::object();
  out["attended"] = attended;
  out["held"] = held;
  // With no hours held there is no percentage to divide out, so the reply carries status "none"
  // and no percent key. Readers must allow for that, as marksSheet does with its null default.
  if (held <= 0) {
    out["status"] = "none";
    return out;
  }
  // Rounded to one decimal before it is compared, so the status agrees with the figure shown: 446
  // of 595 hours is 74.958, which becomes 75.0 and meets a minimum of 75.
  const double percent = std::round(attended * 1000.0 / held) / 10.0;
  out["percent"] = percent;
  const Json rule = attendanceRule(doc);
  const double minimum = number(rule, "minimum"), from = number(rule, "condonable_from");
  // With the default limits 75 and 65, a 75.0 is ok, 74.9 down to 65.0 is condonable, and 64.9 is
  // detained.
  out["status"] = percent >= minimum ? "ok" : percent >= from ? "condonable" : "detained";
  // A recorded reason lifts only a condonable shortage. Below condonable_from the status stays
  // detained whatever the registration says, and a student who is ok is not relabelled.
  if (reg && out["status"] == "condonable" && !text(*reg, "condoned_reason").isEmpty()) {
    out["status"] = "condoned";
    out["condoned_reason"] = (*reg)["condoned_reason"];
  }
  return out;
}

namespace {

struct Grade {
  const char *grade;
  double points;
};
// The first limit reached from the top decides, so the order of the lines matters. The caller
// passes a percentage already rounded to one decimal: 89.96 arrives as 90.0 and earns O, while
// 89.9 earns A+. Only F carries 0 points, which is how processResults tells a fail.
Grade gradeOf(double percent) {
  if (percent >= 90) return {"O", 10};
  if (percent >= 80) return {"A+", 9};
  if (percent >= 70) return {"A", 8};
  if (percent >= 60) return {"B+", 7};
  if (percent >= 55) return {"B", 6};
  if (percent >= 50) return {"C", 5};
  if (percent >= 40) return {"P", 4};
  return {"F", 0};
}

// The key of a batch's results for one semester. resultsCollege, publishResults and recordOf build
// the same "batch|semester" text themselves, so a change of its form has to be made there too.
QString resultKey(const QString &batch, int sem) { return batch + u"|"_s + QString::number(sem); }

} // namespace

// Works out one semester of one batch from registrations, marks and attendance, and writes one row
// per student into doc's results. It does not save; processResultsRoute does. The reply lists the
// courses that still lack marks, so the office can see why a result is incomplete.
Json processResults(Json &doc, const QString &batchId, int semester) {
  Json &bucket = doc["results"][str(resultKey(batchId, semester))];
  if (!bucket.is_object()) bucket = Json{{"rows", Json::object()}};
  Json missing = Json::array();
  int processed = 0, failed = 0;
  for (const Json &student : doc["students"]) {
    if (text(student, "batch_id") != batchId) continue;
    const QString sid = text(student, "id");
    Json courses = Json::array();
    double points = 0, credits = 0, registered = 0, earned = 0;
    bool any = false;
    for (const Json &reg : doc["registrations"]) {
      if (text(reg, "student_id") != sid || int(number(reg, "semester_no")) != semester) continue;
      const Json *course = findById(doc["courses"], text(reg, "course_id"));
      if (!course) continue;
      const QString rid = text(reg, "id");
      // A registration without marks gets an empty object, so each of the course's components then
      // shows up as a gap below.
      const Json &marks = doc["marks"].contains(str(rid)) ? doc["marks"][str(rid)] : Json::object();
      QStringList gaps;
      double total = 0, max = 0, internal = 0, external = 0;
      bool absentAll = true;
      for (const Json &comp : (*course)["components"]) {
        max += number(comp, "max_marks");
        auto it = marks.find(str(text(comp, "id")));
        // A component counts as entered when the student is marked absent or a mark is stored. A
        // mark of 0 is therefore an entry, and a null without the absent flag is a gap.
        const bool entered = it != marks.end() && ((*it)["absent"] == true || !(*it)["marks"].is_null());
        if (!entered) {
          gaps << text(comp, "name");
          continue;
        }
        // One component that was sat is enough to have the course graded; the "AB" result needs
        // absence throughout.
        if ((*it)["absent"] != true) absentAll = false;
        total += number(*it, "marks");
        (text(comp, "part") == u"internal" ? internal : external) += number(*it, "marks");
      }
      Json line = Json{{"code", (*course)["code"]}, {"course_id", (*course)["id"]}, {"title", (*course)["title"]},
                       {"credits", (*course)["credits"]}, {"attempt", reg.value("attempt", 1)}};
      const double cr = number(*course, "credits");
      // Registered credits are added before the gap check, so they include courses that are still
      // waiting for marks, whereas the credits used for the SGPA do not.
      registered += cr;
      // A course with a gap is listed without a "result" key. gradePoints and resultsCollege rely
      // on that absence to tell "not worked out yet" from "failed".
      if (!gaps.isEmpty()) {
        Json gap = Json::array();
        for (const QString &g : gaps) gap.push_back(str(g));
        missing.push_back(Json{{"student_id", str(sid)}, {"course", (*course)["code"]}, {"missing", gap}});
        courses.push_back(line);
        continue;
      }
      any = true;
      credits += cr; // the grade points are over the courses with a result
      // The sum of the marks over the sum of the maximum marks, to one decimal: 33 of 40 and 41 of
      // 60 is 74 of 100, so 74.0 and grade A.
      const double percent = max > 0 ? std::round(total * 1000.0 / max) / 10.0 : 0;
      const Json attendance = attendanceOf(doc, rid);
      Json result = Json::object();
      // Detention is tested before absence and marks, so a student short of attendance gets DT
      // however well they scored. A condoned shortage has another status and goes on to be graded.
      if (text(attendance, "status") == u"detained") {
        result = Json{{"grade", "DT"}, {"passed", false}, {"reason", "Detained for attendance"}, {"total", total}, {"percent", percent}};
      } else if (absentAll) {
        result = Json{{"grade", "AB"}, {"passed", false}, {"reason", "Absent"}, {"total", 0}, {"percent", 0}};
      } else {
        const Grade g = gradeOf(percent);
        result = Json{{"grade", g.grade}, {"passed", g.points > 0}, {"reason", ""}, {"total", total}, {"percent", percent},
                      {"grade_point", g.points}};
        points += g.points * cr;
      }
      result["internal"] = internal;
      result["external"] = external;
      // DT and AB results get a grade point of 0 here, because gradePoints takes a result without
      // this key as a sign that the row has no course points at all.
      if (!result.contains("grade_point")) result["grade_point"] = 0;
      // A failed course earns no credits, but its credits stay in the SGPA's divisor.
      if (result["passed"] == true) earned += cr;
      else ++failed;
      line["result"] = result;
      courses.push_back(line);
    }
    // A student for whom no course could be worked out gets no new row in this run, though their
    // gaps are still reported.
    if (!any) continue;
    ++processed;
    Json row = Json::object();
    row["courses"] = courses;
    // Credit-weighted mean to two decimals. A 4-credit A (8 points) and a 3-credit F give 32
    // points over 7 credits, so 4.57.
    row["sgpa"] = credits > 0 ? std::round(points * 100.0 / credits) / 100.0 : 0.0;
    row["credits_earned"] = earned;
    row["credits_registered"] = registered;
    row["graded_credits"] = credits;
    // Processing writes the row afresh as unpublished, so a semester processed again has to be
    // published again before publishedRecord shows its results.
    row["published"] = false;
    bucket["rows"][str(sid)] = row;
  }
  // The bucket counts the rows it holds, while the reply counts the students worked out in this
  // run; the two can differ after a repeated run.
  bucket["processed"] = int(bucket["rows"].size());
  return Json{{"processed", processed}, {"failed", failed}, {"missing_marks", missing}};
}

// The batch's students who have not left, detained ones included. The pointers lead into doc's
// student list and hold only while that list is not changed.
std::vector<const Json *> studying(const Json &doc, const QString &batchId) {
  std::vector<const Json *> out;
  for (const Json &s : doc["students"])
    if (text(s, "batch_id") == batchId && text(s, "status") != u"left") out.push_back(&s);
  return out;
}

// Leaves out the detained as well. Registration and billing use this list; results, dues and the
// class register use studying, so a detained student still appears there.
std::vector<const Json *> takingPart(const Json &doc, const QString &batchId) {
  std::vector<const Json *> out;
  for (const Json *s : studying(doc, batchId))
    if (text(*s, "status") != u"detained") out.push_back(s);
  return out;
}

// Pairs each studying student with their registration for the course, in the order of the student
// list. A student with two registrations, a first attempt and a retake, appears once for each.
// Registrations are matched by student, so the batch comes from the student's row and not from the
// registration's.
std::vector<std::pair<const Json *, const Json *>> registered(const Json &doc, const QString &courseId, const QString &batchId) {
  std::vector<std::pair<const Json *, const Json *>> out;
  for (const Json *s : studying(doc, batchId))
    for (const Json &reg : doc["registrations"])
      if (text(reg, "course_id") == courseId && text(reg, "student_id") == text(*s, "id")) out.emplace_back(s, &reg);
  return out;
}

} // namespace college

namespace {

using college::findById;
using college::number;
using college::registered;
using college::studying;
using college::text;

// Dereferences the user's school without a check, so it may be called only for a signed-in user
// who has one.
QString schoolCollege(const Request &r) { return *r.who().schoolId; }

// Absent, non-numeric and out-of-range values get the same refusal. The top of 40 is also the most
// semesters programmeOf accepts.
int semesterArg(const Request &r) {
  bool ok = false;
  const int k = r.arg(u"semester_no"_s).value_or(QString()).toInt(&ok);
  if (!ok || k < 1 || k > 40) invalid(422, u"semester_no must be a semester number."_s, u"invalid_field"_s, Json{{"field", "semester_no"}});
  return k;
}

const Json &batchOf(const Json &doc, const QString &id) {
  const Json *b = findById(doc["batches"], id);
  if (!b) fail(404, u"No such batch."_s);
  return *b;
}

Json studentHead(const Json &s) {
  return Json{{"name", s["name"]}, {"university_reg_no", s.value("university_reg_no", "")}, {"admission_no", s.value("admission_no", "")}};
}


Json courseRow(const Json &c) {
  // the seeded courses predate kinds, hours and pass marks: they read as the defaults
  Json row = Json{{"kind", "core"},       {"elective_group", nullptr}, {"branch_id", nullptr},  {"branch", ""},
                  {"department_id", nullptr}, {"credits", 4},           {"lecture_hours", 3},    {"tutorial_hours", 1},
                  {"practical_hours", 0},  {"internal_max", 40},       {"external_max", 60},    {"internal_pass", 0},
                  {"external_pass", 24},   {"total_pass_pct", 40},     {"active", true},        {"components", Json::array()}};
  // Defaults fill only keys that the stored course lacks. A key stored as null overrides its
  // default, so the reply shows null there.
  for (auto it = c.begin(); it != c.end(); ++it) row[it.key()] = it.value();
  // A component without a weightage is shown as worth its maximum marks. This changes the copy
  // being returned, not the stored course.
  for (Json &k : row["components"])
    if (k.is_object() && !k.contains("weightage")) k["weightage"] = k.value("max_marks", Json(0));
  return row;
}


const Json &courseOf(const Json &doc, const QString &id) {
  const Json *c = findById(doc["courses"], id);
  if (!c) fail(404, u"No such course."_s);
  return *c;
}

Reply overview(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  int active = 0, placed = 0, unassigned = 0;
  for (const Json &b : doc["batches"])
    if (text(b, "status") == u"active") ++active;
  // the students in batches are those of the running ones, as each batch's row counts them
  for (const Json &st : doc["students"]) {
    // A student on the roll either has a running batch or has none yet, so the two counts below
    // add up to what collegeStudents returns.
    if (!college::onCollegeRoll(doc, st)) continue;
    if (text(st, "batch_id").isEmpty()) ++unassigned;
    else ++placed;
  }
  return {200, Json{{"departments", doc["departments"].size()},
                    {"programmes", doc["programmes"].size()},
                    {"batches", active},
                    {"students", placed},
                    {"unassigned", unassigned}}};
}

// Lists running batches unless include_closed is exactly "true". The semester list is dropped from
// each row, and the student count comes from studying, so it includes detained students.
Reply batches(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  const bool all = r.arg(u"include_closed"_s).value_or(QString()) == u"true";
  const QString programme = r.arg(u"programme_id"_s).value_or(QString());
  Json out = Json::array();
  for (const Json &b : doc["batches"]) {
    if (!all && text(b, "status") != u"active") continue;
    if (!programme.isEmpty() && text(b, "programme_id") != programme) continue;
    Json row = b;
    row.erase("semesters");
    row["students"] = int(studying(doc, text(b, "id")).size());
    out.push_back(row);
  }
  return {200, out};
}

Reply departments(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  Json out = Json::array();
  for (const Json &d : doc["departments"]) {
    Json row = d;
    int n = 0;
    for (const Json &p : doc["programmes"])
      if (text(p, "department_id") == text(d, "id")) ++n;
    row["programmes"] = n;
    if (!row.contains("hod")) row["hod"] = nullptr;
    out.push_back(row);
  }
  return {200, out};
}

// Checks and shapes the body for both adding and saving. The returned row holds every editable
// field, so an optional field left out of a save is written as null instead of keeping its old
// value.
Json departmentOf(const Json &body) {
  const QString name = requiredText(body, "name").trimmed(), code = requiredText(body, "code").trimmed().toUpper();
  if (name.size() < 2) invalid(422, u"The department's name needs at least 2 characters."_s, u"invalid_field"_s, Json{{"field", "name"}});
  if (code.isEmpty()) invalid(422, u"code is required."_s, u"invalid_field"_s, Json{{"field", "code"}});
  return Json{{"name", str(name)},
              {"code", str(code)},
              {"hod_staff_id", body.value("hod_staff_id", Json())},
              {"description", body.value("description", Json())},
              {"active", optionalFlag(body, "active", true)}};
}

// A code the college keys its records by names one row among `rows` (those of one programme, or
// of the college): a second would make the marks, registrations and cards it keys ambiguous.
void refuseTakenCode(const Json &rows, const Json &row, const QString &ownId, const QString &sentence) {
  // The comparison ignores case, so "bca" clashes with "BCA". A save passes its own id so that a
  // row may keep its code; an add passes an empty id, as it has no row to exempt.
  for (const Json &other : rows)
    if (text(other, "id") != ownId &&
        text(other, "code").compare(text(row, "code"), Qt::CaseInsensitive) == 0)
      invalid(409, text(row, "code") + sentence, u"duplicate"_s, Json{{"field", "code"}});
}

Reply addDepartment(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  Json row = departmentOf(requiredObject(r.body));
  refuseTakenCode(doc["departments"], row, {}, u" is already the code of another department."_s);
  row["id"] = str(college::nextDocId(doc, "dep-"));
  doc["departments"].push_back(row);
  college::save(s.db, schoolCollege(r), doc);
  return {201, row};
}

Reply saveDepartment(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  Json *d = findById(doc["departments"], r.params[0]);
  if (!d) fail(404, u"No such department."_s);
  const Json row = departmentOf(requiredObject(r.body));
  refuseTakenCode(doc["departments"], row, r.params[0], u" is already the code of another department."_s);
  // Merged key by key so that the id, and whatever else the stored row holds beyond the form's
  // fields, survives the save.
  for (auto it = row.begin(); it != row.end(); ++it) (*d)[it.key()] = it.value();
  // Copied before save so the reply shows the merged row and not just the submitted fields.
  const Json out = *d;
  college::save(s.db, schoolCollege(r), doc);
  return {200, out};
}

// Each programme is returned with its department's name and with counts over its running batches.
// A department id that matches nothing gives a null name, not an error.
Reply programmes(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  Json out = Json::array();
  for (const Json &p : doc["programmes"]) {
    Json row = p;
    const Json *d = findById(doc["departments"], text(p, "department_id"));
    row["department"] = d ? (*d)["name"] : Json();
    int running = 0, students = 0;
    for (const Json &b : doc["batches"])
      if (text(b, "programme_id") == text(p, "id") && text(b, "status") == u"active") {
        ++running;
        students += int(studying(doc, text(b, "id")).size());
      }
    row["active_batches"] = running;
    row["students"] = students;
    out.push_back(row);
  }
  return {200, out};
}

// Absent and null both give an empty optional, leaving the caller to decide between a default and
// a refusal. A value such as 3.0 passes and 3.5 is refused, because it differs from its own floor.
std::optional<qint64> wholeMember(const Json &body, const char *key) {
  if (!body.contains(key) || body[key].is_null()) return std::nullopt;
  const std::optional<double> v = valueNumber(body[key]);
  if (!v || *v != std::floor(*v)) invalid(422, QString::fromLatin1(key) + u" must be a whole number."_s, u"invalid_field"_s, Json{{"field", key}});
  return qint64(*v);
}

Json programmeOf(const Json &body) {
  const QString name = requiredText(body, "name").trimmed(), code = requiredText(body, "code").trimmed().toUpper();
  if (name.size() < 2) invalid(422, u"The programme's name needs at least 2 characters."_s, u"invalid_field"_s, Json{{"field", "name"}});
  if (code.isEmpty()) invalid(422, u"code is required."_s, u"invalid_field"_s, Json{{"field", "code"}});
  // An absent duration becomes 0 and falls to the range check below, so it needs no message of its
  // own. The number of semesters is handled the same way.
  const qint64 years = wholeMember(body, "duration_years").value_or(0);
  if (years < 1 || years > 10) invalid(422, u"The duration must be 1 to 10 years."_s, u"invalid_field"_s, Json{{"field", "duration_years"}});
  const qint64 sems = wholeMember(body, "total_semesters").value_or(0);
  // A programme needs at least one semester a year: with 3 years, 3 to 40 semesters are accepted
  // and 2 are refused. openBatch makes one row per semester from this number.
  if (sems < years || sems > 40) invalid(422, u"The number of semesters must be at least the years, and at most 40."_s, u"invalid_field"_s, Json{{"field", "total_semesters"}});
  const std::optional<qint64> intake = wholeMember(body, "intake");
  if (intake && *intake < 0) invalid(422, u"intake cannot be negative."_s, u"invalid_field"_s, Json{{"field", "intake"}});
  return Json{{"name", str(name)}, {"code", str(code)}, {"department_id", body.value("department_id", Json())},
              {"level", body.value("level", "ug")}, {"degree", body.value("degree", Json())}, {"duration_years", years},
              {"total_semesters", sems}, {"intake", intake ? Json(*intake) : Json()}, {"regulation", body.value("regulation", Json())},
              {"active", optionalFlag(body, "active", true)}};
}

Json branchOf(const Json &body) {
  const QString name = requiredText(body, "name").trimmed(), code = requiredText(body, "code").trimmed().toUpper();
  if (name.isEmpty() || code.isEmpty()) invalid(422, u"name and code are required."_s, u"invalid_field"_s);
  const std::optional<qint64> intake = wholeMember(body, "intake");
  if (intake && *intake < 0) invalid(422, u"intake cannot be negative."_s, u"invalid_field"_s, Json{{"field", "intake"}});
  return Json{{"name", str(name)}, {"code", str(code)}, {"intake", intake ? Json(*intake) : Json()}, {"active", optionalFlag(body, "active", true)}};
}

Reply addProgramme(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  Json row = programmeOf(requiredObject(r.body));
  refuseTakenCode(doc["programmes"], row, {}, u" is already the code of another programme."_s);
  row["id"] = str(college::nextDocId(doc, "prg-"));
  // The empty list is stored at once because addBranch, saveBranch and courseOfBody walk
  // "branches" without testing for it.
  row["branches"] = Json::array();
  doc["programmes"].push_back(row);
  college::save(s.db, schoolCollege(r), doc);
  return {201, row};
}

Reply saveProgramme(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  Json *p = findById(doc["programmes"], r.params[0]);
  if (!p) fail(404, u"No such programme."_s);
  const Json row = programmeOf(requiredObject(r.body));
  refuseTakenCode(doc["programmes"], row, r.params[0], u" is already the code of another programme."_s);
  // The merge leaves the id and the branches alone, since programmeOf returns neither.
  for (auto it = row.begin(); it != row.end(); ++it) (*p)[it.key()] = it.value();
  const Json out = *p;
  college::save(s.db, schoolCollege(r), doc);
  return {200, out};
}

Reply addBranch(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  // The number is drawn before the programme is looked up, so the counter is not written while a
  // pointer into doc is in use. If the programme is not found, the drawn number is simply not
  // saved.
  const QString id = college::nextDocId(doc, "brn-");
  Json *p = findById(doc["programmes"], r.params[0]);
  if (!p) fail(404, u"No such programme."_s);
  Json row = branchOf(requiredObject(r.body));
  refuseTakenCode((*p)["branches"], row, {}, u" is already the code of another branch of this programme."_s);
  row["id"] = str(id);
  (*p)["branches"].push_back(row);
  college::save(s.db, schoolCollege(r), doc);
  return {201, row};
}

Reply saveBranch(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  const Json row = branchOf(requiredObject(r.body));
  // The path carries only the branch's id, so each programme is searched for it. The code then has
  // to be unique within the programme that holds the branch, not across the college.
  for (Json &p : doc["programmes"])
    if (Json *b = findById(p["branches"], r.params[0])) {
      refuseTakenCode(p["branches"], row, r.params[0],
                      u" is already the code of another branch of this programme."_s);
      for (auto it = row.begin(); it != row.end(); ++it) (*b)[it.key()] = it.value();
      const Json out = *b;
      college::save(s.db, schoolCollege(r), doc);
      return {200, out};
    }
  fail(404, u"No such branch."_s);
}

// Creates a batch with its whole calendar of semesters and works out from today's date which one
// it is in, so a batch begun years ago opens in the right semester.
Reply openBatch(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  const Json &body = requiredObject(r.body);
  const Json *programme = findById(doc["programmes"], requiredText(body, "programme_id"));
  if (!programme || (*programme).value("active", true) == false)
    invalid(422, u"Choose a programme that is offered."_s, u"invalid_field"_s, Json{{"field", "programme_id"}});
  // Copied because doc is changed further down, by the id counter and the new batch, while the
  // programme's values are still needed.
  const Json p = *programme;
  const std::optional<double> year = body.contains("start_year") ? valueNumber(body["start_year"]) : std::nullopt;
  if (!year || *year != std::floor(*year) || *year < 1990 || *year > 2100)
    invalid(422, u"The start year must be a year from 1990 to 2100."_s, u"invalid_field"_s, Json{{"field", "start_year"}});
  // At least one semester is made even when the programme's total reads as 0, so the batch has a
  // current semester to point to.
  const int intake = int(*year), total = std::max(1, int(number(p, "total_semesters")));
  const int years = int(number(p, "duration_years"));
  QString name = optionalText(body, "name").value_or(QString()).trimmed();
  // A blank name is made from the code and the years: BSC with start year 2024 and 3 years gives
  // "BSC 2024–27".
  if (name.isEmpty()) name = text(p, "code") + u" "_s + QString::number(intake) + u"–"_s + QString::number((intake + years) % 100);
  const QString id = college::nextDocId(doc, "bat-");
  const QDate today = QDate::currentDate();
  int current = 1;
  Json sems = Json::array();
  for (int k = 1; k <= total; ++k) {
    // Semesters start six months apart from 1 July: the first on 1 July, the second on 1 January
    // of the next year. An end date is five months on less a day, so 30 November and 31 May.
    const QDate start = QDate(intake, 7, 1).addMonths(6 * (k - 1));
    // Starts rise with k, so the last one not after today wins. In December, after the first
    // semester's end date, the current one is still 1; before the batch begins it is 1 as well,
    // and after the last start it stays at the last semester.
    if (start <= today) current = k;
    sems.push_back(Json{{"id", str(id + u"-s"_s + QString::number(k))}, {"number", k}, {"term", k % 2 ? "odd" : "even"},
                        {"start_date", str(start.toString(Qt::ISODate))},
                        {"end_date", str(start.addMonths(5).addDays(-1).toString(Qt::ISODate))}});
  }
  // A second pass, because the current semester is known only once all the start dates have been
  // compared with today.
  for (Json &sm : sems) {
    const int k = int(number(sm, "number"));
    sm["status"] = k < current ? "completed" : k == current ? "current" : "upcoming";
  }
  Json batch = Json{{"id", str(id)}, {"name", str(name)}, {"programme", p["name"]}, {"programme_id", p["id"]},
                    {"start_year", intake}, {"end_year", intake + years}, {"status", "active"},
                    {"current_semester", current}, {"total_semesters", total}, {"semesters", sems}};
  doc["batches"].push_back(batch);
  college::save(s.db, schoolCollege(r), doc);
  // Added after the batch was stored, so the empty list is part of the reply and not of the
  // document.
  batch["students"] = Json::array();
  return {201, batch};
}

Reply courses(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  const QString programme = r.arg(u"programme_id"_s).value_or(QString());
  const std::optional<QString> sem = r.arg(u"semester_no"_s);
  Json out = Json::array();
  for (const Json &c : doc["courses"]) {
    if (!programme.isEmpty() && text(c, "programme_id") != programme) continue;
    // The semester is compared as text with what the query holds, so a value that is no number
    // matches no course instead of being refused.
    if (sem && text(c, "semester_no") != *sem) continue;
    out.push_back(courseRow(c));
  }
  return {200, out};
}

// Checks and shapes the fields shared by adding and saving a course. It returns neither id nor
// components: addCourse adds them, and saveCourse leaves the stored ones in place.
Json courseOfBody(const Json &doc, const Json &body) {
  const QString code = requiredText(body, "code").trimmed().toUpper(), title = requiredText(body, "title").trimmed();
  if (code.isEmpty()) invalid(422, u"code is required."_s, u"invalid_field"_s, Json{{"field", "code"}});
  if (title.size() < 2) invalid(422, u"The course title needs at least 2 characters."_s, u"invalid_field"_s, Json{{"field", "title"}});
  const Json *programme = findById(doc["programmes"], requiredText(body, "programme_id"));
  if (!programme) fail(404, u"No such programme."_s);
  const qint64 sem = wholeMember(body, "semester_no").value_or(0);
  // The semester has to lie within the chosen programme: with 6 semesters, 1 to 6 pass and 7 is
  // refused. An absent value became 0 above and is refused too.
  if (sem < 1 || sem > qint64(number(*programme, "total_semesters")))
    invalid(422, u"semester_no is outside the programme."_s, u"invalid_field"_s, Json{{"field", "semester_no"}});
  Json row = Json{{"programme_id", (*programme)["id"]}, {"semester_no", sem}, {"code", str(code)}, {"title", str(title)}};
  for (const char *k : {"kind", "elective_group", "branch_id", "department_id", "active"}) row[k] = body.value(k, Json());
  // These two may be fractions, so they go through number; the counts in the next loop have to be
  // whole and go through wholeMember.
  for (const char *k : {"credits", "total_pass_pct"}) {
    const double v = number(body, k);
    if (v < 0) invalid(422, QString::fromLatin1(k) + u" cannot be negative."_s, u"invalid_field"_s, Json{{"field", k}});
    row[k] = v;
  }
  for (const char *k : {"lecture_hours", "tutorial_hours", "practical_hours", "internal_max", "external_max", "internal_pass", "external_pass"}) {
    const qint64 v = wholeMember(body, k).value_or(0);
    if (v < 0) invalid(422, QString::fromLatin1(k) + u" cannot be negative."_s, u"invalid_field"_s, Json{{"field", k}});
    row[k] = v;
  }
  QString branch;
  // The branch's code is looked up from its id and stored beside it. An id that belongs to no
  // branch of this programme leaves the code blank.
  for (const Json &b : (*programme)["branches"])
    if (text(b, "id") == text(row, "branch_id") && !text(row, "branch_id").isEmpty()) branch = text(b, "code");
  row["branch"] = str(branch);
  // An absent flag was stored as null in the loop above; here it becomes true, so a course is
  // offered unless the body says otherwise.
  if (row["active"].is_null()) row["active"] = true;
  return row;
}

// A course code is one course of its programme, whichever semester holds it: a student's
// registrations, marks and grade card are keyed by it.
void refuseTakenCourseCode(const Json &doc, const Json &row, const QString &ownId) {
  // The clash is looked for among the courses of this programme alone, so two programmes may use
  // the same code.
  Json same = Json::array();
  for (const Json &c : doc["courses"])
    if (text(c, "programme_id") == text(row, "programme_id")) same.push_back(c);
  refuseTakenCode(same, row, ownId, u" is already a course of this programme."_s);
}

Reply addCourse(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  Json row = courseOfBody(doc, requiredObject(r.body));
  refuseTakenCourseCode(doc, row, {});
  // The component ids are made from the course's id, as in crs-1005-int and crs-1005-ext. Marks
  // are stored under component ids, which is why these are fixed when the course is created.
  const QString id = college::nextDocId(doc, "crs-");
  row["id"] = str(id);
  // a new course starts with one internal and one end-semester component
  row["components"] = Json::array({Json{{"id", str(id + u"-int"_s)}, {"name", "Internal"}, {"part", "internal"},
                                        {"max_marks", row["internal_max"]}, {"weightage", row["internal_max"]}},
                                   Json{{"id", str(id + u"-ext"_s)}, {"name", "End semester"}, {"part", "external"},
                                        {"max_marks", row["external_max"]}, {"weightage", row["external_max"]}}});
  doc["courses"].push_back(row);
  college::save(s.db, schoolCollege(r), doc);
  return {201, courseRow(row)};
}

Reply saveCourse(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  Json *c = findById(doc["courses"], r.params[0]);
  if (!c) fail(404, u"No such course."_s);
  const Json row = courseOfBody(doc, requiredObject(r.body));
  refuseTakenCourseCode(doc, row, r.params[0]);
  // The course keeps its id and its components here; changing the components is the work of
  // saveComponents.
  for (auto it = row.begin(); it != row.end(); ++it) (*c)[it.key()] = it.value();
  const Json out = courseRow(*c);
  college::save(s.db, schoolCollege(r), doc);
  return {200, out};
}

// --- registration

// a dropped registration is removed; one kept with another status is not held
bool live(const Json &reg) { return text(reg, "status").isEmpty() || text(reg, "status") == u"registered"; }

// Lays the courses of one semester against the batch's students, showing which registration each
// student holds. registerBatchRoute takes its list of courses from the same sheet, so what is
// shown is what gets registered.
Json registrationSheet(const Json &doc, const QString &batchId, qint64 sem) {
  const Json &batch = batchOf(doc, batchId);
  Json courses = Json::array();
  for (const Json &c : doc["courses"])
    if (text(c, "programme_id") == text(batch, "programme_id") && qint64(number(c, "semester_no")) == sem) courses.push_back(courseRow(c));
  Json students = Json::array();
  for (const Json *st : college::takingPart(doc, batchId)) {
    Json row = studentHead(*st);
    row["student_id"] = (*st)["id"];
    row["branch"] = st->value("branch", "");
    Json regs = Json::object();
    for (const Json &reg : doc["registrations"]) {
      if (text(reg, "student_id") != text(*st, "id") || !live(reg)) continue;
      // Looked up in this sheet's courses, not in the whole college, so registrations for other
      // semesters or programmes drop out.
      const Json *c = findById(courses, text(reg, "course_id"));
      if (!c) continue;
      const auto marks = doc["marks"].find(str(text(reg, "id")));
      // Keyed by course, so if a student holds two live registrations for one, the later in the
      // list is shown. Retakes are appended, so that is the newer attempt.
      regs[str(text(reg, "course_id"))] = Json{{"id", reg["id"]}, {"status", "registered"},
                                               {"kind", reg.value("backlog", false) == Json(true) ? "backlog" : "regular"},
                                               {"attempt", reg.value("attempt", 1)},
                                               {"has_marks", marks != doc["marks"].end() && !marks->empty()}};
    }
    row["registrations"] = regs;
    students.push_back(row);
  }
  return Json{{"batch", batch["name"]}, {"semester_no", sem}, {"courses", courses}, {"students", students}};
}

Reply batchRegistrations(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  bool ok = false;
  const int sem = r.arg(u"semester_no"_s).value_or(QString()).toInt(&ok);
  if (!ok || sem < 1) invalid(422, u"semester_no is required."_s, u"invalid_field"_s, Json{{"field", "semester_no"}});
  return {200, registrationSheet(doc, r.params[0], sem)};
}

// Registrations that are not live do not count as held, so the course can be registered again. A
// live one counts whatever its attempt number is.
bool holds(const Json &doc, const QString &studentId, const QString &courseId) {
  for (const Json &reg : doc["registrations"])
    if (text(reg, "student_id") == studentId && text(reg, "course_id") == courseId && live(reg)) return true;
  return false;
}

// Registers the batch's students for the semester's courses that are not a matter of choice.
// Courses already held are passed over, so running it again adds only what is new, such as for a
// student who joined the batch later.
Reply registerBatchRoute(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  const qint64 sem = wholeMember(requiredObject(r.body), "semester_no").value_or(0);
  if (sem < 1) invalid(422, u"semester_no is required."_s, u"invalid_field"_s, Json{{"field", "semester_no"}});
  // The sheet is a copy, so its course list stays put while registrations are added to doc.
  const Json sheet = registrationSheet(doc, r.params[0], sem);
  int made = 0, students = 0;
  for (const Json *st : college::takingPart(doc, r.params[0])) {
    ++students;
    for (const Json &c : sheet["courses"]) {
      // Electives wait for chooseElectiveRoute, and courses no longer offered are left out.
      if (text(c, "kind") == u"elective" || c.value("active", true) == Json(false) || holds(doc, text(*st, "id"), text(c, "id"))) continue;
      doc["registrations"].push_back(Json{{"id", str(college::nextDocId(doc, "reg-"))}, {"student_id", (*st)["id"]}, {"course_id", c["id"]},
                                          {"batch_id", str(r.params[0])}, {"semester_no", sem}, {"attempt", 1}});
      ++made;
    }
  }
  college::save(s.db, schoolCollege(r), doc);
  return {201, Json{{"registrations", made}, {"students", students}}};
}

Reply chooseElectiveRoute(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  const Json &body = requiredObject(r.body);
  const QString sid = requiredText(body, "student_id"), cid = requiredText(body, "course_id");
  const Json *st = findById(doc["students"], sid);
  if (!st) fail(404, u"No such student."_s);
  // Refused here because this route names a single student; the batch route leaves detained
  // students out through takingPart.
  if (text(*st, "status") == u"detained")
    invalid(409, text(*st, "name") + u" is detained: registration opens again once reinstated."_s, u"detained"_s);
  const Json &c = courseOf(doc, cid);
  // One elective per group and semester: a live registration for another course with the same
  // group and semester blocks the choice. Courses of other kinds skip this test and face only the
  // duplicate check below.
  if (text(c, "kind") == u"elective")
    for (const Json &reg : doc["registrations"]) {
      const Json *other = findById(doc["courses"], text(reg, "course_id"));
      if (other && text(reg, "student_id") == sid && live(reg) && text(*other, "kind") == u"elective" &&
          text(*other, "elective_group") == text(c, "elective_group") && text(*other, "semester_no") == text(c, "semester_no"))
        invalid(409, u"The student already holds a course of this group."_s, u"group_taken"_s);
    }
  if (holds(doc, sid, cid)) invalid(409, u"The student is already registered for this course."_s, u"already_registered"_s);
  doc["registrations"].push_back(Json{{"id", str(college::nextDocId(doc, "reg-"))}, {"student_id", str(sid)}, {"course_id", str(cid)},
                                      {"batch_id", (*st)["batch_id"]}, {"semester_no", c["semester_no"]}, {"attempt", 1}});
  college::save(s.db, schoolCollege(r), doc);
  return {201, Json::object()};
}

Reply dropRegistration(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  Json *reg = findById(doc["registrations"], r.params[0]);
  // A registration that exists but is not live gets the same answer as an unknown one, so dropping
  // twice gives 404 the second time.
  if (!reg || !live(*reg)) fail(404, u"No such registration."_s);
  const auto marks = doc["marks"].find(str(r.params[0]));
  // Only recorded marks block the drop. saveMarks leaves an empty object once the last mark is
  // cleared, and an empty object does not count.
  if (marks != doc["marks"].end() && !marks->empty())
    invalid(409, u"Marks are recorded against this registration."_s, u"has_marks"_s);
  // a registration without marks leaves no trace: the marks, results and grade card never saw it
  Json &regs = doc["registrations"];
  // Erasing invalidates the iterator, so the loop stops at once; the ids are taken as unique.
  for (auto it = regs.begin(); it != regs.end(); ++it)
    if (text(*it, "id") == r.params[0]) {
      regs.erase(it);
      break;
    }
  college::save(s.db, schoolCollege(r), doc);
  return {200, Json::object()};
}

// Replaces the course's component list with the one sent. The entries are checked while a separate
// list is built, so a refusal halfway leaves the course as it was.
Reply saveComponents(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  Json *c = findById(doc["courses"], r.params[0]);
  if (!c) fail(404, u"No such course."_s);
  const Json &body = requiredObject(r.body);
  if (!body.contains("components") || !body["components"].is_array()) invalid(422, u"components must be a list."_s, u"invalid_field"_s);
  Json list = Json::array();
  for (const Json &e : body["components"]) {
    if (!e.is_object() || text(e, "name").trimmed().isEmpty()) invalid(422, u"Every component needs a name."_s, u"invalid_field"_s);
    const QString part = text(e, "part");
    if (part != u"internal" && part != u"external") invalid(422, u"part must be internal or external."_s, u"invalid_field"_s);
    if (number(e, "max_marks") <= 0 || number(e, "weightage") < 0)
      invalid(422, u"A component's marks must be above 0 and its worth not negative."_s, u"invalid_field"_s);
    // An id sent back is kept, since stored marks are found by component id; a changed id would
    // make processResults report those marks as gaps. Only a new component without an id gets a
    // fresh one.
    QString id = text(e, "id");
    if (id.isEmpty()) id = college::nextDocId(doc, "cmp-");
    list.push_back(Json{{"id", str(id)}, {"name", str(text(e, "name").trimmed())}, {"part", str(part)},
                        {"max_marks", e["max_marks"]}, {"weightage", e["weightage"]}});
  }
  (*c)["components"] = list;
  const Json out = courseRow(*c);
  college::save(s.db, schoolCollege(r), doc);
  return {200, out};
}

// Reduces a class to its counts for the list and for saveClass's reply. A mark outside the three
// known words is counted in none of them.
Json classRow(const Json &c) {
  int present = 0, duty = 0, absent = 0;
  for (auto it = c["marks"].begin(); it != c["marks"].end(); ++it) {
    const QString m = valueText(*it);
    if (m == u"present") ++present;
    else if (m == u"duty") ++duty;
    else if (m == u"absent") ++absent;
  }
  return Json{{"id", c["id"]},          {"held_on", c["held_on"]}, {"slot", c["slot"]},   {"hours", c["hours"]},
              {"topic", c["topic"]},    {"present", present},      {"duty", duty},        {"absent", absent}};
}

Reply classes(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  courseOf(doc, r.params[0]);
  const QString batch = r.arg(u"batch_id"_s).value_or(QString());
  std::vector<Json> rows;
  for (const Json &c : doc["classes"])
    if (text(c, "course_id") == r.params[0] && text(c, "batch_id") == batch) rows.push_back(classRow(c));
  // Newest day first, and within a day by rising slot. The days are compared as text, which gives
  // calendar order because they are stored as year, month, day.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
    const QString da = text(a, "held_on"), db = text(b, "held_on");
    return da != db ? da > db : number(a, "slot") < number(b, "slot");
  });
  return {200, Json(rows)};
}

// Lists the batch's students with their attendance so far and, when class_id names a stored class,
// the mark each got in it. Without such a class the status is blank and the reply has no "class"
// key, which is the form for a new hour.
Reply classRegister(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  const Json &course = courseOf(doc, r.params[0]);
  const QString batch = r.arg(u"batch_id"_s).value_or(QString());
  const Json *cls = nullptr;
  if (const auto id = r.arg(u"class_id"_s)) cls = findById(doc["classes"], *id);
  Json students = Json::array();
  for (const auto &[st, reg] : registered(doc, r.params[0], batch)) {
    Json row = studentHead(*st);
    row["registration_id"] = (*reg)["id"];
    // A student registered after the class was saved is not in its marks and shows a blank status,
    // not an absence.
    row["status"] = cls && (*cls)["marks"].contains(str(text(*reg, "id"))) ? (*cls)["marks"][str(text(*reg, "id"))] : Json("");
    row["attendance"] = college::attendanceOf(doc, text(*reg, "id"));
    students.push_back(row);
  }
  Json out = Json{{"course", courseRow(course)}, {"students", students}};
  if (cls) out["class"] = Json{{"hours", (*cls)["hours"]}, {"topic", (*cls)["topic"]}};
  return {200, out};
}

// A batch that has left the running list (a graduated one) keeps its attendance as it closed:
// its class hours are neither added, corrected nor removed.
void refuseClosedBatch(const Json &batch) {
  // Any status other than active closes the hours. The batch is the row itself, so callers resolve
  // the id first.
  if (text(batch, "status") != u"active")
    invalid(409, text(batch, "name") + u" is no longer running: its class hours are closed."_s, u"not_running"_s);
}

// Stores the marks of one class hour. A class is identified by course, batch, day and slot, so
// sending the same four again corrects the stored one instead of adding a second. The checks come
// before doc is touched.
Reply saveClass(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  courseOf(doc, r.params[0]);
  const Json &body = requiredObject(r.body);
  const QString batch = requiredText(body, "batch_id");
  refuseClosedBatch(batchOf(doc, batch));
  const QString day = requiredText(body, "held_on");
  const QDate date = QDate::fromString(day, Qt::ISODate);
  // Today is accepted and tomorrow refused, so attendance cannot be entered ahead of the class.
  if (!date.isValid() || date > QDate::currentDate())
    invalid(422, u"held_on must be a day that has come."_s, u"invalid_field"_s, Json{{"field", "held_on"}});
  const int slot = int(number(body, "slot")), hours = int(number(body, "hours"));
  if (slot < 1 || slot > 6) invalid(422, u"The slot must be 1 to 6."_s, u"invalid_field"_s, Json{{"field", "slot"}});
  if (hours < 1 || hours > 4) invalid(422, u"The hours must be 1 to 4."_s, u"invalid_field"_s, Json{{"field", "hours"}});
  Json marks = Json::object();
  // a class marks the students of its own batch, as its register lists them
  QSet<QString> ofBatch;
  // Built once from the same list that classRegister shows, so each mark is tested by a quick
  // lookup.
  for (const auto &[st, reg] : registered(doc, r.params[0], batch)) ofBatch.insert(text(*reg, "id"));
  for (const Json &m : body.value("marks", Json::array())) {
    const QString status = text(m, "status");
    if (status != u"present" && status != u"absent" && status != u"duty")
      invalid(422, u"A mark must be present, absent or duty."_s, u"invalid_field"_s, Json{{"field", "marks"}});
    // Tested apart from the batch so the two refusals differ: a registration for another course
    // here, a student of another batch below.
    const Json *reg = findById(doc["registrations"], text(m, "registration_id"));
    if (!reg || text(*reg, "course_id") != r.params[0]) invalid(422, u"A mark names no registration of this course."_s, u"invalid_field"_s);
    if (!ofBatch.contains(text(m, "registration_id")))
      invalid(422, u"A mark names a student who is not in this class's batch."_s, u"invalid_field"_s, Json{{"field", "marks"}});
    // Stored by registration id; when an id is sent twice, the last mark wins.
    marks[str(text(m, "registration_id"))] = str(status);
  }
  Json *found = nullptr;
  for (Json &c : doc["classes"])
    if (text(c, "course_id") == r.params[0] && text(c, "batch_id") == batch && text(c, "held_on") == day &&
        int(number(c, "slot")) == slot)
      found = &c;
  // A new class gets its identifying fields here. The hours, topic and marks are set below for new
  // and existing classes alike.
  if (!found) {
    doc["classes"].push_back(Json{{"id", str(college::nextDocId(doc, "cls"))}, {"course_id", str(r.params[0])}, {"batch_id", str(batch)},
                                  {"held_on", str(day)}, {"slot", slot}});
    found = &doc["classes"].back();
  }
  (*found)["hours"] = hours;
  (*found)["topic"] = body.contains("topic") ? body["topic"] : Json();
  // The previous marks are read before they are overwritten, because keepLates is given both the
  // updated class and the earlier marks.
  const Json before = found->value("marks", Json::object());
  (*found)["marks"] = marks;
  college::keepLates(*found, before);
  const Json row = classRow(*found);
  college::save(s.db, schoolCollege(r), doc);
  return {200, Json{{"present", row["present"]}, {"duty", row["duty"]}, {"absent", row["absent"]}}};
}

Reply removeClass(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  Json &list = doc["classes"];
  for (auto it = list.begin(); it != list.end(); ++it)
    if (text(*it, "id") == r.params[0]) {
      // A class whose batch no longer exists has nothing to close it and can be removed; otherwise
      // the batch has to be running. The test comes before the erase, so a refusal changes
      // nothing.
      if (const Json *b = findById(doc["batches"], text(*it, "batch_id"))) refuseClosedBatch(*b);
      list.erase(it);
      college::save(s.db, schoolCollege(r), doc);
      return {204, Json()};
    }
  fail(404, u"No such class."_s);
}

Reply marksSheet(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  const Json &course = courseOf(doc, r.params[0]);
  const QString batch = r.arg(u"batch_id"_s).value_or(QString());
  Json students = Json::array();
  for (const auto &[st, reg] : registered(doc, r.params[0], batch)) {
    const QString rid = text(*reg, "id");
    Json row = studentHead(*st);
    row["registration_id"] = (*reg)["id"];
    row["attempt"] = (*reg).value("attempt", 1);
    const Json att = college::attendanceOf(doc, rid);
    // Blocked follows the same status that makes processResults give DT. The percentage is null as
    // long as no hours have been held.
    row["attendance"] = Json{{"blocked", text(att, "status") == u"detained"}, {"percent", att.value("percent", Json())}};
    row["marks"] = doc["marks"].contains(str(rid)) ? doc["marks"][str(rid)] : Json::object();
    students.push_back(row);
  }
  return {200, Json{{"course", courseRow(course)}, {"students", students}}};
}

// Stores a sheet of marks in two passes: the first refuses the whole request if one entry is
// wrong, the second writes. An entry can set a mark, record an absence or clear what was stored.
Reply saveMarks(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  const Json course = courseOf(doc, r.params[0]);
  const Json &body = requiredObject(r.body);
  const Json entries = body.value("entries", Json::array());
  if (!entries.is_array()) invalid(422, u"entries must be a list."_s, u"invalid_field"_s, Json{{"field", "entries"}});
  int saved = 0, cleared = 0;
  // A copy taken before the changes, so that the audit entry at the end depends on whether the
  // marks really changed.
  const Json marksBefore = doc.value("marks", Json::object());
  // every entry is checked before anything is stored
  for (const Json &e : entries) {
    const Json *reg = findById(doc["registrations"], text(e, "registration_id"));
    if (!reg || text(*reg, "course_id") != r.params[0]) invalid(422, u"An entry names no registration of this course."_s, u"invalid_field"_s);
    const Json *comp = findById(course["components"], text(e, "component_id"));
    if (!comp) invalid(422, u"An entry names no component of this course."_s, u"invalid_field"_s);
    // A null or absent mark is let through here, because the second pass reads it as a request to
    // clear the cell.
    if (e.contains("marks") && !e["marks"].is_null()) {
      const std::optional<double> m = valueNumber(e["marks"]);
      if (!m || *m < 0 || *m > number(*comp, "max_marks"))
        invalid(422, u"A mark is not a number or is above its component's maximum."_s, u"invalid_field"_s, Json{{"field", "marks"}});
    }
  }
  for (const Json &e : entries) {
    Json &cells = doc["marks"][str(text(e, "registration_id"))];
    if (!cells.is_object()) cells = Json::object();
    const std::string comp = str(text(e, "component_id"));
    // Absence outranks a mark sent along with it: the cell is then stored with null marks and the
    // absent flag.
    const bool absent = e.value("absent", false) == true;
    const bool blank = !absent && (!e.contains("marks") || e["marks"].is_null());
    if (blank) {
      // Clearing a cell that was already empty is not counted, so the reply tells how many marks
      // were really taken away.
      if (cells.contains(comp)) {
        cells.erase(comp);
        ++cleared;
      }
      continue;
    }
    // The optional can be dereferenced because a cell that is neither absent nor blank has a mark
    // that the first pass accepted as a number.
    cells[comp] = Json{{"marks", absent ? Json() : Json(*valueNumber(e["marks"]))}, {"absent", absent}};
    ++saved;
  }
  college::save(s.db, schoolCollege(r), doc);
  // Saving the same sheet again stores the same marks and leaves no audit entry.
  if (!audit::same(doc.value("marks", Json::object()), marksBefore))
    audit::record(s.db, schoolCollege(r), r.who(),
                  {u"grade.record"_s,
                   QString(text(course, "code") + u' ' + text(course, "title")).trimmed() + u" marks: "_s + QString::number(saved) +
                       u" saved, "_s + QString::number(cleared) + u" cleared"_s,
                   u"course"_s, r.params[0]});
  return {200, Json{{"saved", saved}, {"cleared", cleared}}};
}

// A semester's grade points and the credits they are over, summed course by course, so a CGPA is
// not worked out from SGPAs already rounded; a row without its courses' points gives its SGPA's.
std::pair<double, double> gradePoints(const Json &row) {
  double pts = 0, crs = 0;
  for (const Json &c : row.value("courses", Json::array())) {
    // A course still waiting for marks has no result and adds neither points nor credits, as in
    // processResults.
    if (!c.contains("result") || !c["result"].is_object()) continue;
    // One result without a grade point sends the whole row to the SGPA, dropping what was summed
    // so far. An SGPA of 7.5 over 20 graded credits then gives 150 points over 20.
    if (!c["result"].contains("grade_point"))
      return {number(row, "sgpa") * number(row, "graded_credits"), number(row, "graded_credits")};
    pts += number(c["result"], "grade_point") * number(c, "credits");
    crs += number(c, "credits");
  }
  return {pts, crs};
}

// Shows a semester's results for the batch, with each student's CGPA and backlogs up to that
// semester. It reads what processResults stored and works out no grades itself; unpublished rows
// are included and counted apart.
Reply resultsCollege(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  const Json &batch = batchOf(doc, r.params[0]);
  const int sem = semesterArg(r);
  const std::string key = str(r.params[0] + u"|"_s + QString::number(sem));
  const Json bucket = doc["results"].contains(key) ? doc["results"][key] : Json{{"rows", Json::object()}};
  Json students = Json::array();
  int published = 0, clear = 0, counted = 0;
  double sgpaSum = 0;
  for (const Json *st : studying(doc, r.params[0])) {
    const QString sid = text(*st, "id");
    Json codes = Json::array();
    for (const Json &reg : doc["registrations"])
      if (text(reg, "student_id") == sid && int(number(reg, "semester_no")) == sem)
        if (const Json *c = findById(doc["courses"], text(reg, "course_id"))) codes.push_back(Json{{"code", (*c)["code"]}});
    // A student with no registration in this semester is left out altogether, not shown as
    // unprocessed.
    if (codes.empty()) continue;
    Json row = studentHead(*st);
    row["student_id"] = str(sid);
    // Without a stored row the student is listed with bare course codes and null averages, and is
    // not counted as processed.
    const Json *done = bucket["rows"].contains(str(sid)) ? &bucket["rows"][str(sid)] : nullptr;
    if (!done) {
      row["courses"] = codes;
      row["sgpa"] = nullptr;
      row["cgpa"] = nullptr;
      row["backlogs"] = Json::array();
      students.push_back(row);
      continue;
    }
    row["courses"] = (*done)["courses"];
    row["sgpa"] = (*done)["sgpa"];
    // the CGPA over every semester worked out so far
    double pts = 0, crs = 0;
    Json backlogs = Json::array();
    // Semesters without a stored row for this student are skipped, so they neither lower the CGPA
    // nor add backlogs.
    for (int k = 1; k <= sem; ++k) {
      const std::string kk = str(r.params[0] + u"|"_s + QString::number(k));
      if (!doc["results"].contains(kk) || !doc["results"][kk]["rows"].contains(str(sid))) continue;
      const Json &past = doc["results"][kk]["rows"][str(sid)];
      const auto [p, c] = gradePoints(past);
      pts += p;
      crs += c;
      for (const Json &c : past["courses"])
        if (c.contains("result") && c["result"]["passed"] != true) backlogs.push_back(Json{{"code", c["code"]}});
    }
    // Points over credits across the semesters, to two decimals: 160 points over 20 credits and
    // 126 over 18 give 286 over 38, so 7.53.
    row["cgpa"] = crs > 0 ? std::round(pts * 100.0 / crs) / 100.0 : 0.0;
    row["credits_earned"] = (*done)["credits_earned"];
    row["credits_registered"] = (*done)["credits_registered"];
    row["backlogs"] = backlogs;
    if ((*done)["published"] == true) ++published;
    // A course still waiting for marks also prevents "all clear", since nothing shows yet that it
    // was passed.
    bool allPassed = true;
    for (const Json &c : (*done)["courses"])
      if (!c.contains("result") || c["result"]["passed"] != true) allPassed = false;
    if (allPassed) ++clear;
    sgpaSum += number(*done, "sgpa");
    ++counted;
    students.push_back(row);
  }
  return {200, Json{{"batch", batch["name"]},
                    {"semester_no", sem},
                    {"processed", counted},
                    {"published", published},
                    {"average_sgpa", counted ? Json(std::round(sgpaSum * 100.0 / counted) / 100.0) : Json()},
                    {"all_clear", clear},
                    {"students", students}}};
}

// Unlike semesterArg, this one is bounded by the batch: with the batch in semester 3, results and
// invoices can be made for 1 to 3 and not for 4.
int semesterOfBody(const Json &body, const Json &batch) {
  const int sem = int(number(body, "semester_no"));
  if (sem < 1 || sem > int(number(batch, "current_semester")))
    invalid(422, u"semester_no must be one of the batch's semesters so far."_s, u"invalid_field"_s, Json{{"field", "semester_no"}});
  return sem;
}

Reply processResultsRoute(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  // Copied, because processing writes into the document that the row comes from.
  const Json batch = batchOf(doc, r.params[0]);
  const int sem = semesterOfBody(requiredObject(r.body), batch);
  const Json reply = college::processResults(doc, r.params[0], sem);
  college::save(s.db, schoolCollege(r), doc);
  return {200, reply};
}

Reply publishResults(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  const Json batch = batchOf(doc, r.params[0]);
  const int sem = semesterOfBody(requiredObject(r.body), batch);
  const std::string key = str(r.params[0] + u"|"_s + QString::number(sem));
  int published = 0;
  // A semester that was never processed has no rows, and the reply is then 0. Rows already
  // published are passed over, so the count is of those newly published.
  if (doc["results"].contains(key))
    for (Json &row : doc["results"][key]["rows"])
      if (row["published"] != true) {
        row["published"] = true;
        ++published;
      }
  college::save(s.db, schoolCollege(r), doc);
  return {200, Json{{"published", published}}};
}

// A student's latest result of each course over the semesters worked out.
struct Record {
  Json semesters = Json::array();
  Json backlogs = Json::array();
  double cgpa = 0, earned = 0;
};

// Published only: the family's and the student's card, which counts a semester once the college
// has published it; the office's counts every semester worked out.
Record recordOf(const Json &doc, const Json &student, bool publishedOnly = false) {
  // Walks the semesters from 1 to the batch's current one, gathering the courses registered, the
  // stored results and the running totals. A student without a known batch has a current semester
  // of 0 and gets an empty record.
  Record out;
  const QString sid = text(student, "id"), batch = text(student, "batch_id");
  const Json *b = findById(doc["batches"], batch);
  const int current = b ? int(number(*b, "current_semester")) : 0;
  // Later entries overwrite earlier ones, so a course failed once and passed on a retake ends with
  // the pass and is no backlog.
  QHash<QString, std::pair<Json, int>> last; // course → latest result and its semester
  QHash<QString, int> attempts;
  double pts = 0, crs = 0;
  for (int k = 1; k <= current; ++k) {
    const std::string key = str(batch + u"|"_s + QString::number(k));
    Json courses = Json::array();
    for (const Json &reg : doc["registrations"]) {
      if (text(reg, "student_id") != sid || int(number(reg, "semester_no")) != k) continue;
      const Json *c = findById(doc["courses"], text(reg, "course_id"));
      if (!c) continue;
      // The highest attempt among the registrations, counted whether or not it has a result yet.
      // With attempts 1 and 2 on file this is 2, and registerBacklog would make the next one 3.
      attempts[text(reg, "course_id")] = std::max(attempts.value(text(reg, "course_id")), int(number(reg, "attempt")));
      Json line = Json{{"code", (*c)["code"]}, {"title", (*c)["title"]}, {"attempt", reg.value("attempt", 1)}, {"credits", (*c)["credits"]},
                       {"result", Json::object()}};
      courses.push_back(line);
    }
    if (courses.empty()) continue;
    Json sem = Json{{"semester_no", k}, {"sgpa", nullptr}, {"credits_earned", 0}, {"credits_registered", 0}};
    const bool worked = doc["results"].contains(key) && doc["results"][key]["rows"].contains(str(sid));
    // The registered credits are filled in as soon as the semester has been worked out; the SGPA,
    // earned credits and results below also wait for publication on the family's card.
    if (worked) sem["credits_registered"] = doc["results"][key]["rows"][str(sid)]["credits_registered"];
    if (worked && (!publishedOnly || doc["results"][key]["rows"][str(sid)].value("published", false) == true)) {
      const Json &row = doc["results"][key]["rows"][str(sid)];
      sem["sgpa"] = row["sgpa"];
      sem["credits_earned"] = row["credits_earned"];
      const auto [p, c] = gradePoints(row);
      pts += p;
      crs += c;
      out.earned += number(row, "credits_earned");
      // Stored results are matched to the registrations by course code. One without a result
      // leaves the line's empty object in place, and so does not become a backlog.
      for (Json &line : courses)
        for (const Json &r : row["courses"])
          if (r["code"] == line["code"] && r.contains("result")) {
            line["result"] = r["result"];
            last[text(r, "course_id")] = {r, k};
          }
    }
    sem["courses"] = courses;
    out.semesters.push_back(sem);
  }
  // Only courses whose latest result is not a pass become backlogs, each listed once. The hash has
  // no fixed order, so the order of the backlogs carries no meaning.
  for (auto it = last.begin(); it != last.end(); ++it) {
    const Json &r = it.value().first;
    if (r["result"]["passed"] == true) continue;
    out.backlogs.push_back(Json{{"course_id", str(it.key())}, {"code", r["code"]}, {"title", r["title"]},
                                {"semester_no", it.value().second}, {"attempts", attempts.value(it.key(), 1)}});
  }
  out.cgpa = crs > 0 ? std::round(pts * 100.0 / crs) / 100.0 : 0;
  return out;
}

// The shared shape of the office's record and the family's card; the flag decides which semesters
// count. st must not be null, so callers look the student up first.
Json recordReply(const Json &doc, const Json *st, bool publishedOnly = false) {
  const Json *batch = findById(doc["batches"], text(*st, "batch_id"));
  const Record rec = recordOf(doc, *st, publishedOnly);
  Json student = studentHead(*st);
  student["programme"] = batch ? (*batch)["programme"] : Json("");
  student["branch"] = "";
  student["batch"] = batch ? (*batch)["name"] : Json("");
  return Json{{"student", student}, {"cgpa", rec.cgpa}, {"credits_earned", rec.earned}, {"backlogs", rec.backlogs},
              {"semesters", rec.semesters}};
}

Reply studentRecord(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  const Json *st = findById(doc["students"], r.params[0]);
  if (!st) fail(404, u"No such student."_s);
  return {200, recordReply(doc, st)};
}

// Registers another attempt at a course whose latest result is a failure. The full record is used,
// not the published one, so a failure counts from the moment the results are processed.
Reply registerBacklog(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  const Json &body = requiredObject(r.body);
  const QString sid = requiredText(body, "student_id"), cid = requiredText(body, "course_id");
  const Json *st = findById(doc["students"], sid);
  if (!st) fail(404, u"No such student."_s);
  const Record rec = recordOf(doc, *st);
  // Points into rec.backlogs, so rec has to stay alive until the attempt number has been read.
  const Json *backlog = nullptr;
  for (const Json &b : rec.backlogs)
    if (text(b, "course_id") == cid) backlog = &b;
  if (!backlog) invalid(422, u"The student has no backlog in this course."_s, u"not_a_backlog"_s);
  const int attempt = int(number(*backlog, "attempts")) + 1;
  const Json *course = findById(doc["courses"], cid);
  // Filed under the course's own semester, because processResults picks registrations by semester:
  // processing that semester again works out the retake. The attempt is part of the id, which
  // keeps it apart from earlier ones, as in an ending of -a2.
  doc["registrations"].push_back(Json{{"id", str(u"reg-"_s + sid + u"-"_s + cid + u"-a"_s + QString::number(attempt))},
                                      {"student_id", str(sid)}, {"course_id", str(cid)}, {"batch_id", (*st)["batch_id"]},
                                      {"semester_no", course ? (*course)["semester_no"] : Json(1)}, {"attempt", attempt},
                                      {"backlog", true}});
  college::save(s.db, schoolCollege(r), doc);
  return {201, Json{{"attempt", attempt}}};
}

// --- progression

Json ruleOfCollege(const Json &doc) {
  return doc.contains("progression_rule") && doc["progression_rule"].is_object() ? doc["progression_rule"]
                                                                                 : Json{{"max_backlogs", 2}, {"check", "year"}};
}

Reply progressionRule(Service &s, const Request &r) { return {200, ruleOfCollege(college::load(s.db, schoolCollege(r)))}; }

Reply saveProgressionRule(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  // Taken through ruleOfCollege so that a college without a stored rule is compared by its
  // defaults: saving 2 and "year" for the first time changes nothing in effect.
  const Json settingBefore = ruleOfCollege(doc); // as its read shows it
  const Json &body = requiredObject(r.body);
  const std::optional<qint64> max = wholeMember(body, "max_backlogs");
  // 0 is allowed and means that a single backlog puts a student over the limit.
  if (!max || *max < 0 || *max > 20)
    invalid(422, u"The backlogs allowed must be a whole number from 0 to 20."_s, u"invalid_field"_s, Json{{"field", "max_backlogs"}});
  const QString check = text(body, "check");
  if (check != u"year" && check != u"semester") invalid(422, u"check must be year or semester."_s, u"invalid_field"_s, Json{{"field", "check"}});
  doc["progression_rule"] = Json{{"max_backlogs", *max}, {"check", str(check)}};
  college::save(s.db, schoolCollege(r), doc);
  if (!audit::same(ruleOfCollege(doc), settingBefore))
    audit::record(s.db, *r.who().schoolId, r.who(), {u"settings.update"_s, u"Progression rule saved"_s, u"setting"_s, u"college/progression_rule"_s});
  return {200, doc["progression_rule"]};
}

// Sorts the batch's students by their backlogs against the college's rule. It changes nothing;
// applyProgression acts on what it returns, so the list shown and the students detained come from
// the same reckoning.
Json standing(const Json &doc, const QString &batchId) {
  const Json &batch = batchOf(doc, batchId);
  const Json rule = ruleOfCollege(doc);
  const qint64 max = qint64(number(rule, "max_backlogs"));
  Json students = Json::array();
  // The keys have to match the statuses chosen below, since each count is read as a number before
  // it is raised.
  Json counts = Json{{"clear", 0}, {"atkt", 0}, {"over_limit", 0}, {"detained", 0}};
  for (const Json *st : studying(doc, batchId)) {
    const Record rec = recordOf(doc, *st);
    const qint64 n = qint64(rec.backlogs.size());
    // Detained comes first, so someone already held back is not judged again. With a limit of 2,
    // no backlogs is clear, 1 or 2 is atkt, and 3 is over_limit.
    const char *status = text(*st, "status") == u"detained" ? "detained" : n == 0 ? "clear" : n <= max ? "atkt" : "over_limit";
    counts[status] = counts[status].get<int>() + 1;
    Json backlogs = Json::array();
    for (const Json &b : rec.backlogs) backlogs.push_back(Json{{"code", b["code"]}, {"semester_no", b["semester_no"]}});
    Json row = studentHead(*st);
    row["student_id"] = (*st)["id"];
    row["status"] = status;
    row["cgpa"] = rec.cgpa;
    row["backlogs"] = backlogs;
    students.push_back(row);
  }
  const int current = int(number(batch, "current_semester"));
  // Under the yearly check the rule applies at the end of a year, that is in even semesters: in
  // semester 4 it does, in 3 it does not. Under the semester check it applies throughout.
  return Json{{"batch", batch["name"]},
              {"current_semester", current},
              {"applies_now", text(rule, "check") == u"semester" || current % 2 == 0},
              {"rule", rule},
              {"counts", counts},
              {"students", students}};
}

Reply progression(Service &s, const Request &r) { return {200, standing(college::load(s.db, schoolCollege(r)), r.params[0])}; }

// Detains the students who are over the limit and then tells them and their families. Those
// already detained have another status in the standing, so a repeated call neither detains nor
// notifies them again.
Reply applyProgression(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  const Json now = standing(doc, r.params[0]);
  Json names = Json::array();
  QStringList ids;
  for (const Json &row : now["students"])
    if (row["status"] == "over_limit")
      if (Json *st = findById(doc["students"], text(row, "student_id"))) {
        (*st)["status"] = "detained";
        names.push_back((*st)["name"]);
        ids << text(*st, "id");
      }
  // Saved before the notices go out, so a family is not told of a detention that was not stored.
  college::save(s.db, schoolCollege(r), doc);
  // each detained student is told, with their parents, as the principal's confirmation says
  const QString limit = text(now["rule"], "max_backlogs");
  for (const QString &id : ids) {
    const QString name = text(*findById(doc["students"], id), "name");
    bell::ring(s.db, schoolCollege(r), bell::pupilFamily(s.db, schoolCollege(r), id),
               {u"progression"_s, u"Detained: "_s + name,
                name + u" carries more than "_s + limit + u" failed "_s + (limit == u"1" ? u"course"_s : u"courses"_s) +
                    u" and is detained until reinstated."_s,
                id},
               r.who().userId);
  }
  return {200, Json{{"detained", names.size()}, {"students", names}}};
}

// Puts a detained student back to studying without touching the backlogs. If they are still over
// the limit, the next applyProgression detains them again.
Reply reinstate(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  Json *st = findById(doc["students"], r.params[0]);
  if (!st) fail(404, u"No such student."_s);
  if (text(*st, "status") != u"detained") invalid(422, u"The student is not detained."_s, u"not_detained"_s);
  (*st)["status"] = "studying";
  college::save(s.db, schoolCollege(r), doc);
  return {200, Json{{"status", "studying"}}};
}

// --- fees

QString invoiceStatus(const Json &inv) {
  const QString stored = college::semesterStatus(inv);
  if (stored != u"pending") return stored;
  // Only an invoice with nothing paid turns overdue; a part-paid one stays partial after its date.
  // On the due date itself it is still pending.
  if (QDate::fromString(text(inv, "due_date"), Qt::ISODate) < QDate::currentDate()) return u"overdue"_s;
  return u"pending"_s;
}

// The student's invoice of the semester; a cancelled one asks for nothing, so its semester is
// billed again (one paid or part-paid still counts).
const Json *invoiceOf(const Json &doc, const QString &student, const QString &batch, int sem) {
  for (const Json &inv : doc["invoices"])
    if (text(inv, "student_id") == student && text(inv, "batch_id") == batch && int(number(inv, "semester_no")) == sem &&
        college::semesterStatus(inv) != u"cancelled")
      return &inv;
  return nullptr;
}

QString batchArg(const Request &r) {
  const QString b = r.arg(u"batch_id"_s).value_or(QString());
  if (b.isEmpty()) invalid(422, u"batch_id is required."_s, u"invalid_field"_s, Json{{"field", "batch_id"}});
  return b;
}

// Previews what raise would bill, with the same plan, student list and sums, and stores nothing.
// Students already billed show their invoice and stay out of the total.
Reply billing(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  const QString batchId = batchArg(r);
  const Json &batch = batchOf(doc, batchId);
  const int sem = semesterArg(r);
  const Json plan = college::semesterPlan(doc, batch, sem);
  Json fee = Json::array();
  for (const Json &line : plan) fee.push_back(Json{{"component", line["component"]}, {"amount", line["amount"]}, {"source", line.value("source", "programme")}});
  Json students = Json::array();
  int already = 0, toBill = 0;
  double total = 0;
  for (const Json *st : college::takingPart(doc, batchId)) {
    const college::SemesterBill b = college::semesterBill(*st, plan);
    Json row = studentHead(*st);
    row["gross"] = b.gross;
    row["concession"] = b.concession;
    row["net"] = b.net();
    if (const Json *inv = invoiceOf(doc, text(*st, "id"), batchId, sem)) {
      ++already;
      row["invoice"] = Json{{"invoice_no", (*inv)["invoice_no"]}, {"status", str(invoiceStatus(*inv))}, {"amount", (*inv)["amount"]}};
    } else if (!plan.empty()) {
      ++toBill;
      total += b.net();
    }
    students.push_back(row);
  }
  const Json *programme = findById(doc["programmes"], text(batch, "programme_id"));
  return {200, Json{{"period", str(text(batch, "name") + u" · Semester "_s + QString::number(sem))},
                    {"already_billed", already},
                    {"to_bill", toBill},
                    {"total", total},
                    {"semester_no", sem},
                    {"programme", programme ? (*programme)["name"] : Json("")},
                    {"fee", fee},
                    {"students", students}}};
}

// Makes one invoice for each student of the batch who takes part and has none for the semester.
// Students already billed are skipped, so a second run reaches only newcomers and those whose
// invoice was cancelled.
Reply raise(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollege(r));
  const Json &body = requiredObject(r.body);
  const QString batchId = requiredText(body, "batch_id");
  const Json batch = batchOf(doc, batchId);
  const int sem = semesterOfBody(body, batch);
  QString due;
  if (body.contains("due_date") && !body["due_date"].is_null()) {
    due = text(body, "due_date");
    if (!QDate::fromString(due, Qt::ISODate).isValid())
      invalid(422, u"due_date must be a day written yyyy-MM-dd."_s, u"invalid_field"_s, Json{{"field", "due_date"}});
  } else {
    // Without a due date in the body, the semester's start plus 15 days is used: 1 July gives 16
    // July. Today stands in when the batch has no such semester or its start cannot be read.
    QDate start = QDate::currentDate();
    for (const Json &sm : batch.value("semesters", Json::array()))
      if (int(number(sm, "number")) == sem) start = QDate::fromString(text(sm, "start_date"), Qt::ISODate);
    due = (start.isValid() ? start : QDate::currentDate()).addDays(15).toString(Qt::ISODate);
  }
  const Json plan = college::semesterPlan(doc, batch, sem);
  if (plan.empty()) invalid(422, u"No fee is set for this semester."_s, u"no_fee_plan"_s);
  Json raised = Json::array();
  double total = 0;
  for (const Json *st : college::takingPart(doc, batchId)) {
    if (invoiceOf(doc, text(*st, "id"), batchId, sem)) continue;
    const college::SemesterBill b = college::semesterBill(*st, plan);
    // Numbers come from the document's shared counter, so invoice numbers rise but can have gaps
    // where other records took a number. The same text serves as id and invoice_no.
    const QString no = u"CF-"_s + college::nextDocId(doc, "");
    // The amount is already net of the concession; the discount is stored beside it for
    // information and must not be taken off again. No status is stored, since semesterStatus
    // derives it from amount and paid.
    Json inv = Json{{"id", str(no)},     {"invoice_no", str(no)}, {"student_id", (*st)["id"]}, {"batch_id", str(batchId)},
                    {"semester_no", sem}, {"amount", b.net()},     {"discount", b.concession}, {"paid", 0}, {"due_date", str(due)},
                    {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))}};
    raised.push_back(Json{{"invoice_no", inv["invoice_no"]}, {"student_id", inv["student_id"]}, {"amount", inv["amount"]}});
    total += b.net();
    doc["invoices"].push_back(std::move(inv));
  }
  college::save(s.db, schoolCollege(r), doc);
  return {201, Json{{"invoices", raised}, {"total", total}, {"due_date", str(due)}}};
}

// Shows per student and semester what was billed, paid and is still owed in this batch. It goes
// over studying, so a detained student's dues stay visible although raise no longer bills them.
Reply dues(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollege(r));
  const QString batchId = batchArg(r);
  const Json &batch = batchOf(doc, batchId);
  Json students = Json::array();
  qint64 collected = 0, outstanding = 0;
  for (const Json *st : studying(doc, batchId)) {
    Json row = studentHead(*st);
    // Sums are kept in whole hundredths and divided by 100 only for the reply, so adding many
    // invoices brings in no rounding drift.
    qint64 billed = 0, paid = 0;
    Json sems = Json::object();
    for (const Json &inv : doc["invoices"]) {
      if (text(inv, "student_id") != text(*st, "id") || text(inv, "batch_id") != batchId) continue;
      // a cancelled invoice asks for nothing more, but what was paid on it stays billed and paid;
      // its semester reads as not billed
      const FeeInvoice i = semesterFeeInvoice(doc, inv);
      billed += i.billed();
      paid += i.collected();
      if (i.cancelled()) continue;
      sems[str(text(inv, "semester_no"))] = Json{{"invoice_no", inv["invoice_no"]}, {"billed", i.amount / 100.0},
                                                 {"paid", i.collected() / 100.0}, {"balance", i.owed() / 100.0}};
    }
    row["billed"] = billed / 100.0;
    row["paid"] = paid / 100.0;
    row["balance"] = (billed - paid) / 100.0;
    row["semesters"] = sems;
    collected += paid;
    outstanding += billed - paid;
    students.push_back(row);
  }
  return {200, Json{{"batch", batch["name"]},
                    {"collected", collected / 100.0},
                    {"outstanding", outstanding / 100.0},
                    {"current_semester", batch["current_semester"]},
                    {"students", students}}};
}

} // namespace

namespace college {
// For code outside the routes: the full record, with unpublished semesters counted in the CGPA and
// backlogs.
Json studentRecord(const Json &doc, const Json &student) { return recordReply(doc, &student); }
// The same card limited to published semesters, so a result that was processed again disappears
// from it until it is republished.
Json publishedRecord(const Json &doc, const Json &student) { return recordReply(doc, &student, true); }
} // namespace college

// Creates the table and binds the paths to the handlers. The handlers keep a reference to the
// service, so it has to outlive the router.
void addCollegeRoutes(Router &router, Service &service) {
  Service &s = service;
  college::ensureTable(s.db);
  // A route takes Access::school unless a rule is given. The function pointer is captured by value
  // because f ends with this call, and a "{}" in a path reaches the handler as r.params[0].
  const auto add = [&](const char *method, const char16_t *path, Reply (*f)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromUtf16(path), rule, [&s, f](const Request &r) { return f(s, r); });
  };
  add("GET", u"/api/erp/college/overview", overview);
  add("GET", u"/api/erp/college/batches", batches);
  add("POST", u"/api/erp/college/batches", openBatch);
  add("GET", u"/api/erp/college/programmes", programmes);
  add("POST", u"/api/erp/college/programmes", addProgramme);
  add("PUT", u"/api/erp/college/programmes/{}", saveProgramme);
  add("POST", u"/api/erp/college/programmes/{}/branches", addBranch);
  add("PUT", u"/api/erp/college/branches/{}", saveBranch);
  add("GET", u"/api/erp/college/departments", departments);
  add("POST", u"/api/erp/college/departments", addDepartment);
  add("PUT", u"/api/erp/college/departments/{}", saveDepartment);
  add("GET", u"/api/erp/college/courses", courses);
  add("POST", u"/api/erp/college/courses", addCourse);
  add("PUT", u"/api/erp/college/courses/{}", saveCourse);
  add("PUT", u"/api/erp/college/courses/{}/components", saveComponents);
  add("GET", u"/api/erp/college/courses/{}/classes", classes);
  add("PUT", u"/api/erp/college/courses/{}/classes", saveClass);
  add("GET", u"/api/erp/college/courses/{}/register", classRegister);
  add("DELETE", u"/api/erp/college/classes/{}", removeClass);
  add("GET", u"/api/erp/college/courses/{}/marks", marksSheet);
  add("PUT", u"/api/erp/college/courses/{}/marks", saveMarks);
  add("GET", u"/api/erp/college/batches/{}/results", resultsCollege);
  add("POST", u"/api/erp/college/batches/{}/results/process", processResultsRoute);
  add("POST", u"/api/erp/college/batches/{}/results/publish", publishResults);
  add("GET", u"/api/erp/college/students/{}/record", studentRecord);
  add("POST", u"/api/erp/college/registrations/backlog", registerBacklog);
  add("POST", u"/api/erp/college/registrations", chooseElectiveRoute);
  add("POST", u"/api/erp/college/registrations/{}/drop", dropRegistration);
  add("GET", u"/api/erp/college/batches/{}/registrations", batchRegistrations);
  add("POST", u"/api/erp/college/batches/{}/register", registerBatchRoute);
  add("GET", u"/api/erp/college/progression/rule", progressionRule);
  add("PUT", u"/api/erp/college/progression/rule", saveProgressionRule);
  add("GET", u"/api/erp/college/batches/{}/progression", progression);
  add("POST", u"/api/erp/college/batches/{}/progression/apply", applyProgression);
  add("POST", u"/api/erp/college/students/{}/reinstate", reinstate);
  // The fee routes name the office("fees") rule instead of the default, so access to money is
  // governed apart from the academic pages.
  add("GET", u"/api/payments/college-fees/billing", billing, office("fees"));
  add("POST", u"/api/payments/college-fees/billing", raise, office("fees"));
  add("GET", u"/api/payments/college-fees/dues", dues, office("fees"));
}

} // namespace kavrel::standin
