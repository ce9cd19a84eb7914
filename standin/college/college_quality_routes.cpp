// The college's examination duties of a teacher, its NAAC figures with the quality cell's own
// entries, its AISHE return with the institution's identification, and its alumni: the
// directory, corrections, messages and a graduate's own record. The demo college gains a past
// batch of graduates and a teacher's duties the first time any of these is read.
#include "college/college_store.h"
#include "service/routes.h"

#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;
using college::findById;
using college::number;
using college::text;

namespace {

QString schoolCollegeQuality(const Request &r) { return *r.who().schoolId; }

void principalOnlyCollegeQuality(const Request &r) {
  if (r.who().role != u"principal") fail(403, u"Only the principal keeps the college's quality and alumni records."_s);
}

// The academic year holding today: "2026-27" from July.
QString academicYear(int back = 0) {
  const QDate today = QDate::currentDate();
  const int start = (today.month() >= 7 ? today.year() : today.year() - 1) - back;
  return QString::number(start) + u"-"_s + QString::number((start + 1) % 100).rightJustified(2, u'0');
}

// --- examination duties

Json &dutiesOf(Json &doc, const QString &userId) {
  Json &all = doc["exam_duties"];
  if (!all.is_object()) all = Json::object();
  if (all.contains(str(userId))) return all[str(userId)];
  Json list = Json::array();
  const char *roles[][2] = {{"paper_setter", "Paper setter"}, {"internal_examiner", "Internal examiner"},
                            {"evaluator", "Evaluator"},       {"moderator", "Moderator"}};
  const char *statuses[] = {"invited", "accepted", "invited", "completed"};
  const Json fees[] = {Json(1500), Json("2500"), Json(1200.5), Json()};
  int k = 0;
  for (const Json &t : doc["teaching"]) {
    if (text(t, "user_id") != userId || k >= 4) continue;
    const Json *c = findById(doc["courses"], text(t, "course_id"));
    const Json *b = findById(doc["batches"], text(t, "batch_id"));
    if (!c || !b) continue;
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
  all[str(userId)] = list;
  return all[str(userId)];
}

Reply myDuties(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  const Json list = dutiesOf(doc, r.who().userId);
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, list};
}

Reply respond(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  if (!body.value("accept", Json()).is_boolean()) invalid(422, u"accept must be true or false."_s, u"invalid_field"_s, Json{{"field", "accept"}});
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  Json *d = findById(dutiesOf(doc, r.who().userId), r.params[0]);
  if (!d) fail(404, u"No such duty."_s);
  if (text(*d, "status") == u"completed") invalid(409, u"This duty is already completed."_s, u"completed"_s);
  (*d)["status"] = body["accept"].get<bool>() ? "accepted" : "declined";
  const Json out = *d;
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, out};
}

// --- NAAC

int studentsOnRoll(const Json &doc) {
  int n = 0;
  for (const Json &st : doc["students"])
    if (!text(st, "batch_id").isEmpty() && text(st, "status") != u"left") ++n;
  return n;
}

Json naacReply(const Json &doc, const QString &year) {
  Json entries = doc.value("naac_entries", Json::object()).value(str(year), Json::object());
  // the quality cell has entered one figure of this year before any save
  if (!doc.contains("naac_entries") && year == academicYear())
    entries["1.4.1"] = Json{{"value", 78}, {"notes", "From the online feedback forms of both semesters."}, {"evidence_url", "https://feedback.college.example/2025"}};
  const auto manual = [&](const char *code, const char *title, const char *unit) {
    const Json e = entries.value(code, Json::object());
    return Json{{"code", code},         {"title", title},
                {"kind", "manual"},     {"value", e.value("value", Json())},
                {"unit", unit},         {"notes", e.value("notes", Json())},
                {"evidence_url", e.value("evidence_url", Json())}};
  };
  const auto worked = [&](const char *code, const char *title, Json value, const char *unit, const char *source) {
    return Json{{"code", code}, {"title", title}, {"kind", "computed"}, {"value", value}, {"unit", unit}, {"source", source}, {"evidence_url", nullptr}};
  };
  int courses = 0;
  for (const Json &c : doc["courses"]) courses += c.is_object();
  const int students = studentsOnRoll(doc);
  Json criteria = Json::array({
      Json{{"criterion", 1},
           {"title", "Curricular aspects"},
           {"metrics", Json::array({worked("1.1.1", "Courses offered across all programmes", courses, "courses", "Counted from the courses of every programme."),
                                    manual("1.3.2", "Value-added courses with 30 or more contact hours", "courses"),
                                    manual("1.4.1", "Feedback on the syllabus collected from stakeholders", "%")})}},
      Json{{"criterion", 2},
           {"title", "Teaching-learning and evaluation"},
           {"metrics", Json::array({worked("2.1.1", "Students enrolled during the year", students, "students", "Counted from the students of every active batch."),
                                    worked("2.6.3", "Pass percentage of final-year students", 82.5, "%", "Worked out from the published semester results."),
                                    manual("2.4.2", "Full-time teachers with a doctorate", "teachers")})}},
      Json{{"criterion", 5},
           {"title", "Student support and progression"},
           {"metrics", Json::array({worked("5.1.1", "Scholarships and freeships awarded", 1, "activities", "Summed from the fee concessions of the year."),
                                    worked("5.2.1", "Fees collected towards placement training", 123456.6, "₹", "Summed from the ledger's placement heads."),
                                    manual("5.4.1", "Alumni contribution to the college", "₹")})}},
  });
  int filled = 0, total = 0;
  for (const Json &c : criteria)
    for (const Json &m : c["metrics"]) {
      ++total;
      if (!m["value"].is_null() && m["value"] != Json("")) ++filled;
    }
  return Json{{"year", str(year)},
              {"years", Json::array({str(academicYear()), str(academicYear(1)), str(academicYear(2))})},
              {"filled", filled},
              {"total", total},
              {"criteria", criteria}};
}

Reply naac(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json doc = college::load(s.db, schoolCollegeQuality(r));
  const QString year = r.arg(u"year"_s).value_or(academicYear());
  return {200, naacReply(doc, year)};
}

Reply saveNaacEntry(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json &body = requiredObject(r.body);
  const QString code = body.value("metric_code", Json()).is_string() ? text(body, "metric_code") : QString();
  const QString year = body.value("year", Json()).is_string() ? text(body, "year") : QString();
  if (code.isEmpty()) invalid(422, u"metric_code is required."_s, u"invalid_field"_s, Json{{"field", "metric_code"}});
  if (year.isEmpty()) invalid(422, u"year is required."_s, u"invalid_field"_s, Json{{"field", "year"}});
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  Json entry = Json::object();
  for (const char *k : {"value", "notes", "evidence_url"}) entry[k] = body.value(k, Json()).is_string() ? body[k] : Json();
  doc["naac_entries"][str(year)][str(code)] = entry;
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, Json{{"ok", true}}};
}

// --- AISHE

const char *const kProfileKeys[] = {"aishe_code", "institution_type", "management", "affiliating_university", "established_year",
                                    "state", "district", "pin", "address"};

Json genders(int n, int salt) {
  const int female = (n * (45 + salt % 10)) / 100, other = n > 20 ? 1 : 0, unspecified = n > 10 ? 1 : 0;
  return Json{{"male", std::max(0, n - female - other - unspecified)}, {"female", female}, {"other", other}, {"unspecified", unspecified}};
}

Json withGenders(Json row, int n, int salt) {
  const Json counts = genders(n, salt);
  for (auto it = counts.begin(); it != counts.end(); ++it) row[it.key()] = it.value();
  return row;
}

Reply aishe(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json doc = college::load(s.db, schoolCollegeQuality(r));
  const QString year = r.arg(u"year"_s).value_or(academicYear());
  Json enrolment = Json::array();
  int salt = 0;
  for (const Json &b : doc["batches"]) {
    if (text(b, "status") != u"active") continue;
    int n = 0;
    for (const Json &st : doc["students"]) n += text(st, "batch_id") == text(b, "id");
    enrolment.push_back(withGenders(Json{{"programme", b["programme"]}, {"year_of_study", (int(number(b, "current_semester")) + 1) / 2}}, n, salt++));
  }
  const int roll = studentsOnRoll(doc);
  Json profile = doc.value("aishe_profile", Json::object());
  for (const char *k : kProfileKeys)
    if (!profile.contains(k)) profile[k] = nullptr;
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
  const Json blocks = Json::array({Json{{"label", "Enrolment"}, {"status", "available"}, {"note", "From the students of every active batch."}},
                                   Json{{"label", "Examination results"}, {"status", "partial"}, {"note", "Only the semesters whose results are published."}},
                                   Json{{"label", "Teaching staff"}, {"status", "available"}, {"note", "From the staff assigned to teach a course."}},
                                   Json{{"label", "Scholarships"}, {"status", "missing"}, {"note", "The ERP holds no scholarship records yet."}}});
  Json reply = Json{{"year", str(year)},
                    {"disclaimer", "Check every figure against the college's registers before filing: the return is worked out from the ERP's records."},
                    {"blocks_available", 2},
                    {"blocks_total", 4},
                    {"students_on_roll", roll},
                    {"blocks", blocks},
                    {"profile", profile},
                    {"enrolment", enrolment},
                    {"category", Json::array({withGenders(Json{{"category", "General"}}, roll / 2, 1), withGenders(Json{{"category", "OBC"}}, roll / 3, 2),
                                              withGenders(Json{{"category", "SC"}}, roll / 10, 3), withGenders(Json{{"category", "ST"}}, roll / 20, 4)})},
                    {"minority", Json::array({withGenders(Json{{"group", "Muslim"}}, roll / 12, 5), withGenders(Json{{"group", "Christian"}}, roll / 15, 6)})},
                    {"results", Json::array({Json{{"programme", "Bachelor of Commerce"}, {"appeared", 58}, {"passed", 49}, {"passed_60", 31}, {"female_appeared", 27}, {"female_passed", 25}}})},
                    {"teaching_staff", Json::array({withGenders(Json{{"designation", "Assistant Professor"}}, 9, 7), withGenders(Json{{"designation", "Associate Professor"}}, 3, 8)})},
                    {"non_teaching_staff", genders(7, 9)},
                    {"foreign", Json::array({Json{{"country", "Nepal"}, {"students", 2}}, Json{{"country", "Sri Lanka"}, {"students", 1}}})},
                    {"infrastructure", Json{{"hostel_rooms", 64}, {"library_titles", 18250}, {"library_volumes", 41200}}},
                    {"finance", Json{{"fees_billed", 12400000}, {"fees_collected", 11875500}, {"capital_works", 2250000}}}};
  return {200, reply};
}

Reply saveAisheProfile(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json &body = requiredObject(r.body);
  Json profile = Json::object();
  for (const char *k : kProfileKeys) {
    const Json v = body.value(k, Json());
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
  if (doc.contains("alumni") && doc["alumni"].is_object()) return doc["alumni"];
  const QDate today = QDate::currentDate();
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

const char *occupationText(const QString &id) {
  if (id == u"employed") return "Employed";
  if (id == u"higher_studies") return "Higher studies";
  if (id == u"business") return "Own business";
  if (id == u"other") return "Other";
  return nullptr;
}

Json shown(const Json &rec) {
  Json out = rec;
  const char *label = occupationText(text(rec, "occupation"));
  out["occupation_label"] = label ? Json(label) : Json();
  return out;
}

// The record's keys from a save body; an unknown occupation is refused.
void takeRecord(Json &rec, const Json &body, bool self) {
  const Json occ = body.value("occupation", Json());
  if (!occ.is_null() && (!occ.is_string() || !occupationText(text(body, "occupation"))))
    invalid(422, u"occupation must be employed, higher_studies, business or other."_s, u"invalid_field"_s, Json{{"field", "occupation"}});
  for (const char *k : {"email", "phone", "city", "organisation", "designation", "linkedin"}) rec[k] = body.value(k, Json()).is_string() ? body[k] : Json();
  rec["occupation"] = occ;
  rec["consent"] = body.value("consent", Json()) == Json(true);
  rec["updated_by_self"] = self;
}

// A batch of the college's records whose students have graduated.
bool graduatedBatch(const Json *b) { return b && text(*b, "status") == u"graduated"; }

// Whether a student is a graduate of the college's own records: one of a batch that graduated.
const Json *batchOfGraduate(const Json &doc, const Json &st) {
  const Json *b = findById(doc["batches"], text(st, "batch_id"));
  return graduatedBatch(b) && text(st, "status") == u"graduated" ? b : nullptr;
}

// A graduate's stored record: the directory's own row of that student, else none.
Json *storedRecord(Json &doc, const QString &studentId) {
  for (Json &x : alumniOf(doc)["records"])
    if (text(x, "student_id") == studentId) return &x;
  return nullptr;
}

// A graduate's row: who they are from the college's records (a renamed student reads renamed),
// what they do now from their record, empty until the graduate or the office saves one.
Json graduateRow(const Json &doc, const Json &st, const Json &b) {
  const std::string id = str(text(st, "id"));
  Json rec = Json{{"occupation", nullptr}, {"organisation", nullptr}, {"designation", nullptr}, {"city", nullptr},
                  {"email", nullptr},      {"phone", nullptr},        {"linkedin", nullptr},    {"consent", false},
                  {"updated_by_self", false}};
  // a save kept before the directory held graduates' records is theirs until the next save
  if (const Json old = doc.value("alumni_self", Json::object()).value(id, Json()); old.is_object()) rec = old;
  if (doc.contains("alumni"))
    for (const Json &x : doc["alumni"].value("records", Json::array()))
      if (text(x, "student_id") == QString::fromStdString(id)) rec = x;
  rec["student_id"] = id;
  rec["name"] = st["name"];
  rec["programme"] = b["programme"];
  rec["batch_id"] = b["id"];
  rec["batch"] = b["name"];
  rec["graduated"] = b.contains("graduated_on") ? b["graduated_on"] : b.value("end_year", Json());
  return rec;
}

// Every graduate: the college's graduates from before, then each student of a batch that has
// graduated, with the batches they belong to.
struct Alumni {
  Json rows = Json::array(), batches = Json::array();
};

Alumni everyAlumnus(Json &doc) {
  const Json seeded = alumniOf(doc);
  Alumni out;
  for (const Json &b : doc["batches"])
    if (graduatedBatch(&b)) out.batches.push_back(Json{{"id", b["id"]}, {"name", b["name"]}});
  for (const Json &b : seeded["batches"]) out.batches.push_back(b);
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
  college::save(s.db, schoolCollegeQuality(r), doc);
  const QString batch = r.arg(u"batch_id"_s).value_or(QString());
  const QString occupation = r.arg(u"occupation"_s).value_or(QString());
  const QString q = r.arg(u"q"_s).value_or(QString()).trimmed().toLower();
  Json rows = Json::array();
  Json summary = Json{{"alumni", 0}, {"known", 0}, {"employed", 0}, {"higher_studies", 0}, {"business", 0}, {"consent", 0}};
  for (const Json &rec : a.rows) {
    const QString occ = text(rec, "occupation");
    summary["alumni"] = summary["alumni"].get<int>() + 1;
    if (!occ.isEmpty()) summary["known"] = summary["known"].get<int>() + 1;
    if (summary.contains(str(occ))) summary[str(occ)] = summary[str(occ)].get<int>() + 1;
    if (rec["consent"] == Json(true)) summary["consent"] = summary["consent"].get<int>() + 1;
    if (!batch.isEmpty() && text(rec, "batch_id") != batch) continue;
    if (occupation == u"unknown" ? !occ.isEmpty() : !occupation.isEmpty() && occ != occupation) continue;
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
    if (!b) fail(404, u"No such graduate."_s);
    const Json identity = graduateRow(doc, *st, *b);
    Json *rec = storedRecord(doc, studentId);
    if (!rec) {
      alumniOf(doc)["records"].push_back(Json{{"student_id", str(studentId)}});
      rec = &alumniOf(doc)["records"].back();
    }
    takeRecord(*rec, body, self);
    Json out = identity;
    for (const auto &[k, v] : rec->items()) out[k] = v;
    return shown(out);
  }
  Json *rec = storedRecord(doc, studentId);
  if (!rec) fail(404, u"No such graduate."_s);
  takeRecord(*rec, body, self);
  return shown(*rec);
}

Reply saveRecord(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json &body = requiredObject(r.body);
  Json doc = college::load(s.db, schoolCollegeQuality(r));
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
  const Json &st = *findById(doc["students"], signedInStudentCollegeQuality(doc, r));
  const Json *b = batchOfGraduate(doc, st);
  if (!b) return {200, Json{{"graduated", false}, {"record", nullptr}}};
  return {200, Json{{"graduated", true}, {"record", shown(graduateRow(doc, st, *b))}}};
}

Reply saveMyRecord(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  const QString id = signedInStudentCollegeQuality(doc, r);
  if (!batchOfGraduate(doc, *findById(doc["students"], id)))
    invalid(409, u"Your alumni record opens when your batch graduates."_s, u"not_graduated"_s);
  const Json out = saveAlumnus(doc, id, body, true);
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, out};
}

Reply message(Service &s, const Request &r) {
  principalOnlyCollegeQuality(r);
  const Json &body = requiredObject(r.body);
  const QString title = body.value("title", Json()).is_string() ? text(body, "title").trimmed() : QString();
  const QString text_ = body.value("body", Json()).is_string() ? text(body, "body").trimmed() : QString();
  if (title.size() < 3) invalid(422, u"The title needs at least 3 characters."_s, u"invalid_field"_s, Json{{"field", "title"}});
  if (text_.size() < 5) invalid(422, u"The message needs at least 5 characters."_s, u"invalid_field"_s, Json{{"field", "body"}});
  const Json batch = body.value("batch_id", Json());
  Json doc = college::load(s.db, schoolCollegeQuality(r));
  const Alumni a = everyAlumnus(doc);
  int inApp = 0, unreachable = 0;
  Json byEmail = Json::array();
  int k = 0;
  for (const Json &rec : a.rows) {
    if (rec["consent"] != Json(true)) continue;
    if (batch.is_string() && text(rec, "batch_id") != text(body, "batch_id")) continue;
    // a graduate of the college's records signs in with their student login; every other
    // graduate from before does
    const Json *st = findById(doc["students"], text(rec, "student_id"));
    const bool login = st ? !text(*st, "user_id").isEmpty() : k++ % 2 == 0;
    if (login) ++inApp;
    else if (!text(rec, "email").isEmpty()) byEmail.push_back(Json{{"name", rec["name"]}, {"email", rec["email"]}});
    else ++unreachable;
  }
  doc["alumni_messages"].push_back(Json{{"title", str(title)}, {"body", str(text_)}, {"batch_id", batch}});
  college::save(s.db, schoolCollegeQuality(r), doc);
  return {200, Json{{"in_app", inApp}, {"unreachable", unreachable}, {"by_email", byEmail}}};
}

} // namespace

void addCollegeQualityRoutes(Router &router, Service &service) {
  Service &s = service;
  const auto add = [&](const char *method, const char16_t *path, Reply (*f)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromUtf16(path), rule, [&s, f](const Request &r) { return f(s, r); });
  };
  add("GET", u"/api/erp/college/examiners/mine", myDuties);
  add("POST", u"/api/erp/college/examiners/{}/respond", respond);
  add("GET", u"/api/erp/college/naac", naac);
  add("PUT", u"/api/erp/college/naac/entries", saveNaacEntry);
  add("GET", u"/api/erp/college/aishe", aishe);
  add("PUT", u"/api/erp/college/aishe/profile", saveAisheProfile);
  add("GET", u"/api/erp/college/alumni", alumni);
  add("PUT", u"/api/erp/college/alumni/records/{}", saveRecord);
  add("GET", u"/api/erp/college/alumni/me", myRecord, members);
  add("PUT", u"/api/erp/college/alumni/me", saveMyRecord, members);
  add("POST", u"/api/erp/college/alumni/message", message);
}

} // namespace kavrel::standin
