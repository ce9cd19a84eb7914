#pragma once
// Re-examinations of failed courses: the courses with students waiting, scheduling a sitting
// (which registers everyone with the course outstanding), the sittings by exam session,
// registering those who failed since, and taking a sitting off the timetable.
#include "features/college/college_kit.h"
#include "features/college/college_sheet.h"

#include <QStringList>
#include <QTime>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace kavrel::college_core {

// "09:05" on the 24-hour clock; nothing for no time.
std::optional<QString> hhmm(const std::optional<QTime> &t);
// "10:00–13:00", the start alone without an end, "—" without a start.
QString sittingTime(const Json &sitting);
// The sessions of the sittings, each once, in the order they first occur.
QStringList sittingSessions(const std::vector<Json> &sittings);
// "1 student", "3 students".
QString studentsText(qint64 n);
// The Session field's start when no session is known: "Supplementary exams, March 2026".
QString defaultSupplementarySession(const QDate &today);
// Why the sitting's times cannot be saved: an end before the start.
std::optional<QString> sittingTimesProblem(const std::optional<QTime> &from, const std::optional<QTime> &to);

class ScheduleSittingSheet : public CollegeSheet {
  Q_OBJECT
public:
  ScheduleSittingSheet(Json candidate, QStringList sessions, QWidget *parent = nullptr);
  QLineEdit *sessionField() const { return session_; }
  QLineEdit *venueField() const { return venue_; }
  DateControl *dateBox() const { return date_; }
  void setDate(const QString &day);
  void setFrom(std::optional<QTime> t);
  void setTo(std::optional<QTime> t);
  QPushButton *timeField(bool from) const { return from ? fromField_ : toField_; }
  Json scheduleBody() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  QWidget *timeBox(const QString &label, bool from);
  QCoro::Task<void> pickTimeFor(bool from);
  void redrawTimes();
  void recheck();
  Json candidate_;
  QStringList sessions_;
  QString day_;
  std::optional<QTime> from_ = QTime(10, 0), to_ = QTime(13, 0);
  QLineEdit *session_, *venue_;
  DateControl *date_;
  QPushButton *fromField_ = nullptr, *toField_ = nullptr;
  QToolButton *fromClear_ = nullptr, *toClear_ = nullptr;
  QLabel *timesProblem_;
};

class CollegeSupplementaryScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeSupplementaryScreen(QWidget *parent = nullptr);
  const std::vector<Json> &sittings() const { return sittings_; }
  QCoro::Task<void> schedule(Json candidate);
  QCoro::Task<void> registerMore(QString sittingId);
  QCoro::Task<void> remove(Json sitting);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();
  QWidget *sittingEntry(const Json &sitting);
  std::vector<Json> candidates_, sittings_;
  bool busy_ = false;
};

} // namespace kavrel::college_core
