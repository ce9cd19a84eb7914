#pragma once
// The daily register of students: a section (or every section of a class) on a day, one
// mark per student, saved as one bulk write through the outbox.
#include "features/attendance/register_models.h"
#include "features/attendance/teacher_sections.h"
#include "features/attendance/handoff.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <QHash>
#include <map>
#include <optional>

class QBoxLayout;
class QLabel;
class QListView;
class QPushButton;

namespace kavrel {
class PlatformSegments;
class PlatformTapField;
} // namespace kavrel

namespace kavrel::attendance {

class MessageBlock;

// Whether a college batch has a class on `day`: a lesson of its week (`week`, the batch's
// timetable rows) on that weekday, or a class held then (a row of the day's marks on the batch).
bool batchHoldsClass(const std::vector<Json> &week, const std::vector<Json> &dayMarks, const QString &batch,
                     const QDate &day);

class MarkAttendanceScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MarkAttendanceScreen(QWidget *parent = nullptr);

  StudentRegisterModel *model() const { return model_; }
  QListView *list() const { return list_; }
  MessageBlock *message() const { return message_; }
  QPushButton *saveButton() const { return save_; }
  bool teacherMode() const { return teacherMode_; }
  const std::optional<QString> &choice() const { return choice_; }
  QDate date() const { return date_; }
  // The drop-down's values: section ids, then (office mode) "class:" + class id.
  QStringList pickable() const;
  QString choiceLabel(const QString &value) const;
  QString sectionLabel() const;
  QStringList sectionIds() const;
  QString dateText() const;
  // A college batch without a class on the chosen day: its register is kept on its classes.
  bool noClassThatDay() const { return noClass_; }

  // What the user does: choose a section or class, pick a day, change the order, filter, save.
  void choose(const QString &value);
  void setDate(const QDate &day);
  void setOrder(const QString &orderKey);
  void setFilter(int filter);
  QCoro::Task<void> pickDay();
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;
  void resizeEvent(QResizeEvent *e) override;

private:
  struct Loaded {
    QString choice, date;
    std::vector<StudentRecord> students;
    QHash<QString, QString> saved;
    bool noClass = false;
  };
  void buildSectionField();
  void syncBody();
  void syncSave();

  bool sectionsLoaded_ = false;
  TeacherSections teacher_;
  std::vector<Json> sectionList_;
  bool teacherMode_ = false;
  QHash<QString, QString> classNames_;
  std::optional<QString> choice_;
  QDate date_;
  QString orderKey_ = u"Name"_s;
  bool saving_ = false;
  bool loadedRoll_ = false;
  bool noClass_ = false;
  Handoff<Loaded> fetched_;

  StudentRegisterModel *model_;
  QBoxLayout *filterRow_;
  QBoxLayout *sectionSlot_;
  QWidget *sectionField_ = nullptr;
  PlatformTapField *dateField_;
  QBoxLayout *stripSlot_;
  QWidget *strip_ = nullptr;
  PlatformSegments *segments_;
  QWidget *hintRow_;
  QListView *list_;
  MessageBlock *message_;
  QPushButton *save_;
};

} // namespace kavrel::attendance
