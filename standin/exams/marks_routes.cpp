// A teacher's class-test mark sheets (sheets of a section, one result per student, kept in the
// desk rows) and the ratings teachers give students per term.
#include "college/college_desk.h"
#include "service/paging.h"
#include "home/audit_trail.h"
#include "service/routes.h"

#include <QDateTime>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

const QString kSheet = u"class_test"_s;
const QString kResult = u"class_test_result"_s;

QString schoolOf(const Request &r) { return *r.who().schoolId; }

// A missing key and a null both read as empty text, so callers need one check for the two. A value
// that is not a string comes back as its JSON text: the number 7 reads as "7".
QString textIn(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// An empty owner means rows of that kind under any owner. The order by seq is the order of first
// insertion, which keeps the pages of the lists below stable.
std::vector<Json> rowsOf(Service &s, const Request &r, const QString &kind, const QString &owner = {}) {
  QSqlQuery q = owner.isEmpty()
                    ? s.db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = ? ORDER BY seq"_s, {schoolOf(r), kind})
                    : s.db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = ? AND owner = ? ORDER BY seq"_s,
                               {schoolOf(r), kind, owner});
  std::vector<Json> out;
  while (q.next()) out.push_back(jsonColumn(q.value(0)));
  return out;
}

// The row's id decides between insert and update. An update writes the data column alone: kind,
// owner and seq stay as the insert set them, so a result that is marked again keeps its place in
// the list.
void put(Service &s, const Request &r, const QString &kind, const QString &owner, const Json &row) {
  const QString id = textIn(row, "id");
  if (s.db.scalar(u"SELECT 1 FROM desk_rows WHERE school_id = ? AND id = ?"_s, {schoolOf(r), id}).isValid()) {
    s.db.run(u"UPDATE desk_rows SET data = ? WHERE school_id = ? AND id = ?"_s, {jsonText(row), schoolOf(r), id});
    return;
  }
  // One counter runs per school across the kinds of desk row, starting at 1 when the school has
  // none. The numbers within one kind may therefore have gaps; their order is what counts.
  const qint64 seq =
      s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM desk_rows WHERE school_id = ?"_s, {schoolOf(r)}).toLongLong();
  s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, schoolOf(r), kind, owner, jsonText(row), seq});
}

// The search is limited to rows of the sheet kind, so the id of a result or of another desk row
// ends in the 404 as well.
Json sheetById(Service &s, const Request &r, const QString &id) {
  for (const Json &row : rowsOf(s, r, kSheet))
    if (textIn(row, "id") == id) return row;
  fail(404, u"No such mark sheet."_s);
}

const char *const kTypes[] = {"unit", "midterm", "final", "quiz"};

// The sheet's fields from a body; a missing key keeps the sheet's value.
void applySheet(Service &s, const Request &r, Json &sheet, const Json &body) {
  if (body.contains("title")) {
    const QString title = textIn(body, "title").trimmed();
    // A null title reads as empty text and is refused here too, so a patch cannot blank the title.
    if (title.isEmpty()) invalid(422, u"Give the test a title."_s, u"missing_field"_s, Json{{"field", "title"}});
    sheet["title"] = str(title);
  }
  if (body.contains("exam_type")) {
    const QString type = textIn(body, "exam_type");
    if (std::none_of(std::begin(kTypes), std::end(kTypes), [&](const char *t) { return type == QLatin1StringView(t); }))
      invalid(422, u"That is not a test type."_s, u"invalid_field"_s, Json{{"field", "exam_type"}});
    sheet["exam_type"] = str(type);
  }
  if (body.contains("max_marks")) {
    const Json &m = body["max_marks"];
    if (!m.is_number() || !(m.get<double>() > 0))
      invalid(422, u"Max marks must be a number above 0."_s, u"invalid_field"_s, Json{{"field", "max_marks"}});
    sheet["max_marks"] = m;
  }
  // These two are optional: anything that is not a string, null included, clears the field to
  // null, and the text itself is stored unchecked.
  for (const char *key : {"subject_id", "exam_date"})
    if (body.contains(key)) sheet[key] = body[key].is_string() ? body[key] : Json();
  if (body.contains("section_id")) {
    const QString section = textIn(body, "section_id");
    // a college's batch stands above no class
    const auto at = college::sectionNames(s.db, schoolOf(r), section);
    if (!at) invalid(422, u"That section is not in this school."_s, u"invalid_field"_s, Json{{"field", "section_id"}});
    sheet["section_id"] = str(section);
    // The class follows from the section that was looked up and is not read from the body, so a
    // sheet's class and section cannot disagree. A section without a class stores null.
    sheet["class_id"] = at->classId.isEmpty() ? Json() : Json(str(at->classId));
  }
}

Reply listSheets(Service &s, const Request &r) {
  const QString section = r.arg(u"section_id"_s).value_or(QString());
  Json items = Json::array();
  for (const Json &row : rowsOf(s, r, kSheet))
    if (section.isEmpty() || textIn(row, "section_id") == section) items.push_back(row);
  const Page page = pageOf(r);
  Json slice = Json::array();
  // The filter has run before the slice, so the total in the reply counts the matching sheets and
  // not the whole school's. With 25 matches, an offset of 20 and a limit of 10, the items 20 to 24
  // go out.
  for (qint64 i = page.offset; i < qint64(items.size()) && i < page.offset + page.limit; ++i) slice.push_back(items[size_t(i)]);
  return {200, pagedReply(slice, qint64(items.size()), page)};
}

Reply createSheet(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  // applySheet takes a missing key to mean "keep the value", which on a new sheet would let the
  // starting values below through. The four required keys are therefore checked here first.
  for (const char *key : {"title", "exam_type", "max_marks", "section_id"})
    if (!body.contains(key)) invalid(422, u"Missing "_s + QLatin1StringView(key) + u"."_s, u"missing_field"_s, Json{{"field", key}});
  // After applySheet the title, type, maximum and section have been replaced from the body or the
  // request has been refused; subject_id and exam_date may stay null.
  Json sheet{{"id", str(newId())}, {"title", nullptr}, {"subject_id", nullptr}, {"exam_type", "unit"},
             {"exam_date", nullptr}, {"max_marks", 100}, {"section_id", nullptr}, {"class_id", nullptr}};
  applySheet(s, r, sheet, body);
  // its maker keeps it whatever section it names
  sheet["created_by"] = str(r.who().userId);
  put(s, r, kSheet, textIn(sheet, "section_id"), sheet);
  return {201, sheet};
}

Reply updateSheet(Service &s, const Request &r) {
  requireStaff(r.who());
  Json sheet = sheetById(s, r, r.params[0]);
  // The changes go into a copy of the stored sheet. If a later field is refused, the fields
  // already applied are lost with the copy, since put has not run yet.
  applySheet(s, r, sheet, requiredObject(r.body));
  put(s, r, kSheet, textIn(sheet, "section_id"), sheet);
  return {200, sheet};
}

Reply listResults(Service &s, const Request &r) {
  // Called for its 404 alone: without it an unknown sheet would answer with an empty list, just
  // like a sheet without results.
  sheetById(s, r, r.params[0]);
  Json items = Json::array();
  for (const Json &row : rowsOf(s, r, kResult, r.params[0])) items.push_back(row);
  const Page page = pageOf(r);
  Json slice = Json::array();
  for (qint64 i = page.offset; i < qint64(items.size()) && i < page.offset + page.limit; ++i) slice.push_back(items[size_t(i)]);
  return {200, pagedReply(slice, qint64(items.size()), page)};
}

// One result per student: a later post replaces the earlier one.
Reply postResult(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json sheet = sheetById(s, r, r.params[0]);
  const Json &body = requiredObject(r.body);
  const QString student = requiredText(body, "student_id");
  if (student.isEmpty() || college::pupilSection(s.db, schoolOf(r), student) != textIn(sheet, "section_id"))
    invalid(422, u"That student is not in the test's section."_s, u"invalid_field"_s, Json{{"field", "student_id"}});
  const bool absent = body.value("is_absent", Json(false)) == Json(true);
  // A sheet whose maximum is not a number is marked out of 100, the value createSheet starts from.
  const double max = sheet["max_marks"].is_number() ? sheet["max_marks"].get<double>() : 100;
  Json mark = body.value("marks_obtained", Json());
  if (!absent) {
    if (!mark.is_number()) invalid(422, u"Marks must be a number."_s, u"invalid_field"_s, Json{{"field", "marks_obtained"}});
    // Both ends are allowed: on a sheet of 50, the marks 0 and 50 pass and 50.5 is refused.
    const double m = mark.get<double>();
    if (!std::isfinite(m) || m < 0 || m > max)
      invalid(422, u"Marks must be between 0 and "_s + QString::number(max) + u"."_s, u"invalid_field"_s,
              Json{{"field", "marks_obtained"}});
  } else {
    // An absent student keeps no mark even if the body sent one. Null sets the absence apart from
    // a real mark of 0, and the grade letter below is dropped for the same reason.
    mark = nullptr;
  }
  // The earlier result is looked up for two uses: its id makes put update that row instead of
  // adding a second one for the student, and its content is compared below to tell whether
  // anything changed. On a first post it stays null. It has to be read before put overwrites it.
  QString id;
  Json earlier;
  for (const Json &row : rowsOf(s, r, kResult, r.params[0]))
    if (textIn(row, "student_id") == student) {
      id = textIn(row, "id");
      earlier = row;
    }
  if (id.isEmpty()) id = newId();
  const Json row{{"id", str(id)},         {"exam_id", str(r.params[0])}, {"student_id", str(student)},
                 {"is_absent", absent},    {"marks_obtained", mark},
                 {"grade_letter", absent ? Json() : body.value("grade_letter", Json())}};
  put(s, r, kResult, r.params[0], row);
  if (audit::same(earlier, row)) return {201, row}; // saved as it stood: no grade recorded
  // COALESCE is needed because joining a null last name would make the whole name null in SQL;
  // TRIM then takes off the space left behind.
  const QString pupil = s.db.scalar(u"SELECT TRIM(first_name || ' ' || COALESCE(last_name, '')) FROM students WHERE school_id = ? AND id = ?"_s,
                                    {schoolOf(r), student}).toString();
  // For a sheet titled "Fractions" with a maximum of 25 and a mark of 18, the entry reads
  // "Fractions: 18 of 25 for" and the student's name; an absence puts "absent" in place of the
  // figures.
  audit::record(s.db, schoolOf(r), r.who(),
                {u"grade.record"_s,
                 textIn(sheet, "title") + u": "_s + (absent ? u"absent"_s : QString::number(mark.get<double>()) + u" of "_s + QString::number(max)) +
                     u" for "_s + pupil,
                 u"class_test"_s, r.params[0]});
  return {201, row};
}

// ---- student ratings (kept with the records the family portals read) ----------------------

const QString kRating = u"student-rating"_s;
const char *const kCategories[] = {"academics", "sports", "co_curricular", "behaviour"};

std::vector<Json> ratingRows(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at, rowid"_s,
                         {schoolOf(r), kRating});
  std::vector<Json> out;
  while (q.next()) out.push_back(jsonColumn(q.value(0)));
  return out;
}

// A rating that is missing or not a number adds 0 to the sum, yet callers still count its row, so
// it pulls the average down.
double ratingOf(const Json &row) { return row.value("rating", Json(0)).is_number() ? row.value("rating", Json(0)).get<double>() : 0; }

// The ratings are read once and then matched in memory for each pupil and category. A pupil
// without ratings is still listed, with an empty by_category and no "overall" key.
Reply sectionRatings(Service &s, const Request &r) {
  const std::vector<Json> all = ratingRows(s, r);
  Json items = Json::array();
  for (const college::SectionPupil &pupil : college::sectionPupils(s.db, schoolOf(r), r.params[0])) {
    const QString &id = pupil.id;
    double sum = 0;
    int n = 0;
    Json cats = Json::array();
    for (const char *c : kCategories) {
      double total = 0;
      int count = 0;
      for (const Json &row : all)
        if (textIn(row, "student_id") == id && textIn(row, "category") == QLatin1StringView(c)) {
          total += ratingOf(row);
          ++count;
        }
      if (count == 0) continue;
      cats.push_back(Json{{"category", c}, {"average", std::round(total / count * 100) / 100}});
      // The overall figure weighs each rating alike and is not the mean of the category averages:
      // three fives in academics and a one in sports give 16 / 4 = 4, where the two averages would
      // give 3.
      sum += total;
      n += count;
    }
    Json row{{"student_id", str(id)}, {"student_name", str(pupil.name())}, {"by_category", cats}};
    if (n > 0) row["overall"] = std::round(sum / n * 100) / 100;
    items.push_back(std::move(row));
  }
  return {200, Json{{"items", items}}};
}

Reply ratingCard(Service &s, const Request &r) {
  const QString id = r.arg(u"student_id"_s).value_or(QString());
  // This check comes before the roll, the student's record and the ratings are read; keep it ahead
  // of them.
  mayReadStudent(s, r, id);
  // a college student is on the college's roll, whether or not a login reads the record
  QString name;
  if (const auto onRoll = college::deskStudent(s.db, schoolOf(r), id)) {
    name = QString(textIn(*onRoll, "first_name") + u' ' + textIn(*onRoll, "last_name")).trimmed();
  } else {
    QSqlQuery st = s.db.run(u"SELECT first_name, last_name FROM students WHERE school_id = ? AND id = ?"_s, {schoolOf(r), id});
    if (!st.next()) fail(404, u"Student not found."_s);
    name = QString(st.value(0).toString() + u' ' + st.value(1).toString()).trimmed();
  }
  Json ratings = Json::array(), cats = Json::array();
  double sum = 0;
  int n = 0;
  for (const Json &row : ratingRows(s, r)) {
    if (textIn(row, "student_id") != id) continue;
    Json out{{"term", row.value("term", Json())},         {"category", row.value("category", Json())},
             {"rating", row.value("rating", Json())},     {"remark", row.value("remark", Json())},
             {"is_mine", textIn(row, "rated_by") == r.who().userId}, {"rated_by", row.value("rated_by", Json())},
             {"rated_by_name", row.value("rated_by_name", Json())}};
    ratings.push_back(std::move(out));
    sum += ratingOf(row);
    ++n;
  }
  for (const char *c : kCategories) {
    double total = 0;
    int count = 0;
    // The loop runs over the copies made above, which hold this student's ratings alone. They must
    // keep the keys "category" and "rating", since both are read from them here.
    for (const Json &row : ratings)
      if (textIn(row, "category") == QLatin1StringView(c)) {
        total += ratingOf(row);
        ++count;
      }
    // Stars from 1 to 5 are doubled to a scale of ten and rounded to one decimal: 4, 4 and 5
    // average 4.33, which becomes 8.7. sectionRatings stays on the five-star scale.
    if (count) cats.push_back(Json{{"category", c}, {"average_10", std::round(total / count * 2 * 10) / 10}});
  }
  Json card{{"student_name", str(name)},
            {"by_category", cats}, {"ratings", ratings}};
  // The mean covers all the ratings gathered above, with no filter by term and no weighting by
  // category. It is null without ratings, which also avoids dividing by zero.
  card["year_score"] = n ? Json(std::round(sum / n * 2 * 10) / 10) : Json();
  return {200, card};
}

// A teacher's ratings replace that teacher's earlier ones of the same student, category and term.
Reply saveRatings(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const auto list = body.find("ratings");
  if (list == body.end() || !list->is_array()) invalid(422, u"ratings must be a list."_s, u"invalid_field"_s);
  QSqlQuery who = s.db.run(u"SELECT first_name, last_name FROM staff WHERE school_id = ? AND user_id = ?"_s, {schoolOf(r), r.who().userId});
  const QString name = who.next() ? QString(who.value(0).toString() + u' ' + who.value(1).toString()).trimmed() : u"A teacher"_s;
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  qint64 saved = 0;
  // The college roll is fetched once, ahead of the loop. It may be absent, and then a student has
  // to be found in the students table.
  const auto onRoll = college::deskStudentBatches(s.db, schoolOf(r));
  s.db.atomically([&] {
    // Entries are checked and written in turn, so a fault in the third one shows after two have
    // been written. Keep both the checks and the writes inside this block, so that the list stands
    // or falls as a whole.
    for (const Json &e : *list) {
      if (!e.is_object()) invalid(422, u"Each rating must be an object."_s, u"invalid_field"_s);
      const QString student = textIn(e, "student_id"), category = textIn(e, "category"), term = textIn(e, "term");
      if (!(onRoll && onRoll->contains(student)) &&
          !s.db.scalar(u"SELECT 1 FROM students WHERE school_id = ? AND id = ?"_s, {schoolOf(r), student}).isValid())
        invalid(422, u"A student on that list is not in this school."_s, u"invalid_field"_s);
      if (std::none_of(std::begin(kCategories), std::end(kCategories), [&](const char *c) { return category == QLatin1StringView(c); }))
        invalid(422, u"That is not a rating category."_s, u"invalid_field"_s);
      const Json &rating = e.value("rating", Json());
      // The type is tested before the value is read as an int, so 4.5 is refused and not cut down
      // to 4.
      if (!rating.is_number_integer() || rating.get<int>() < 1 || rating.get<int>() > 5)
        invalid(422, u"Ratings are whole stars from 1 to 5."_s, u"invalid_field"_s);
      QString id;
      // The stored ratings are read again for each entry. If the list names the same student,
      // category and term twice, the second entry finds the row the first one wrote and updates
      // it.
      QSqlQuery q = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = ?"_s, {schoolOf(r), kRating});
      while (q.next()) {
        const Json row = jsonColumn(q.value(1));
        if (textIn(row, "student_id") == student && textIn(row, "category") == category && textIn(row, "term") == term &&
            textIn(row, "rated_by") == r.who().userId)
          id = q.value(0).toString();
      }
      const Json data{{"student_id", str(student)}, {"category", str(category)}, {"rating", rating}, {"term", str(term)},
                      {"remark", e.value("remark", Json()).is_string() ? e["remark"] : Json()},
                      {"rated_by", str(r.who().userId)}, {"rated_by_name", str(name)}};
      if (id.isEmpty())
        s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
                 {newId(), schoolOf(r), kRating, jsonText(data), now, now});
      else
        s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND id = ?"_s, {jsonText(data), now, schoolOf(r), id});
      // Counts the entries handled, not the rows: two entries that land on the same row count as
      // two.
      ++saved;
    }
  });
  return {200, Json{{"saved", saved}}};
}

} // namespace

void addMarkRoutes(Router &router, Service &service) {
  // The registered handlers hold a reference to the service, so it must outlive the router. Each
  // route here is open to the same access level; the handlers that write call requireStaff
  // themselves, and one added later must do so too. The {} in a path arrives as r.params[0].
  Service &s = service;
  auto on = [&router, &s](const char *method, const char *path, Reply (*handler)(Service &, const Request &)) {
    router.add(method, QString::fromLatin1(path), Access::school, [&s, handler](const Request &r) { return handler(s, r); });
  };
  on("GET", "/api/lms/exams", listSheets);
  on("POST", "/api/lms/exams", createSheet);
  on("PATCH", "/api/lms/exams/{}", updateSheet);
  on("GET", "/api/lms/exams/{}/results", listResults);
  on("POST", "/api/lms/exams/{}/results", postResult);
  on("GET", "/api/erp/student-ratings/section/{}", sectionRatings);
  on("GET", "/api/erp/student-ratings", ratingCard);
  on("PUT", "/api/erp/student-ratings", saveRatings);
}

} // namespace kavrel::standin
