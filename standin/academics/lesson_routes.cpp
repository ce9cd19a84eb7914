// The AI teacher as the demo school sees it: whether it is on (and in which languages), a
// lesson worked out from the question as a stream of steps or whole, a picture for a lesson's
// frame, and the files a learner keeps to learn from. Lessons are fixed in form so that one
// question always gets the same lesson; a conversation carries over from lesson to lesson.
#include "records/desk_rows.h"
#include "ai/ai_plan.h"
#include "service/routes.h"

#include <QDateTime>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// A small green picture, as the picture service would draw one.
constexpr const char *kLessonPicture =
    "iVBORw0KGgoAAAANSUhEUgAAAEAAAAAwCAIAAAAuKetIAAAAQ0lEQVR42u3PQQkAAAgEsGtkCXOa1Qp+hcEKLDX9WgQEBAQEBAQEBAQEBAQEBAQEBA"
    "QEBAQEBAQEBAQEBAQEBAQErhbaCcy1DZOgKAAAAABJRU5ErkJggg==";

// A caller without a school gives an empty id, so the file routes then read and write under that
// empty id.
QString schoolLesson(const Request &r) { return r.who().schoolId.value_or(QString()); }

// A body that is not an object, a missing key and a null all read as empty, so optional fields
// need no checks of their own.
QString text(const Json &row, const char *key) {
  auto it = row.find(key);
  if (!row.is_object() || it == row.end() || it->is_null()) return {};
  return valueText(*it);
}

Reply config(Service &, const Request &) {
  return {200, Json{{"available", true},
                    {"voice", false},
                    {"languages", Json::array({Json{{"code", "en"}, {"label", "English"}, {"voice", "en-IN"}},
                                               Json{{"code", "hi"}, {"label", "Hindi"}, {"voice", "hi-IN"}}})},
                    {"default_language", "en"}}};
}

// The lesson is kept in the pieces the stream sends: an opening record, the steps and a closing
// record. lessonWhole picks its fields out of the same pieces, so both routes give the same
// lesson.
struct Lesson {
  Json head;
  std::vector<Json> steps;
  Json done;
};

// Builds the lesson for both routes from the question, the language and whether a picture came
// along. The steps are fixed: the question shows up only as the title, and a picture changes just
// the opening sentence.
Lesson lessonFor(const Request &r) {
  const Json &body = requiredObject(r.body);
  QString question = requiredText(body, "question").trimmed();
  if (question.isEmpty()) invalid(422, u"question is required."_s, u"missing_field"_s);
  const bool region = !text(body, "image").isEmpty();
  if (region && !text(body, "image").startsWith(u"data:image/png;base64,"_s))
    invalid(422, u"image must be a PNG data URL."_s, u"invalid_image"_s);
  QString conversation = text(body, "conversation_id");
  // A conversation id that was sent is passed back unchanged, and a new one is made only when
  // there is none. It goes into both the opening and closing records.
  if (conversation.isEmpty()) conversation = newId();
  // The title is the first 60 characters of the trimmed question, so one of 75 loses its last 15.
  const QString topic = question.left(60);
  const QString language = text(body, "language").isEmpty() ? u"en"_s : text(body, "language");
  Lesson l;
  l.head = Json{{"type", "lesson"}, {"title", str(topic)}, {"language", str(language)}, {"conversation_id", str(conversation)}};
  // Wraps one spoken line and its drawing operations in the typed record the stream uses;
  // lessonWhole later takes the inner "step" back out.
  const auto step = [](const QString &say, Json ops) { return Json{{"type", "step"}, {"step", Json{{"say", str(say)}, {"ops", ops}}}}; };
  l.steps.push_back(step(region ? u"Let us look closely at the part you marked."_s : u"Let us work through this together."_s,
                         Json::array({Json{{"kind", "title"}, {"text", str(topic)}}})));
  l.steps.push_back(step(u"First we write down what we already know, one line at a time."_s,
                         Json::array({Json{{"kind", "write"}, {"text", "What we know"}, {"color", "blue"}},
                                      Json{{"kind", "bullet"}, {"text", "Name each quantity in the question."}},
                                      Json{{"kind", "bullet"}, {"text", "Pick the rule that links them."}}})));
  l.steps.push_back(step(u"Here is the rule written in symbols. Read it from left to right."_s,
                         Json::array({Json{{"kind", "math"}, {"latex", "a^2 + b^2 = c^2"}},
                                      Json{{"kind", "mark"}, {"target", "last"}, {"style", "underline"}, {"color", "red"}}})));
  l.steps.push_back(step(u"Finally we check that the answer makes sense."_s,
                         Json::array({Json{{"kind", "write"}, {"text", "Check: put the answer back into the rule."}, {"color", "green"}}})));
  l.done = Json{{"type", "done"},
                {"title", str(topic)},
                {"check_question", "Try one yourself: a right triangle has sides 6 and 8. How long is the third side?"},
                {"conversation_id", str(conversation)}};
  return l;
}

Reply lessonStream(Service &s, const Request &r) {
  // The lesson is built before ai::use is called, so a question that is refused never gets that
  // far.
  const Lesson l = lessonFor(r);
  ai::use(s.db, r, u"tutor"_s);
  // One JSON record goes on each line, which is safe to split because dump escapes line breaks
  // inside strings. The body is six lines: the opening, four steps and the close. It is put
  // together in full before being returned.
  QByteArray out = QByteArray::fromStdString(l.head.dump()) + '\n';
  for (const Json &s : l.steps) out += QByteArray::fromStdString(s.dump()) + '\n';
  out += QByteArray::fromStdString(l.done.dump()) + '\n';
  Reply reply;
  reply.raw = std::pair{out, QByteArray("application/x-ndjson")};
  return reply;
}

Reply lessonWhole(Service &s, const Request &r) {
  const Lesson l = lessonFor(r);
  ai::use(s.db, r, u"tutor"_s);
  Json steps = Json::array();
  // Without the stream there is no need for the record type, so just the inner step is kept.
  for (const Json &s : l.steps) steps.push_back(s["step"]);
  return {200, Json{{"title", l.head["title"]},
                    {"language", l.head["language"]},
                    {"conversation_id", l.head["conversation_id"]},
                    {"steps", steps},
                    {"check_question", l.done["check_question"]}}};
}

Reply picture(Service &s, const Request &r) {
  // The prompt has to be there, but its text does not affect the result: each request gets the
  // same picture.
  requiredText(requiredObject(r.body), "prompt");
  ai::use(s.db, r, u"tutor"_s);
  return {200, Json{{"image", std::string("data:image/png;base64,") + kLessonPicture}}};
}

Reply files(Service &s, const Request &r) {
  Json items = Json::array();
  // Files are stored with the user id as owner, so the list holds only the caller's own. Their
  // content is removed from each row to keep the list small; fileBytes serves it.
  for (const DeskRow &f : deskRows(s.db, schoolLesson(r), "tutor_file", r.who().userId)) {
    Json row = f.data;
    row.erase("data");
    items.push_back(row);
  }
  return {200, Json{{"items", items}, {"total", qint64(items.size())}}};
}

Reply upload(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString name = requiredText(body, "file_name").trimmed();
  // Decoding stops at the first bad character instead of skipping it, so damaged content is
  // refused below and not stored in part.
  const auto bytes = QByteArray::fromBase64Encoding(text(body, "data").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (name.isEmpty() || !bytes || bytes.decoded.isEmpty()) invalid(422, u"The file is empty or not readable."_s, u"invalid_file"_s);
  // The limit applies to the decoded bytes, 10485760 of them, and a file of exactly that size
  // passes. The base64 text is about a third longer.
  if (bytes.decoded.size() > 10 * 1024 * 1024) fail(413, u"The file is larger than 10 MB."_s);
  const QString lower = name.toLower();
  // The type comes from the end of the name in lower case, so "Notes.PDF" is a PDF. A name with
  // none of these endings is recorded as image/jpeg.
  const QString type = lower.endsWith(u".pdf") ? u"application/pdf"_s
                       : lower.endsWith(u".png") ? u"image/png"_s
                       : lower.endsWith(u".webp") ? u"image/webp"_s
                                                  : u"image/jpeg"_s;
  // Without a title, the name up to its first dot is used, so "algebra.v2.pdf" becomes "algebra".
  const QString title = text(body, "title").isEmpty() ? name.section(u'.', 0, 0) : text(body, "title");
  Json row{{"id", str(newId())},      {"title", str(title)},     {"file_name", str(name)},
           {"file_type", str(type)},  {"file_size", qint64(bytes.decoded.size())},
           {"data", body["data"]},    {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
  insertDeskRow(s.db, schoolLesson(r), "tutor_file", r.who().userId, row);
  // The content is dropped only after the row has been stored, so the reply has the same form as
  // an entry in the list.
  row.erase("data");
  return {201, row};
}

// Searches the caller's own files only, so another user's file id gives the same 404 as one that
// does not exist.
std::optional<DeskRow> myFile(Service &s, const Request &r) {
  for (const DeskRow &f : deskRows(s.db, schoolLesson(r), "tutor_file", r.who().userId))
    if (f.id == r.params.value(0)) return f;
  return std::nullopt;
}

Reply fileBytes(Service &s, const Request &r) {
  const auto f = myFile(s, r);
  if (!f) fail(404, u"No such file."_s);
  return uploadedFile(QByteArray::fromBase64(text(f->data, "data").toLatin1()), text(f->data, "file_name"));
}

Reply removeFile(Service &s, const Request &r) {
  // This check is what limits the deletion to the caller's files, because the DELETE below matches
  // on school, kind and id but not on owner.
  if (!myFile(s, r)) fail(404, u"No such file."_s);
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind = 'tutor_file' AND id = ?"_s, {schoolLesson(r), r.params.value(0)});
  return {200, Json{{"deleted", true}}};
}

} // namespace

// Routes added without a rule would get Access::school; each one here passes members instead. The
// handlers hold the service by reference, so it must outlive the router.
void addLessonRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/ai/tutor/lesson/config", config, members);
  on("POST", "/api/ai/tutor/lesson/stream", lessonStream, members);
  on("POST", "/api/ai/tutor/lesson", lessonWhole, members);
  on("POST", "/api/ai/tutor/picture", picture, members);
  on("GET", "/api/ai/tutor/files", files, members);
  on("POST", "/api/ai/tutor/files", upload, members);
  on("GET", "/api/ai/tutor/files/{}/file", fileBytes, members);
  on("DELETE", "/api/ai/tutor/files/{}", removeFile, members);
}

} // namespace kavrel::standin
