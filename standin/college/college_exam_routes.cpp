// The college's examiners (who sets, moderates, examines and evaluates each course's exam, by
// session) and its supplementary sittings for failed courses, over the school's college document.
// The demo college gets two sessions of appointments the first time they are read; its one
// scheduled sitting is seeded with its failed course.
#include "college/college_store.h"
#include "service/routes.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTime>
#include <map>
#include <set>

namespace kavrel::standin {

using namespace Qt::StringLiterals;
using college::findById;
using college::number;
using college::text;

namespace {

// Dereferences schoolId with no check, so a handler calling this needs a signed-in member who
// belongs to a school; the routes below are all registered with Access::school.
QString schoolCollegeExam(const Request &r) { return *r.who().schoolId; }

// Month names are English whatever the machine's locale. The result becomes part of a stored
// session name, and sessions are matched by exact text: 3 May 2025 gives "May 2025".
QString monthYear(const QDate &d) { return QLocale(QLocale::English).monthName(d.month()) + u" "_s + QString::number(d.year()); }

// Each pair is the key stored in an appointment's "role" and the label shown for it. Adding a pair
// also makes appointExaminer accept the new key.
const char *const kRoles[][2] = {{"paper_setter", "Paper setter"},
                                 {"moderator", "Moderator"},
                                 {"internal_examiner", "Internal examiner"},
                                 {"external_examiner", "External examiner"},
                                 {"evaluator", "Evaluator"}};

// An empty result means the key is unknown, and appointExaminer uses that as its check of the
// role, so no label in kRoles may be empty.
QString roleLabel(const QString &role) {
  for (const auto &r : kRoles)
    if (role == QLatin1String(r[0])) return QString::fromLatin1(r[1]);
  return {};
}

struct StaffMember {
  QString id, name;
};

// The employee_no order decides which staff the demo appointments fall on. A missing last name is
// read as empty and the space it leaves is trimmed, so it does not end up in a stored name.
std::vector<StaffMember> activeStaff(Service &s, const QString &schoolId) {
  std::vector<StaffMember> out;
  QSqlQuery q = s.db.run(u"SELECT id, first_name, COALESCE(last_name, '') FROM staff WHERE school_id = ? AND status = 'active' "
                         "ORDER BY employee_no"_s,
                         {schoolId});
  while (q.next()) out.push_back({q.value(0).toString(), QString(q.value(1).toString() + u' ' + q.value(2).toString()).trimmed()});
  return out;
}

QString programmeName(const Json &doc, const Json &course) {
  const Json *p = findById(doc["programmes"], text(course, "programme_id"));
  return p ? text(*p, "name") : QString();
}

// Builds the stored row. Course code, title, programme and the person's details are copied in, so
// a later rename of the course or the staff member does not reach existing appointments.
Json appointment(const Json &doc, const QString &id, const QString &session, const Json &course, const QString &role, const Json &who,
                 const QString &status, const Json &fee) {
  Json row = Json{{"id", str(id)},
                  {"session", str(session)},
                  {"course_id", course["id"]},
                  {"code", course["code"]},
                  {"title", course["title"]},
                  {"programme", str(programmeName(doc, course))},
                  {"role", str(role)},
                  {"role_label", str(roleLabel(role))}};
  // The person's members (staff_id, name, external, institution, email, phone) are merged flat
  // into the row. Status and fee are written afterwards, so they would win over members of the
  // same name in `who`.
  for (auto it = who.begin(); it != who.end(); ++it) row[it.key()] = it.value();
  row["status"] = str(status);
  row["fee"] = fee;
  return row;
}

// Every key a route adds to the document exists before a reference into it is taken: a new key
// moves the document's members.
void prepare(Json &doc) {
  if (!doc.contains("seq")) doc["seq"] = qint64(1000);
  if (!doc.contains("supplementary") || !doc["supplementary"].is_array()) doc["supplementary"] = Json::array();
  // Null marks a list not yet started: examinersOf answers it by seeding, sittingsOf by putting an
  // empty array there. Making the key here is what lets both hand out references that later steps
  // keep using.
  for (const char *k : {"examiners", "supplementary_sittings"})
    if (!doc.contains(k)) doc[k] = nullptr;
}

// The appointments, with the demo college's two sessions on first use.
Json &examinersOf(Service &s, Json &doc, const QString &schoolId) {
  prepare(doc);
  // An array counts as started even when it is empty, so a college that removes all its
  // appointments does not get the demo ones back.
  if (doc.contains("examiners") && doc["examiners"].is_array()) return doc["examiners"];
  Json list = Json::array();
  const std::vector<StaffMember> staff = activeStaff(s, schoolId);
  // These point into doc["courses"] and are read while nextDocId works on the same document, so
  // nothing between here and the last push_back may add a member to doc or change its courses.
  std::vector<const Json *> courses;
  if (!doc["programmes"].empty()) {
    // The demo uses the first two courses, in document order, of the first programme listed.
    const QString first = text(doc["programmes"][0], "id");
    for (const Json &c : doc["courses"])
      if (text(c, "programme_id") == first && courses.size() < 2) courses.push_back(&c);
  }
  // The names are worked out from the day of the first read and then stored, so they do not move
  // on later. A first read on 15 March 2025 gives end-semester exams in April 2025 and
  // mid-semester ones in January 2025.
  const QDate today = QDate::currentDate();
  const QString endSem = u"End-semester exams, "_s + monthYear(today.addMonths(1));
  const QString midSem = u"Mid-semester exams, "_s + monthYear(today.addMonths(-2));
  // Picks a staff member by position, wrapping round when there are few: with two active staff,
  // inside(2) is the first again. It divides by the staff count, so it may be called only when
  // staff is not empty.
  const auto inside = [&](int k) {
    const StaffMember &m = staff[size_t(k) % staff.size()];
    return Json{{"staff_id", str(m.id)}, {"name", str(m.name)}, {"external", false}, {"institution", ""}, {"email", ""}, {"phone", ""}};
  };
  const Json outside = Json{{"staff_id", nullptr},         {"name", "Dr. Kavita Menon"}, {"external", true},
                            {"institution", "St. Xavier's College"}, {"email", "kavita.menon@stxaviers.example"}, {"phone", "98450 12345"}};
  // Both lists must have an entry: inside() needs staff and c1 needs a course. A college lacking
  // either gets an empty list, and since that is stored below, it is not seeded later when staff
  // or courses arrive.
  if (!staff.empty() && !courses.empty()) {
    const Json &c1 = *courses[0];
    list.push_back(appointment(doc, college::nextDocId(doc, "exm-"), endSem, c1, u"paper_setter"_s, inside(0), u"accepted"_s, Json(2000.0)));
    list.push_back(appointment(doc, college::nextDocId(doc, "exm-"), endSem, c1, u"moderator"_s, inside(1), u"invited"_s, Json()));
    list.push_back(appointment(doc, college::nextDocId(doc, "exm-"), endSem, c1, u"external_examiner"_s, outside, u"declined"_s, Json(3500)));
    list.push_back(appointment(doc, college::nextDocId(doc, "exm-"), endSem, c1, u"evaluator"_s, inside(2), u"completed"_s, Json(1250.5)));
    list.push_back(appointment(doc, college::nextDocId(doc, "exm-"), endSem, c1, u"evaluator"_s, inside(0), u"invited"_s, Json(1250.5)));
    if (courses.size() > 1)
      list.push_back(appointment(doc, college::nextDocId(doc, "exm-"), endSem, *courses[1], u"internal_examiner"_s, inside(1), u"accepted"_s, Json()));
    list.push_back(appointment(doc, college::nextDocId(doc, "exm-"), midSem, c1, u"paper_setter"_s, inside(2), u"completed"_s, Json(1500)));
  }
  doc["examiners"] = list;
  return doc["examiners"];
}

// A fee of the body: a number from 0, or null.
Json feeOf(const Json &body) {
  // An absent fee and a null one are treated alike: both mean that no fee is set.
  const Json fee = body.value("fee", Json());
  if (fee.is_null()) return fee;
  const std::optional<double> n = valueNumber(fee);
  // Zero is a valid fee, and the upper limit of 1e9 is itself refused.
  if (!n || *n < 0 || *n >= 1e9) invalid(422, u"fee must be an amount from 0."_s, u"invalid_field"_s, Json{{"field", "fee"}});
  return Json(*n);
}

Reply examinerSessions(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExam(r));
  const Json list = examinersOf(s, doc, schoolCollegeExam(r));
  // Saved although this is a read, so that appointments seeded just now keep their ids and session
  // names for the requests that follow.
  college::save(s.db, schoolCollegeExam(r), doc);
  Json out = Json::array();
  QStringList seen;
  // Sessions come out in the order they first appear in the list, each with its count. The full
  // demo list with two courses gives 6 for the end-semester session and 1 for the mid-semester
  // one.
  for (const Json &e : list) {
    const QString name = text(e, "session");
    if (seen.contains(name)) continue;
    seen << name;
    int n = 0;
    for (const Json &f : list) n += text(f, "session") == name;
    out.push_back(Json{{"session", str(name)}, {"appointments", n}});
  }
  return {200, out};
}

Reply examiners(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExam(r));
  const Json list = examinersOf(s, doc, schoolCollegeExam(r));
  college::save(s.db, schoolCollegeExam(r), doc);
  // Without a session in the query the name is empty. Seeded sessions have names and
  // appointExaminer demands at least 3 characters, so such a request gets an empty list rather
  // than every appointment.
  const QString session = r.arg(u"session"_s).value_or(QString());
  Json out = Json::array();
  for (const Json &e : list)
    if (text(e, "session") == session) out.push_back(e);
  return {200, out};
}

Reply appointExaminer(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExam(r));
  // This reference is used again after nextDocId has changed the document; it stays good because
  // examinersOf has run prepare first.
  Json &list = examinersOf(s, doc, schoolCollegeExam(r));
  const Json &body = requiredObject(r.body);
  // Trimmed before it is measured and stored, because the session lists compare names exactly and
  // stray spaces would split one session in two.
  const QString session = requiredText(body, "session").trimmed();
  if (session.size() < 3 || session.size() > 120)
    invalid(422, u"The session needs 3 to 120 characters."_s, u"invalid_field"_s, Json{{"field", "session"}});
  const Json *course = findById(doc["courses"], requiredText(body, "course_id"));
  if (!course) fail(404, u"No such course."_s);
  const QString role = requiredText(body, "role");
  if (roleLabel(role).isEmpty()) invalid(422, u"role is not an examiner role."_s, u"invalid_field"_s, Json{{"field", "role"}});
  const Json fee = feeOf(body);
  Json who;
  const Json external = body.value("external", Json());
  // Only an object here means someone from outside; any other value, even true, takes the staff
  // path below. An outsider may hold any of the roles, while a staff member is refused as
  // external_examiner.
  if (external.is_object()) {
    const QString name = text(external, "name").trimmed();
    if (name.size() < 2) invalid(422, u"The outside examiner's name needs at least 2 characters."_s, u"invalid_field"_s, Json{{"field", "name"}});
    who = Json{{"staff_id", nullptr}, {"name", str(name)}, {"external", true}};
    for (const char *k : {"institution", "email", "phone"}) who[k] = str(text(external, k).trimmed());
  } else {
    if (role == u"external_examiner") invalid(422, u"An external examiner comes from outside the college."_s, u"external_required"_s);
    const QString staffId = text(body, "staff_id");
    QString name;
    // The name is taken from the staff table, not from the body. An unknown id, an inactive member
    // and a missing staff_id all leave it empty and end in the same 422.
    for (const StaffMember &m : activeStaff(s, schoolCollegeExam(r)))
      if (m.id == staffId) name = m.name;
    if (name.isEmpty()) invalid(422, u"Choose an active staff member."_s, u"invalid_field"_s, Json{{"field", "staff_id"}});
    who = Json{{"staff_id", str(staffId)}, {"name", str(name)}, {"external", false}, {"institution", ""}, {"email", ""}, {"phone", ""}};
  }
  // A new appointment starts as invited whatever status the body carries; changeExaminer moves it
  // on.
  const Json row = appointment(doc, college::nextDocId(doc, "exm-"), session, *course, role, who, u"invited"_s, fee);
  list.push_back(row);
  college::save(s.db, schoolCollegeExam(r), doc);
  return {201, row};
}

Reply changeExaminer(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExam(r));
  Json &list = examinersOf(s, doc, schoolCollegeExam(r));
  Json *e = findById(list, r.params[0]);
  if (!e) fail(404, u"No such appointment."_s);
  const Json &body = requiredObject(r.body);
  // An empty or missing status leaves the present one in place. No order is imposed between the
  // known ones, so a completed appointment can go back to invited.
  const QString status = text(body, "status");
  static const QStringList statuses{u"invited"_s, u"accepted"_s, u"declined"_s, u"completed"_s};
  // a status the client does not know is sent back as it was
  if (!status.isEmpty() && !statuses.contains(status) && status != text(*e, "status"))
    invalid(422, u"status is not an appointment status."_s, u"invalid_field"_s, Json{{"field", "status"}});
  const Json fee = feeOf(body);
  if (!status.isEmpty()) (*e)["status"] = str(status);
  (*e)["fee"] = fee;
  const Json out = *e;
  college::save(s.db, schoolCollegeExam(r), doc);
  return {200, out};
}

Reply removeExaminer(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExam(r));
  Json &list = examinersOf(s, doc, schoolCollegeExam(r));
  for (auto it = list.begin(); it != list.end(); ++it)
    if (text(*it, "id") == r.params[0]) {
      // Erasing invalidates the iterator, so the loop must end here; the return does that.
      list.erase(it);
      college::save(s.db, schoolCollegeExam(r), doc);
      return {204, Json()};
    }
  fail(404, u"No such appointment."_s);
}

// --- supplementary sittings

// Who has each course outstanding: course id → student ids, in the students' order. A failure
// counts once its semester is published, as the student's own results read it.
std::map<QString, std::vector<QString>> backlogsByCourse(const Json &doc) {
  // Keyed by course id in sorted order, which seedSupplementarySitting relies on for its choice of
  // course.
  std::map<QString, std::vector<QString>> out;
  for (const Json &st : doc["students"]) {
    // Students who have left or are in no batch are not counted. Other standings, such as detained
    // or graduated, still are.
    if (text(st, "status") == u"left" || text(st, "batch_id").isEmpty()) continue;
    const Json record = college::publishedRecord(doc, st);
    for (const Json &b : record["backlogs"]) out[text(b, "course_id")].push_back(text(st, "id"));
  }
  return out;
}

// The students of all sittings of the course together, each once, whatever the sitting's date. The
// document is const here and the key cannot be added on reading, so sittingsOf must have run on it
// before.
std::set<QString> sittingStudents(const Json &doc, const QString &courseId) {
  std::set<QString> out;
  for (const Json &sit : doc["supplementary_sittings"])
    if (text(sit, "course_id") == courseId)
      for (const Json &id : sit["student_ids"]) out.insert(valueText(id));
  return out;
}

// Registers for `sitting` everyone with its course outstanding who is not yet in a sitting of
// it; the student portal lists each of them. The number registered.
int registerOutstanding(Json &doc, Json &sitting) {
  // For example, with S1, S2 and S3 outstanding and S1 in an earlier sitting of the course, S2 and
  // S3 are added and 2 is returned. Running it again adds nobody, provided the sitting has been
  // stored in the document in between.
  const QString course = text(sitting, "course_id");
  const std::set<QString> already = sittingStudents(doc, course);
  const auto backlogs = backlogsByCourse(doc);
  const auto it = backlogs.find(course);
  int n = 0;
  if (it == backlogs.end()) return 0;
  for (const QString &sid : it->second) {
    if (already.count(sid)) continue;
    sitting["student_ids"].push_back(str(sid));
    // Each registration is kept twice: the id in the sitting, and an entry in "supplementary" with
    // the exam's details copied in. A change to a sitting's date or venue would have to be made in
    // both. The sitting_id is what removeSitting finds the entries by.
    Json entry = Json{{"student_id", str(sid)}, {"sitting_id", sitting["id"]}};
    for (const char *k : {"code", "title", "exam_date", "start_time", "end_time", "venue"}) entry[k] = sitting[k];
    doc["supplementary"].push_back(entry);
    ++n;
  }
  return n;
}

// Lists get the number registered in place of the student ids. The count is read from `sit`, as
// the copy has already lost them.
Json sittingRow(const Json &sit) {
  Json row = sit;
  row.erase("student_ids");
  row["registered"] = int(sit["student_ids"].size());
  return row;
}

// Unlike examinersOf this seeds nothing, and a document without sittings gets an empty array. Call
// it before any function here that reads the sittings from a const document.
Json &sittingsOf(Json &doc) {
  prepare(doc);
  if (!doc["supplementary_sittings"].is_array()) doc["supplementary_sittings"] = Json::array();
  return doc["supplementary_sittings"];
}

Reply supplementaryCandidates(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExam(r));
  sittingsOf(doc);
  college::save(s.db, schoolCollegeExam(r), doc);
  const auto backlogs = backlogsByCourse(doc);
  Json out = Json::array();
  for (const Json &c : doc["courses"]) {
    const QString id = text(c, "id");
    const std::set<QString> registered = sittingStudents(doc, id);
    // Outstanding leaves out those already in a sitting. If A, B and C have failed the course and
    // its sittings hold A and D, who has since cleared it, the row reads outstanding 2, registered
    // 2.
    int outstanding = 0;
    if (const auto it = backlogs.find(id); it != backlogs.end())
      for (const QString &sid : it->second) outstanding += registered.count(sid) ? 0 : 1;
    // A course stays listed while it has anyone registered, even when nobody is left to register.
    if (outstanding == 0 && registered.empty()) continue;
    out.push_back(Json{{"course_id", c["id"]},         {"code", c["code"]},           {"title", c["title"]},
                       {"programme", str(programmeName(doc, c))}, {"semester_no", c["semester_no"]},
                       {"outstanding", outstanding},   {"registered", int(registered.size())}});
  }
  return {200, out};
}

Reply supplementarySittings(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExam(r));
  const Json list = sittingsOf(doc);
  college::save(s.db, schoolCollegeExam(r), doc);
  Json out = Json::array();
  for (const Json &sit : list) out.push_back(sittingRow(sit));
  return {200, out};
}

std::optional<QTime> timeMember(const Json &body, const char *key) {
  const Json v = body.value(key, Json());
  // Absent and null both mean no time was given. An empty string is not taken that way and is
  // refused as badly written.
  if (v.is_null()) return std::nullopt;
  static const QRegularExpression hhmm(u"^\\d{2}:\\d{2}$"_s);
  const QString t = valueText(v);
  const QTime time = QTime::fromString(t, u"HH:mm"_s);
  // Both checks are needed: the pattern insists on two digits on each side of the colon, and the
  // QTime check turns away values such as 25:00 or 12:60.
  if (!hhmm.match(t).hasMatch() || !time.isValid())
    invalid(422, QString::fromLatin1(key) + u" must be a time written HH:mm."_s, u"invalid_field"_s, Json{{"field", key}});
  return time;
}

Reply scheduleSitting(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExam(r));
  Json &list = sittingsOf(doc);
  const Json &body = requiredObject(r.body);
  const QString session = requiredText(body, "session").trimmed();
  if (session.size() < 3 || session.size() > 120)
    invalid(422, u"The session needs 3 to 120 characters."_s, u"invalid_field"_s, Json{{"field", "session"}});
  const Json *course = findById(doc["courses"], requiredText(body, "course_id"));
  if (!course) fail(404, u"No such course."_s);
  const QDate date = QDate::fromString(requiredText(body, "exam_date"), Qt::ISODate);
  if (!date.isValid()) invalid(422, u"exam_date must be a day written yyyy-MM-dd."_s, u"invalid_field"_s, Json{{"field", "exam_date"}});
  const std::optional<QTime> from = timeMember(body, "start_time"), to = timeMember(body, "end_time");
  // Compared only when both times are given. Equal times pass, so 10:00 to 10:00 is accepted.
  if (from && to && *to < *from)
    invalid(422, u"The sitting cannot end before it starts."_s, u"invalid_field"_s, Json{{"field", "end_time"}});
  const QString venue = text(body, "venue").trimmed();
  // The id must be set before students are registered, because each one's "supplementary" entry
  // copies it. A time not given is stored as an empty string, so the members copied into the
  // entries are all present.
  Json sit = Json{{"id", str(college::nextDocId(doc, "sup-"))},
                  {"session", str(session)},
                  {"course_id", (*course)["id"]},
                  {"code", (*course)["code"]},
                  {"title", (*course)["title"]},
                  {"programme", str(programmeName(doc, *course))},
                  {"exam_date", str(date.toString(Qt::ISODate))},
                  {"start_time", from ? Json(str(from->toString(u"HH:mm"_s))) : Json("")},
                  {"end_time", to ? Json(str(to->toString(u"HH:mm"_s))) : Json("")},
                  {"venue", str(venue)},
                  {"student_ids", Json::array()}};
  // Must come before the push_back, which stores a copy: students added to `sit` after that would
  // not reach the document. The sitting is not yet in the list, so only other sittings decide who
  // is already registered.
  registerOutstanding(doc, sit);
  list.push_back(sit);
  const Json row = sittingRow(sit);
  college::save(s.db, schoolCollegeExam(r), doc);
  return {201, row};
}

Reply registerMore(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExam(r));
  Json &list = sittingsOf(doc);
  Json *sit = findById(list, r.params[0]);
  if (!sit) fail(404, u"No such sitting."_s);
  // Registration works on a copy while it changes the document, and the copy is then written back
  // over the row. Without that step the students would have their "supplementary" entries but be
  // missing from the sitting, and the next call would register them again.
  Json copy = *sit;
  const int n = registerOutstanding(doc, copy);
  *findById(doc["supplementary_sittings"], r.params[0]) = copy;
  college::save(s.db, schoolCollegeExam(r), doc);
  // The number added by this call, not the sitting's total; 0 when nobody new has the course
  // outstanding.
  return {200, Json{{"registered", n}}};
}

Reply removeSitting(Service &s, const Request &r) {
  Json doc = college::load(s.db, schoolCollegeExam(r));
  Json &list = sittingsOf(doc);
  for (auto it = list.begin(); it != list.end(); ++it)
    if (text(*it, "id") == r.params[0]) {
      // With the sitting gone, sittingStudents no longer finds its students, so those who still
      // have the course outstanding show up as candidates again.
      list.erase(it);
      // off the timetable: the student portal no longer lists it
      Json kept = Json::array();
      // Entries of other sittings are kept in their order. Both lists change before the one save,
      // so the stored document does not hold one without the other.
      for (const Json &e : doc["supplementary"])
        if (text(e, "sitting_id") != r.params[0]) kept.push_back(e);
      doc["supplementary"] = kept;
      college::save(s.db, schoolCollegeExam(r), doc);
      return {204, Json()};
    }
  fail(404, u"No such sitting."_s);
}

} // namespace

namespace college {

// Changes the document in memory and leaves saving to the caller. It does not look for an earlier
// sitting, so each call that finds a failed course adds one.
void seedSupplementarySitting(Json &doc, const QDate &today) {
  sittingsOf(doc);
  const auto backlogs = backlogsByCourse(doc);
  if (backlogs.empty()) return;
  // Takes the failed course whose id sorts first as text. With no published backlog, or an id
  // missing from the courses, the document keeps its sittings as they were.
  const Json *course = findById(doc["courses"], backlogs.begin()->first);
  if (!course) return;
  Json sit = Json{{"id", str(college::nextDocId(doc, "sup-"))},
                  {"session", str(u"Supplementary exams, "_s + monthYear(today))},
                  {"course_id", (*course)["id"]},
                  {"code", (*course)["code"]},
                  {"title", (*course)["title"]},
                  {"programme", str(programmeName(doc, *course))},
                  {"exam_date", str(today.addDays(14).toString(Qt::ISODate))},
                  {"start_time", "10:00"},
                  {"end_time", "13:00"},
                  {"venue", "Examination Hall B"},
                  {"student_ids", Json::array()}};
  registerOutstanding(doc, sit);
  doc["supplementary_sittings"].push_back(sit);
}

} // namespace college

// The handlers hold a reference to `service`, so it must outlive the router. The `{}` in a path
// reaches its handler as r.params[0].
void addCollegeExamRoutes(Router &router, Service &service) {
  Service &s = service;
  const auto add = [&](const char *method, const char16_t *path, Reply (*f)(Service &, const Request &)) {
    router.add(method, QString::fromUtf16(path), Access::school, [&s, f](const Request &r) { return f(s, r); });
  };
  add("GET", u"/api/erp/college/examiners/sessions", examinerSessions);
  add("GET", u"/api/erp/college/examiners", examiners);
  add("POST", u"/api/erp/college/examiners", appointExaminer);
  add("PATCH", u"/api/erp/college/examiners/{}", changeExaminer);
  add("DELETE", u"/api/erp/college/examiners/{}", removeExaminer);
  add("GET", u"/api/erp/college/supplementary/candidates", supplementaryCandidates);
  add("GET", u"/api/erp/college/supplementary", supplementarySittings);
  add("POST", u"/api/erp/college/supplementary", scheduleSitting);
  add("POST", u"/api/erp/college/supplementary/{}/register", registerMore);
  add("DELETE", u"/api/erp/college/supplementary/{}", removeSitting);
}

} // namespace kavrel::standin
