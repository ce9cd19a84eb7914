// Around the exam hall: the hall tickets of an exam (one per candidate, with the date sheet and
// a photo) and who sat each paper.
#include "college/college_desk.h"
#include "exams/exam_roll.h"
#include "service/routes.h"

#include <QDateTime>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {


// Three handlers answer for one exam whose id is the first path parameter. Each starts at examOf,
// which ends the request with a 404 when the school has no such exam, then joins two lists:
// papersOf for the date sheet and candidatesOf for the roll. The tickets and the attendance grid
// are built from those lists as JSON. Saving uses the same two lists to decide which paper and
// student ids an entry may name, so the grid and the save accept the same people. Nothing is kept
// between requests; the database holds all the state.
struct ExamRef {
  Json data;
  QString sectionId, id;
};

// The lookup matches on school as well as id, so an exam belonging to another school gives the
// same 404 as one that does not exist.
ExamRef examOf(Service &s, const QString &schoolId, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT data, section_id FROM exams WHERE school_id = ? AND id = ?"_s, {schoolId, id});
  if (!q.next()) fail(404, u"Exam not found."_s);
  return {jsonColumn(q.value(0)), q.value(1).toString(), id};
}

std::vector<Json> papersOf(Service &s, const QString &schoolId, const QString &examId) {
  QSqlQuery q = s.db.run(u"SELECT id, data FROM exam_papers WHERE school_id = ? AND exam_id = ? ORDER BY position, id"_s,
                         {schoolId, examId});
  std::vector<Json> out;
  while (q.next()) {
    Json p = jsonColumn(q.value(1));
    // The id column is written over whatever the stored JSON holds. attendanceSheet and
    // saveAttendance read p["id"] through a const reference, which needs the key to be there.
    p["id"] = str(q.value(0).toString());
    out.push_back(std::move(p));
  }
  return out;
}

struct Candidate {
  QString id, name, roll, admission;
};

// The exam's roll (examRoll): a pupil who sat it before moving on is still its candidate.
std::vector<Candidate> candidatesOf(Service &s, const QString &schoolId, const ExamRef &exam) {
  std::vector<Candidate> out;
  // The last argument tells examRoll whether the results are published. An exam with no
  // result_status compares null with "published" and so passes false.
  for (const college::SectionPupil &p : examRoll(s.db, schoolId, exam.id, exam.sectionId,
                                                 exam.data.value("result_status", Json()) == Json("published")))
    out.push_back({p.id, p.name(), p.roll, p.admission});
  return out;
}

// Empty text goes out as JSON null rather than "", so a client can tell that a roll number or
// guardian is missing.
Json textOrNull(const QString &t) { return t.isEmpty() ? Json() : Json(str(t)); }

// A small passport-style picture as a BMP data URL: a tinted backdrop and a grey figure.
QString photoOf(int seed) {
  // BMP rows are padded to a multiple of four bytes: 35 pixels take 105 bytes, so row is 108 and
  // the pixel data is 108 * 42 = 4536 bytes.
  constexpr int w = 35, h = 42, row = (w * 3 + 3) / 4 * 4;
  QByteArray bmp;
  // BMP header fields are little-endian, so the bytes are appended lowest first, whatever the
  // machine's own order.
  auto put32 = [&bmp](quint32 v) {
    for (int i = 0; i < 4; ++i) bmp.append(char((v >> (8 * i)) & 0xFF));
  };
  auto put16 = [&bmp](quint16 v) {
    bmp.append(char(v & 0xFF));
    bmp.append(char(v >> 8));
  };
  bmp.append("BM");
  // The pixels start after a 14-byte file header and a 40-byte info header, hence 54 here and as
  // the offset below; the whole file is 4590 bytes. The order of these puts is the file layout and
  // cannot change.
  put32(quint32(54 + row * h));
  put32(0);
  put32(54);
  put32(40);
  put32(w);
  put32(h);
  put16(1);
  put16(24);
  put32(0);
  put32(quint32(row * h));
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  const int tint[][3] = {{0xE3, 0xEA, 0xF8}, {0xEC, 0xFD, 0xF5}, {0xFF, 0xF7, 0xE6}, {0xF3, 0xE8, 0xFF}};
  // The seed must not be negative, or the remainder would index before the table. hallTickets
  // counts from 1.
  const int *bg = tint[seed % 4];
  for (int y = h - 1; y >= 0; --y) { // bottom-up rows
    QByteArray line;
    for (int x = 0; x < w; ++x) {
      const double dx = x - w / 2.0, headY = y - 15.0, bodyY = y - 42.0;
      // The head is a circle of radius 8 centred at height 15. The body is an ellipse centred on
      // the bottom edge, of which only the upper half shows as shoulders.
      const bool head = dx * dx + headY * headY < 64;
      const bool body = dx * dx / 196.0 + bodyY * bodyY / 256.0 < 1;
      // The grey stays between 112 and 175, so it fits a byte; seed 1 gives 112 + 17 = 129.
      const int g = 0x70 + (seed * 17) % 0x40;
      const int b = head || body ? g : bg[2], gg = head || body ? g : bg[1], r = head || body ? g : bg[0];
      // 24-bit BMP pixels are stored blue, green, red, while the tint table is red, green, blue.
      line.append(char(b));
      line.append(char(gg));
      line.append(char(r));
    }
    line.append(QByteArray(row - w * 3, '\0'));
    bmp.append(line);
  }
  return u"data:image/bmp;base64,"_s + QString::fromLatin1(bmp.toBase64());
}

Reply hallTickets(Service &s, const Request &r) {
  const QString schoolId = r.school();
  const ExamRef exam = examOf(s, schoolId, r.params[0]);
  // A section that cannot be found leaves the class and section names blank instead of failing the
  // whole request.
  const college::SectionNames at = college::sectionNames(s.db, schoolId, exam.sectionId).value_or(college::SectionNames{});
  // The first four characters of the start date serve as the year in the ticket number. With a
  // start date in 2026, admission number "ADM/2025/014" becomes "HT2026-014"; one without a slash
  // is used whole.
  const QString year = valueText(exam.data.value("start_date", Json())).left(4);
  Json papers = Json::array();
  for (const Json &p : papersOf(s, schoolId, r.params[0]))
    papers.push_back(Json{{"subject", p.value("subject_name", Json())},
                          {"paper_date", p.value("paper_date", Json())},
                          {"start_time", p.value("start_time", Json())},
                          {"end_time", p.value("end_time", Json())},
                          {"reporting_time", p.value("reporting_time", Json())},
                          {"room", p.value("room", Json())}});
  Json items = Json::array();
  int n = 0;
  for (const Candidate &c : candidatesOf(s, schoolId, exam)) {
    // One guardian is printed: a father sorts first, otherwise the first name earliest in order.
    // Trimming removes the stray space when either name is blank.
    QSqlQuery g = s.db.run(u"SELECT g.first_name, g.last_name FROM guardians g JOIN student_guardians sg ON sg.guardian_id = g.id "
                           "WHERE sg.student_id = ? ORDER BY g.relation = 'father' DESC, g.first_name LIMIT 1"_s,
                           {c.id});
    const QString guardian = g.next() ? QString(g.value(0).toString() + u' ' + g.value(1).toString()).trimmed() : QString();
    ++n;
    items.push_back(Json{{"student_id", str(c.id)},
                         {"student_name", str(c.name)},
                         {"guardian_name", textOrNull(guardian)},
                         {"hall_ticket_no", str(u"HT"_s + year + u"-"_s + c.admission.section(u'/', -1))},
                         {"roll_no", textOrNull(c.roll)},
                         {"admission_no", str(c.admission)},
                         {"class_name", str(at.className)},
                         {"section", str(at.name)},
                         {"exam", exam.data.value("name", Json(""))},
                         {"semester", exam.data.value("exam_term", Json(""))},
                         {"exam_center", ""},
                         {"photo_url", str(photoOf(n))},
                         {"instructions", exam.data.value("instructions", Json(""))},
                         {"papers", papers}});
  }
  return {200, Json{{"items", items}}};
}

Reply attendanceSheet(Service &s, const Request &r) {
  const QString schoolId = r.school();
  const ExamRef exam = examOf(s, schoolId, r.params[0]);
  Json papers = Json::array();
  for (const Json &p : papersOf(s, schoolId, r.params[0]))
    papers.push_back(Json{{"id", p["id"]},
                          {"subject_name", p.value("subject_name", Json())},
                          {"paper_date", p.value("paper_date", Json())},
                          {"start_time", p.value("start_time", Json())},
                          {"end_time", p.value("end_time", Json())},
                          {"room", p.value("room", Json())}});
  Json rows = Json::array();
  for (const Candidate &c : candidatesOf(s, schoolId, exam)) {
    QSqlQuery q = s.db.run(u"SELECT paper_id, status FROM exam_attendance WHERE school_id = ? AND exam_id = ? AND student_id = ? "
                           "ORDER BY rowid"_s,
                           {schoolId, r.params[0], c.id});
    // Starting from an object makes a candidate with no marks go out as {} and not null. Rows come
    // in rowid order, so if a paper had two, the later one would stand.
    Json marks = Json::object();
    while (q.next()) marks[str(q.value(0).toString())] = str(q.value(1).toString());
    rows.push_back(Json{{"student_id", str(c.id)},
                        {"student_name", str(c.name)},
                        {"roll_no", textOrNull(c.roll)},
                        {"admission_no", str(c.admission)},
                        {"attendance", marks}});
  }
  return {200, Json{{"exam", exam.data.value("name", Json(""))}, {"papers", papers}, {"rows", rows}}};
}

Reply saveAttendance(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString schoolId = r.school(), examId = r.params[0];
  const ExamRef exam = examOf(s, schoolId, examId);
  const Json &body = requiredObject(r.body);
  const auto list = body.find("entries");
  if (list == body.end() || !list->is_array()) invalid(422, u"entries must be a list."_s, u"invalid_field"_s);
  QSet<QString> paperIds, studentIds;
  for (const Json &p : papersOf(s, schoolId, examId)) paperIds.insert(valueText(p["id"]));
  for (const Candidate &c : candidatesOf(s, schoolId, exam)) studentIds.insert(c.id);
  // Rows are only collected here and written after the loop, so one bad entry rejects the whole
  // list with nothing saved.
  QList<QVariantList> rows;
  for (const Json &e : *list) {
    if (!e.is_object()) invalid(422, u"Each entry must be an object."_s, u"invalid_field"_s);
    const QString paper = valueText(e.value("paper_id", Json()));
    const QString student = valueText(e.value("student_id", Json()));
    const QString status = valueText(e.value("status", Json())).trimmed();
    if (!paperIds.contains(paper)) invalid(422, u"A paper on that list is not on this exam's datesheet."_s, u"invalid_field"_s);
    if (!studentIds.contains(student)) invalid(422, u"A student on that list is not in the exam's section."_s, u"invalid_field"_s);
    // The status is free text of 1 to 32 characters after trimming; it is not checked against a
    // list of known values.
    if (status.isEmpty() || status.size() > 32) invalid(422, u"Every entry needs a status."_s, u"invalid_field"_s);
    rows.push_back({schoolId, examId, paper, student, status});
  }
  // The rows go in as one transaction. Papers and students not named in the list keep what they
  // had, and an empty list reports 0 saved.
  s.db.atomically([&] {
    s.db.runMany(u"INSERT OR REPLACE INTO exam_attendance (school_id, exam_id, paper_id, student_id, status) VALUES (?, ?, ?, ?, ?)"_s,
                 rows);
  });
  return {200, Json{{"ok", true}, {"saved", qint64(rows.size())}}};
}

} // namespace

void addExamHallRoutes(Router &router, Service &service) {
  Service &s = service;
  auto on = [&router, &s](const char *method, const char *path, Reply (*handler)(Service &, const Request &)) {
    // The handler pointer is copied because the parameter is gone once this call returns, but the
    // service is held by reference and must outlive the router's routes.
    router.add(method, QString::fromLatin1(path), Access::school, [&s, handler](const Request &r) { return handler(s, r); });
  };
  on("GET", "/api/erp/exams/{}/hall-tickets", hallTickets);
  on("GET", "/api/erp/exams/{}/attendance", attendanceSheet);
  on("PUT", "/api/erp/exams/{}/attendance", saveAttendance);
}

} // namespace kavrel::standin
