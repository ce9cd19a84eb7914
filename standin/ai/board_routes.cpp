// The smart board's AI help as the demo school sees it: a reading of a marked region, notes of
// a page (saved as a teacher's note), and a board taken live as an online class that keeps the
// board it was handed; the school's AI policy is served with the AI studio's routes. Replies are
// fixed texts, chosen by the picture's size so that one picture always gets the same answer.
#include "college/college_desk.h"
#include "records/desk_rows.h"
#include "ai/ai_plan.h"
#include "service/routes.h"

#include <QDateTime>
#include <QTimeZone>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

QString schoolBoard(const Request &r) { return r.who().schoolId.value_or(QString()); }

// Gives an empty string for a missing key, a null or a row that is not an object; saveNotes and
// goLive turn that into a JSON null for their optional ids.
QString textBoard(const Json &row, const char *key) {
  auto it = row.find(key);
  if (!row.is_object() || it == row.end() || it->is_null()) return {};
  return valueText(*it);
}

// The PNG of a board picture; a body without one is refused.
QByteArray boardPicture(const Json &body) {
  // Three checks run in order: the data URL prefix, strict base64, then the PNG signature in the
  // decoded bytes. The last one catches another kind of picture sent under a PNG label.
  const QString image = requiredText(body, "image");
  static const QString prefix = u"data:image/png;base64,"_s;
  if (!image.startsWith(prefix)) invalid(422, u"image must be a PNG data URL."_s, u"invalid_image"_s);
  // Strict decoding matters because Qt's default skips characters outside the alphabet and would
  // return altered bytes. Characters outside Latin-1 become '?' in toLatin1, which also stops the
  // decoding.
  const auto bytes = QByteArray::fromBase64Encoding(image.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes || !bytes.decoded.startsWith("\x89PNG")) invalid(422, u"image must be a PNG data URL."_s, u"invalid_image"_s);
  return bytes.decoded;
}

Reply boardConfig(Service &s, const Request &r) {
  requireStaff(r.who());
  // Asks the plan about "board", the same feature name that lookup and notes pass to ai::use; the
  // names must stay alike for the flag to tell the client what those calls will meet.
  return {200, Json{{"ai_available", ai::planAi(s.db, r.who().schoolId.value_or(QString())).allows(u"board"_s)}}};
}

Reply lookup(Service &s, const Request &r) {
  requireStaff(r.who());
  ai::use(s.db, r, u"board"_s);
  const QByteArray png = boardPicture(requiredObject(r.body));
  static const char *const titles[] = {"A worked step", "A diagram", "A short definition"};
  // Only the title depends on the picture: 3000 bytes give 0, "A worked step", and 3001 give 1, "A
  // diagram". The other fields are the same for every picture.
  const int pick = int(png.size() % 3);
  return {200, Json{{"title", titles[pick]},
                    {"isUnreadable", false},
                    {"transcription", "x + 3 = 7  →  x = 4"},
                    {"explanation", "The marked part takes the same number from both sides so the unknown stands alone, "
                                    "then reads off its value. Check it by putting the value back into the first line."},
                    {"relatedTerms", Json::array({"equation", "inverse operation", "checking a solution"})}}};
}

Reply notes(Service &s, const Request &r) {
  requireStaff(r.who());
  // The decoded picture is not used; the call is made for its refusals, so a bad picture is turned
  // away before ai::use is reached.
  boardPicture(requiredObject(r.body));
  ai::use(s.db, r, u"board"_s);
  return {200, Json{{"title", "Solving simple equations"},
                    {"summary", "The board shows how to solve a one-step equation and check the answer."},
                    {"keyPoints", Json::array({"Do the same to both sides.", "Undo addition with subtraction.",
                                               "Check by substituting the answer."})},
                    {"topics", Json::array({"Linear equations"})},
                    {"formulas", Json::array({"x + a = b  ⇒  x = b − a"})},
                    {"followUpQuestions", Json::array({"Solve x + 5 = 12.", "Why must both sides change together?"})}}};
}

Reply saveNotes(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  if (!body.contains("notes") || !body["notes"].is_object()) invalid(422, u"notes are required."_s, u"missing_field"_s);
  const Json &notes = body["notes"];
  const QString section = textBoard(body, "class_id");
  // The class is optional, and only a named one is checked against the school. Without it the note
  // is saved with a null section_id.
  if (!section.isEmpty() && !college::sectionNames(s.db, schoolBoard(r), section))
    invalid(422, u"That class is not in this school."_s, u"invalid_class"_s);
  // Stays empty when the user has no staff record in this school; teacher_id is then null, while
  // created_by still names the user.
  const QString staff =
      s.db.scalar(u"SELECT id FROM staff WHERE school_id = ? AND user_id = ?"_s, {schoolBoard(r), r.who().userId}).toString();
  // Builds the note as Markdown: title, blank line, summary, then one bullet for each key point.
  // Title "A", summary "B" and point "C" give "A", "", "B", "", "- C" as lines.
  QString lines = textBoard(notes, "title") + u"\n\n"_s + textBoard(notes, "summary") + u"\n"_s;
  if (notes.contains("keyPoints") && notes["keyPoints"].is_array())
    for (const Json &p : notes["keyPoints"]) lines += u"\n- "_s + valueText(p);
  // Encoded once here so that file_size counts the UTF-8 bytes of the note, not its characters or
  // the longer base64 text.
  const QByteArray file = lines.toUtf8();
  // Only a JSON true counts, so "true" or 1 does not share the note. Even then students see it
  // only if a class was named, as visible_to_students needs both.
  const bool share = body.value("share", Json(false)) == Json(true);
  const QString title = textBoard(notes, "title").isEmpty() ? u"Board notes"_s : textBoard(notes, "title");
  Json m{{"id", str(newId())},
         {"title", str(title)},
         {"file_name", str(title + u".md"_s)},
         {"file_type", "text/markdown"},
         {"file_size", qint64(file.size())},
         {"file_data", str(QString::fromLatin1(file.toBase64()))},
         {"category", "note"},
         {"section_id", section.isEmpty() ? Json(nullptr) : Json(str(section))},
         {"visible_to_students", share && !section.isEmpty()},
         {"subject_id", textBoard(body, "subject_id").isEmpty() ? Json(nullptr) : Json(str(textBoard(body, "subject_id")))},
         {"teacher_id", staff.isEmpty() ? Json(nullptr) : Json(str(staff))},
         {"created_by", str(r.who().userId)},
         {"ai_status", "indexed"},
         {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
  insertDeskRow(s.db, schoolBoard(r), "course_material", staff, m);
  // Must follow the insert: the stored row needs the file's content, while the reply leaves it
  // out.
  m.erase("file_data");
  return {201, m};
}

Reply goLive(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString section = requiredText(body, "section_id");
  // a section of the school, or a batch of the college under no class
  const auto at = college::sectionNames(s.db, schoolBoard(r), section);
  if (!at) invalid(422, u"That class is not in this school."_s, u"invalid_class"_s);
  // Date and start time both come from this one local reading, so they cannot fall on different
  // sides of midnight. The created_at stamp is taken separately, in UTC.
  const QDateTime now = QDateTime::currentDateTime();
  const QTime start = now.time();
  // QTime wraps at midnight, so an end earlier than the start means the hour ran into the next
  // day. A start at 23:30 would end at 00:30 and is cut to 23:59; one at 10:15 ends at 11:15.
  const QTime end = start.addSecs(3600) < start ? QTime(23, 59) : start.addSecs(3600);
  const QString id = newId();
  Json data{{"id", str(id)},
            {"title", str(u"Live board, "_s + at->className + u" "_s + at->name)},
            {"class_id", at->classId.isEmpty() ? Json() : Json(str(at->classId))},
            {"class_name", str(at->className)},
            {"section_id", str(section)},
            {"section_name", str(at->name)},
            {"subject_id", textBoard(body, "subject_id").isEmpty() ? Json(nullptr) : Json(str(textBoard(body, "subject_id")))},
            {"class_date", str(now.date().toString(Qt::ISODate))},
            {"start_time", str(start.toString(u"HH:mm"_s))},
            {"end_time", str(end.toString(u"HH:mm"_s))},
            {"platform", "builtin"},
            {"zoom_status", "none"},
            {"record", body.value("record", Json(false))},
            {"status", "live"},
            {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))},
            {"created_by", str(r.who().userId)}};
  // kept as a scheduled class is: its maker, and the teacher it is for when the maker has a staff record
  QSqlQuery me = s.db.run(u"SELECT id, first_name || ' ' || COALESCE(last_name, '') FROM staff WHERE school_id = ? AND user_id = ?"_s,
                          {schoolBoard(r), r.who().userId});
  // A maker without a staff record leaves the row with no teacher_id or teacher_name at all, not
  // with nulls.
  if (me.next()) {
    data["teacher_id"] = str(me.value(0).toString());
    // The query puts a space between the names even when the last name is null, so the end is
    // trimmed.
    data["teacher_name"] = str(me.value(1).toString().trimmed());
  }
  // The row's owner is the user's id here, whereas saveNotes files its row under the staff id.
  insertDeskRow(s.db, schoolBoard(r), "online_class", r.who().userId, data);
  return {201, data};
}

Reply putBoard(Service &s, const Request &r) {
  requireStaff(r.who());
  std::optional<DeskRow> row = deskRowById(s.db, schoolBoard(r), "online_class", r.params.value(0));
  if (!row) fail(404, u"No such online class."_s);
  const Json &body = requiredObject(r.body);
  // An empty page list is refused, so a saved board can be replaced by this call but not emptied.
  if (!body.contains("pages") || !body["pages"].is_array() || body["pages"].empty())
    invalid(422, u"A board needs at least one page."_s, u"invalid_board"_s);
  // Works on a copy of the whole class record and sets one key, because saveDeskRow is given the
  // full data and the title, times and status have to go back with it.
  Json data = row->data;
  // The request body is kept whole, including keys besides pages, and replaces the board saved
  // before; pages are not merged.
  data["board"] = body;
  saveDeskRow(s.db, schoolBoard(r), row->id, data);
  return {200, Json{{"id", str(row->id)}, {"pages", qint64(body["pages"].size())}}};
}

} // namespace

void addBoardRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    // Each handler keeps a reference to s and its own copy of fn, so the Service has to live as
    // long as the router can call it.
    router.add(method, QString::fromLatin1(path), Access::school, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/ai/board/config", boardConfig);
  on("POST", "/api/ai/board/lookup", lookup);
  on("POST", "/api/ai/board/notes", notes);
  on("POST", "/api/ai/board/notes/save", saveNotes);
  on("POST", "/api/erp/online-classes/go-live", goLive);
  on("PUT", "/api/erp/online-classes/{}/board", putBoard);
}

} // namespace kavrel::standin
