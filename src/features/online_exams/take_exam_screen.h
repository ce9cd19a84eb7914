#pragma once
// The student's online papers: each with its state (start, resume, score, missed, scheduled);
// a live paper not yet handed in opens for sitting.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "features/common/loading_screen.h"
#include "features/online_exams/sit_paper_screen.h"

class QVBoxLayout;

namespace kavrel::online_exams {

// One row of the list, worked out from the row the server sends.
struct PaperRowView {
  Json paper;
  std::optional<Json> attempt;
  bool submitted = false;
  bool live = false;
  QString title;
  QString subtitle;
  QString chip;
  KvTone tone = KvTone::neutral;
  SitPaperArgs sit;
};
PaperRowView paperRowView(const Json &row);

class TakeExamScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TakeExamScreen(QWidget *parent = nullptr);
  const std::vector<Json> &papers() const { return rows_; }
  // Pushes the paper for sitting when it is live and not handed in; null otherwise.
  SitPaperScreen *open(const Json &row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load your papers."_s; }

private:
  std::vector<Json> rows_;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::online_exams
