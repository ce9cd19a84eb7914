#pragma once
// How a class did in one exam, as the backend works it out: headline figures, the spread over
// bands, each section, each subject, the best students and those who need help; printed the
// same way.
#include "core/values/json.h"
#include "features/results/results_kit.h"
#include "core/values/kv.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace kavrel::results {

// Green from 75, dark from 50, red below; dark for a value that is no number.
Argb scoreColor(const Json &value);
// A subject's grade counts by grade name: "A: 5 · B: 3"; "—" without any.
QString gradeCounts(const Json &subject);
// "Half Yearly · Class 7 · 30 of 32 students with a result"
QString analysisSummary(const Json &analysis);
// A bar's share of the widest: count over the largest count (at least 1).
double bandShare(const Json &band, const Json &distribution);

// The printed analysis's tables, before they are laid out.
struct AnalysisTable {
  QStringList headers;
  std::vector<QStringList> rows;
  std::vector<int> numeric;
};
std::vector<AnalysisTable> analysisTables(const Json &analysis);

class PerformanceAnalysisScreen : public ExamObjectScreen {
  Q_OBJECT
public:
  explicit PerformanceAnalysisScreen(QWidget *parent = nullptr);

  void chooseExam(const QString &id);
  QCoro::Task<void> print();

  const std::optional<Json> &analysis() const { return state_.object; }
  QToolButton *printButton() const { return print_; }
  QWidget *body() const { return body_; }

private:
  void redraw();
  void presentObject() override { redraw(); }

  QToolButton *print_;
  QWidget *summary_;
  QWidget *body_ = nullptr;
};

} // namespace kavrel::results
