/*
 * Holds the state of an upload form and a file list, and declares what acts on it. The pick calls
 * and the three public tasks change the state, the private draw methods carry it to the page, and
 * the accessors only read it. fetch() and present() are the two steps of a refresh by the base
 * class.
 */
#pragma once
// The platform administrator's content library: upload a file for a board, class, subject and
// perhaps a chapter, and the list of uploaded files, each of which can be retired.
#include "core/content/content_bank.h"
#include "features/common/loading_screen.h"
#include "features/courses/content_bank_kit.h"
#include "platform/plugins.h"

#include <QSet>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
class KvCard;
} // namespace kavrel

namespace kavrel::courses {

class ContentLibraryBody : public LoadingScreen {
  Q_OBJECT
public:
  explicit ContentLibraryBody(QWidget *parent = nullptr);

  void pickBoard(const QString &code);
  void pickClass(const QString &level);
  void pickSubject(const QString &offering);
  void pickChapter(const QString &id);
  QCoro::Task<void> chooseFile();
  QCoro::Task<void> upload();
  QCoro::Task<void> retire(LibraryAdminFile file);

  const QString &offering() const { return offering_; }
  const std::vector<LibraryAdminFile> &rows() const { return rows_; }
  bool rowsLoading() const { return rowsLoading_; }
  const std::optional<QString> &formError() const { return formError_; }
  bool uploading() const { return uploading_; }
  QLineEdit *titleField() const { return title_; }
  QLineEdit *descriptionField() const { return description_; }
  const std::optional<PickedFile> &picked() const { return file_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &) override;

private:
  QCoro::Task<void> loadBoards(ApiClient &client);
  // A null client means the session's own; fetch() passes one so that a refresh can read fresh.
  QCoro::Task<void> loadRows(ApiClient *client = nullptr);
  QCoro::Task<void> loadClasses(QString board);
  QCoro::Task<void> loadSubjects(QString board, qint64 level);
  QCoro::Task<void> loadChapters(QString offering);
  void drawWarn();
  void drawBoard();
  void drawClass();
  void drawSubject();
  void drawChapter();
  void drawFile();
  void drawRows();
  QWidget *fileRow(const LibraryAdminFile &file, QWidget *host);

  std::vector<LibraryBoard> boards_;
  std::optional<BankFailure> boardsError_;
  // This list and the two below belong to the pick before them, so each must be emptied when that
  // pick changes.
  std::vector<qint64> levels_;
  std::vector<LibrarySubject> subjects_;
  std::vector<LibraryChapter> chapters_;
  QString board_;
  std::optional<qint64> level_;
  // Empty means no subject: the file list is then not narrowed and uploading is off.
  QString offering_;
  // Empty means the whole subject.
  QString chapter_;
  QString kind_ = u"notes"_s, source_ = u"ncert"_s, audience_ = u"both"_s;
  std::optional<PickedFile> file_;
  std::optional<QString> formError_;
  bool uploading_ = false;
  std::vector<LibraryAdminFile> rows_;
  // Starts true so that the first draw shows the spinner and not "Nothing uploaded yet".
  bool rowsLoading_ = true;
  std::optional<BankFailure> rowsError_;
  // Ids of files being retired; fileRow() reads it to put a spinner in place of the bin.
  QSet<QString> retiring_;

  QVBoxLayout *column_ = nullptr;
  QWidget *warnSlot_ = nullptr, *boardSlot_ = nullptr, *classSlot_ = nullptr, *subjectSlot_ = nullptr,
          *chapterSlot_ = nullptr, *fileSlot_ = nullptr, *rowsSlot_ = nullptr;
  QLineEdit *title_ = nullptr, *description_ = nullptr;
  QPushButton *chooseButton_ = nullptr, *uploadButton_ = nullptr;
  QLabel *error_ = nullptr;
  KvCard *rowsCard_ = nullptr;
};

} // namespace kavrel::courses
