#pragma once
// Creating or editing one homework or assignment: the principal's "Create Homework" form, the
// teacher's form, and the form filled on behalf of a teacher; files ride inside the body, and
// the assistant can draft the title, the questions and the total.
#include "core/academic/school_hours.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"
#include "features/common/loading_screen.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::homework {

class AiWait;

struct HomeworkFormArgs {
  std::optional<Json> task;
  std::optional<QString> sectionId;
  std::optional<QString> taskType;
  bool principal = false;
  bool onBehalf = false;
};

// The assistant's draft: topic, difficulty and number of questions in, a draft map out.
class AiDraftSheet : public BottomSheet {
  Q_OBJECT
public:
  AiDraftSheet(QString className, QString subjectName, QWidget *parent);
  QLineEdit *topic() const { return topic_; }
  QLineEdit *questions() const { return questions_; }
  QString errorText() const;
  QCoro::Task<void> generate();
  void cancel();

private:
  QString className_, subjectName_;
  QString difficulty_ = u"grade-appropriate"_s;
  quint64 ticket_ = 0;
  bool busy_ = false;
  QLineEdit *topic_, *questions_;
  QLabel *error_;
  QPushButton *write_;
  AiWait *wait_;
};

class HomeworkFormScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit HomeworkFormScreen(HomeworkFormArgs args = {}, QWidget *parent = nullptr);

  bool isEdit() const { return args_.task.has_value(); }
  bool principalMode() const { return args_.principal && !args_.task; }
  bool onBehalfMode() const { return args_.onBehalf || args_.principal; }
  bool isDraft() const;
  QString today() const;

  // The state the form holds (tests read and set it as a user would).
  struct State {
    std::vector<Json> sessions, classes, offered, allSections, subjects;
    std::optional<QString> ownStaffId;
    std::vector<StaffRecord> staff;
    QString session, homeworkStatus = u"published"_s;
    std::optional<QString> classId, sectionId, subjectId, teacherId;
    QString taskType = u"assignment"_s;
    QString assignedDate, dueDate;
    bool allowUpload = true, notify = true, draft = false;
    std::vector<Json> attachments;
    std::optional<qint64> classSize;
  };
  State &state() { return st_; }
  QLineEdit *titleField() const { return title_; }
  QLineEdit *marksField() const { return marks_; }
  QPlainTextEdit *notesField() const { return notes_; }
  QPushButton *saveButton() const { return save_; }
  QString saveLabel() const;

  void pickSection(const QString &sectionId);
  QCoro::Task<void> save();
  QCoro::Task<void> addFiles();
  QCoro::Task<void> draftWithAi();
  // Takes a draft as the sheet gives it.
  void applyDraft(const Json &draft);

Q_SIGNALS:
  // A save went through; the opener reloads.
  void saved();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load your classes."_s; }

private:
  void build();
  void refreshBits();
  QCoro::Task<void> countClass();
  QCoro::Task<void> readHours();
  QString sectionLabel(const QString &id) const;

  HomeworkFormArgs args_;
  State st_;
  std::shared_ptr<State> loaded_ = std::make_shared<State>();
  SchoolHours hours_;
  bool saving_ = false;
  quint64 countTicket_ = 0;

  QLineEdit *title_ = nullptr, *marks_ = nullptr;
  QPlainTextEdit *notes_ = nullptr;
  QVBoxLayout *column_ = nullptr, *files_ = nullptr;
  QWidget *options_ = nullptr, *draftNote_ = nullptr;
  QLabel *summary_ = nullptr, *draftLine_ = nullptr;
  QCheckBox *notifyBox_ = nullptr;
  QPushButton *save_ = nullptr, *optionsToggle_ = nullptr;
};

} // namespace kavrel::homework
