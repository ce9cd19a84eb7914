#pragma once
// The office's receipts: every recorded payment, newest first, with a status choice and the
// reversal of a payment recorded by mistake.
#include "features/common/loading_screen.h"

#include <memory>
#include <vector>

class QComboBox;
class QVBoxLayout;

namespace kavrel::fees {

class ReceiptsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ReceiptsScreen(QWidget *parent = nullptr);
  const std::vector<Json> &rows() const { return rows_; }
  QCoro::Task<void> revert(int row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  std::optional<QString> status() const;
  std::shared_ptr<std::vector<Json>> fetched_ = std::make_shared<std::vector<Json>>();
  std::vector<Json> rows_;
  bool readOnce_ = false;
  QComboBox *filter_;
  QVBoxLayout *box_;
};

} // namespace kavrel::fees
