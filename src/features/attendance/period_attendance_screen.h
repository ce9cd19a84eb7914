#pragma once
// Attendance per timetable period: a teacher's own periods of a day, or the periods of one
// chosen section; a period's sheet is opened, each student marked present, late or absent, and
// the whole period saved at once. Replies for a day, section or period no longer chosen are
// dropped.
#include "core/net/generation.h"
#include "core/values/json.h"
#include "core/values/kv_rules.h"
#include "features/attendance/handoff.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class DateControl;
class FlowLayout;
}

namespace kavrel::attendance {


// A period row's "Period 3 · 09:40–10:20".
QString periodHeading(const Json &row);
// "Not marked" below one, else "Marked (12 of 40)".
QString periodMarkedText(const Json &row);
// A sheet student's starting mark: the stored one, else absent when away for the day, else present.
QString startingMark(const Json &student);

class PeriodAttendanceScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit PeriodAttendanceScreen(bool mine, QWidget *parent = nullptr);

  bool mine() const { return mine_; }
  void setDay(const QDate &day);
  void chooseSection(const QString &id);
  QCoro::Task<void> open(Json row);
  void setMark(const QString &studentId, const QString &status);
  void allPresent();
  QCoro::Task<void> save();

  const std::optional<std::vector<Json>> &periods() const { return periods_; }
  const std::optional<Json> &openPeriod() const { return open_; }
  const std::optional<Json> &sheet() const { return sheet_; }
  const QHash<QString, QString> &marks() const { return marks_; }
  QString message() const { return message_; }
  const std::vector<Choice> &sectionChoices() const { return sections_; }
  QPushButton *saveButton() const { return save_; }
  QPushButton *allPresentButton() const { return all_; }
  QLabel *emptyNote() const { return empty_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void showEvent(QShowEvent *e) override;

private:
  void showPeriods();
  void showSheet();
  void showBar();
  void reset();

  bool mine_;
  QDate day_;
  std::vector<Choice> sections_;
  std::optional<QString> section_;
  std::optional<std::vector<Json>> periods_ = std::vector<Json>{};
  std::optional<Json> open_;
  std::optional<Json> sheet_;
  QHash<QString, QString> marks_;
  QString message_;
  bool saving_ = false;
  bool choicesAsked_ = false;
  Handoff<std::vector<Json>> fetched_;
  Generation sheetGen_;

  QVBoxLayout *pickerSlot_;
  QWidget *picker_ = nullptr;
  DateControl *dayField_;
  QLabel *messageBox_;
  QWidget *periodsPane_;
  FlowLayout *tiles_;
  QLabel *empty_;
  QWidget *sheetCard_ = nullptr;
  QVBoxLayout *sheetSlot_;
  QLabel *sheetCounts_ = nullptr;
  QHash<QString, QList<QPushButton *>> markButtons_;
  void paintMarks();
  QWidget *bar_;
  QPushButton *all_;
  QPushButton *save_;
};

} // namespace kavrel::attendance
