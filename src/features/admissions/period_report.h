#pragma once
// The office's reports of a period: a bar with an intro line and the period's day boxes above
// the report, the period running from 1 April of this financial year to today until changed.
#include "features/common/failure_as_said.h"

#include <QString>

class QVBoxLayout;

namespace kavrel::admissions_records {

class OfficePeriodScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  void setPeriod(const QString &from, const QString &to);
  const QString &from() const { return from_; }
  const QString &to() const { return to_; }

protected:
  OfficePeriodScreen(const QString &objectName, const QString &title, QWidget *parent);
  virtual void redrawBar() = 0;
  // Empties the bar and gives it the intro line: the bar's widget, for what the screen adds.
  QWidget *startBar(const QString &intro);
  // The day boxes and "Show"; the screen's own controls go in `extra`, under the boxes.
  void addPeriodBar(QWidget *extra = nullptr, const QString &fromLabel = u"From"_s);

  QString from_, to_;
  QVBoxLayout *bar_ = nullptr;
  QVBoxLayout *body_ = nullptr;
};

} // namespace kavrel::admissions_records
