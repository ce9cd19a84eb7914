#pragma once
// A month of attendance as a calendar of coloured days, and the panel of one day's periods.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel::attendance {

// Weeks from Monday: empty cells (nothing) before the 1st and after the last day.
std::vector<std::optional<int>> monthCells(int year, int month);
QString dayKey(int year, int month, int day);

struct DayCounts {
  qsizetype present = 0, late = 0, absent = 0;
  bool operator==(const DayCounts &) const = default;
};
DayCounts attendanceCounts(const std::vector<Json> &rows);

QString attendanceDayLabel(const Json &day);
QString attendancePeriodsLine(const Json &day);
// (label, status label) in period order
std::vector<std::pair<QString, QString>> attendanceDayPeriods(const Json &day);
QString attendanceDayEmptyNote(const Json &day);
KvTone dayTone(const QString &status);

// The calendar: a header of week days, square cells; a day with a status is a button when
// `onPick` is given.
class MonthCalendar : public QWidget {
  Q_OBJECT
public:
  MonthCalendar(int year, int month, QHash<QString, Json> days, std::optional<QString> picked = std::nullopt,
                std::function<void(QString)> onPick = {}, QWidget *parent = nullptr);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {360, heightForWidth(360)}; }
  // The cell of a day key, for tests and the keyboard.
  QRect cellRect(const QString &key) const;
  QString toolTipOf(const QString &key) const;

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  bool event(QEvent *e) override;

private:
  QString keyAt(const QPoint &p) const;
  QStringList tappable() const;
  int year_, month_;
  QHash<QString, Json> days_;
  std::optional<QString> picked_;
  std::function<void(QString)> onPick_;
  std::vector<std::optional<int>> cells_;
  int focusIndex_ = -1;
};

// A small filled circle and its text.
QWidget *legendEntry(Argb colour, const QString &text, QWidget *parent);
// The panel of one day: its date and label, then its periods or the empty note.
QWidget *dayPanel(const Json &day, QWidget *parent);

} // namespace kavrel::attendance
