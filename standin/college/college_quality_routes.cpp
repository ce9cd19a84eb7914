// The college's examination duties of a teacher, its NAAC figures with the quality cell's own
// entries, its AISHE return with the institution's identification, and its alumni: the
// directory, corrections, messages and a graduate's own record. The demo college gains a past
// batch of graduates and a teacher's duties the first time any of these is read.
#include "college/college_desk.h"
#include "college/college_store.h"
#include "fees/fee_store.h"
#include "finance_ledger/ledger_plan_store.h"
#include "finance_ledger/ledger_store.h"
#include "home/bell.h"
#include "records/desk_rows.h"
#include "service/routes.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;
using college::findById;
using college::number;
using college::text;

namespace {

// Dereferences the caller's school without testing it, so a handler may call this only for a
// request whose caller has a school. The result names the document that college::load and
// college::save work on.
QString schoolCollegeQuality(const Request &r) { return *r.who().schoolId; }

// Handlers that need this call it first, before they read the body or load the document, so
// another role gets the 403 and learns nothing about a bad field. The examiner duties and a
// graduate's own record do without it.
void principalOnlyCollegeQuality(const Request &r) {
  if (r.who().role != u"principal") fail(403, u"Only the principal keeps the college's quality and alumni records."_s);
}

// The academic year holding today: "2026-27" from July.
QString academicYear(int back = 0) {
  const QDate today = QDate::currentDate();
  // July opens the year: in March 2027 the start is 2026, in August 2027 it is 2027. With back = 1
  // the March case gives 2025, hence "2025-26".
  const int start = (today.month() >= 7 ? today.year() : today.year() - 1) - back;
  // The second part is padded to two digits, so a start of 2099 gives "2099-00" and the text keeps
  // the seven characters surveyYear asks for.
  return QString::number(start) + u"-"_s + QString::number((start + 1) % 100).rightJustified(2, u'0');
}

// --- examination duties

Json &dutiesOf(Json &doc, const QString &userId) {
  // Hands back a reference into the document and fills in the teacher's list on first use. The
  // caller has to save the document, or the list is lost and a status set through the reference
  // with it.
  Json &all = doc["exam_duties"];
  if (!all.is_object()) all = Json::object();
  // A stored list wins, even an empty one, so later changes to the teaching assignments do not
  // alter duties already given out.
  if (all.contains(str(userId))) return all[str(userId)];
  Json list = Json::array();
  // Roles, statuses and fees are read in step by k, so the three tables need the same number of
  // rows, and the limit of 4 in the loop has to match it.
  const char *roles[][2] = {{"paper_setter", "Paper setter"}, {"internal_examiner", "Internal examiner"},
                            {"evaluator", "Evaluator"},       {"moderator", "Moderator"}};
  const char *statuses[] = {"invited", "accepted", "invited", "completed"};
  // The fee comes as a whole number, a string, a decimal and null, so a reader of the list must
  // cope with all four forms.
  const Json fees[] = {Json(1500), Json("2500"), Json(1200.5), Json()};
  int k = 0;
  for (const Json &t : doc["teaching"]) {
    // k counts duties added, not assignments looked at, so an assignment that is passed over
    // leaves no gap in the ids or in the tables.
    if (text(t, "user_id") != userId || k >= 4) continue;
    const Json *c = findById(doc["courses"], text(t, "course_id"));
    const Json *b = findById(doc["batches"], text(t, "batch_id"));
    // An assignment whose course or batch cannot be found yields no duty, since both pointers are
    // dereferenced just below.
    if (!c || !b) continue;
    // The ids run from duty-1 within one teacher's list and repeat from teacher to teacher, so a
    // duty is known only by user and id together.
    list.push_back(Json{{"id", str(u"duty-"_s + QString::number(k + 1))},
                        {"role", roles[k][0]},
                        {"role_label", roles[k][1]},
                        {"code", (*c)["code"]},
                        {"title", (*c)["title"]},
                        {"session", str(u"End-semester exams "_s + academicYear())},
                        {"programme", (*b)["programme"]},
                        {"semester_no", (*c)["semester_no"]},
                        {"fee", fees[k]},
                        {"status", statuses[k]}});
    ++k;
  }
  // The list is copied into the document and the reference returned is to that copy, so what
  // respond changes is what gets saved.
  all[str(userId)] = list;
  return all[str(userId)];
}

// A read that also writes: the list made on a first visit is stored, so a later visit shows the
// same duties with the answers given since.
Reply myDuties(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  const Json list = dutiesOf(doc, r.who().userId);
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, list};
}

Reply respond(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  // A missing "accept" defaults to null, which is no boolean either, so absence and a wrong type
  // end in the same 422. The strings "true" and "false" are refused too.
  if (!body.value("accept", Json()).is_boolean()) invalid(422, u"accept must be true or false."_s, u"invalid_field"_s, Json{{"field", "accept"}});
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  // The search covers the caller's own list, so an id held by another teacher can at most match
  // the caller's own duty of that id, and otherwise ends in 404.
  Json *d = findById(dutiesOf(doc, r.who().userId), r.params[0]);
  if (!d) fail(404, u"No such duty."_s);
  // Completed is the one status that blocks an answer. An accepted duty can still be declined
  // afterwards, and a declined one accepted.
  if (text(*d, "status") == u"completed") invalid(409, u"This duty is already completed."_s, u"completed"_s);
  (*d)["status"] = body["accept"].get<bool>() ? "accepted" : "declined";
  const Json out = *d;
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, out};
}

// --- the survey year's figures, worked out from the college's records

// One academic year as the NAAC page and the AISHE return ask for it, "2026-27": 1 July to 30 June.
struct SurveyYear {
  QString name;
  // Both days belong to the year; the comparisons in ranIn and semesterIn include them.
  QDate from, to;
  bool past = false; // ended before the academic year holding today
};

// Splits the text into the four characters before the hyphen and those after it: "2026-27" gives
// 2026 and 27, and so 1 July 2026 to 30 June 2027. Blanks around the text are trimmed first.
SurveyYear surveyYear(const QString &asked) {
  const QString name = asked.trimmed();
  bool ok = false, okEnd = false;
  const int start = name.left(4).toInt(&ok), end = name.mid(5).toInt(&okEnd);
  // The length is tested first, so name[4] is read only from a seven-character string. The end
  // must be the year after the start, modulo 100: "2026-28" is refused, while "1999-00" passes
  // because 2000 % 100 is 0.
  if (name.size() != 7 || name[4] != u'-' || !ok || !okEnd || start < 1900 || end != (start + 1) % 100)
    invalid(422, u"The year must be an academic year written like "_s + academicYear() + u"."_s, u"invalid_field"_s, Json{{"field", "year"}});
  SurveyYear y{name, QDate(start, 7, 1), QDate(start + 1, 6, 30)};
  // A year still to come has a start after today and so is not past either; ranIn then treats it
  // like the running year and counts the active batches.
  y.past = y.name != academicYear() && y.from < QDate::currentDate();
  return y;
}

// Whether a batch ran in the year: one whose semesters reached into it, up to the day it
// graduated; in the year holding today also every batch still running. A batch that graduated
// in the running year was enrolled in it.
bool ranIn(const Json &b, const SurveyYear &y) {
  // An active batch is taken without a look at its dates unless the year is past. For a past year
  // it has to show by its dates that it had already begun.
  if (!y.past && text(b, "status") == u"active") return true;
  QDate first, last;
  // Takes the earliest start and the latest end whatever order the semesters are stored in. A date
  // that does not parse is left out and does not spoil the span.
  for (const Json &sem : b.value("semesters", Json::array())) {
    const QDate a = QDate::fromString(text(sem, "start_date"), Qt::ISODate), z = QDate::fromString(text(sem, "end_date"), Qt::ISODate);
    if (a.isValid() && (!first.isValid() || a < first)) first = a;
    if (z.isValid() && (!last.isValid() || z > last)) last = z;
  }
  // Without a usable semester date the batch's own years stand in: a start_year of 2023 and an
  // end_year of 2026 give 1 July 2023 to 30 June 2026. Each end falls back on its own.
  if (!first.isValid()) first = QDate(int(number(b, "start_year")), 7, 1);
  if (!last.isValid()) last = QDate(int(number(b, "end_year")), 6, 30);
  // Graduation can shorten the span but not lengthen it; a graduation day after the last
  // semester's end changes nothing.
  if (const QDate done = QDate::fromString(text(b, "graduated_on"), Qt::ISODate); done.isValid() && done < last) last = done;
  // Two spans overlap when each begins before the other ends. A batch from 1 July 2023 to 30 June
  // 2026 ran in 2025-26, but not in 2026-27, whose first day is one day past its last. A span with
  // an invalid end counts as not run.
  return first.isValid() && last.isValid() && first <= y.to && last >= y.from;
}

// The students of a batch in the year: those who have not left (a graduate was there in a year gone by).
std::vector<const Json *> batchStudentsIn(const Json &doc, const Json &b) {
  // The pointers lead into the document's students array, so the list holds only as long as that
  // document lives and its students are not added to or removed.
  std::vector<const Json *> out;
  for (const Json &st : doc["students"])
    if (text(st, "batch_id") == text(b, "id") && text(st, "status") != u"left") out.push_back(&st);
  return out;
}

// Male, female, other, or unspecified when nothing is recorded.
const char *genderKey(const QString &recorded) {
  // Whole words are matched after trimming and lowering, so " Female " gives female while any
  // unlisted word gives other. The returned keys must be those noGenders sets up, because
  // countGender uses them to index the row.
  const QString g = recorded.trimmed().toLower();
  if (g.isEmpty()) return "unspecified";
  if (g == u"m" || g == u"male" || g == u"boy" || g == u"man") return "male";
  if (g == u"f" || g == u"female" || g == u"girl" || g == u"woman") return "female";
  return "other";
}

// All four counts start at zero, so a row carries each of them even when nobody falls under it.
Json noGenders() { return Json{{"male", 0}, {"female", 0}, {"other", 0}, {"unspecified", 0}}; }

void countGender(Json &row, const QString &recorded) {
  const char *k = genderKey(recorded);
  row[k] = row.value(k, 0) + 1;
}

// Callers take an empty result as "not recorded", which is why blanks are trimmed away here.
QString profileText(const Json &st, const char *key) { return text(st.value("profile", Json::object()), key).trimmed(); }

// Every figure of the year the NAAC page and the AISHE return share.
struct YearFigures {
  SurveyYear year;
  // Both levels hold pointers into the document given to yearFigures, so that document must
  // outlive these figures and stay unchanged while they are used.
  std::vector<std::pair<const Json *, std::vector<const Json *>>> batches; // the batches that ran, with their students
  int roll = 0;
  // final-year results of the semesters published in the year, by programme
  Json results = Json::array();
  // Sums over all programmes, raised in the same steps as the counts in the results rows, so they
  // agree with the rows added up.
  int appeared = 0, passed = 0;
  bool resultsPending = false; // a final-year semester of the year not yet published
  // Collected for the AISHE return, which uses them to tell teaching staff from the rest.
  QSet<QString> batchIds;
};

// A semester falls in the year by its last day.
bool semesterIn(const Json &sem, const SurveyYear &y) {
  // A semester that begins in June and ends in November therefore belongs to the later academic
  // year, and one without a readable end date belongs to none.
  const QDate z = QDate::fromString(text(sem, "end_date"), Qt::ISODate);
  return z.isValid() && z >= y.from && z <= y.to;
}

YearFigures yearFigures(const Json &doc, const SurveyYear &y) {
  YearFigures f{y};
  for (const Json &b : doc["batches"])
    if (ranIn(b, y)) {
      // The roll grows by the students kept for this batch, so a batch that ran with nobody left
      // in it is listed but adds nothing.
      f.batches.emplace_back(&b, batchStudentsIn(doc, b));
      f.roll += int(f.batches.back().second.size());
      f.batchIds.insert(text(b, "id"));
    }
  // a final-year student appeared once a final-year semester of the year is published for them,
  // passed when every course of those semesters passed, and with 60% or more on their average
  QList<QString> programmes;
  QHash<QString, Json> byProgramme;
  // Goes over the whole list of batches again, not just those that ran: here the semester's own
  // end date decides whether it belongs to the year.
  for (const Json &b : doc["batches"]) {
    const int total = int(number(b, "total_semesters"));
    // A student starts as passed and one failed course turns that off for good, since nothing sets
    // it back. Marks of both final-year semesters gather in the same entry.
    struct Sat { bool passed = true; double sum = 0; int courses = 0; };
    // QHash has no fixed order, so the order list next to it keeps the students as they were first
    // met.
    QHash<QString, Sat> sat;
    QStringList order;
    for (const Json &sem : b.value("semesters", Json::array())) {
      const int k = int(number(sem, "number"));
      // The final year is the last two semesters: with a total of 6, semesters 1 to 4 are skipped
      // (4 <= 4) and 5 and 6 are kept.
      if (k <= total - 2 || !semesterIn(sem, y)) continue;
      // Results are filed under the batch id, a bar and the semester number, so this text has to
      // match the key they were stored under.
      const std::string key = str(text(b, "id") + u"|"_s + QString::number(k));
      const Json rows = doc.contains("results") && doc["results"].contains(key) ? doc["results"][key].value("rows", Json::object()) : Json::object();
      // A semester with no rows at all counts as not fully published, so for an active batch it
      // marks the results as pending.
      bool all = !rows.empty();
      for (auto it = rows.begin(); it != rows.end(); ++it) {
        // An unpublished row adds nothing for its student here. If the other final-year semester
        // of the year is published, the student still appears and is judged on that one alone.
        if (it.value()["published"] != true) {
          all = false;
          continue;
        }
        const QString sid = qstr(it.key());
        if (!sat.contains(sid)) order << sid;
        Sat &one = sat[sid];
        for (const Json &c : it.value().value("courses", Json::array())) {
          // A course without a result object neither fails the student nor enters the average.
          if (!c.contains("result") || !c["result"].is_object()) continue;
          if (c["result"]["passed"] != true) one.passed = false;
          one.sum += number(c["result"], "percent");
          ++one.courses;
        }
      }
      // a semester of the year still to come, or not yet published, leaves the results partial
      if (!all && text(b, "status") == u"active") f.resultsPending = true;
    }
    // The pending mark is set above this line, so a batch with nothing published can still make
    // the results partial although it adds no programme row.
    if (order.isEmpty()) continue;
    const QString programme = text(b, "programme");
    // Batches of one programme share a row. The programmes list records the order of first
    // meeting, because the hash cannot give it back at the end.
    if (!byProgramme.contains(programme)) {
      programmes << programme;
      byProgramme.insert(programme, Json{{"programme", str(programme)}, {"appeared", 0}, {"passed", 0}, {"passed_60", 0},
                                         {"female_appeared", 0}, {"female_passed", 0}});
    }
    // The reference stays good through the loop below because nothing is inserted into the hash
    // until the next batch.
    Json &row = byProgramme[programme];
    for (const QString &sid : order) {
      const Sat one = sat.value(sid);
      // A student whose record is gone still counts as appeared, and as passed where that applies,
      // but cannot be counted as female.
      const Json *st = findById(doc["students"], sid);
      const bool female = st && std::string(genderKey(text(*st, "gender"))) == "female";
      row["appeared"] = row["appeared"].get<int>() + 1;
      if (female) row["female_appeared"] = row["female_appeared"].get<int>() + 1;
      ++f.appeared;
      // From here on the counts are for passes, so a failed student remains in the appeared
      // figures and in no other.
      if (!one.passed) continue;
      ++f.passed;
      row["passed"] = row["passed"].get<int>() + 1;
      if (female) row["female_passed"] = row["female_passed"].get<int>() + 1;
      // The average weighs courses equally across the semesters: 72 and 50 make 122 / 2 = 61 and
      // count. The test for courses comes first to keep a student without any course result out of
      // a division by zero.
      if (one.courses > 0 && one.sum / one.courses >= 60) row["passed_60"] = row["passed_60"].get<int>() + 1;
    }
  }
  for (const QString &p : programmes) f.results.push_back(byProgramme.value(p));
  return f;
}

// How many of the year's students have a record of the key, and the status of the block it makes.
const char *blockStatus(int recorded, int of) { return recorded == 0 ? "missing" : recorded < of ? "partial" : "available"; }

// --- NAAC

Json naacReply(Db &db, const QString &schoolId, const Json &doc, const SurveyYear &y) {
  const QString year = y.name;
  // A copy of the year's entries, empty when none were saved. The document is const here, so the
  // figure put in below appears in the reply and is not stored.
  Json entries = doc.value("naac_entries", Json::object()).value(str(year), Json::object());
  // the quality cell has entered one figure of this year before any save
  if (!doc.contains("naac_entries") && year == academicYear())
    entries["1.4.1"] = Json{{"value", 78}, {"notes", "From the online feedback forms of both semesters."}, {"evidence_url", "https://feedback.college.example/2025"}};
  // A metric without an entry comes out with a null value, notes and link, and the count at the
  // end takes it as not filled.
  const auto manual = [&](const char *code, const char *title, const char *unit) {
    const Json e = entries.value(code, Json::object());
    return Json{{"code", code},         {"title", title},
                {"kind", "manual"},     {"value", e.value("value", Json())},
                {"unit", unit},         {"notes", e.value("notes", Json())},
                {"evidence_url", e.value("evidence_url", Json())}};
  };
  // A computed metric names its source and does not look at the entries. Where a metric can be
  // either kind, a saved entry shows only while the figure cannot be worked out.
  const auto worked = [&](const char *code, const char *title, Json value, const char *unit, const char *source) {
    return Json{{"code", code}, {"title", title}, {"kind", "computed"}, {"value", value}, {"unit", unit}, {"source", source}, {"evidence_url", nullptr}};
  };
  int courses = 0;
  // The boolean adds 1 for an object and 0 for anything else in the list, so a stray null is not
  // counted as a course.
  for (const Json &c : doc["courses"]) courses += c.is_object();
  const YearFigures f = yearFigures(doc, y);
  // the students whose semester bills of the year carry a concession
  QSet<QString> concessions;
  // Days are compared as ISO text, where the order of characters is the order of dates. The set
  // holds student ids, so two discounted bills of one student count once.
  for (const FeeInvoice &inv : feeInvoices(db, schoolId))
    if (inv.semester && !inv.cancelled() && inv.discount > 0 && inv.day() >= y.from.toString(Qt::ISODate) && inv.day() <= y.to.toString(Qt::ISODate))
      concessions.insert(inv.studentId);
  // what the ledger's placement heads took in over the year; a ledger without one cannot tell
  std::optional<qint64> placementFees;
  {
    // A head belongs to placement when its name contains that word in any letter case, so renaming
    // an account can move it in or out of this figure.
    QSet<QString> heads;
    for (const ledger::Account &a : ledger::accounts(db, schoolId))
      if (a.name.contains(u"placement"_s, Qt::CaseInsensitive)) heads.insert(a.id);
    // No such head leaves the optional empty and the metric manual. A head without entries in the
    // year gives a computed zero, which is a different answer.
    if (!heads.isEmpty()) {
      // Credits less debits, so a refund posted to the head lowers the sum: 5000 credited and 1000
      // debited leave 4000.
      qint64 net = 0;
      ledger::EntryFilter within;
      within.from = y.from.toString(Qt::ISODate);
      within.to = y.to.toString(Qt::ISODate);
      for (const ledger::Entry &e : ledger::entries(db, schoolId, within))
        for (const ledger::Line &l : e.lines)
          if (heads.contains(l.accountId)) net += l.credit - l.debit;
      placementFees = net;
    }
  }
  // The pass percentage is rounded to one decimal: 2 of 3 give 666.67, rounded to 667, then 66.7.
  // It is computed only when someone appeared, which also keeps the division off zero; otherwise
  // the metric becomes a manual one with the same code.
  Json criteria = Json::array({
      Json{{"criterion", 1},
           {"title", "Curricular aspects"},
           {"metrics", Json::array({worked("1.1.1", "Courses offered across all programmes", courses, "courses", "Counted from the courses of every programme."),
                                    manual("1.3.2", "Value-added courses with 30 or more contact hours", "courses"),
                                    manual("1.4.1", "Feedback on the syllabus collected from stakeholders", "%")})}},
      Json{{"criterion", 2},
           {"title", "Teaching-learning and evaluation"},
           {"metrics", Json::array({worked("2.1.1", "Students enrolled during the year", f.roll, "students", "Counted from the students of the batches running in the year."),
                                    f.appeared > 0 ? worked("2.6.3", "Pass percentage of final-year students", std::round(f.passed * 1000.0 / f.appeared) / 10.0, "%",
                                                            "Worked out from the final-year semester results published in the year.")
                                                   : manual("2.6.3", "Pass percentage of final-year students", "%"),
                                    manual("2.4.2", "Full-time teachers with a doctorate", "teachers")})}},
      Json{{"criterion", 5},
           {"title", "Student support and progression"},
           {"metrics", Json::array({worked("5.1.1", "Scholarships and freeships awarded", int(concessions.size()), "students",
                                           "Counted from the students whose semester bills of the year carry a concession."),
                                    placementFees ? worked("5.2.1", "Fees collected towards placement training", rupeesJson(*placementFees), "₹",
                                                           "Summed from the ledger's placement heads over the year.")
                                                  : manual("5.2.1", "Fees collected towards placement training", "₹"),
                                    manual("5.4.1", "Alumni contribution to the college", "₹")})}},
  });
  // Null and the empty string count as unfilled. A computed zero counts as filled, so a year
  // without concessions still fills 5.1.1.
  int filled = 0, total = 0;
  for (const Json &c : criteria)
    for (const Json &m : c["metrics"]) {
      ++total;
      if (!m["value"].is_null() && m["value"] != Json("")) ++filled;
    }
  // The years offered are the running one and the two before it, though the year asked for may lie
  // outside them.
  return Json{{"year", str(year)},
              {"years", Json::array({str(academicYear()), str(academicYear(1)), str(academicYear(2))})},
              {"filled", filled},
              {"total", total},
              {"criteria", criteria}};
}

Reply naac(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json doc = college::load(s.db, schoolCollegeQuality(r));
  // Without a year in the query the running one is used; a year that is given, even an empty one,
  // goes through surveyYear and may be refused.
  return {200, naacReply(s.db, schoolCollegeQuality(r), doc, surveyYear(r.arg(u"year"_s).value_or(academicYear())))};
}

Reply saveNaacEntry(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json &body = requiredObject(r.body);
  // A value that is not a string is read as empty, so a wrong type and a missing field both end in
  // the "required" answer.
  const QString code = body.value("metric_code", Json()).is_string() ? text(body, "metric_code") : QString();
  const QString year = body.value("year", Json()).is_string() ? text(body, "year") : QString();
  if (code.isEmpty()) invalid(422, u"metric_code is required."_s, u"invalid_field"_s, Json{{"field", "metric_code"}});
  if (year.isEmpty()) invalid(422, u"year is required."_s, u"invalid_field"_s, Json{{"field", "year"}});
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  Json entry = Json::object();
  // Fields that are absent or not strings become null, and the entry is replaced as a whole. A
  // save that sends only notes therefore clears the value and the link, and a value sent as a
  // number is stored as null.
  for (const char *k : {"value", "notes", "evidence_url"}) entry[k] = body.value(k, Json()).is_string() ? body[k] : Json();
  // The levels for the entries, the year and the code come into being on first use. Once the
  // entries exist, naacReply stops adding its own figure, whichever year was saved.
  doc["naac_entries"][str(year)][str(code)] = entry;
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, Json{{"ok", true}}};
}

// --- AISHE

const char *const kProfileKeys[] = {"aishe_code", "institution_type", "management", "affiliating_university", "established_year",
                                    "state", "district", "pin", "address"};

// The six minorities the return counts, by the religion a student's record names.
QString minorityOf(const QString &religion) {
  // Mostly prefixes, so "Sikhism" and "Sikh" meet in one group and "buddh" covers both Buddhist
  // and Buddhism. A religion outside the six gives an empty string, which the caller leaves out of
  // the minority rows.
  const QString r = religion.trimmed().toLower();
  if (r.startsWith(u"muslim"_s) || r == u"islam") return u"Muslim"_s;
  if (r.startsWith(u"christian"_s)) return u"Christian"_s;
  if (r.startsWith(u"sikh"_s)) return u"Sikh"_s;
  if (r.startsWith(u"buddh"_s)) return u"Buddhist"_s;
  if (r.startsWith(u"jain"_s)) return u"Jain"_s;
  if (r.startsWith(u"parsi"_s) || r.startsWith(u"zoroastrian"_s)) return u"Parsi"_s;
  return {};
}

// Rows of a key and the gender counts, in the order the keys were met after those named first.
struct GenderRows {
  // Names the column that carries the label in each row, such as "category" or "designation".
  const char *key;
  QStringList order;
  QHash<QString, Json> rows;
  void add(const QString &label, const QString &gender) {
    // The first person under a label opens its row, so a label nobody has gets no row. Labels
    // match exactly: "obc" and "OBC" become two rows.
    if (!rows.contains(label)) {
      order << label;
      Json row = noGenders();
      row[key] = str(label);
      rows.insert(label, row);
    }
    countGender(rows[label], gender);
  }
  // Labels met as ST, Other, General with General, OBC, SC, ST, EWS named first come out as
  // General, ST, Other. Named labels that were not met are left out.
  Json list(const QStringList &first = {}) const {
    Json out = Json::array();
    for (const QString &l : first)
      if (rows.contains(l)) out.push_back(rows.value(l));
    for (const QString &l : order)
      if (!first.contains(l)) out.push_back(rows.value(l));
    return out;
  }
};

Reply aishe(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const QString school = schoolCollegeQuality(r);
  // Held const because the figures point into it, and nothing is saved: the identification filled
  // in further down goes into the reply alone.
  const Json doc = college::load(s.db, school);
  const SurveyYear y = surveyYear(r.arg(u"year"_s).value_or(academicYear()));
  const YearFigures f = yearFigures(doc, y);
  Json enrolment = Json::array();
  GenderRows category{"category"}, minority{"group"};
  // These count students with the field filled in, to be set against the roll when the blocks get
  // their status.
  int withCategory = 0, withReligion = 0;
  QList<QString> countries;
  QHash<QString, int> foreign;
  for (const auto &[b, students] : f.batches) {
    Json row = noGenders();
    row["programme"] = (*b)["programme"];
    // its year of study in the year asked: the years since its intake, within the programme's length
    const int years = std::max(1, (int(number(*b, "total_semesters")) + 1) / 2);
    // Six semesters make (6 + 1) / 2 = 3 years. An intake of 2024 seen from 2025-26 is 2025 - 2024
    // + 1 = year 2, and the clamp keeps a batch that overran in year 3. Without an intake the
    // current semester decides, so semester 5 gives year 3.
    const int intake = int(number(*b, "start_year"));
    row["year_of_study"] = intake > 0 ? std::clamp(y.from.year() - intake + 1, 1, years) : (int(number(*b, "current_semester")) + 1) / 2;
    for (const Json *st : students) {
      const QString gender = text(*st, "gender");
      countGender(row, gender);
      // A student without a category stays in the enrolment row but in no category row, so the
      // category rows may add up to less than the roll.
      if (const QString c = profileText(*st, "category"); !c.isEmpty()) {
        ++withCategory;
        category.add(c, gender);
      }
      if (const QString rel = profileText(*st, "religion"); !rel.isEmpty()) {
        // Counted before the group is looked up: a religion outside the six is still recorded, and
        // the block can be complete with few or no minority rows.
        ++withReligion;
        if (const QString g = minorityOf(rel); !g.isEmpty()) minority.add(g, gender);
      }
      // A blank nationality is not taken as foreign. The country name is accepted beside the
      // adjective, in any letter case.
      if (const QString n = profileText(*st, "nationality"); !n.isEmpty() && n.compare(u"Indian"_s, Qt::CaseInsensitive) != 0 &&
                                                             n.compare(u"India"_s, Qt::CaseInsensitive) != 0) {
        if (!foreign.contains(n)) countries << n;
        ++foreign[n];
      }
    }
    enrolment.push_back(row);
  }
  Json foreignRows = Json::array();
  for (const QString &c : countries) foreignRows.push_back(Json{{"country", str(c)}, {"students", foreign.value(c)}});
  // the teachers are the staff assigned to a course of a batch of the year; the others are not
  const QSet<QString> teachers = college::collegeTeachers(s.db, school, f.batchIds);
  GenderRows teaching{"designation"};
  Json nonTeaching = noGenders();
  // Inactive staff are left out. Ordering by employee number settles the order in which
  // designations are met, and with it the order of the teaching rows.
  for (QSqlQuery q = s.db.run(u"SELECT id, designation, profile FROM staff WHERE school_id = ? AND status = 'active' ORDER BY employee_no"_s, {school});
       q.next();) {
    const QString gender = text(jsonColumn(q.value(2)), "gender");
    // The part before the first comma is the designation, so "Assistant Professor, Commerce" and
    // "Assistant Professor, Physics" share one row.
    if (teachers.contains(q.value(0).toString())) teaching.add(q.value(1).toString().section(u',', 0, 0).trimmed(), gender);
    else countGender(nonTeaching, gender);
  }
  const Json teachingRows = teaching.list();
  // the rooms of Rooms & Beds, and the library's catalogue
  const qint64 rooms = s.db.scalar(u"SELECT COUNT(*) FROM records WHERE school_id = ? AND kind = 'hostel-room'"_s, {school}).toLongLong();
  // A catalogue row is one title whatever its copies; a row without a readable number of copies
  // adds a title and no volumes.
  qint64 titles = 0, volumes = 0;
  for (const DeskRow &b : deskRows(s.db, school, "lib_book")) {
    ++titles;
    volumes += qint64(valueNumber(b.data.value("total_copies", Json())).value_or(0));
  }
  // the college's bills of the year, the semester's and the desk's, as its fee figures count them;
  // its capital works, the capital proposals completed in the year
  const FeePeriodTotals fees = feePeriodTotals(s.db, school, y.from.toString(Qt::ISODate), y.to.toString(Qt::ISODate),
                                               QDate::currentDate().toString(Qt::ISODate));
  Json profile = doc.value("aishe_profile", Json::object());
  // Missing keys are added as null so the reply has the full set of fields for the page to show.
  for (const char *k : kProfileKeys)
    if (!profile.contains(k)) profile[k] = nullptr;
  // The sample identification stands in only until a profile is saved. After that even a saved
  // blank code stays blank, because the document then has the key.
  if (profile["aishe_code"].is_null() && !doc.contains("aishe_profile")) {
    profile["aishe_code"] = "C-40217";
    profile["institution_type"] = "Affiliated college";
    profile["management"] = "Private unaided";
    profile["affiliating_university"] = "Bangalore University";
    profile["established_year"] = 1987;
    profile["state"] = "Karnataka";
    profile["district"] = "Bengaluru Urban";
    profile["pin"] = "560004";
    profile["address"] = "12 College Road, Basavanagudi";
  }
  const auto block = [](const char *label, const char *status, const QString &note) {
    return Json{{"label", label}, {"status", status}, {"note", str(note)}};
  };
  const QString ofRoll = u" of "_s + QString::number(f.roll) + u" students."_s;
  // The scholarship block is fixed as missing, so at most five of the six blocks can be available.
  // With nobody on the roll, the category and minority blocks are missing too, since blockStatus
  // tests for zero recorded first.
  Json blocks = Json::array({
      block("Enrolment", f.roll > 0 ? "available" : "missing", u"From the students of the batches running in the year."_s),
      block("Examination results", f.appeared == 0 ? "missing" : f.resultsPending ? "partial" : "available",
            f.appeared == 0 ? u"No final-year results are published for the year."_s
                            : u"From the final-year semesters whose results are published."_s),
      block("Teaching staff", teachingRows.empty() ? "missing" : "available", u"From the staff assigned to teach a course."_s),
      block("Social category", blockStatus(withCategory, f.roll), u"Recorded for "_s + QString::number(withCategory) + ofRoll),
      block("Minority", blockStatus(withReligion, f.roll), u"Religion recorded for "_s + QString::number(withReligion) + ofRoll),
      block("Scholarships", "missing", u"The ERP holds no scholarship records yet."_s),
  });
  int ready = 0;
  // The comparison yields a boolean, which adds 1 for an available block and 0 for a partial or
  // missing one.
  for (const Json &b : blocks) ready += b["status"] == "available";
  Json reply = Json{{"year", str(y.name)},
                    {"disclaimer", "Check every figure against the college's registers before filing: the return is worked out from the ERP's records."},
                    {"blocks_available", ready},
                    {"blocks_total", int(blocks.size())},
                    {"students_on_roll", f.roll},
                    {"blocks", blocks},
                    {"profile", profile},
                    {"enrolment", enrolment},
                    {"category", category.list({u"General"_s, u"OBC"_s, u"SC"_s, u"ST"_s, u"EWS"_s})},
                    {"minority", minority.list()},
                    {"results", f.results},
                    {"teaching_staff", teachingRows},
                    {"non_teaching_staff", nonTeaching},
                    {"foreign", foreignRows},
                    {"infrastructure", Json{{"hostel_rooms", rooms}, {"library_titles", titles}, {"library_volumes", volumes}}},
                    {"finance", Json{{"fees_billed", rupeesJson(fees.billed)}, {"fees_collected", rupeesJson(fees.collected)}, {"capital_works", rupeesJson(capexCompletedCost(s.db, school, y.from, y.to))}}}};
  return {200, reply};
}

Reply saveAisheProfile(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json &body = requiredObject(r.body);
  // Built afresh from the known keys, so a save replaces the whole profile: a key left out becomes
  // null and an unknown key is dropped.
  Json profile = Json::object();
  for (const char *k : kProfileKeys) {
    const Json v = body.value(k, Json());
    // Turned into a string because comparing two char pointers would compare addresses. The year
    // must be a JSON integer or null, so "1987" and 1987.0 are refused, whereas a wrong type in
    // another field quietly becomes null.
    if (std::string(k) == "established_year") {
      if (!v.is_null() && !v.is_number_integer())
        invalid(422, u"established_year must be a whole number."_s, u"invalid_field"_s, Json{{"field", "established_year"}});
      profile[k] = v;
    } else {
      profile[k] = v.is_string() ? v : Json();
    }
  }
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  doc["aishe_profile"] = profile;
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, Json{{"ok", true}}};
}

// --- alumni

Json &alumniOf(Json &doc) {
  // Returns the stored block or makes it on first use. Making it adds a key to the document, so
  // references taken into the document before that call may no longer hold, and the caller must
  // save to keep it.
  if (doc.contains("alumni") && doc["alumni"].is_object()) return doc["alumni"];
  const QDate today = QDate::currentDate();
  // The batches are dated from last year: read in 2026, end is 2025 and the names become BCOM
  // 2022–25 and BBA 2021–24, with graduation on 30 June 2025 and 30 June 2024.
  const int end = today.year() - 1;
  Json a = Json{{"batches", Json::array({Json{{"id", "alb-1"}, {"name", str(u"BCOM "_s + QString::number(end - 3) + u"–"_s + QString::number(end % 100))}},
                                          Json{{"id", "alb-2"}, {"name", str(u"BBA "_s + QString::number(end - 4) + u"–"_s + QString::number((end - 1) % 100))}}})},
                {"records", Json::array()}};
  const struct {
    const char *name, *batch, *occupation, *organisation, *designation, *city, *email, *phone;
    bool consent, self;
  } seed[] = {
      {"Kavya Menon", "alb-1", "employed", "Infosys", "Systems Engineer", "Pune", "kavya.menon@mail.example", "98450 11223", true, true},
      {"Rohan Kulkarni", "alb-1", "higher_studies", "IIM Bangalore", "MBA", "Bengaluru", "rohan.k@mail.example", nullptr, true, false},
      {"Sneha Iyer", "alb-1", "business", "Iyer Crafts", nullptr, "Mysuru", nullptr, "98861 44556", false, true},
      {"Arjun Shetty", "alb-1", nullptr, nullptr, nullptr, nullptr, "arjun.shetty@mail.example", nullptr, true, false},
      {"Meera Nair", "alb-2", "employed", "HDFC Bank", "Relationship Manager", "Mumbai", "meera.nair@mail.example", "99001 22334", true, true},
      {"Farhan Ali", "alb-2", "other", nullptr, nullptr, "Hyderabad", nullptr, nullptr, false, false},
  };
  int k = 0;
  for (const auto &x : seed) {
    const Json *b = findById(a["batches"], QString::fromLatin1(x.batch));
    // A null pointer must not reach the Json string constructor, which would read through it; it
    // becomes a JSON null instead.
    const auto opt = [](const char *v) { return v ? Json(v) : Json(); };
    a["records"].push_back(Json{{"student_id", str(u"alm-"_s + QString::number(++k))},
                                {"name", x.name},
                                {"programme", std::string(x.batch) == "alb-1" ? "Bachelor of Commerce" : "Bachelor of Business Administration"},
                                {"batch_id", x.batch},
                                {"batch", b ? (*b)["name"] : Json()},
                                {"graduated", str(QDate(std::string(x.batch) == "alb-1" ? end : end - 1, 6, 30).toString(Qt::ISODate))},
                                {"occupation", opt(x.occupation)},
                                {"organisation", opt(x.organisation)},
                                {"designation", opt(x.designation)},
                                {"city", opt(x.city)},
                                {"email", opt(x.email)},
                                {"phone", opt(x.phone)},
                                {"linkedin", nullptr},
                                {"consent", x.consent},
                                {"updated_by_self", x.self}});
  }
  doc["alumni"] = a;
  return doc["alumni"];
}

// Serves as label and as test: takeRecord refuses an occupation for which this gives null, and
// shown turns that null into an empty label. A new occupation has to be added here to be accepted.
const char *occupationText(const QString &id) {
  if (id == u"employed") return "Employed";
  if (id == u"higher_studies") return "Higher studies";
  if (id == u"business") return "Own business";
  if (id == u"other") return "Other";
  return nullptr;
}

Json shown(const Json &rec) {
  // Works on a copy, so the label goes out with the reply and is not stored in the record.
  Json out = rec;
  const char *label = occupationText(text(rec, "occupation"));
  out["occupation_label"] = label ? Json(label) : Json();
  return out;
}

// The record's keys from a save body; an unknown occupation is refused.
void takeRecord(Json &rec, const Json &body, bool self) {
  // Checked before anything is written, so a refused body leaves the record as it was. Null or a
  // missing occupation is allowed and clears the old one.
  const Json occ = body.value("occupation", Json());
  if (!occ.is_null() && (!occ.is_string() || !occupationText(text(body, "occupation"))))
    invalid(422, u"occupation must be employed, higher_studies, business or other."_s, u"invalid_field"_s, Json{{"field", "occupation"}});
  // The save replaces all these fields: one that is absent or not a string becomes null, so a
  // caller has to send the values it wants to keep.
  for (const char *k : {"email", "phone", "city", "organisation", "designation", "linkedin"}) rec[k] = body.value(k, Json()).is_string() ? body[k] : Json();
  rec["occupation"] = occ;
  // Consent needs a JSON true. Leaving it out, or sending "true" as text, withdraws it, and
  // message then passes the graduate over.
  rec["consent"] = body.value("consent", Json()) == Json(true);
  rec["updated_by_self"] = self;
}

// A batch of the college's records whose students have graduated.
bool graduatedBatch(const Json *b) { return b && text(*b, "status") == u"graduated"; }

// Whether a student is a graduate of the college's own records: one of a batch that graduated.
const Json *batchOfGraduate(const Json &doc, const Json &st) {
  // Both the batch and the student must be marked graduated, so someone who left before the end is
  // no graduate even if the batch is. The pointer returned leads into the document.
  const Json *b = findById(doc["batches"], text(st, "batch_id"));
  return graduatedBatch(b) && text(st, "status") == u"graduated" ? b : nullptr;
}

// A graduate's stored record: the directory's own row of that student, else none.
Json *storedRecord(Json &doc, const QString &studentId) {
  // May create the alumni block through alumniOf, so call that before holding other pointers into
  // the document. The returned pointer is lost when a record is added to the array.
  for (Json &x : alumniOf(doc)["records"])
    if (text(x, "student_id") == studentId) return &x;
  return nullptr;
}

// A graduate's row: who they are from the college's records (a renamed student reads renamed),
// what they do now from their record, empty until the graduate or the office saves one.
Json graduateRow(const Json &doc, const Json &st, const Json &b) {
  const std::string id = str(text(st, "id"));
  // Built in layers, the later one replacing the earlier: these empty fields, then a save under
  // alumni_self, then the directory's own record.
  Json rec = Json{{"occupation", nullptr}, {"organisation", nullptr}, {"designation", nullptr}, {"city", nullptr},
                  {"email", nullptr},      {"phone", nullptr},        {"linkedin", nullptr},    {"consent", false},
                  {"updated_by_self", false}};
  // a save kept before the directory held graduates' records is theirs until the next save
  if (const Json old = doc.value("alumni_self", Json::object()).value(id, Json()); old.is_object()) rec = old;
  // Tested first because the document is const, and indexing a const Json with a missing key is
  // undefined.
  if (doc.contains("alumni"))
    for (const Json &x : doc["alumni"].value("records", Json::array()))
      if (text(x, "student_id") == QString::fromStdString(id)) rec = x;
  // Identity is written last, over whatever the record held, so a stored name or batch cannot hide
  // the one in the college's records.
  rec["student_id"] = id;
  rec["name"] = st["name"];
  rec["programme"] = b["programme"];
  rec["batch_id"] = b["id"];
  rec["batch"] = b["name"];
  // A full date when the batch has one, else just the end year, so readers must accept both forms.
  rec["graduated"] = b.contains("graduated_on") ? b["graduated_on"] : b.value("end_year", Json());
  return rec;
}

// Every graduate: the college's graduates from before, then each student of a batch that has
// graduated, with the batches they belong to.
struct Alumni {
  Json rows = Json::array(), batches = Json::array();
};

Alumni everyAlumnus(Json &doc) {
  // Copied after alumniOf has made sure the block exists, so the loops below run over a document
  // that no longer gains keys.
  const Json seeded = alumniOf(doc);
  Alumni out;
  for (const Json &b : doc["batches"])
    if (graduatedBatch(&b)) out.batches.push_back(Json{{"id", b["id"]}, {"name", b["name"]}});
  for (const Json &b : seeded["batches"]) out.batches.push_back(b);
  // A record that belongs to a student of the college is skipped here because that graduate comes
  // in through graduateRow below; otherwise they would be listed twice.
  for (const Json &rec : seeded["records"])
    if (!findById(doc["students"], text(rec, "student_id"))) out.rows.push_back(rec);
  for (const Json &st : doc["students"])
    if (const Json *b = batchOfGraduate(doc, st)) out.rows.push_back(graduateRow(doc, st, *b));
  return out;
}

Reply alumni(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  const Alumni a = everyAlumnus(doc);
  // Saved on a read so that the directory made on a first visit stays the same from then on.
  college::save(s.db, schoolCollegeQuality(r), doc);
  const QString batch = r.arg(u"batch_id"_s).value_or(QString());
  const QString occupation = r.arg(u"occupation"_s).value_or(QString());
  const QString q = r.arg(u"q"_s).value_or(QString()).trimmed().toLower();
  Json rows = Json::array();
  // Counted before the filters, so the summary describes the whole directory while the rows show
  // the selection. The occupation "other" has no count of its own and shows up only in "known".
  Json summary = Json{{"alumni", 0}, {"known", 0}, {"employed", 0}, {"higher_studies", 0}, {"business", 0}, {"consent", 0}};
  for (const Json &rec : a.rows) {
    const QString occ = text(rec, "occupation");
    summary["alumni"] = summary["alumni"].get<int>() + 1;
    if (!occ.isEmpty()) summary["known"] = summary["known"].get<int>() + 1;
    if (summary.contains(str(occ))) summary[str(occ)] = summary[str(occ)].get<int>() + 1;
    if (rec["consent"] == Json(true)) summary["consent"] = summary["consent"].get<int>() + 1;
    if (!batch.isEmpty() && text(rec, "batch_id") != batch) continue;
    // "unknown" keeps the rows without an occupation, an empty filter keeps all, and anything else
    // must match exactly.
    if (occupation == u"unknown" ? !occ.isEmpty() : !occupation.isEmpty() && occ != occupation) continue;
    // Searches one lowered text of name, organisation and city, so part of a word is enough: "pun"
    // finds someone in Pune.
    if (!q.isEmpty() && !(text(rec, "name") + u" "_s + text(rec, "organisation") + u" "_s + text(rec, "city")).toLower().contains(q)) continue;
    rows.push_back(shown(rec));
  }
  return {200, Json{{"summary", summary}, {"alumni", rows}, {"batches", a.batches}}};
}

// Saves what a graduate does now into their one record, the office's correction and the
// graduate's own save alike; a graduate of the college's records gets the record on its first save.
Json saveAlumnus(Json &doc, const QString &studentId, const Json &body, bool self) {
  alumniOf(doc); // before any pointer into the document is taken: a new key moves its members
  if (const Json *st = findById(doc["students"], studentId)) {
    const Json *b = batchOfGraduate(doc, *st);
    // A student of the college who has not graduated is refused here, without a look at the stored
    // records.
    if (!b) fail(404, u"No such graduate."_s);
    const Json identity = graduateRow(doc, *st, *b);
    Json *rec = storedRecord(doc, studentId);
    if (!rec) {
      // The pointer is taken after the push, since adding to the array may move its elements. The
      // new record holds just the id; takeRecord fills in the rest.
      alumniOf(doc)["records"].push_back(Json{{"student_id", str(studentId)}});
      rec = &alumniOf(doc)["records"].back();
    }
    takeRecord(*rec, body, self);
    Json out = identity;
    // Saved fields go over the identity row. A record made above has no name or batch of its own,
    // so those still come from the college's records.
    for (const auto &[k, v] : rec->items()) out[k] = v;
    return shown(out);
  }
  // Reached for an id that is not among the students, which leaves the graduates from before;
  // their name and batch are stored in the record itself.
  Json *rec = storedRecord(doc, studentId);
  if (!rec) fail(404, u"No such graduate."_s);
  takeRecord(*rec, body, self);
  return shown(*rec);
}

Reply saveRecord(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json &body = requiredObject(r.body);
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  // Passing false marks the record as last updated by the office, even if the graduate had saved
  // it before.
  const Json out = saveAlumnus(doc, r.params[0], body, false);
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, out};
}

// The signed-in student's id, copied: a pointer into the document would not outlive a new key.
QString signedInStudentCollegeQuality(const Json &doc, const Request &r) {
  for (const Json &st : doc["students"])
    if (text(st, "user_id") == r.who().userId) return text(st, "id");
  fail(403, u"Your sign-in is not linked to a student record."_s);
}

Reply myRecord(Service &s, const Request &r) {
  const Json doc = college::load(s.db, schoolCollegeQuality(r));
  // The id was just read from the same students array, so the lookup finds a row and the pointer
  // needs no test.
  const Json &st = *findById(doc["students"], signedInStudentCollegeQuality(doc, r));
  const Json *b = batchOfGraduate(doc, st);
  // A student whose batch has not graduated gets a normal 200 saying so, while a save in the same
  // state is refused with 409.
  if (!b) return {200, Json{{"graduated", false}, {"record", nullptr}}};
  return {200, Json{{"graduated", true}, {"record", shown(graduateRow(doc, st, *b))}}};
}

Reply saveMyRecord(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  const QString id = signedInStudentCollegeQuality(doc, r);
  // Tested here although saveAlumnus tests it too, because the student should hear 409 with the
  // code not_graduated and not the 404 meant for an unknown graduate.
  if (!batchOfGraduate(doc, *findById(doc["students"], id)))
    invalid(409, u"Your alumni record opens when your batch graduates."_s, u"not_graduated"_s);
  const Json out = saveAlumnus(doc, id, body, true);
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, out};
}

Reply message(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json &body = requiredObject(r.body);
  // Trimmed before it is measured, so blanks do not help to reach the minimum length. A value of
  // another type is read as empty and fails the same test.
  const QString title = body.value("title", Json()).is_string() ? text(body, "title").trimmed() : QString();
  const QString text_ = body.value("body", Json()).is_string() ? text(body, "body").trimmed() : QString();
  if (title.size() < 3) invalid(422, u"The title needs at least 3 characters."_s, u"invalid_field"_s, Json{{"field", "title"}});
  if (text_.size() < 5) invalid(422, u"The message needs at least 5 characters."_s, u"invalid_field"_s, Json{{"field", "body"}});
  // Kept as sent and stored with the message. Only a string narrows the audience further down;
  // null or any other type addresses the whole directory.
  const Json batch = body.value("batch_id", Json());
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  // Holds copies of the rows, so adding the message to the document afterwards does not disturb
  // the list being walked below.
  const Alumni a = everyAlumnus(doc);
  const QString id = college::nextDocId(doc, "amsg-");
  doc["alumni_messages"].push_back(Json{{"id", str(id)}, {"title", str(title)}, {"body", str(text_)}, {"batch_id", batch}});
  // Stored before the bells ring, and the same id goes with each ring, so a notice points to a
  // message that is already on record.
  college::save(s.db, schoolCollegeQuality(r), doc);
  // a graduate of the college's records gets it on the bell of their student login; one who cannot
  // sign in here (every graduate from before) is written to by e-mail, or cannot be reached
  int inApp = 0, unreachable = 0;
  Json byEmail = Json::array();
  for (const Json &rec : a.rows) {
    // Graduates without consent are passed over and appear in none of the three results, so these
    // can add up to less than the batch.
    if (rec["consent"] != Json(true)) continue;
    if (batch.is_string() && text(rec, "batch_id") != text(body, "batch_id")) continue;
    const Json *st = findById(doc["students"], text(rec, "student_id"));
    const QString login = st ? text(*st, "user_id") : QString();
    // A login alone is not enough: if the ring reaches nobody, the graduate falls through to the
    // e-mail list, or to the unreachable count without an address. This handler sends no e-mail
    // itself but returns the names and addresses.
    if (!login.isEmpty() &&
        bell::ring(s.db, schoolCollegeQuality(r), {login}, {u"alumni"_s, title, text_, id}, r.who().userId) > 0)
      ++inApp;
    else if (!text(rec, "email").isEmpty()) byEmail.push_back(Json{{"name", rec["name"]}, {"email", rec["email"]}});
    else ++unreachable;
  }
  return {200, Json{{"in_app", inApp}, {"unreachable", unreachable}, {"by_email", byEmail}}};
}

} // namespace

void addCollegeQualityRoutes(Router &router, Service &service) {
  Service &s = service;
  const auto add = [&](const char *method, const char16_t *path, Reply (*f)(Service &, const Request &), Rule rule = Access::school) {
    // The handler pointer is copied into the closure but the service is held by reference, so it
    // must outlive the router.
    router.add(method, QString::fromUtf16(path), rule, [&s, f](const Request &r) { return f(s, r); });
  };
  add("GET", u"/api/erp/college/examiners/mine", myDuties);
  // The braces mark the path part the handler reads as r.params[0]; here it is the duty id, and
  // for the alumni records the student id.
  add("POST", u"/api/erp/college/examiners/{}/respond", respond);
  add("GET", u"/api/erp/college/naac", naac);
  add("PUT", u"/api/erp/college/naac/entries", saveNaacEntry);
  add("GET", u"/api/erp/college/aishe", aishe);
  add("PUT", u"/api/erp/college/aishe/profile", saveAisheProfile);
  add("GET", u"/api/erp/college/alumni", alumni);
  add("PUT", u"/api/erp/college/alumni/records/{}", saveRecord);
  // The two routes for a graduate's own record use the members rule in place of the default. The
  // principal's limits are not in these rules but in the handlers.
  add("GET", u"/api/erp/college/alumni/me", myRecord, members);
  add("PUT", u"/api/erp/college/alumni/me", saveMyRecord, members);
  add("POST", u"/api/erp/college/alumni/message", message);
}

} // namespace kavrel::standin
