/*
 * Turns JSON about a school's classes, a shared syllabus bank and the matching between them into
 * typed values, then derives the texts, filters and edit lists shown for them. Reading goes
 * through a few lenient helpers, so a missing or null key becomes an empty text, an unset optional
 * or zero instead of an error. The `fromJson` readers nest: an outer reader passes a list key to
 * `each`, which builds the inner values. For matching, suggestions are read first, edits gather in
 * a `MappingDrafts` list compared with the stored choice, and the result becomes `SubjectMapping`
 * rows that can be written back as JSON. The functions keep no state between calls beyond constant
 * lookup tables.
 */
#include "core/content/content_bank.h"
#include "core/values/field_read.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kavrel {

namespace bank {

// Returns a reference into `j`, or to one shared null when `j` is not an object or lacks the key,
// so lookups can be passed straight to the readers below without a check. The reference is good
// only while `j` lives: keep a temporary in a local before reading fields from it.
const Json &field(const Json &j, const char *key) {
  static const Json none;
  if (!j.is_object()) return none;
  auto it = j.find(key);
  return it == j.end() ? none : *it;
}

// Null is caught first so that it reads as an empty text. Unlike `opt`, this keeps surrounding
// spaces and cannot tell a missing key from an empty one.
QString s(const Json &v) { return v.is_null() ? QString() : textOf(v); }

// Blank counts as absent: "  Algebra " gives "Algebra", while "   " gives nothing. The `value_or`
// fallbacks in the readers depend on this, as a blank title then falls back just like a missing
// one.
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

// A JSON number is left to `readWhole`; other values must be whole digits in text form with an
// optional sign. " +7 " gives 7, while "7.5" and "7a" give nothing.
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
  // The pattern sets no limit on length, so a run of digits too large for 64 bits gets this far
  // and is treated as absent.
  if (!ok) return std::nullopt;
  return n;
}

// Zero stands for both a real 0 and an absent or unreadable value. Use `intOrNull` where the two
// must stay apart, as for class levels.
qint64 whole(const Json &v) { return intOrNull(v).value_or(0); }

std::vector<Json> maps(const Json &v) { return objectsIn(v); }

// Anything but an array gives an empty list. Nulls are skipped, so positions in the result may not
// line up with those in the JSON.
QStringList strings(const Json &v) {
  QStringList out;
  if (v.is_array())
    for (const Json &e : v)
      if (!e.is_null()) out << textOf(e);
  return out;
}

// Whole values print without a fraction, so 8.0 shows as "8". A value that equals its floor but
// has no result from `wholeNumber` falls through to `realText`, as does NaN, which never equals
// itself.
QString figure(double v) {
  if (std::floor(v) == v)
    if (const auto w = wholeNumber(v)) return QString::number(*w);
  return realText(v);
}

} // namespace bank

using namespace bank;

namespace {
// `T` has to be named by the caller because it appears only in the return type; the reader's type
// is deduced. The overload below serves types that have their own `fromJson`.
template <typename T, typename F> std::vector<T> each(const Json &list, F read) {
  std::vector<T> out;
  for (const Json &e : maps(list)) out.push_back(read(e));
  return out;
}
template <typename T> std::vector<T> each(const Json &list) {
  return each<T>(list, [](const Json &e) { return T::fromJson(e); });
}
// Returns a copy, which callers hold in a local so that references from `field` into it stay valid
// while they read.
Json objectOr(const Json &v) { return v.is_object() ? v : Json::object(); }
} // namespace

// The level stays optional, so a class without one is kept here and merely left out later by
// `contentLevels`.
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

// The title falls back to the subject code, so `anyClassSubjects` has something to show and sort
// by even when the bank sends no title.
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

// The board arrives as a nested object here. Its name falls back to its code, and to an empty text
// when the object is missing.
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

// The id sits on the outer object and the content under "body". Without a usable body the note
// still comes back, with its id, no title and empty lists.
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

// The name must be read before the title, which falls back to it. An absent type becomes the
// generic binary one, so `contentType` is never blank.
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
  // Only a JSON true counts; a missing key, the number 1 or the text "true" all read as not stale.
  t.stale = field(j, "stale") == Json(true);
  // Without a suggestion object these four stay unset. An unset confidence equals neither "fuzzy"
  // nor "exact", so such a subject gets no "Looks like" status and is not offered by
  // `acceptableMappings`.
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

// An unset side is left out entirely, but one set to an empty text still writes its key. That is
// how a draft that clears a match differs from a side that does not apply.
Json SubjectMapping::toJson() const {
  Json j = {{"subject_id", ss(subjectId)}};
  if (offering) j["offering"] = ss(*offering);
  if (subject) j["subject"] = ss(*subject);
  return j;
}

// ---- labels and captions ---------------------------------------------------------------

namespace {

const QString kDot = u" \u00B7 "_s;

} // namespace

// A code missing from the table is shown as it came, so a new kind still gets a label.
// `librarySourceLabel` does the same.
QString libraryKindLabel(const QString &kind) {
  static const QHash<QString, QString> labels = {
      {u"notes"_s, u"Notes"_s},         {u"textbook"_s, u"Textbook"_s},   {u"syllabus"_s, u"Syllabus"_s},
      {u"worksheet"_s, u"Worksheet"_s}, {u"sample_paper"_s, u"Sample paper"_s}, {u"solution"_s, u"Solutions"_s},
      {u"other"_s, u"Other"_s}};
  return labels.value(kind, kind);
}

QString librarySourceLabel(const QString &source) {
  static const QHash<QString, QString> labels = {{u"ncert"_s, u"NCERT"_s}, {u"cbse"_s, u"CBSE"_s},
                                                 {u"icse"_s, u"ICSE"_s},   {u"state"_s, u"State board"_s},
                                                 {u"kavrel"_s, u"Kavrel"_s}, {u"other"_s, u"Other"_s}};
  return labels.value(source, source);
}

// Units step at 1024 and 1048576 bytes. 1536 bytes is 1.5 KB and shows as "2 KB"; 1572864 shows as
// "1.5 MB". Because the unit is chosen before rounding, 1048575 shows as "1024 KB". Negative sizes
// are treated like zero.
QString librarySize(qint64 bytes, bool blankZero) {
  if (bytes < 1) return blankZero ? QString() : u"0 B"_s;
  if (bytes < 1024) return QString::number(bytes) + u" B"_s;
  if (bytes < 1048576) return QString::number(qint64(roundHalfAway(double(bytes) / 1024))) + u" KB"_s;
  return fixedText(double(bytes) / 1048576, 1) + u" MB"_s;
}

// A size of zero also stands for one that could not be read, so it is left out here rather than
// shown as "0 B".
QString LibraryFile::caption() const {
  QStringList parts{librarySourceLabel(source), libraryKindLabel(kind)};
  if (sizeBytes > 0) parts << librarySize(sizeBytes);
  if (audience == u"teacher") parts << u"teachers only"_s;
  return parts.join(kDot);
}

// Marks and periods appear only when known. One topic with a weightage of 8.0 and no periods gives
// "1 topic", the dot, then "8 marks".
QString chapterCaption(const LibraryChapter &chapter) {
  QStringList parts;
  const auto topics = qint64(chapter.topics.size());
  parts << (topics == 0 ? u"Chapter notes"_s
                        : QString::number(topics) + u" topic"_s + (topics == 1 ? QString() : u"s"_s));
  if (chapter.weightage) parts << figure(*chapter.weightage) + u" marks"_s;
  if (chapter.periods) parts << figure(*chapter.periods) + u" periods"_s;
  return parts.join(kDot);
}

QString chapterEmptyText(const LibraryChapter &chapter) {
  return chapter.topics.empty() ? u"The topics and notes for this chapter haven't been written yet."_s
                                : u"No notes have been published for this chapter yet."_s;
}

QString syllabusSummary(const LibrarySyllabus &y) {
  return y.boardName + u" \u00B7 Class "_s + QString::number(y.classLevel) + kDot + y.subject + u" \u2014 "_s +
         QString::number(y.chapters.size()) + u" chapters"_s;
}

// The order matters: without a board nothing can be matched, and without a match nothing can be
// published for the school. The last text is simply what remains; this function does not look at
// the bank, so call it only when there is nothing to show.
QString libraryNotSetUpReason(const ContentContext &context) {
  if (!context.board)
    return u"Your school hasn't said which board it follows, so there is no syllabus to show. A principal can set it in Academics."_s;
  const bool anyMatched = std::any_of(context.classes.begin(), context.classes.end(), [](const ContextClass &c) {
    return std::any_of(c.subjects.begin(), c.subjects.end(), [](const ContextSubject &s) { return s.offering.has_value(); });
  });
  if (!anyMatched)
    return u"None of your subjects has been matched to the syllabus bank yet. A principal can match them in Academics."_s;
  return u"The syllabus for your subjects hasn't been published to the bank yet. It will appear here once it has."_s;
}

// Case is ignored and a blank query returns the whole list. A topic hit keeps the chapter with all
// its topics, not just the matching ones; summaries are not searched.
std::vector<LibraryChapter> filterChapters(const std::vector<LibraryChapter> &chapters, const QString &query) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return chapters;
  std::vector<LibraryChapter> out;
  for (const LibraryChapter &c : chapters) {
    const bool topicHit = std::any_of(c.topics.begin(), c.topics.end(),
                                      [&](const LibraryTopic &t) { return t.title.toLower().contains(q); });
    if (c.title.toLower().contains(q) || topicHit) out.push_back(c);
  }
  return out;
}

// Gives one row per offering, named after the first class and subject that carry it. If two
// classes share an offering, the second adds no row.
std::vector<BrowsableSubject> browsableSubjects(const ContentContext &context, const QSet<QString> &published) {
  std::vector<BrowsableSubject> out;
  QSet<QString> taken;
  for (const ContextClass &c : context.classes)
    for (const ContextSubject &s : c.subjects) {
      if (!s.offering || taken.contains(*s.offering)) continue;
      // An empty set means no filter, not that nothing is published: every matched subject is then
      // listed.
      if (!published.isEmpty() && !published.contains(*s.offering)) continue;
      taken.insert(*s.offering);
      out.push_back({c.name + kDot + s.name, *s.offering});
    }
  return out;
}

// Keeps the order of first appearance and drops unset levels, those below 1 and repeats: 9, unset,
// 0, 10, 9 gives 9, 10.
std::vector<qint64> contentLevels(const std::vector<std::optional<qint64>> &levels) {
  std::vector<qint64> out;
  for (const auto &l : levels)
    if (l && *l >= 1 && std::find(out.begin(), out.end(), *l) == out.end()) out.push_back(*l);
  return out;
}

std::optional<QString> libraryUploadMime(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // Covers a name with no dot (-1), one that only starts with a dot such as ".pdf", and one that
  // ends in a dot. "Unit 1.PDF" passes, and is found because the extension is lowercased below.
  if (dot <= 0 || dot == fileName.size() - 1) return std::nullopt;
  static const QHash<QString, QString> types = {
      {u"pdf"_s, u"application/pdf"_s},
      {u"doc"_s, u"application/msword"_s},
      {u"docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
      {u"ppt"_s, u"application/vnd.ms-powerpoint"_s},
      {u"pptx"_s, u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_s},
      {u"txt"_s, u"text/plain"_s},
      {u"md"_s, u"text/markdown"_s},
      {u"png"_s, u"image/png"_s},
      {u"jpg"_s, u"image/jpeg"_s},
      {u"jpeg"_s, u"image/jpeg"_s},
      {u"webp"_s, u"image/webp"_s},
      {u"zip"_s, u"application/zip"_s}};
  const auto it = types.constFind(fileName.mid(dot + 1).toLower());
  if (it == types.cend()) return std::nullopt;
  return *it;
}

// ---- subject matching --------------------------------------------------------------------

std::vector<qint64> ContentSuggestions::levels() const {
  // School-wide subjects belong to no class, so they add no level here.
  std::vector<std::optional<qint64>> all;
  for (const SuggestedClass &c : classes) all.push_back(c.classLevel);
  return contentLevels(all);
}

bool ContentSuggestions::hasSubjects() const {
  return !schoolWide.empty() ||
         std::any_of(classes.begin(), classes.end(), [](const SuggestedClass &c) { return !c.subjects.empty(); });
}

bool ContentSuggestions::isSchoolWide(const QString &subjectId) const {
  return std::any_of(schoolWide.begin(), schoolWide.end(), [&](const SuggestedSubject &s) { return s.id == subjectId; });
}

// The first matching test wins. Stale and fuzzy come before the resolved name, so a subject that
// has one still shows the warning while either holds.
RowStatus subjectRowStatus(const SuggestedSubject &s) {
  if (s.stale) return {u"Matched to something the bank no longer has \u2014 pick another."_s, RowTone::warn};
  if (s.confidence == u"fuzzy"_s)
    return {u"Looks like "_s + s.suggestedTitle.value_or(u"another subject"_s) + u" \u2014 check this one"_s,
            RowTone::warn};
  if (s.resolved) return {*s.resolved, RowTone::ok};
  if (s.reason == u"not_offered"_s) return {u"The board doesn't publish this subject for this class"_s, RowTone::plain};
  if (s.reason == u"unknown_subject"_s) return {u"Not a subject the bank covers"_s, RowTone::plain};
  return {u"Not matched yet"_s, RowTone::plain};
}

// A school-wide subject is stored by subject code, one in a class by offering. Unmatched gives an
// empty text, which `withDraft` can compare directly with a chosen value.
QString storedMapping(const SuggestedSubject &subject, bool schoolWide) {
  return (schoolWide ? subject.subject : subject.offering).value_or(QString());
}

// Drafts hold only real changes. With "A" stored, choosing "B" adds a draft, and choosing "A"
// again removes it, so an empty list means nothing to save. The given list is left untouched and
// the order of the other drafts is kept.
MappingDrafts withDraft(const MappingDrafts &drafts, const QString &subjectId, const QString &chosen,
                        const QString &stored) {
  MappingDrafts out = drafts;
  // The search runs on the copy, since the iterator is used below to erase from or change `out`.
  const auto it = std::find_if(out.begin(), out.end(), [&](const auto &d) { return d.first == subjectId; });
  if (chosen == stored) {
    if (it != out.end()) out.erase(it);
  } else if (it != out.end()) {
    it->second = chosen;
  } else {
    out.emplace_back(subjectId, chosen);
  }
  return out;
}

// Fills exactly one side per row, chosen by whether the id is among the school-wide subjects. An
// id found in neither list is therefore sent as an offering.
std::vector<SubjectMapping> pendingMappings(const MappingDrafts &drafts, const ContentSuggestions &suggestions) {
  std::vector<SubjectMapping> out;
  for (const auto &[id, value] : drafts) {
    if (suggestions.isSchoolWide(id)) out.push_back({id, std::nullopt, value});
    else out.push_back({id, value, std::nullopt});
  }
  return out;
}

// Takes only exact suggestions that would change something. An unset current value differs from a
// set suggestion, so unmatched subjects are included, while one already matched to its suggestion
// is skipped. Drafts are not considered.
std::vector<SubjectMapping> acceptableMappings(const ContentSuggestions &suggestions) {
  std::vector<SubjectMapping> out;
  for (const SuggestedSubject &s : suggestions.schoolWide)
    if (s.confidence == u"exact"_s && s.suggestedSubject && s.suggestedSubject != s.subject)
      out.push_back({s.id, std::nullopt, s.suggestedSubject});
  for (const SuggestedClass &c : suggestions.classes)
    for (const SuggestedSubject &s : c.subjects)
      if (s.confidence == u"exact"_s && s.suggestedOffering && s.suggestedOffering != s.offering)
        out.push_back({s.id, s.suggestedOffering, std::nullopt});
  return out;
}

// Merges the levels into one choice per subject code. If a code is titled "Science" at one level
// and "General Science" at a later one, the single entry reads "General Science".
std::vector<BankSubjectChoice> anyClassSubjects(const std::vector<std::pair<qint64, std::vector<LibrarySubject>>> &byLevel) {
  std::vector<BankSubjectChoice> out;
  for (const auto &level : byLevel)
    for (const LibrarySubject &s : level.second) {
      auto it = std::find_if(out.begin(), out.end(), [&](const BankSubjectChoice &c) { return c.subject == s.subject; });
      if (it == out.end()) out.push_back({s.subject, s.title});
      else it->title = s.title; // the title last seen for the code
    }
  // Sorting has to wait until the merge is done, because titles can still change during it. The
  // comparison is by character code, so capitals come before small letters; equal titles keep the
  // order in which their codes were first seen.
  std::stable_sort(out.begin(), out.end(), [](const BankSubjectChoice &a, const BankSubjectChoice &b) {
    return a.title < b.title;
  });
  return out;
}

QString matchedToast(qint64 count) {
  return QString::number(count) + (count == 1 ? u" subject matched"_s : u" subjects matched"_s);
}

} // namespace kavrel
