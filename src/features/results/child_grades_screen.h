#pragma once
// The parent's view of one child's results: published exam marks with summary tiles, the
// marks of graded assignments and the report card by term.
#include "core/values/json.h"
#include "features/portals/family_page.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace kavrel::portals {
class ChildScope;
}

namespace kavrel::results {

class FamilyReportCard;

// "83%" from the summary's `average_percent`, "—" when it is no number.
QString assignmentAverage(const std::optional<Json> &summary);
// "Average of 2 scored assignments".
QString assignmentAverageCaption(const std::optional<Json> &summary);
// "Quiz · course assignment · handed in 5 Mar (late)".
QString assignmentGradeLine(const Json &item);

class AssignmentGradesCard : public QWidget {
  Q_OBJECT
public:
  AssignmentGradesCard(const std::optional<Json> &reply, bool failed, QWidget *parent = nullptr);
};

class ChildGradesScreen : public portals::FamilyPage {
  Q_OBJECT
public:
  explicit ChildGradesScreen(QWidget *parent = nullptr);
  portals::ChildScope *scope() const { return scope_; }
  const std::vector<Json> &rows() const { return rows_; }
  const QStringList &terms() const { return terms_; }
  FamilyReportCard *reportCard() const { return card_; }

protected:
  QCoro::Task<void> read(bool fresh) override;
  void draw() override;

private:
  portals::ChildScope *scope_;
  std::vector<Json> rows_;
  QStringList terms_;
  std::optional<Json> assignments_;
  bool assignmentsFailed_ = false;
  FamilyReportCard *card_ = nullptr;
};

} // namespace kavrel::results
