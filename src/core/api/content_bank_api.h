/*
 * Declares the coroutine calls that read and set the content context and that read, add and retire
 * library files, all over one borrowed ApiClient. The tasks take their arguments by value, so
 * these live on in the coroutine while it waits for the network.
 */
#pragma once
// The school's content context and the shared syllabus bank, as typed records. Everything put
// into a path or query is URI-component encoded.
#include "core/net/api_client.h"
#include "core/content/content_bank.h"

#include <vector>

namespace kavrel {

// An empty chapterId or a blank description is left out of the form; the other text fields are
// sent even when empty.
struct LibraryUpload {
  QString offering;
  QString title;
  QString chapterId;
  QString description;
  QString kind;     // sent as `resource_kind`
  QString source;
  QString audience;
  QByteArray bytes;
  QString contentType;
  QString fileName;
};

class ContentBankApi {
public:
  explicit ContentBankApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<ContentContext> contentContext();
  QCoro::Task<ContentSuggestions> contentSuggestions();
  QCoro::Task<Json> setSchoolBoard(std::optional<QString> boardCode);
  QCoro::Task<qint64> mapSubjectOfferings(std::vector<SubjectMapping> mappings);

  QCoro::Task<std::vector<LibraryBoard>> libraryBoards();
  QCoro::Task<std::vector<qint64>> libraryClasses(QString boardCode);
  QCoro::Task<std::vector<LibrarySubject>> librarySubjects(QString boardCode, int classNumber);
  QCoro::Task<LibrarySyllabus> librarySyllabus(QString offering);
  QCoro::Task<LibraryChapterContent> libraryNotes(QString offering, QString chapterId);
  QCoro::Task<QByteArray> libraryFile(QString resourceId);
  QCoro::Task<std::vector<LibraryAdminFile>> libraryAdminFiles(QString offering = {});
  QCoro::Task<Json> libraryUpload(LibraryUpload upload);
  QCoro::Task<Json> libraryRetireFile(QString resourceId);

  static Fields uploadFields(const LibraryUpload &upload);

private:
  // Borrowed, not owned: the client must outlive this object and any task still running on it.
  ApiClient &client_;
};

} // namespace kavrel
