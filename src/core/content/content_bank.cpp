#include "core/content/content_bank.h"

#include <QRegularExpression>
#include <cmath>

namespace kavrel {

namespace bank {

const Json &field(const Json &j, const char *key) {
  static const Json none;
  if (!j.is_object()) return none;
  auto it = j.find(key);
  return it == j.end() ? none : *it;
}

QString s(const Json &v) { return v.is_null() ? QString() : textOf(v); }

std::optional<QString> opt(const Json &v) {
  if (v.is_null()) return std::nullopt;
  const QString t = textOf(v).trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t;
}

std::optional<double> num(const Json &v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_null()) return std::nullopt;
  return readNumber(textOf(v));
}

std::optional<qint64> intOrNull(const Json &v) {
  if (v.is_number()) {
    return readWhole(v);
  }
  if (v.is_null()) return std::nullopt;
  static const QRegularExpression re(uR"(^[+-]?\d+$)"_s);
  const QString t = textOf(v).trimmed();
  if (!re.match(t).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 n = t.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

qint64 whole(const Json &v) { return intOrNull(v).value_or(0); }

std::vector<Json> maps(const Json &v) {
  std::vector<Json> out;
  if (v.is_array())
    for (const Json &e : v)
      if (e.is_object()) out.push_back(e);
  return out;
}

QStringList strings(const Json &v) {
  QStringList out;
  if (v.is_array())
    for (const Json &e : v)
      if (!e.is_null()) out << textOf(e);
  return out;
}

} // namespace bank

using namespace bank;

namespace {
template <typename T, typename F> std::vector<T> each(const Json &list, F read) {
  std::vector<T> out;
  for (const Json &e : maps(list)) out.push_back(read(e));
  return out;
}
template <typename T> std::vector<T> each(const Json &list) {
  return each<T>(list, [](const Json &e) { return T::fromJson(e); });
}
Json objectOr(const Json &v) { return v.is_object() ? v : Json::object(); }
} // namespace

ContextClass ContextClass::fromJson(const Json &j) {
  return {s(field(j, "id")), s(field(j, "name")), intOrNull(field(j, "class_level")),
          each<ContextSubject>(field(j, "subjects"), [](const Json &e) {
            return ContextSubject{s(field(e, "id")), s(field(e, "name")), opt(field(e, "offering"))};
          })};
}

ContentContext ContentContext::fromJson(const Json &j) {
  return {opt(field(j, "board")), each<ContextClass>(field(j, "classes"))};
}

LibraryBoard LibraryBoard::fromJson(const Json &j) {
  const QString code = s(field(j, "code"));
  return {code, opt(field(j, "name")).value_or(code)};
}

LibrarySubject LibrarySubject::fromJson(const Json &j) {
  const QString subject = s(field(j, "subject"));
  return {s(field(j, "offering")), subject, opt(field(j, "title")).value_or(subject), whole(field(j, "chapters"))};
}

LibraryChapter LibraryChapter::fromJson(const Json &j) {
  LibraryChapter c;
  c.id = s(field(j, "id"));
  c.title = s(field(j, "title"));
  c.position = whole(field(j, "position"));
  c.summary = opt(field(j, "summary"));
  c.weightage = num(field(j, "weightage"));
  c.periods = num(field(j, "periods"));
  c.topics = each<LibraryTopic>(field(j, "topics"), [](const Json &e) {
    return LibraryTopic{s(field(e, "title")), whole(field(e, "position"))};
  });
  return c;
}

LibrarySyllabus LibrarySyllabus::fromJson(const Json &j) {
  const Json board = objectOr(field(j, "board"));
  LibrarySyllabus y;
  y.offering = s(field(j, "offering"));
  y.boardName = opt(field(board, "name")).value_or(s(field(board, "code")));
  y.subject = s(field(j, "subject"));
  y.classLevel = whole(field(j, "class_level"));
  y.chapters = each<LibraryChapter>(field(j, "chapters"));
  return y;
}

LibraryNote LibraryNote::fromJson(const Json &j) {
  const Json body = objectOr(field(j, "body"));
  LibraryNote n;
  n.id = s(field(j, "id"));
  n.title = opt(field(body, "title"));
  n.sections = each<Section>(field(body, "sections"),
                             [](const Json &e) { return Section{s(field(e, "heading")), s(field(e, "body"))}; });
  n.keyPoints = strings(field(body, "key_points"));
  n.formulas = each<Formula>(field(body, "formulas"),
                             [](const Json &e) { return Formula{s(field(e, "name")), s(field(e, "latex"))}; });
  return n;
}

LibraryFile LibraryFile::fromJson(const Json &j) {
  LibraryFile f;
  f.id = s(field(j, "id"));
  f.fileName = s(field(j, "file_name"));
  f.title = opt(field(j, "title")).value_or(f.fileName);
  f.kind = s(field(j, "kind"));
  f.source = s(field(j, "source"));
  f.audience = s(field(j, "audience"));
  f.contentType = opt(field(j, "mime")).value_or(u"application/octet-stream"_s);
  f.sizeBytes = whole(field(j, "size_bytes"));
  return f;
}

LibraryChapterContent LibraryChapterContent::fromJson(const Json &j) {
  return {each<LibraryNote>(field(j, "notes")), each<LibraryFile>(field(j, "files"))};
}

LibraryAdminFile LibraryAdminFile::fromJson(const Json &j) {
  LibraryAdminFile f;
  f.id = s(field(j, "id"));
  f.offering = s(field(j, "offering"));
  f.title = opt(field(j, "title")).value_or(s(field(j, "file_name")));
  f.kind = s(field(j, "kind"));
  f.audience = s(field(j, "audience"));
  f.status = s(field(j, "status"));
  f.sizeBytes = whole(field(j, "size_bytes"));
  f.chapterCode = opt(field(j, "chapter_code"));
  return f;
}

SuggestedSubject SuggestedSubject::fromJson(const Json &j) {
  SuggestedSubject t;
  t.id = s(field(j, "id"));
  t.name = s(field(j, "name"));
  t.offering = opt(field(j, "offering"));
  t.subject = opt(field(j, "subject"));
  t.resolved = opt(field(j, "resolved"));
  t.stale = field(j, "stale") == Json(true);
  if (const Json &g = field(j, "suggested"); g.is_object()) {
    t.suggestedOffering = opt(field(g, "offering"));
    t.suggestedSubject = opt(field(g, "subject"));
    t.suggestedTitle = opt(field(g, "title"));
    t.confidence = opt(field(g, "confidence"));
  }
  t.reason = opt(field(j, "reason"));
  return t;
}

SuggestedClass SuggestedClass::fromJson(const Json &j) {
  return {s(field(j, "id")), s(field(j, "name")), intOrNull(field(j, "class_level")),
          each<SuggestedSubject>(field(j, "subjects"))};
}

ContentSuggestions ContentSuggestions::fromJson(const Json &j) {
  const Json bankInfo = objectOr(field(j, "bank"));
  const Json counts = objectOr(field(j, "counts"));
  return {opt(field(j, "board")),
          field(bankInfo, "available") == Json(true),
          whole(field(counts, "subjects")),
          whole(field(counts, "mapped")),
          each<SuggestedClass>(field(j, "classes")),
          each<SuggestedSubject>(field(j, "school_wide"))};
}

Json SubjectMapping::toJson() const {
  Json j = {{"subject_id", ss(subjectId)}};
  if (offering) j["offering"] = ss(*offering);
  if (subject) j["subject"] = ss(*subject);
  return j;
}

} // namespace kavrel
