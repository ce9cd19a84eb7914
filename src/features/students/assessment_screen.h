#pragma once
// The ratings a student's teachers gave: the overall and year scores, the average of each
// category and every rating with its stars. Parents see one child at a time.
#include "features/common/loading_screen.h"

class QVBoxLayout;

namespace kavrel::students {

class AssessmentScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AssessmentScreen(bool parentView, QWidget *parent = nullptr);
  std::optional<QString> child() const { return child_; }
  void chooseChild(const QString &id);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  bool parentView_;
  std::vector<std::pair<QString, QString>> children_;
  bool childrenLoaded_ = false;
  std::optional<QString> child_;
  QVBoxLayout *box_ = nullptr;
};

} // namespace kavrel::students
