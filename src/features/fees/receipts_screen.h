#pragma once
// The office's receipts: the school's fee payments in the server's order, searched on the loaded
// rows and filtered by state on the server, each reverted from its own card; a reverted payment
// goes back onto its invoice and its receipt stays, marked reverted.
#include "features/common/loading_screen.h"

#include <QStandardItemModel>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace kavrel::fees {

// "Revert RCP/1?" and the sentence of the reversal question for a row.
QString revertQuestion(const Json &row);

class ReceiptsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ReceiptsScreen(QWidget *parent = nullptr);
  const std::vector<Json> &rows() const { return rows_; }
  // The loaded rows that pass the search, by their place in rows().
  std::vector<int> shown() const;
  // Reverts rows()[row] after the question.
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
  bool reverting_ = false;
  QLineEdit *search_;
  QComboBox *filter_;
  QStackedWidget *stack_;
  QListView *view_;
  QStandardItemModel model_;
};

} // namespace kavrel::fees
