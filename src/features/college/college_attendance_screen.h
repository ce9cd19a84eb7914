#pragma once
// The classes held for one course of a batch and who attended each: a class is its date and
// its class of the day, with the hours it counted for, a topic and one mark per student.
#include "features/college/college_kit.h"

#include <QHash>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace kavrel::college_core {

// The class row recorded on `day` as class `slot` of that day, or null.
Json existingClass(const std::vector<Json> &classes, const QString &day, int slot);
// "Saved: 23 present, 2 absent" (or "Updated: …") from the save reply's counts; a count the
// reply lacks is left out, and with none the word stands alone. The college extras' register
// says the same.
QString classSavedText(const Json &reply, bool existing);
// The save of one class: held on `day` as class `slot` for `hours`, its topic (null when blank)
// and the mark of every student in the register's order. The extras' register sends the same.
struct ClassSave {
  Json batchId;
  QString day;
  int slot, hours;
  QString topic;
};
Json classSaveBody(const ClassSave &held, const QStringList &order, const QHash<QString, QString> &marks);
QString removeClassQuestion(const Json &row);

class CollegeClassAttendanceScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeClassAttendanceScreen(QWidget *parent = nullptr);
  BatchSemesterPicker *picker() const { return picker_; }
  QPushButton *saveButton() const { return save_; }
  QLineEdit *topic() const { return topic_; }
  QString mark(const QString &registrationId) const { return marks_.value(registrationId); }
  void setMark(const QString &registrationId, const QString &key);
  void chooseCourse(const QString &id);
  void chooseDay(const QString &day);
  void chooseSlot(int slot);
  void chooseHours(int hours);
  QCoro::Task<void> save();
  QCoro::Task<void> remove(Json row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void picked(QString batch, std::optional<int> semester, Json row);
  void drawChoices();
  void drawRegister();
  void refreshState();

  BatchSemesterPicker *picker_;
  QVBoxLayout *courseBox_;
  QVBoxLayout *whenBox_;
  QLineEdit *topic_;
  CourseChoice choice_;
  std::vector<Json> classes_;
  QString day_;
  int slot_ = 1, hours_ = 1;
  Json register_;
  QStringList order_;
  QHash<QString, QString> marks_;
  QHash<QString, QList<Toggle *>> toggles_;
  QLabel *counts_ = nullptr;
  QPushButton *save_;
  bool saving_ = false;
};

} // namespace kavrel::college_core
