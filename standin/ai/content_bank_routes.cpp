// The shared syllabus bank: its boards, classes, subjects, chapters, notes and files, which every
// school on a board reads; the platform administrator's uploads and retirements; and a school's
// board and the matches of its subjects to the bank, with the bank's suggestions.
#include "college/college_desk.h"
#include "service/routes.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Codes are written in lower case, and setBoard relies on that: it lowers the request's code and
// then compares exactly.
struct Board {
  const char *code;
  const char *name;
};
// Only CBSE carries a syllabus in the demo; the others are listed so a school can pick them.
const Board kBoards[] = {{"cbse", "CBSE"}, {"icse", "ICSE"}, {"mh-state", "Maharashtra State Board"}};

// Matches without regard to case and hands back an unknown code unchanged, so "CBSE" and "cbse"
// both give "CBSE" while "xyz" stays "xyz".
QString boardName(const QString &code) {
  for (const Board &b : kBoards)
    if (code.compare(QLatin1String(b.code), Qt::CaseInsensitive) == 0) return QString::fromLatin1(b.name);
  return code;
}

// Strings come back without quotes and other values as their JSON text, so a position stored as
// the number 3 reads as "3". Missing and null both give an empty string.
QString textAt(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// "cbse-9-science" -> board "cbse", level 9, subject "science"
struct Offering {
  // May contain hyphens itself, as "mh-state" does.
  QString board;
  int level = 0;
  // Words are joined by underscores, since a hyphen would not match the pattern.
  QString subject;
};
std::optional<Offering> parseOffering(const QString &offering) {
  // The digits between two hyphens are what split the code, so a board's own hyphens do no harm:
  // "mh-state-9-science" gives "mh-state", 9 and "science". A subject written "social-science"
  // fails to match and gives nullopt; it has to be "social_science".
  static const QRegularExpression re(u"^([a-z-]+?)-(\\d+)-([a-z_]+)$"_s);
  const auto m = re.match(offering);
  if (!m.hasMatch()) return std::nullopt;
  return Offering{m.captured(1), m.captured(2).toInt(), m.captured(3)};
}

// Only the first letter is raised: "social_science" becomes "Social science".
QString subjectTitle(const QString &code) {
  QString t = code;
  t.replace(u'_', u' ');
  if (!t.isEmpty()) t[0] = t[0].toUpper();
  return t;
}

// The bank's syllabi are seeded once under the demo school; they belong to no school.
std::vector<Json> allSyllabi(Service &s) {
  std::vector<Json> out;
  // No school is asked for, so the same syllabus may turn up more than once. Reading in seq order
  // makes the earliest row of an offering the one that is kept.
  QSqlQuery q = s.db.run(u"SELECT data FROM desk_rows WHERE kind = 'syllabus' ORDER BY seq"_s);
  QStringList seen;
  while (q.next()) {
    Json row = jsonColumn(q.value(0));
    const QString offering = textAt(row, "offering");
    if (seen.contains(offering)) continue;
    seen << offering;
    out.push_back(std::move(row));
  }
  return out;
}

// Finds the row by its owner column, while allSyllabi reads the offering from the data, so a
// syllabus row must carry the same offering in both. The lowest seq wins here too, which keeps the
// two in agreement over duplicates.
std::optional<Json> syllabusOf(Service &s, const QString &offering) {
  const QVariant v = s.db.scalar(u"SELECT data FROM desk_rows WHERE kind = 'syllabus' AND owner = ? ORDER BY seq LIMIT 1"_s, {offering});
  if (!v.isValid()) return std::nullopt;
  return jsonColumn(v);
}

// Gives "cbse-9-science-ch3" for position 3. The seeded files and the served chapters both build
// their ids here, and a file is found under its chapter only while the two are equal.
QString chapterId(const QString &offering, qint64 position) { return offering + u"-ch"_s + QString::number(position); }

// The syllabus as the bank serves it: its board and subject named, each chapter with an id.
Json servedSyllabus(const Json &row) {
  const QString offering = textAt(row, "offering");
  const auto parts = parseOffering(offering);
  Json out = row;
  out["board"] = Json{{"code", str(parts ? parts->board : QString())}, {"name", str(boardName(parts ? parts->board : QString()))}};
  out["subject"] = str(parts ? subjectTitle(parts->subject) : QString());
  Json chapters = Json::array();
  for (Json c : row.value("chapters", Json::array())) {
    // An id already stored with the chapter is kept; one is made from the position only when it is
    // absent, and a chapter without a position counts as 0.
    if (!c.contains("id")) c["id"] = str(chapterId(offering, c.value("position", 0)));
    chapters.push_back(std::move(c));
  }
  out["chapters"] = chapters;
  return out;
}

// Read from the users table on each call, so a change to the flag takes effect at the next
// request. A user with no row there reads as 0 and is refused.
bool superadmin(Service &s, const Request &r) {
  return s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() != 0;
}
void requireSuperadmin(Service &s, const Request &r) {
  if (!superadmin(s, r)) fail(403, u"Only platform administrators manage the content library."_s);
}

// Can run at every start, as an existing table is left alone. The offering and chapter_id columns
// repeat what the JSON in data holds so that files() can filter on them.
void ensureTables(Db &db) {
  db.run(uR"(CREATE TABLE IF NOT EXISTS library_files (
               id TEXT PRIMARY KEY, offering TEXT NOT NULL, chapter_id TEXT, data TEXT NOT NULL,
               bytes BLOB, seq INTEGER NOT NULL))"_s);
}

void addFile(Db &db, const Json &row, const QByteArray &bytes) {
  // One above the highest seq so far, or 1 in an empty table. files() sorts by this number, which
  // puts the latest addition first.
  const qint64 seq = db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM library_files"_s).toLongLong();
  // A file for the whole subject is stored with a NULL chapter, not an empty string, so a query
  // for one chapter never picks it up.
  const QString chapter = textAt(row, "chapter_id");
  db.run(u"INSERT INTO library_files (id, offering, chapter_id, data, bytes, seq) VALUES (?, ?, ?, ?, ?, ?)"_s,
         {textAt(row, "id"), textAt(row, "offering"), chapter.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(chapter),
          jsonText(row), bytes, seq});
}

// A few files already on the air, so the library and the teachers' chapters are not bare.
void seedFiles(Db &db) {
  // Any row at all, even a retired one, stops the seeding, so a restart neither doubles these
  // files nor brings back ones that were retired.
  if (db.scalar(u"SELECT COUNT(*) FROM library_files"_s).toInt() > 0) return;
  struct Seed {
    const char *offering;
    int chapter; // 0: the whole subject
    const char *title;
    const char *kind;
    const char *source;
    const char *audience;
    const char *fileName;
    const char *mime;
  };
  const Seed seeds[] = {
      {"cbse-9-science", 3, "Force and Motion: worked examples", "notes", "ncert", "both", "force-and-motion.pdf", "application/pdf"},
      {"cbse-9-science", 3, "Laws of motion worksheet", "worksheet", "kavrel", "student", "laws-of-motion.txt", "text/plain"},
      {"cbse-9-science", 0, "Science syllabus 2026–27", "syllabus", "cbse", "both", "science-syllabus.pdf", "application/pdf"},
      {"cbse-10-mathematics", 1, "Number systems answer key", "solution", "kavrel", "teacher", "number-systems-key.txt", "text/plain"},
      {"cbse-8-mathematics", 2, "Old sample paper", "sample_paper", "cbse", "both", "sample-2024.pdf", "application/pdf"},
  };
  // Counts the seeds so that the fifth, the old sample paper, is stored as retired. Reordering the
  // list or adding to its front would retire a different file.
  int n = 0;
  for (const Seed &f : seeds) {
    const QString offering = QString::fromLatin1(f.offering);
    // The stored content is this one line of text whatever the file's type says.
    const QByteArray bytes = QByteArray("Demo library file: ") + f.title + '\n';
    // The size shown is scaled up from the real one: by 4096 for types starting with 'a'
    // (application/pdf), by 7 for the text files. The worksheet's line is 44 bytes long and is
    // listed as 308.
    Json row{{"id", str(newId())}, {"offering", f.offering},
             {"chapter_id", f.chapter ? Json(str(chapterId(offering, f.chapter))) : Json(nullptr)},
             {"chapter_code", f.chapter ? Json(str(u"Ch "_s + QString::number(f.chapter))) : Json(nullptr)},
             {"title", str(QString::fromUtf8(f.title))}, {"kind", f.kind}, {"source", f.source}, {"audience", f.audience},
             {"file_name", f.fileName}, {"mime", f.mime}, {"size_bytes", bytes.size() * (f.mime[0] == 'a' ? 4096 : 7)},
             {"status", ++n == 5 ? "retired" : "published"}};
    addFile(db, row, bytes);
  }
}

// An empty offering lists every file, and the chapter is looked at only when an offering is given.
// Retired files are included, so callers that serve readers must check the status themselves.
std::vector<std::pair<Json, QByteArray>> files(Service &s, const QString &offering, const QString &chapter = {}) {
  QString sql = u"SELECT data, bytes FROM library_files"_s;
  QVariantList binds;
  if (!offering.isEmpty()) {
    sql += u" WHERE offering = ?"_s;
    binds << offering;
    if (!chapter.isEmpty()) {
      sql += u" AND chapter_id = ?"_s;
      binds << chapter;
    }
  }
  QSqlQuery q = s.db.run(sql + u" ORDER BY seq DESC"_s, binds);
  std::vector<std::pair<Json, QByteArray>> out;
  while (q.next()) out.push_back({jsonColumn(q.value(0)), q.value(1).toByteArray()});
  return out;
}

// ---- reading the bank ----

Reply boards(Service &, const Request &) {
  Json list = Json::array();
  for (const Board &b : kBoards) list.push_back(Json{{"code", b.code}, {"name", b.name}});
  return {200, Json{{"boards", list}}};
}

// A board without syllabi, or one that is unknown, gives an empty list and not an error.
Reply boardClasses(Service &s, const Request &r) {
  const QString board = r.params[0].toLower();
  // Several subjects share a class, so a level is added only the first time it is seen;
  // "cbse-9-science" and another subject of class 9 give a single 9.
  std::vector<int> levels;
  for (const Json &row : allSyllabi(s))
    if (const auto o = parseOffering(textAt(row, "offering")); o && o->board == board &&
                                                                std::find(levels.begin(), levels.end(), o->level) == levels.end())
      levels.push_back(o->level);
  std::sort(levels.begin(), levels.end());
  Json list = Json::array();
  for (int l : levels) list.push_back(l);
  return {200, Json{{"board", str(board)}, {"classes", list}}};
}

Json subjectsOf(Service &s, const QString &board, int level) {
  Json list = Json::array();
  for (const Json &row : allSyllabi(s)) {
    const auto o = parseOffering(textAt(row, "offering"));
    // The board is lowered because the pattern accepts only lower-case codes; rows whose offering
    // does not parse are passed over.
    if (!o || o->board != board.toLower() || o->level != level) continue;
    list.push_back(Json{{"offering", row["offering"]}, {"subject", str(o->subject)}, {"title", str(subjectTitle(o->subject))},
                        {"chapters", row.value("chapters", Json::array()).size()}});
  }
  return list;
}

Reply boardSubjects(Service &s, const Request &r) {
  // Text that is not a number becomes level 0, which then matches only an offering written with
  // class 0.
  const int level = r.params[1].toInt();
  return {200, Json{{"board", str(r.params[0].toLower())}, {"class_level", level}, {"subjects", subjectsOf(s, r.params[0], level)}}};
}

Reply syllabus(Service &s, const Request &r) {
  const auto row = syllabusOf(s, r.params[0]);
  if (!row) fail(404, u"No syllabus for that subject yet."_s);
  return {200, servedSyllabus(*row)};
}

// Written notes for the first two chapters of every syllabus; the rest have none yet.
Json notesFor(const Json &chapter) {
  // A chapter without a position reads as 0 and so gets notes, like positions 1 and 2.
  const qint64 position = chapter.value("position", 0);
  if (position > 2) return Json::array();
  const QString title = textAt(chapter, "title");
  Json sections = Json::array();
  sections.push_back(Json{{"heading", "In short"},
                          {"body", str(textAt(chapter, "summary") + u"\n\nRead the worked examples before the exercises."_s)}});
  sections.push_back(Json{{"heading", "Words to know"}, {"body", str(title + u" brings a few new words; keep a list of them.")}});
  Json formulas = Json::array();
  // The test is case-sensitive and looks anywhere in the title: "Force and Motion" gets the
  // formula, while other titles leave the list empty.
  if (title.contains(u"Number") || title.contains(u"Force")) formulas.push_back(Json{{"name", "Identity"}, {"latex", "(a+b)^2 = a^2 + 2ab + b^2"}});
  // Nothing is stored: the note is put together again for each request and takes a new id each
  // time.
  return Json::array({Json{{"id", str(newId())},
                           {"body", Json{{"title", str(title + u": chapter notes"_s)}, {"sections", sections},
                                         {"key_points", Json::array({"Start from the definitions", "Work every example"})},
                                         {"formulas", formulas}}}}});
}

Reply notesContentBank(Service &s, const Request &r) {
  const QString offering = r.arg(u"offering"_s).value_or(QString());
  const QString chapterIdWanted = r.arg(u"chapter_id"_s).value_or(QString());
  const auto row = syllabusOf(s, offering);
  if (!row) fail(404, u"No syllabus for that subject yet."_s);
  // Chapters are searched in their served form, because a stored chapter may have no id until
  // servedSyllabus gives it one.
  const Json served = servedSyllabus(*row);
  // Stays null until a chapter matches, which is how an unknown chapter_id is told apart below.
  Json chapterRow;
  for (const Json &c : served["chapters"])
    if (textAt(c, "id") == chapterIdWanted) chapterRow = c;
  if (chapterRow.is_null()) fail(404, u"That chapter isn't in the syllabus."_s);
  // Every role other than student and parent counts as a teacher here, the principal included.
  const bool teacher = r.who().role != u"student"_s && r.who().role != u"parent"_s;
  Json list = Json::array();
  for (const auto &[data, bytes] : files(s, offering, chapterIdWanted)) {
    if (textAt(data, "status") != u"published") continue;
    const QString audience = textAt(data, "audience");
    // Each side misses the other's files: for chapter 3 of "cbse-9-science" a student gets both
    // the worked examples and the worksheet, a teacher only the worked examples, whose audience is
    // "both".
    if ((audience == u"teacher" && !teacher) || (audience == u"student" && teacher)) continue;
    list.push_back(data);
  }
  return {200, Json{{"notes", notesFor(chapterRow)}, {"files", list}}};
}

Reply download(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT data, bytes FROM library_files WHERE id = ?"_s, {r.params[0]});
  if (!q.next()) fail(404, u"No such file."_s);
  const Json data = jsonColumn(q.value(0));
  // A retired row still exists but its bytes have been cleared, so the status has to be checked
  // before the content is served.
  if (textAt(data, "status") != u"published") fail(404, u"That file has been taken off the air."_s);
  return uploadedFile(q.value(1).toByteArray(), textAt(data, "file_name"));
}

// ---- the platform administrator's library ----

Reply adminFiles(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  Json list = Json::array();
  // Unlike the readers' list, this one keeps retired files. Without an offering it covers the
  // whole library.
  for (const auto &[data, bytes] : files(s, r.arg(u"offering"_s).value_or(QString()))) list.push_back(data);
  return {200, Json{{"resources", list}}};
}

// The multipart form arrives as its fields, with "file" as {file_name, content_type, data}.
Reply upload(Service &s, const Request &r) {
  // Runs before the body is read, so other accounts get the 403 whatever they send.
  requireSuperadmin(s, r);
  const Json &body = requiredObject(r.body);
  const QString offering = requiredText(body, "offering").trimmed();
  // The row is kept for later, as the chapter check below needs the same syllabus.
  const auto row = syllabusOf(s, offering);
  if (!row) invalid(422, u"That subject isn't in the bank."_s, u"invalid_field"_s, Json{{"field", "offering"}});
  const Json file = body.value("file", Json());
  if (!file.is_object()) invalid(422, u"Attach a file."_s, u"missing_field"_s, Json{{"field", "file"}});
  const QByteArray bytes = QByteArray::fromBase64(textAt(file, "data").toLatin1());
  // Measured on the decoded bytes, not on the longer base64 text; exactly 41,943,040 bytes still
  // passes.
  if (bytes.size() > 40 * 1024 * 1024) invalid(413, u"That file is larger than 40 MB."_s, u"too_large"_s);
  QString chapter = textAt(body, "chapter_id");
  // Stays null for a file that belongs to the whole subject, as in the seeded rows.
  Json chapterCode = nullptr;
  if (!chapter.isEmpty()) {
    bool found = false;
    const Json syllabus = servedSyllabus(*row); // held: a member of the call's result would not outlive the loop's start
    for (const Json &c : syllabus.value("chapters", Json::array()))
      if (textAt(c, "id") == chapter) {
        found = true;
        // Position 3 gives "Ch 3", the same form that the seeded files carry.
        chapterCode = str(u"Ch "_s + textAt(c, "position"));
      }
    if (!found) invalid(422, u"That chapter isn't in the syllabus."_s, u"invalid_field"_s, Json{{"field", "chapter_id"}});
  }
  // A title that is missing or only spaces is replaced by the file's name.
  const QString title = textAt(body, "title").trimmed();
  // The request's resource_kind is stored as kind. Kind and source fall back to "other" and the
  // audience to "both", so a file sent without an audience is shown to students and teachers
  // alike.
  Json data{{"id", str(newId())}, {"offering", str(offering)}, {"chapter_id", chapter.isEmpty() ? Json(nullptr) : Json(str(chapter))},
            {"chapter_code", chapterCode}, {"title", str(title.isEmpty() ? textAt(file, "file_name") : title)},
            {"description", body.value("description", Json(nullptr))}, {"kind", body.value("resource_kind", Json("other"))},
            {"source", body.value("source", Json("other"))}, {"audience", body.value("audience", Json("both"))},
            {"file_name", file["file_name"]}, {"mime", file["content_type"]}, {"size_bytes", bytes.size()},
            {"status", "published"}, {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
  addFile(s.db, data, bytes);
  return {201, data};
}

Reply retire(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  QSqlQuery q = s.db.run(u"SELECT data FROM library_files WHERE id = ?"_s, {r.params[0]});
  if (!q.next()) fail(404, u"No such file."_s);
  Json data = jsonColumn(q.value(0));
  // This status is what takes the file out of the chapter lists and makes download answer 404.
  // Retiring a file twice gives the same reply again.
  data["status"] = "retired";
  // the row stays for the record; its file is gone
  s.db.run(u"UPDATE library_files SET data = ?, bytes = NULL WHERE id = ?"_s, {jsonText(data), r.params[0]});
  return {200, data};
}

// ---- a school's board and its subjects' matches ----

QString setting(Service &s, const QString &school, const QString &key, const QString &fallback = {}) {
  const QVariant v = s.db.scalar(u"SELECT value FROM settings WHERE school_id = ? AND key = ?"_s, {school, key});
  return v.isValid() ? v.toString() : fallback;
}
// Replacing instead of adding a second row relies on the settings table being unique by school and
// key.
void putSetting(Service &s, const QString &school, const QString &key, const QString &value) {
  s.db.run(u"INSERT OR REPLACE INTO settings (school_id, key, value, updated_at) VALUES (?, ?, ?, ?)"_s,
           {school, key, value, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
}
const QString kBoardKey = u"content/board"_s;
// One key per subject holds either a full offering or a bare subject code, depending on what
// mapSubjects was sent.
QString mapKey(const QString &subjectId) { return u"content/map/"_s + subjectId; }

// Gives "Science (Class 9)" for "cbse-9-science". It is empty when the code does not parse or the
// bank has no such syllabus, and classSubject takes that to mean a stale match.
QString offeringTitle(Service &s, const QString &offering) {
  const auto o = parseOffering(offering);
  if (!o || !syllabusOf(s, offering)) return {};
  return subjectTitle(o->subject) + u" (Class "_s + QString::number(o->level) + u')';
}

// Turns a school's own subject name into the bank's form, so " Social Science" becomes
// "social_science". Suggestions called exact rest on this comparison alone.
QString bankCode(const QString &name) { return name.trimmed().toLower().replace(u' ', u'_'); }

// Reports the stored match first, then works out a suggestion on its own, so a subject already
// matched can still carry one.
Json classSubject(Service &s, const QString &school, const QString &board, int level, const QString &id, const QString &name) {
  const QString stored = setting(s, school, mapKey(id));
  Json row{{"id", str(id)}, {"name", str(name)}, {"offering", stored.isEmpty() ? Json(nullptr) : Json(str(stored))}};
  if (!stored.isEmpty()) {
    const QString title = offeringTitle(s, stored);
    if (title.isEmpty()) row["stale"] = true;
    else row["resolved"] = str(u"Matched to "_s + title);
  }
  // With board "cbse", level 9 and the name "Science" this is "cbse-9-science", which is looked up
  // as it stands.
  const QString wanted = board + u'-' + QString::number(level) + u'-' + bankCode(name);
  if (level > 0 && syllabusOf(s, wanted)) {
    row["suggested"] = Json{{"offering", str(wanted)}, {"title", str(subjectTitle(bankCode(name)))}, {"confidence", "exact"}};
  } else if (level > 0) {
    // Tells two cases apart: the board has the subject for some other class ("not_offered"), or
    // for none ("unknown_subject"). The reason is given only while no match is stored.
    bool anywhere = false;
    for (const Json &y : allSyllabi(s))
      if (const auto o = parseOffering(textAt(y, "offering")); o && o->board == board && o->subject == bankCode(name)) anywhere = true;
    if (stored.isEmpty()) row["reason"] = anywhere ? "not_offered" : "unknown_subject";
  }
  return row;
}

Reply suggestions(Service &s, const Request &r) {
  // Needs a caller with a school, since the optional is read without a test; the route is
  // registered with Access::school.
  const QString school = *r.who().schoolId;
  const QString board = setting(s, school, kBoardKey, u"cbse"_s);
  Json classes = Json::array(), schoolWide = Json::array();
  qint64 count = 0, mapped = 0;
  // The sort_order is used as the class level, so a class is offered "cbse-9-..." syllabi only if
  // its sort_order is 9. At 0 or below it gets neither a suggestion nor a reason.
  QSqlQuery c = s.db.run(u"SELECT id, name, sort_order FROM classes WHERE school_id = ? ORDER BY sort_order"_s, {school});
  std::vector<std::tuple<QString, QString, int>> classRows;
  while (c.next()) classRows.emplace_back(c.value(0).toString(), c.value(1).toString(), c.value(2).toInt());
  for (const auto &[id, name, level] : classRows) {
    Json subjects = Json::array();
    QSqlQuery q = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ? AND class_id = ? ORDER BY name"_s, {school, id});
    while (q.next()) {
      Json row = classSubject(s, school, board, level, q.value(0).toString(), q.value(1).toString());
      ++count;
      // A stale match does not count as mapped. The row is read here, before the next step moves
      // it away.
      mapped += row["offering"].is_string() && !row.contains("stale");
      subjects.push_back(std::move(row));
    }
    classes.push_back(Json{{"id", str(id)}, {"name", str(name)}, {"class_level", level}, {"subjects", subjects}});
  }
  // the subjects of no class, and a college's courses, which stand above no class either
  std::vector<std::pair<QString, QString>> wide;
  for (QSqlQuery w = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ? AND class_id IS NULL ORDER BY name"_s, {school}); w.next();)
    wide.emplace_back(w.value(0).toString(), w.value(1).toString());
  // The college's courses join the same list when deskSubjects returns any, and are matched by
  // name like the rest.
  if (const auto courses = college::deskSubjects(s.db, r))
    for (const Json &c : courses->body["items"]) wide.emplace_back(textAt(c, "id"), textAt(c, "name"));
  for (const auto &[id, name] : wide) {
    // For these subjects the stored value is read as a bare code such as "science", not as an
    // offering with a class.
    const QString stored = setting(s, school, mapKey(id));
    Json row{{"id", str(id)}, {"name", str(name)}, {"subject", stored.isEmpty() ? Json(nullptr) : Json(str(stored))}};
    bool inBank = false;
    // Any class of the board will do here, since the subject belongs to none.
    for (const Json &y : allSyllabi(s))
      if (const auto o = parseOffering(textAt(y, "offering")); o && o->board == board && o->subject == bankCode(name)) inBank = true;
    if (!stored.isEmpty()) row["resolved"] = str(u"Matched to "_s + subjectTitle(stored) + u" for every class"_s);
    // The exact match is tried first. Failing that, a name containing "Science", such as
    // "Environmental Science", is offered plain science as a fuzzy match; other names get a reason
    // if nothing is stored.
    if (inBank) row["suggested"] = Json{{"subject", str(bankCode(name))}, {"title", str(name)}, {"confidence", "exact"}};
    else if (name.contains(u"Science")) row["suggested"] = Json{{"subject", "science"}, {"title", "Science"}, {"confidence", "fuzzy"}};
    else if (stored.isEmpty()) row["reason"] = "unknown_subject";
    ++count;
    mapped += !stored.isEmpty();
    schoolWide.push_back(std::move(row));
  }
  // The board is empty only when the school has cleared it, as one never set reads as "cbse". The
  // lists are then sent empty and the bank is marked unavailable.
  const bool hasBoard = !board.isEmpty();
  return {200, Json{{"board", hasBoard ? Json(str(board)) : Json(nullptr)},
                    {"bank", Json{{"available", hasBoard}}},
                    {"counts", Json{{"subjects", count}, {"mapped", mapped}}},
                    {"classes", hasBoard ? classes : Json::array()},
                    {"school_wide", hasBoard ? schoolWide : Json::array()}}};
}

void requirePrincipal(const Request &r) {
  if (r.who().role != u"principal"_s) fail(403, u"Only the principal sets the school's syllabus."_s);
}

Reply setBoard(Service &s, const Request &r) {
  requirePrincipal(r);
  const Json &body = requiredObject(r.body);
  const QString code = requiredText(body, "board").trimmed().toLower();
  // An empty code counts as known: it clears the school's board, and the reply then gives null.
  bool known = code.isEmpty();
  for (const Board &b : kBoards) known = known || code == QLatin1String(b.code);
  if (!known) invalid(422, u"That board isn't in the bank."_s, u"invalid_field"_s, Json{{"field", "board"}});
  // Only the board changes; the subject matches already stored stay as they were.
  putSetting(s, *r.who().schoolId, kBoardKey, code);
  return {200, Json{{"board", code.isEmpty() ? Json(nullptr) : Json(str(code))}}};
}

Reply mapSubjects(Service &s, const Request &r) {
  requirePrincipal(r);
  const Json &body = requiredObject(r.body);
  const Json list = body.value("mappings", Json());
  if (!list.is_array()) invalid(422, u"mappings must be a list."_s, u"invalid_field"_s, Json{{"field", "mappings"}});
  const QString school = *r.who().schoolId;
  qint64 mapped = 0;
  // A bad entry can come after earlier ones have been written, so the whole list runs inside one
  // atomically call.
  s.db.atomically([&] {
    for (const Json &m : list) {
      if (!m.is_object()) invalid(422, u"Each mapping must be an object."_s, u"invalid_field"_s);
      const QString id = textAt(m, "subject_id");
      // An empty title is the sign that the subject is not one of this school's.
      if (college::subjectTitle(s.db, school, id).isEmpty())
        invalid(422, u"A subject in the list isn't one of the school's."_s, u"invalid_field"_s, Json{{"subject_id", str(id)}});
      // The offering key wins whenever it is present, even as null: {"offering": null, "subject":
      // "science"} gives an empty value and so removes the match.
      const QString value = (m.contains("offering") ? textAt(m, "offering") : textAt(m, "subject")).trimmed();
      if (m.contains("offering") && !value.isEmpty() && !syllabusOf(s, value))
        invalid(422, u"That offering isn't in the bank."_s, u"invalid_field"_s, Json{{"offering", str(value)}});
      // An empty value deletes the setting, and the subject then reads as unmatched. If a subject
      // appears twice in the list, the later entry decides.
      if (value.isEmpty()) s.db.run(u"DELETE FROM settings WHERE school_id = ? AND key = ?"_s, {school, mapKey(id)});
      else putSetting(s, school, mapKey(id), value);
      // Removals are not counted, so three entries of which one is empty report 2.
      mapped += !value.isEmpty();
    }
  });
  return {200, Json{{"mapped", mapped}}};
}

} // namespace

// Uses the same "cbse" default as suggestions; if the two differed, a school that never chose a
// board would be treated as being on two.
QString contentBoardOf(Service &s, const QString &schoolId) { return setting(s, schoolId, kBoardKey, u"cbse"_s); }

void addContentBankRoutes(Router &router, Service &s) {
  // The table has to exist before seedFiles counts its rows, and both steps come before any
  // handler can query it.
  ensureTables(s.db);
  seedFiles(s.db);
  const auto on = [&](const char *method, const char *path, Access access, Reply (*fn)(Service &, const Request &)) {
    // The handlers refer to s for as long as they are registered, so it must outlive the router's
    // use of them.
    router.add(method, QString::fromLatin1(path), access, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/content/library/boards", Access::account, boards);
  on("GET", "/api/content/library/boards/{}/classes", Access::account, boardClasses);
  on("GET", "/api/content/library/boards/{}/classes/{}/subjects", Access::account, boardSubjects);
  on("GET", "/api/content/library/syllabus/{}", Access::account, syllabus);
  on("GET", "/api/content/library/notes", Access::account, notesContentBank);
  on("GET", "/api/content/library/resources/{}/download", Access::account, download);
  // The admin routes are open to any account at this level; it is requireSuperadmin inside each
  // handler that limits them, so a new admin handler must call it too.
  on("GET", "/api/content/library/admin/resources", Access::account, adminFiles);
  on("POST", "/api/content/library/admin/resources", Access::account, upload);
  on("DELETE", "/api/content/library/admin/resources/{}", Access::account, retire);
  // These handlers read the caller's schoolId without testing it, so they belong under
  // Access::school and not Access::account.
  on("GET", "/api/erp/content-context/suggestions", Access::school, suggestions);
  on("PUT", "/api/erp/content-context/board", Access::school, setBoard);
  on("PUT", "/api/erp/content-context/subjects", Access::school, mapSubjects);
}

} // namespace kavrel::standin
