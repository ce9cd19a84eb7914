#pragma once
// The principal's study documents of a class section: typed text, a file or a video link
// shared with the section's students and parents as "resource" course materials, opened or
// saved from here, deleted, and published through the new-document sheet.
#include "features/common/form_sheet.h"
#include "features/common/loading_screen.h"
#include "platform/plugins.h"

#include <QRegularExpression>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::courses {

// The sections of a class, by name in plain character order.
std::vector<Json> sectionsOfClass(const Json &sections, const std::optional<QString> &classId);

// The largest file a course material may hold.
inline constexpr qint64 kMaxMaterialBytes = 10'485'760;
// A course material's file picked for `form`: none when the pick is cancelled or fails (a snack
// says why) or the file is larger than the above (the form's problem line says so).
QCoro::Task<std::optional<PickedFile>> pickMaterialFile(FormSheet *form, PickType type, QStringList extensions);

// A video link on YouTube's web or short-link domain, any case, scheme and "www." optional.
const QRegularExpression &youtubeLinkPattern();
// "Unit 3: Fractions & Decimals" -> "unit-3-fractions-decimals"; "document" when nothing is left.
QString titleSlug(const QString &title);

struct DocumentFile {
  QString name;
  QByteArray bytes;
};
// The new document's body; `kind` is "text", "youtube" or anything else for a file. Sizes are
// of the bytes sent.
Json studyDocumentBody(const QString &kind, const QString &title, const QString &text, const QString &link,
                       const std::optional<DocumentFile> &file, const QString &sectionId,
                       const std::optional<QString> &subjectId);

// What opening a document does: save `bytes`, or open `link`.
struct DocumentTarget {
  std::optional<QByteArray> bytes;
  std::optional<QString> link;
  QString name;
  QString type;
};
// Throws when the data is not base64 (or a link is not UTF-8).
DocumentTarget studyDocumentTarget(const Json &reply, const Json &document);

struct SchoolLists {
  Json classes = Json::array(), sections = Json::array(), subjects = Json::array();
};

class StudyDocumentSheet : public FormSheet {
  Q_OBJECT
public:
  StudyDocumentSheet(const SchoolLists &lists, QWidget *parent);
  void setKind(const QString &kind);
  QString kind() const { return kind_; }
  void setClass(const QString &id);
  void setSection(const QString &id);
  void setSubject(const QString &id);
  QCoro::Task<void> pick();
  // A picked file (tests hand one in); past the limit it is refused and the earlier one stays.
  void offer(const QString &name, const QByteArray &bytes);
  const std::optional<DocumentFile> &file() const { return file_; }

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void redrawPlace();
  void showKind();
  SchoolLists lists_;
  std::optional<QString> classId_, sectionId_, subjectId_;
  QString kind_ = u"text"_s;
  std::optional<DocumentFile> file_;
  QWidget *place_ = nullptr;
  QPlainTextEdit *text_ = nullptr;
  QLineEdit *link_ = nullptr, *title_ = nullptr;
  QPushButton *choose_ = nullptr;
};

class StudyDocumentsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudyDocumentsScreen(bool create, QWidget *parent = nullptr);

  const SchoolLists &lists() const { return lists_; }
  void chooseClass(const QString &id);
  void chooseSection(const QString &id);
  void chooseSubject(const std::optional<QString> &id);
  const std::vector<Json> &documents() const { return documents_; }
  std::vector<Json> shown() const;
  LoadingPanel *list() const { return panel_; }
  bool opening() const { return opening_.has_value(); }
  QCoro::Task<void> open(Json document);
  QCoro::Task<void> remove(Json document);
  QCoro::Task<void> create();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return u"Could not load classes: "_s + message; }

private:
  QCoro::Task<Json> fetchDocuments();
  void redrawPickers();
  void redrawList();
  QString subjectName(const Json &document) const;

  bool create_;
  bool created_ = false;
  SchoolLists lists_;
  std::shared_ptr<SchoolLists> read_ = std::make_shared<SchoolLists>();
  std::optional<QString> classId_, sectionId_, subjectId_;
  std::vector<Json> documents_;
  std::shared_ptr<std::pair<QString, std::vector<Json>>> docsRead_;
  std::optional<QString> opening_;
  QVBoxLayout *pickers_ = nullptr, *rows_ = nullptr;
  LoadingPanel *panel_ = nullptr;
  QToolButton *add_ = nullptr;
};

} // namespace kavrel::courses
