/*
 * Turns calls about the school's content context and the shared library into requests on one
 * ApiClient and reads the JSON replies into typed records. Typical reads await the client, then
 * pass the reply through objectOf or listUnder before fromJson sees it. Nothing is kept between
 * calls, so they need no set order, and an exception from the client passes on to the caller.
 */
#include "core/api/content_bank_api.h"

#include "core/api/shapes.h"

#include <cmath>

namespace kavrel {

using namespace std::chrono_literals;

namespace {
const QString kLibrary = u"/api/content/library"_s;

// A reply that is a list, text or null becomes an empty object, so fromJson is handed an object
// whatever came back.
Json objectOf(const Json &reply) { return reply.is_object() ? reply : Json::object(); }

// T needs a static fromJson that takes one entry. Records keep the order in which bank::maps
// yields the entries.
template <typename T> std::vector<T> listUnder(const Json &reply, const char *key) {
  std::vector<T> out;
  for (const Json &e : bank::maps(bank::field(reply, key))) out.push_back(T::fromJson(e));
  return out;
}
} // namespace

QCoro::Task<ContentContext> ContentBankApi::contentContext() {
  co_return ContentContext::fromJson(objectOf(co_await client_.get(u"/api/erp/content-context"_s)));
}

QCoro::Task<ContentSuggestions> ContentBankApi::contentSuggestions() {
  co_return ContentSuggestions::fromJson(objectOf(co_await client_.get(u"/api/erp/content-context/suggestions"_s)));
}

QCoro::Task<Json> ContentBankApi::setSchoolBoard(std::optional<QString> boardCode) {
  // No board is sent as an empty string, not as null, and the key is present either way.
  Json body = Json{{"board", ss(boardCode.value_or(QString()))}};
  co_return co_await client_.put(u"/api/erp/content-context/board"_s, std::move(body));
}

QCoro::Task<qint64> ContentBankApi::mapSubjectOfferings(std::vector<SubjectMapping> mappings) {
  Json list = Json::array();
  for (const SubjectMapping &m : mappings) list.push_back(m.toJson());
  Json body = Json{{"mappings", list}};
  const Json reply = co_await client_.put(u"/api/erp/content-context/subjects"_s, std::move(body));
  const Json &mapped = bank::field(reply, "mapped");
  // A count that is missing or not a number gives 0, which the caller can't tell from a true zero.
  if (!mapped.is_number()) co_return 0;
  const double v = mapped.get<double>();
  // The fraction is cut toward zero: 3.9 gives 3. NaN and infinity are caught first, because
  // casting them to an integer is undefined.
  co_return std::isfinite(v) ? qint64(std::trunc(v)) : 0;
}

QCoro::Task<std::vector<LibraryBoard>> ContentBankApi::libraryBoards() {
  co_return listUnder<LibraryBoard>(co_await client_.get(kLibrary + u"/boards"_s), "boards");
}

QCoro::Task<std::vector<qint64>> ContentBankApi::libraryClasses(QString boardCode) {
  const Json reply = co_await client_.get(kLibrary + u"/boards/"_s + encodeUriComponent(boardCode) + u"/classes"_s);
  std::vector<qint64> out;
  // Entries that aren't numbers, or that readWhole turns down, are skipped, so the result can be
  // shorter than the list in the reply.
  const Json &classes = bank::field(reply, "classes");
  if (classes.is_array())
    for (const Json &e : classes)
      if (e.is_number())
        if (auto n = readWhole(e)) out.push_back(*n);
  co_return out;
}

QCoro::Task<std::vector<LibrarySubject>> ContentBankApi::librarySubjects(QString boardCode, int classNumber) {
  const Json reply = co_await client_.get(kLibrary + u"/boards/"_s + encodeUriComponent(boardCode) + u"/classes/"_s +
                                          QString::number(classNumber) + u"/subjects?lang=en"_s);
  co_return listUnder<LibrarySubject>(reply, "subjects");
}

QCoro::Task<LibrarySyllabus> ContentBankApi::librarySyllabus(QString offering) {
  co_return LibrarySyllabus::fromJson(
      objectOf(co_await client_.get(kLibrary + u"/syllabus/"_s + encodeUriComponent(offering) + u"?lang=en"_s)));
}

QCoro::Task<LibraryChapterContent> ContentBankApi::libraryNotes(QString offering, QString chapterId) {
  // Encoding keeps a character in an id from ending its parameter: "a&b" goes out as "a%26b".
  const QString path = kLibrary + u"/notes?offering="_s + encodeUriComponent(offering) + u"&chapter_id="_s +
                       encodeUriComponent(chapterId) + u"&lang=en"_s;
  co_return LibraryChapterContent::fromJson(objectOf(co_await client_.get(path)));
}

QCoro::Task<QByteArray> ContentBankApi::libraryFile(QString resourceId) {
  co_return co_await client_.getBytes(kLibrary + u"/resources/"_s + encodeUriComponent(shapes::requireId(resourceId)) + u"/download"_s, 120s);
}

QCoro::Task<std::vector<LibraryAdminFile>> ContentBankApi::libraryAdminFiles(QString offering) {
  QString path = kLibrary + u"/admin/resources"_s;
  // With no offering the parameter is left out altogether, not sent empty.
  if (!offering.isEmpty()) path += u"?offering="_s + encodeUriComponent(offering);
  co_return listUnder<LibraryAdminFile>(co_await client_.get(path), "resources");
}

Fields ContentBankApi::uploadFields(const LibraryUpload &u) {
  Fields f{{u"offering"_s, u.offering}, {u"title"_s, u.title}};
  if (!u.chapterId.isEmpty()) f.append({u"chapter_id"_s, u.chapterId});
  // The description is trimmed before the test, so one of spaces only is dropped. The title goes
  // as given, even when empty.
  if (const QString d = u.description.trimmed(); !d.isEmpty()) f.append({u"description"_s, d});
  f.append({u"resource_kind"_s, u.kind});
  f.append({u"source"_s, u.source});
  f.append({u"audience"_s, u.audience});
  return f;
}

QCoro::Task<Json> ContentBankApi::libraryUpload(LibraryUpload upload) {
  co_return co_await client_.postMultipart(uploadFields(upload), upload.bytes, upload.contentType, upload.fileName);
}

QCoro::Task<Json> ContentBankApi::libraryRetireFile(QString resourceId) {
  co_return co_await client_.del(kLibrary + u"/admin/resources/"_s + encodeUriComponent(shapes::requireId(resourceId)));
}

} // namespace kavrel
