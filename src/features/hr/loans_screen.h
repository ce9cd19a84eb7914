#pragma once
// Staff salary loans in one state: decided while pending, closed once approved and repaid.
#include "features/common/loading_screen.h"

#include <vector>

class QVBoxLayout;

namespace kavrel::hr {

class LoansScreen : public LoadingScreen {
  Q_OBJECT
public:
  LoansScreen(QString title, QString subtitle, QString status, QWidget *parent = nullptr);

  QCoro::Task<void> decide(Json row, QString state);
  const std::vector<Json> &rows() const { return rows_; }
  bool acting() const { return acting_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();

  QString status_;
  std::vector<Json> rows_;
  bool acting_ = false;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::hr
