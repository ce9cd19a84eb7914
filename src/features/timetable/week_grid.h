#pragma once
// A section's week as one painted grid: a head row of weekdays, one row per period. Cells are
// not widgets; the grid keeps its own focus cell (arrows, Home/End, Enter or Space opens it)
// and tells screen readers the focused cell in its accessible description.
#include "core/values/json.h"

#include <QHash>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

namespace kavrel::timetable {

struct WeekCell {
  enum class Kind { empty, lesson, pause };
  Kind kind = Kind::empty;
  QString title;   // subject, or the break's name
  QString teacher; // lessons only
  QString time;    // hours and minutes of the start
  std::optional<Json> slot;
};

struct Week {
  std::vector<int> periods;                    // rows, in time order (0: slots without a period)
  QString breakName;                           // the name of row 0
  std::map<std::pair<int, int>, WeekCell> cells; // (day 0..5, period) → shown cell

  // The cell of a day and period (empty when none is filed there).
  WeekCell at(int day, int period) const;
};

// The grid of the slots: the rows the print and the CSV have, each slot under its day and period (a later
// one wins), days other than Monday to Saturday left out.
Week weekOf(const std::vector<Json> &slots, const QHash<QString, QString> &subjects,
            const QHash<QString, QString> &teachers);

// The screen's reading of a slot's day or period: the whole number of its text form, else 0.
int slotNumber(const Json &slot, const char *key);

class WeekGrid : public QWidget {
  Q_OBJECT
public:
  static constexpr int headWidth = 80; // room for a break's own name (two lines)
  static constexpr int cellWidth = 150; // room for a subject name such as "Computer Science"
  static constexpr int cellHeight = 90; // a subject name on two lines, the teacher and the time
  static constexpr int headHeight = 34;
  static const QStringList dayHeads;

  explicit WeekGrid(QWidget *parent = nullptr);
  void setWeek(Week week);
  const Week &week() const { return week_; }

  // The focus cell, as (day, row index).
  int focusDay() const { return day_; }
  int focusRow() const { return row_; }
  void setFocusCell(int day, int row);
  // What a screen reader hears for a cell.
  QString cellDescription(int day, int row) const;
  // Opens the cell as a tap would.
  void activate(int day, int row);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
  void cellActivated(int day, int period, std::optional<Json> slot);

protected:
  void paintEvent(QPaintEvent *) override;
  void keyPressEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  bool event(QEvent *e) override;

private:
  std::optional<std::pair<int, int>> cellAt(QPoint p) const;
  QRect cellRect(int day, int row) const;
  void announce();

  Week week_;
  int day_ = 0;
  int row_ = 0;
  std::optional<std::pair<int, int>> pressed_;
};

} // namespace kavrel::timetable
