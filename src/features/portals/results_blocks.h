#pragma once
// What the family result pages share: the grade figures over result rows, the result cards, and
// the report-card block of a released term.
#include "core/academic/report_cards.h"
#include "core/values/json.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel::portals {

struct GradeStats {
  struct Best {
    QString label;
    qint64 pct = 0;
  };
  std::optional<Best> best;
  qint64 count = 0;
  qint64 overall = 0;
};
GradeStats gradeStats(const std::vector<Json> &rows);

// obtained × 100 ÷ maximum of a result row, or nothing (no mark, "AB", a maximum of 0).
std::optional<double> resultPercent(const Json &row);
// The latest row of each subject (absent rows and rows without a subject left out), by subject;
// a missing date reads as the text "null", later than any date.
std::vector<Json> latestResultPerSubject(const std::vector<Json> &rows);
// The rounded mean of the percentages of the rows not absent, or nothing.
std::optional<qint64> averagePercent(const std::vector<Json> &rows);

// One card per result row, in the order given.
QList<QWidget *> resultCards(const std::vector<Json> &rows);

// The card of a released term with its print button, or "Not released yet".
class FamilyReportCard : public QWidget {
  Q_OBJECT
public:
  using Loader = std::function<QCoro::Task<academic::SectionReportCards>(QString)>;
  FamilyReportCard(QString school, QStringList terms, Loader loader, QWidget *parent = nullptr);
  const QString &term() const { return term_; }
  void showTerm(const QString &term);

private:
  QCoro::Task<void> load();
  QString school_;
  QStringList terms_;
  Loader loader_;
  QString term_;
  std::optional<academic::SectionReportCards> cards_;
  QVBoxLayout *holder_ = nullptr;
  int generation_ = 0;
};

} // namespace kavrel::portals
