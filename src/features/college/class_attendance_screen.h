#pragma once
// A college teacher's attendance register, kept class by class for one of their course
// offerings: the date, which class of the day, the hours it counts for and the topic, a mark
// for every registered student, and the classes already held, each reopened or removed.
#include "features/college/extras_kit.h"

#include <QHash>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace kavrel::college_extras {

// The class held on `day` as class `slot` of that day, or null.
Json matchingClass(const std::vector<Json> &classes, const QString &day, int slot);
// One line of the classes held: "05 Mar 2025 · class 2 · 1 hour".
QString classHeldLine(const Json &row);

class ClassAttendanceScreen : public CollegePage {
  Q_OBJECT
public:
  explicit ClassAttendanceScreen(std::optional<QString> courseKey = std::nullopt, QWidget *parent = nullptr);
  QPushButton *saveButton() const { return save_; }
  QLineEdit *topic() const { return topic_; }
  std::optional<QString> chosenKey() const { return key_; }
  QString day() const { return day_; }
  int slot() const { return slot_; }
  int hours() const { return hours_; }
  QString status(const QString &registrationId) const { return statuses_.value(registrationId); }
  void setStatus(const QString &registrationId, const QString &code);
  void allPresent();
  void chooseCourse(const QString &key);
  void chooseDay(const QString &day);
  void chooseSlot(int slot);
  void chooseHours(int hours);
  void openClass(const Json &row);
  QCoro::Task<void> save();
  QCoro::Task<void> remove(Json row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  Json current() const { return rowOfKey(rows_, key_); }
  void drawForm();
  void drawRegister();
  void refreshState();

  std::optional<QString> wanted_, key_;
  std::vector<Json> rows_, classes_;
  QString day_;
  int slot_ = 1, hours_ = 1;
  Json register_;
  QString registerError_;
  QStringList order_;
  QHash<QString, QString> statuses_;
  QHash<QString, QList<college_core::Toggle *>> toggles_;
  QVBoxLayout *form_;
  QVBoxLayout *below_;
  QLineEdit *topic_;
  QLabel *counts_ = nullptr;
  QPushButton *save_;
  bool saving_ = false;
};

} // namespace kavrel::college_extras
