#pragma once
// A student's own attendance, or a parent's view of one child at a time, month by month:
// figures, a calendar of the month, the month's days and, for a child, the periods of a day
// and attendance by subject.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/attendance/handoff.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <map>
#include <optional>

class QBoxLayout;
class QToolButton;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::attendance {

// (present + late) of all records, to the nearest whole number; 0 with none.
qint64 overallPercent(const std::vector<Json> &records);
// The own view's month: the chosen one, else the month of the latest record, else today's.
QDate ownViewMonth(const std::vector<Json> &records, const std::optional<QDate> &chosen);
// The remembered child when it is among `ids`, else the first; nothing without children.
QCoro::Task<std::optional<QString>> chooseActiveChild(QStringList ids);

class SubjectAttendancePanel : public LoadingScreen {
  Q_OBJECT
public:
  explicit SubjectAttendancePanel(QString childId, QWidget *parent = nullptr);
  QStringList lines() const { return lines_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QString childId_;
  QStringList lines_;
  QBoxLayout *rows_;
};

class MyAttendanceScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MyAttendanceScreen(bool family, QWidget *parent = nullptr);

  bool family() const { return family_; }
  QDate shownMonth() const;
  const std::vector<StudentRecord> &children() const { return children_; }
  const std::optional<QString> &activeChild() const { return active_; }
  const std::optional<Json> &monthReply() const { return reply_; }
  QStringList tileTexts() const { return tiles_; }
  QString summaryLine() const { return summary_; }
  QStringList dayRows() const { return dayRows_; }
  QString note() const { return note_; }
  std::optional<QString> pickedDay() const;

  void shiftMonth(int months);
  void chooseChild(const QString &id);
  void pickDay(const QString &key);
  QToolButton *nextButton() const { return next_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void render();
  QWidget *ownView();
  QWidget *familyView();
  // One child's month, read by its own panel under the month row, so a month that fails to load
  // leaves the month row, the child switcher and the subject figures in place.
  QCoro::Task<Json> fetchMonth(QString childId, QString month, bool fresh);
  void redrawMonth();
  QWidget *monthBody(const Json &reply, QWidget *parent);
  void syncMonthButtons();

  bool family_;
  // own mode
  std::vector<Json> records_;
  std::optional<QDate> chosenMonth_;
  // family mode
  bool kidsLoaded_ = false;
  std::vector<StudentRecord> children_;
  std::optional<QString> active_;
  QDate month_;
  std::optional<Json> reply_;
  std::optional<QString> chosenDay_;
  int loads_ = 0;
  Handoff<Json> fetched_;

  QBoxLayout *slot_;
  QWidget *view_ = nullptr;
  QWidget *panel_ = nullptr;
  LoadingPanel *monthPanel_ = nullptr;
  QBoxLayout *monthBox_ = nullptr;
  QWidget *monthView_ = nullptr;
  QToolButton *prev_ = nullptr;
  QToolButton *next_ = nullptr;
  QStringList tiles_, dayRows_;
  QString summary_, note_;
};

} // namespace kavrel::attendance
