#pragma once
// Who has sat one online paper and how they did: submitted, passed and failed counts and a
// table of every attempt. Scores and the pass decision are the server's.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

class QVBoxLayout;

namespace kavrel::online_exams {

// "Fractions quiz · pass mark 4/6"
QString resultsPaperLine(const Json &paper);

class OnlineExamResultsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit OnlineExamResultsScreen(Json paper, QWidget *parent = nullptr);
  const std::vector<Json> &attempts() const { return attempts_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load the results."_s; }

private:
  Json paper_;
  std::vector<Json> attempts_;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::online_exams
