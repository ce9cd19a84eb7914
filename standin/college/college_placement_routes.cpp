// The college's placement desk: recruiting companies, drives and the students' applications,
// the report per batch, and a student's own drives with apply and withdraw; and the meetings of
// its quality assurance cell. The demo college
// gains three companies, two drives in the weeks ahead and a completed one with its offers the
// first time any of these is read.
#include "college/college_store.h"
#include "home/bell.h"
#include "service/routes.h"

#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;
using college::findById;
using college::number;
using college::text;

namespace {

// Callers must have a school: the value is read without a test.
QString schoolCollegePlacement(const Request &r) { return *r.who().schoolId; }

// Handlers call this first and carry on without looking at a result, so fail must leave the
// handler and not return.
void principalOnlyCollegePlacement(const Request &r) {
  if (r.who().role != u"principal") fail(403, u"Only the principal runs the placement desk."_s);
}

// Days are kept as year-month-day text of fixed width, so comparing two as text orders them by
// date. The closing day of a drive and the order of the meetings rely on this.
QString dayCollegePlacement(const QDate &d) { return d.toString(Qt::ISODate); }

// Returns a reference into doc, so doc must outlive it and changes made through it reach the store
// only when the caller saves doc. When the desk already exists nothing is written here.
Json &placement(Db &db, const QString &schoolId, Json &doc) {
  if (doc.contains("placement")) return doc["placement"];
  const QDate today = QDate::currentDate();
  // One counter numbers companies, drives and applications alike. It starts at 100, so the first
  // id made later ends in 101 and cannot meet the ids seeded below.
  Json p = Json{{"seq", 100}, {"companies", Json::array()}, {"drives", Json::array()}, {"applications", Json::array()}};
  const auto company = [&](const char *id, const char *name, const char *sector, Json contact, Json email) {
    p["companies"].push_back(Json{{"id", id},           {"name", name},           {"sector", sector},
                                  {"website", nullptr}, {"contact_name", contact}, {"contact_email", email},
                                  {"contact_phone", nullptr}, {"notes", nullptr}});
  };
  company("cmp-1", "Infosys", "IT services", "Ravi Menon", "campus@infosys.example");
  company("cmp-2", "HDFC Bank", "Banking", "Neha Joshi", "hr@hdfc.example");
  company("cmp-3", "Asian Paints", "Manufacturing", nullptr, nullptr);
  const auto drive = [&](const char *id, const char *companyId, const char *role, double ctc, const char *location, const QDate &on,
                         const QDate &by, Json minCgpa, Json maxBack, const char *status) {
    p["drives"].push_back(Json{{"id", id},
                               {"company_id", companyId},
                               {"role", role},
                               {"ctc_lpa", ctc},
                               {"location", location},
                               {"drive_date", str(dayCollegePlacement(on))},
                               {"apply_by", str(dayCollegePlacement(by))},
                               {"min_cgpa", minCgpa},
                               {"max_backlogs", maxBack},
                               {"programme_ids", Json::array()},
                               {"description", "Campus interviews after an aptitude test."},
                               {"status", status}});
  };
  drive("drv-1", "cmp-1", "Systems Engineer", 6.5, "Pune", today.addDays(14), today.addDays(7), 6, 1, "open");
  drive("drv-2", "cmp-2", "Relationship Officer", 4.8, "Mumbai", today.addDays(21), today.addDays(12), nullptr, nullptr, "open");
  drive("drv-3", "cmp-3", "Sales Trainee", 5.2, "Bengaluru", today.addDays(-40), today.addDays(-50), nullptr, 2, "completed");
  // a few students of each batch have applied; the completed drive's selections hold their offers
  int n = 0;
  for (const Json &s : doc["students"]) {
    // Students with a sign-in are passed over, so a student who signs in starts with no
    // application made for them.
    if (text(s, "batch_id").isEmpty() || !text(s, "user_id").isEmpty()) continue;
    // k counts only the students that got past the test above. 0 to 2 apply to drv-1, the first of
    // them shortlisted; 3 to 5 apply to drv-3, where 3 and 4 are selected with offers of 5.2 and
    // 6.0 and 5 is rejected.
    const int k = n++;
    if (k >= 6) break;
    const char *driveId = k < 3 ? "drv-1" : "drv-3";
    const char *status = k < 3 ? (k == 0 ? "shortlisted" : "applied") : (k == 5 ? "rejected" : "selected");
    p["applications"].push_back(Json{{"id", str(u"app-"_s + QString::number(k + 1))},
                                     {"drive_id", driveId},
                                     {"student_id", s["id"]},
                                     {"applied_on", str(dayCollegePlacement(today.addDays(k < 3 ? -2 : -55)))},
                                     {"status", status},
                                     {"offer_ctc_lpa", std::string(status) == "selected" ? Json(k == 3 ? 5.2 : 6.0) : Json()}});
  }
  // p is copied into doc, so the reference handed back must be to doc's copy; a change made to p
  // from here on would be lost. Saving at once keeps the seeded days fixed, where a later read
  // would otherwise count them from another today.
  doc["placement"] = p;
  college::save(db, schoolId, doc);
  return doc["placement"];
}

// A student's CGPA and backlogs as the placement desk reads them: only the semesters the college
// has published count, the figures of the grade card and of a drive's eligibility alike, so the
// office's applicant rows show what each applicant was judged by.
Json studentView(const Json &doc, const Json &st) {
  const Json record = college::publishedRecord(doc, st);
  const Json *batch = findById(doc["batches"], text(st, "batch_id"));
  // The batch's fields are null when the student's batch isn't found, and backlogs is the number
  // of open entries in the published record, not the list itself.
  return Json{{"programme", batch ? (*batch)["programme"] : Json()},
              {"batch", batch ? (*batch)["name"] : Json()},
              {"cgpa", record.value("cgpa", Json())},
              {"backlogs", record.value("backlogs", Json::array()).size()}};
}

// Adds the student's details to a copy of the application, so none of them is stored with it. If
// the student record is gone, the application is returned with its own fields alone.
Json applicationReply(const Json &doc, const Json &a) {
  Json out = a;
  if (const Json *st = findById(doc["students"], text(a, "student_id"))) {
    const Json view = studentView(doc, *st);
    out["name"] = (*st)["name"];
    out["university_reg_no"] = st->value("university_reg_no", Json());
    out["admission_no"] = st->value("admission_no", Json());
    for (const char *k : {"programme", "batch", "cgpa", "backlogs"}) out[k] = view[k];
  }
  return out;
}

// The company's name and the counts are worked out on each call and put in a copy, so the stored
// drive never holds them. Withdrawn applications aren't counted, and a selected one counts in both
// figures: two applied, one selected and one withdrawn give 3 applicants and 1 selected.
Json driveReply(const Json &p, const Json &d) {
  Json out = d;
  const Json *c = findById(p["companies"], text(d, "company_id"));
  out["company"] = c ? (*c)["name"] : Json();
  int applicants = 0, selected = 0;
  for (const Json &a : p["applications"]) {
    if (text(a, "drive_id") != text(d, "id") || text(a, "status") == u"withdrawn") continue;
    ++applicants;
    if (text(a, "status") == u"selected") ++selected;
  }
  out["applicants"] = applicants;
  out["selected"] = selected;
  return out;
}

// Builds the record to store from the body on top of base, which supplies the fields not written
// here, such as the id. An optional field left out or not a string becomes null, so a save
// replaces the whole company and does not merge. base is a copy, so a refused body leaves the
// stored company as it was.
Json companyOf(const Request &r, Json base) {
  const Json &body = requiredObject(r.body);
  const QString name = body.value("name", Json()).is_string() ? text(body, "name").trimmed() : QString();
  if (name.size() < 2) invalid(422, u"The company's name needs at least 2 characters."_s, u"invalid_field"_s, Json{{"field", "name"}});
  base["name"] = str(name);
  for (const char *k : {"sector", "website", "contact_name", "contact_email", "contact_phone", "notes"})
    base[k] = body.value(k, Json()).is_string() ? body[k] : Json();
  return base;
}

Reply companies(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  const Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  Json rows = Json::array();
  // Each company is copied so that the two counts go into the reply only. Hires are selected
  // applications, so one student selected in two of the company's drives adds 2.
  for (Json c : p["companies"]) {
    int drives = 0, hires = 0;
    for (const Json &d : p["drives"]) {
      if (text(d, "company_id") != text(c, "id")) continue;
      ++drives;
      for (const Json &a : p["applications"])
        if (text(a, "drive_id") == text(d, "id") && text(a, "status") == u"selected") ++hires;
    }
    c["drives"] = drives;
    c["hires"] = hires;
    rows.push_back(c);
  }
  return {200, rows};
}

Reply addCompany(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  const int seq = int(number(p, "seq")) + 1;
  // The counter moves before the body is checked, but in this request's doc alone: when companyOf
  // refuses, nothing is saved and the number is used by the next addition.
  p["seq"] = seq;
  Json c = companyOf(r, Json{{"id", str(u"cmp-"_s + QString::number(seq))}});
  p["companies"].push_back(c);
  college::save(s.db, schoolCollegePlacement(r), doc);
  return {201, c};
}

Reply saveCompany(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  Json *c = findById(p["companies"], r.params[0]);
  if (!c) fail(404, u"No such company."_s);
  *c = companyOf(r, *c);
  // The reply is the record as stored, with the trimmed name and the nulls for what was left out.
  const Json out = *c;
  college::save(s.db, schoolCollegePlacement(r), doc);
  return {200, out};
}

Reply drives(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  const Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  Json rows = Json::array();
  for (const Json &d : p["drives"]) rows.push_back(driveReply(p, d));
  return {200, rows};
}

// The applications listed include withdrawn ones, so there can be more rows than the applicants
// figure of the same reply says.
Reply oneDrive(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  const Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  const Json *d = findById(p["drives"], r.params[0]);
  if (!d) fail(404, u"No such drive."_s);
  Json out = driveReply(p, *d);
  Json apps = Json::array();
  for (const Json &a : p["applications"])
    if (text(a, "drive_id") == r.params[0]) apps.push_back(applicationReply(doc, a));
  out["applications"] = apps;
  return {200, out};
}

// An application is changed only after all the checks have passed, so a refused request leaves it
// whole. Withdrawn is neither accepted as a new status nor open to change here; it belongs to the
// student's own withdraw.
Reply updateApplication(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  Json *a = findById(p["applications"], r.params[0]);
  if (!a) fail(404, u"No such application."_s);
  const Json &body = requiredObject(r.body);
  const QString status = body.value("status", Json()).is_string() ? text(body, "status") : QString();
  if (!QStringList{u"applied"_s, u"shortlisted"_s, u"selected"_s, u"rejected"_s}.contains(status))
    invalid(422, u"status must be applied, shortlisted, selected or rejected."_s, u"invalid_field"_s, Json{{"field", "status"}});
  if (text(*a, "status") == u"withdrawn") fail(409, u"The student has withdrawn this application."_s);
  const Json offer = body.value("offer_ctc_lpa", Json());
  // Zero is accepted, and null or a missing field means that no figure was given.
  if (!offer.is_null() && (!offer.is_number() || offer.get<double>() < 0))
    invalid(422, u"offer_ctc_lpa must be a number of lakhs."_s, u"invalid_field"_s, Json{{"field", "offer_ctc_lpa"}});
  (*a)["status"] = str(status);
  // Selecting without a figure on a drive that pays 5.2 stores 5.2, also in place of an earlier
  // figure. With other statuses a missing figure leaves the stored one alone, so an application
  // moved from selected to rejected keeps its old offer; the report passes over it because it
  // reads selected ones only.
  if (status == u"selected") {
    const Json *d = findById(p["drives"], text(*a, "drive_id"));
    // a blank offer is the drive's own pay
    (*a)["offer_ctc_lpa"] = !offer.is_null() ? offer : d ? d->value("ctc_lpa", Json()) : Json();
  } else if (!offer.is_null()) {
    (*a)["offer_ctc_lpa"] = offer;
  }
  const Json out = applicationReply(doc, *a);
  college::save(s.db, schoolCollegePlacement(r), doc);
  return {200, out};
}

// Reads every batch against every selected application, then counts the offers of each company.
// Nothing is stored, so the figures follow the applications as they stand at the moment of the
// call.
Reply reportCollegePlacement(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  const Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  Json batches = Json::array();
  for (const Json &b : doc["batches"]) {
    int students = 0, placed = 0, offers = 0;
    std::vector<double> figures;
    for (const Json &st : doc["students"]) {
      if (text(st, "batch_id") != text(b, "id")) continue;
      ++students;
      // A student with two offers adds 2 to offers but 1 to placed, which keeps the percentage at
      // or below 100.
      bool got = false;
      for (const Json &a : p["applications"]) {
        if (text(a, "student_id") != text(st, "id") || text(a, "status") != u"selected") continue;
        ++offers;
        got = true;
        // An offer without a figure still counts as an offer but takes no part in the highest,
        // average and median.
        if (a["offer_ctc_lpa"].is_number()) figures.push_back(a["offer_ctc_lpa"].get<double>());
      }
      if (got) ++placed;
    }
    Json row = Json{{"batch", b["name"]}, {"programme", b["programme"]}, {"students", students}, {"placed", placed}, {"offers", offers}};
    // Multiplying by 1000 and dividing by 10 after rounding leaves one decimal: 1 placed of 3
    // gives 333.3, rounded to 333, and so 33.3. A batch without students has no such field, which
    // avoids dividing by zero.
    if (students > 0) row["placed_pct"] = std::round(placed * 1000.0 / students) / 10.0;
    if (!figures.empty()) {
      // Both the highest figure, read from the end, and the median, read from the middle, need the
      // figures in order.
      std::sort(figures.begin(), figures.end());
      double sum = 0;
      for (double f : figures) sum += f;
      const size_t m = figures.size();
      row["highest_lpa"] = figures.back();
      row["average_lpa"] = std::round(sum * 100.0 / double(m)) / 100.0;
      // With 4, 5, 6 and 8 the two middle figures give 5.5; with an odd number the middle one is
      // taken as it is.
      row["median_lpa"] = m % 2 ? figures[m / 2] : (figures[m / 2 - 1] + figures[m / 2]) / 2.0;
    }
    batches.push_back(row);
  }
  Json recruiters = Json::array();
  for (const Json &c : p["companies"]) {
    int offers = 0;
    for (const Json &d : p["drives"]) {
      if (text(d, "company_id") != text(c, "id")) continue;
      for (const Json &a : p["applications"])
        if (text(a, "drive_id") == text(d, "id") && text(a, "status") == u"selected") ++offers;
    }
    // Companies without an offer are left out, and the others keep the order of the register.
    if (offers > 0) recruiters.push_back(Json{{"company", c["name"]}, {"offers", offers}});
  }
  return {200, Json{{"batches", batches}, {"companies", recruiters}}};
}

// Serves both a new drive and a saved one. Every field it knows is written from the body, so one
// that is left out is emptied rather than kept; base carries the id through. The company must be
// one of the college's own.
Json driveOf(const Request &r, const Json &p, Json base) {
  const Json &body = requiredObject(r.body);
  const QString company = body.value("company_id", Json()).is_string() ? text(body, "company_id") : QString();
  if (!findById(p["companies"], company))
    invalid(422, u"Choose a company of the college."_s, u"invalid_field"_s, Json{{"field", "company_id"}});
  const QString role = body.value("role", Json()).is_string() ? text(body, "role").trimmed() : QString();
  if (role.size() < 2) invalid(422, u"The role needs at least 2 characters."_s, u"invalid_field"_s, Json{{"field", "role"}});
  // Null stands for no limit, since refusal tests these fields only when they are numbers. Zero is
  // a real limit: max_backlogs 0 admits only students without backlogs.
  for (const char *k : {"ctc_lpa", "min_cgpa", "max_backlogs"}) {
    const Json v = body.value(k, Json());
    if (!v.is_null() && (!v.is_number() || v.get<double>() < 0))
      invalid(422, QString::fromLatin1(k) + u" must be a number."_s, u"invalid_field"_s, Json{{"field", k}});
    base[k] = v;
  }
  // A body without a status reads as open, for a saved drive as well as a new one.
  const QString status = body.value("status", Json()).is_string() ? text(body, "status") : u"open"_s;
  if (!QStringList{u"open"_s, u"closed"_s, u"completed"_s}.contains(status))
    invalid(422, u"status must be open, closed or completed."_s, u"invalid_field"_s, Json{{"field", "status"}});
  base["company_id"] = str(company);
  base["role"] = str(role);
  base["status"] = str(status);
  for (const char *k : {"location", "drive_date", "apply_by", "description"})
    base[k] = body.value(k, Json()).is_string() ? body[k] : Json();
  // An empty list means that every programme may apply.
  base["programme_ids"] = body.value("programme_ids", Json()).is_array() ? body["programme_ids"] : Json::array();
  return base;
}

// The reference points into doc. A sign-in without a student record ends in 403, and so this also
// keeps other staff and members off the student routes.
const Json &signedInStudentCollegePlacement(const Json &doc, const Request &r) {
  for (const Json &st : doc["students"])
    if (text(st, "user_id") == r.who().userId) return st;
  fail(403, u"Your sign-in is not linked to a student record."_s);
}

// Whether the student may apply, and the sentence when not.
std::optional<QString> refusal(const Json &doc, const Json &st, const Json &d) {
  // The first reason met is the only one given, so the order decides what the student reads. The
  // two tests of the drive itself come before the student's record is worked out.
  if (text(d, "status") != u"open") return u"Applications for this drive are closed."_s;
  // Compared as text, with the last day still open: a drive that closes today accepts applications
  // until midnight. Without a closing day this test is passed over.
  if (d.contains("apply_by") && d["apply_by"].is_string() && text(d, "apply_by") < dayCollegePlacement(QDate::currentDate()))
    return u"The last day to apply has passed."_s;
  const Json view = studentView(doc, st);
  // Meeting a limit exactly is enough: a CGPA of 6 passes a minimum of 6, and 1 backlog passes a
  // maximum of 1 where 2 would not.
  if (const Json &min = d.value("min_cgpa", Json()); min.is_number() && number(view, "cgpa") < min.get<double>())
    return u"Needs a CGPA of "_s + valueText(min) + u" or more."_s;
  if (const Json &most = d.value("max_backlogs", Json()); most.is_number() && number(view, "backlogs") > most.get<double>())
    return u"Allows at most "_s + valueText(most) + u" backlogs."_s;
  const Json ids = d.value("programme_ids", Json::array());
  const Json *batch = findById(doc["batches"], text(st, "batch_id"));
  if (ids.is_array() && !ids.empty() && batch && std::find(ids.begin(), ids.end(), (*batch)["programme_id"]) == ids.end())
    return u"Not open to your programme."_s;
  return std::nullopt;
}

// Lists the drives that aren't completed for the signed-in student. Closed drives stay in the
// list, with the reason they can't be applied to.
Reply mineCollegePlacement(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  const Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  const Json &st = signedInStudentCollegePlacement(doc, r);
  Json rows = Json::array();
  for (const Json &d : p["drives"]) {
    if (text(d, "status") == u"completed") continue;
    Json row = driveReply(p, d);
    // driveReply counts all students' applications; these figures are taken out before the row
    // goes to a student.
    row.erase("applicants");
    row.erase("selected");
    for (const Json &a : p["applications"])
      if (text(a, "drive_id") == text(d, "id") && text(a, "student_id") == text(st, "id"))
        row["application"] = Json{{"status", a["status"]}, {"offer_ctc_lpa", a["offer_ctc_lpa"]}};
    // Eligible speaks of the drive's terms only. A student who has already applied can still read
    // as eligible, so the application field has to be looked at too.
    const auto why = refusal(doc, st, d);
    row["eligible"] = !why;
    if (why) row["reason"] = str(*why);
    rows.push_back(row);
  }
  return {200, Json{{"me", studentView(doc, st)}, {"drives", rows}}};
}

// Keeps one application for each student and drive: withdrawing marks the row, and applying again
// revives that same row with a new day instead of adding another.
Reply applyOrWithdraw(Service &s, const Request &r, bool apply) {
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  // A copy, unlike the pointers below, which lead into doc and are used to change it.
  const Json st = signedInStudentCollegePlacement(doc, r);
  const Json *d = findById(p["drives"], r.params[0]);
  if (!d) fail(404, u"No such drive."_s);
  Json *mineApp = nullptr;
  for (Json &a : p["applications"])
    if (text(a, "drive_id") == r.params[0] && text(a, "student_id") == text(st, "id")) mineApp = &a;
  if (apply) {
    // Any status but withdrawn blocks a second application, so a rejected student can't apply to
    // the same drive again.
    if (mineApp && text(*mineApp, "status") != u"withdrawn") fail(409, u"You have already applied to this drive."_s);
    // Checked for a revived application too, so a student who withdrew can't return after the last
    // day or once the drive is closed.
    if (const auto why = refusal(doc, st, *d)) fail(409, *why);
    if (mineApp) {
      (*mineApp)["status"] = "applied";
      (*mineApp)["applied_on"] = str(dayCollegePlacement(QDate::currentDate()));
    } else {
      const int seq = int(number(p, "seq")) + 1;
      p["seq"] = seq;
      p["applications"].push_back(Json{{"id", str(u"app-"_s + QString::number(seq))}, {"drive_id", str(r.params[0])},
                                       {"student_id", st["id"]},                      {"applied_on", str(dayCollegePlacement(QDate::currentDate()))},
                                       {"status", "applied"},                         {"offer_ctc_lpa", nullptr}});
    }
  } else {
    // Once the desk has selected or rejected the student there is nothing to withdraw, and a
    // second withdrawal is refused as well. The drive's own status isn't asked, so withdrawing
    // from a closed drive works.
    if (!mineApp || (text(*mineApp, "status") != u"applied" && text(*mineApp, "status") != u"shortlisted"))
      fail(409, u"There is no application to withdraw."_s);
    (*mineApp)["status"] = "withdrawn";
  }
  college::save(s.db, schoolCollegePlacement(r), doc);
  return {200, Json{{"ok", true}}};
}

Reply postDrive(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  const int seq = int(number(p, "seq")) + 1;
  p["seq"] = seq;
  Json d = driveOf(r, p, Json{{"id", str(u"drv-"_s + QString::number(seq))}});
  // driveOf accepts closed and completed too, but a new drive starts open whatever the body says.
  // This has to precede the search for eligible students, as refusal turns everyone away from a
  // drive that isn't open.
  d["status"] = "open";
  p["drives"].push_back(d);
  // the eligible students of the running batches are told on their bell; those told are the rows made
  QStringList eligible;
  // The test is the one that applying itself uses, so the students picked here meet the drive's
  // terms on the day it is posted.
  for (const Json &st : doc["students"])
    if (!text(st, "batch_id").isEmpty() && college::onCollegeRoll(doc, st) && !refusal(doc, st, d)) eligible << text(st, "user_id");
  const Json shown = driveReply(p, d);
  // Saved before the bell rings, so a notice carrying the drive's id leads to a drive that is in
  // the store.
  college::save(s.db, schoolCollegePlacement(r), doc);
  const QString company = text(shown, "company");
  const QString by = text(d, "apply_by");
  const int told = bell::ring(s.db, schoolCollegePlacement(r), eligible,
                              {u"placement"_s, u"New placement drive: "_s + company + u" · "_s + text(d, "role"),
                               by.isEmpty() ? u"You are eligible to apply."_s : u"You are eligible to apply by "_s + by + u"."_s,
                               text(d, "id")},
                              r.who().userId);
  return {201, Json{{"id", d["id"]}, {"notified", told}}};
}

// Replaces the drive's details without ringing any bell. Applications already made are not looked
// at again; changed limits count from the next time a student applies or reads the list.
Reply saveDrive(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  Json &p = placement(s.db, schoolCollegePlacement(r), doc);
  Json *d = findById(p["drives"], r.params[0]);
  if (!d) fail(404, u"No such drive."_s);
  *d = driveOf(r, p, *d);
  const Json out = *d;
  college::save(s.db, schoolCollegePlacement(r), doc);
  return {200, out};
}

Reply applyTo(Service &s, const Request &r) { return applyOrWithdraw(s, r, true); }
Reply withdrawFrom(Service &s, const Request &r) { return applyOrWithdraw(s, r, false); }

// --- the quality cell's meetings

Json &meetingsOf(Json &doc) {
  // Returns a reference into doc, like placement, but the two sample meetings are not saved here.
  // Until a handler that changes the list saves doc, each read builds them afresh, with their days
  // counted from that day.
  if (doc.contains("iqac_meetings")) return doc["iqac_meetings"];
  const QDate today = QDate::currentDate();
  doc["iqac_meetings"] = Json::array(
      {Json{{"id", "iqac-1"}, {"held_on", str(dayCollegePlacement(today.addDays(-60)))}, {"title", "IQAC meeting 1 of the year"}, {"attendees", 11},
            {"agenda", "Academic calendar; feedback from students; the self-study report."},
            {"minutes", "The calendar was approved. Student feedback to be collected online each semester."},
            {"actions", "Heads of department to submit their criterion data by the month's end."}},
       Json{{"id", "iqac-2"}, {"held_on", str(dayCollegePlacement(today.addDays(-10)))}, {"title", "IQAC meeting 2 of the year"}, {"attendees", 9},
            {"agenda", "Placement figures; the library's evening hours."}, {"minutes", nullptr}, {"actions", nullptr}}});
  return doc["iqac_meetings"];
}

// Checks everything before writing to base, then sets every field but the id. Agenda, minutes and
// actions become null unless given as strings, so a save must send again what it wants to keep.
Json meetingOf(const Request &r, Json base) {
  const Json &body = requiredObject(r.body);
  const QString title = body.value("title", Json()).is_string() ? text(body, "title").trimmed() : QString();
  if (title.size() < 3) invalid(422, u"The meeting's title needs at least 3 characters."_s, u"invalid_field"_s, Json{{"field", "title"}});
  const QString held = body.value("held_on", Json()).is_string() ? text(body, "held_on") : QString();
  if (!QDate::fromString(held, Qt::ISODate).isValid()) invalid(422, u"held_on must be a day."_s, u"invalid_field"_s, Json{{"field", "held_on"}});
  const Json attendees = body.value("attendees", Json());
  // Null is allowed for a meeting whose attendance isn't known. A number written with a decimal
  // point, such as 9.0, is refused because it is not held as an integer.
  if (!attendees.is_null() && (!attendees.is_number_integer() || attendees.get<qint64>() < 0))
    invalid(422, u"attendees must be a whole number, not below 0."_s, u"invalid_field"_s, Json{{"field", "attendees"}});
  base["held_on"] = str(held);
  base["title"] = str(title);
  base["attendees"] = attendees;
  for (const char *k : {"agenda", "minutes", "actions"}) base[k] = body.value(k, Json()).is_string() ? body[k] : Json();
  return base;
}

Reply meetings(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  // A copy is sorted, newest day first, so the stored order isn't touched.
  Json rows = meetingsOf(doc);
  std::sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return text(a, "held_on") > text(b, "held_on"); });
  return {200, rows};
}

Reply addMeeting(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  // The meetings have no counter of their own, so the id takes eight characters of a new general
  // id.
  Json m = meetingOf(r, Json{{"id", str(u"iqac-"_s + newId().left(8))}});
  meetingsOf(doc).push_back(m);
  college::save(s.db, schoolCollegePlacement(r), doc);
  return {201, m};
}

Reply saveMeeting(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  // m points into doc, so the assignment below changes the stored list itself and the save that
  // follows carries it.
  Json *m = findById(meetingsOf(doc), r.params[0]);
  if (!m) fail(404, u"No such meeting."_s);
  *m = meetingOf(r, *m);
  const Json out = *m;
  college::save(s.db, schoolCollegePlacement(r), doc);
  return {200, out};
}

// Builds the list again without the meeting. An unknown id ends in 404 before anything is replaced
// or saved.
Reply removeMeeting(Service &s, const Request &r) {
  principalOnlyCollegePlacement(r);
  Json doc = college::load(s.db, schoolCollegePlacement(r));
  Json &list = meetingsOf(doc);
  Json kept = Json::array();
  bool found = false;
  for (const Json &m : list) {
    if (text(m, "id") == r.params[0]) found = true;
    else kept.push_back(m);
  }
  if (!found) fail(404, u"No such meeting."_s);
  list = kept;
  college::save(s.db, schoolCollegePlacement(r), doc);
  return {200, Json{{"ok", true}}};
}

} // namespace

void addCollegePlacementRoutes(Router &router, Service &service) {
  Service &s = service;
  // Wraps a handler as a route. The lambda keeps a copy of f but only a reference to the service,
  // so the service must live as long as the router. Routes take the school rule unless another is
  // given, and the handlers behind that rule check for the principal themselves.
  const auto add = [&](const char *method, const char16_t *path, Reply (*f)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromUtf16(path), rule, [&s, f](const Request &r) { return f(s, r); });
  };
  add("GET", u"/api/erp/college/placement/companies", companies);
  add("POST", u"/api/erp/college/placement/companies", addCompany);
  add("PUT", u"/api/erp/college/placement/companies/{}", saveCompany);
  add("GET", u"/api/erp/college/placement/drives", drives);
  add("GET", u"/api/erp/college/placement/drives/{}", oneDrive);
  add("POST", u"/api/erp/college/placement/drives", postDrive);
  add("PUT", u"/api/erp/college/placement/drives/{}", saveDrive);
  add("PATCH", u"/api/erp/college/placement/applications/{}", updateApplication);
  add("GET", u"/api/erp/college/placement/report", reportCollegePlacement);
  // The three student routes name the members rule instead, and their handlers find the student
  // through the sign-in. The {} in a path is what the handlers read as params[0].
  add("GET", u"/api/erp/college/placement/mine", mineCollegePlacement, members);
  add("POST", u"/api/erp/college/placement/drives/{}/apply", applyTo, members);
  add("POST", u"/api/erp/college/placement/drives/{}/withdraw", withdrawFrom, members);
  add("GET", u"/api/erp/college/iqac/meetings", meetings);
  add("POST", u"/api/erp/college/iqac/meetings", addMeeting);
  add("PUT", u"/api/erp/college/iqac/meetings/{}", saveMeeting);
  add("DELETE", u"/api/erp/college/iqac/meetings/{}", removeMeeting);
}

} // namespace kavrel::standin
