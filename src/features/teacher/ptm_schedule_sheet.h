#pragma once
// The sheet in which a teacher sets up a parent-teacher meeting or changes one: title,
// student, date and time within the school day on the school's clock, mode, link and topic.
// Problems and server errors show in red inside the sheet, which keeps everything typed.
#include "core/academic/school_hours.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"

#include <QDate>
#include <QFuture>
#include <QHash>
#include <QTime>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kavrel {
class PlatformSegments;
class PlatformTapField;
} // namespace kavrel

namespace kavrel::teacher {

class PtmScheduleSheet : public BottomSheet {
  Q_OBJECT
public:
  using Labels = std::function<QHash<QString, QString>()>;
  PtmScheduleSheet(SchoolHours hours, std::optional<Json> meeting, QFuture<std::vector<StudentRecord>> students,
                   Labels labels, QWidget *parent);

  bool isNew() const { return !meeting_; }
  bool busy() const { return busy_; }
  std::optional<QString> error() const { return error_; }
  std::optional<QDate> date() const { return date_; }
  QTime time() const { return time_; }
  std::optional<QString> studentId() const { return studentId_; }
  QString mode() const { return mode_; }

  // What the pickers would do with a picked value (the time is refused outside school hours).
  void takeDate(const QDate &day);
  void takeTime(const QTime &t);
  void chooseStudent(const QString &id);
  void setMode(const QString &code);
  QDate earliestDate() const;
  QStringList shownStudents() const;

  QCoro::Task<void> save();

private:
  QCoro::Task<void> waitForStudents(QFuture<std::vector<StudentRecord>> students);
  void redrawStudents();
  void setError(std::optional<QString> text);
  void redrawMode();

  SchoolHours hours_;
  std::optional<Json> meeting_;
  Labels labels_;
  std::optional<std::vector<StudentRecord>> students_;
  std::optional<QString> studentId_;
  int minutes_ = 30;
  std::optional<QDateTime> was_;
  std::optional<QDate> date_;
  QTime time_;
  QString mode_ = u"in_person"_s;
  bool busy_ = false;
  std::optional<QString> error_;

  QLineEdit *title_;
  QLabel *caption_;
  QLineEdit *search_;
  QListWidget *list_;
  PlatformTapField *dateField_;
  PlatformTapField *timeField_;
  PlatformSegments *modes_;
  QWidget *linkBox_;
  QLineEdit *link_;
  QPlainTextEdit *topic_;
  QLabel *errorLabel_;
  QPushButton *submit_;
};

} // namespace kavrel::teacher
