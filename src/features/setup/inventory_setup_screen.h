#pragma once
// The inventory set-up page: counts of categories, stores, units and suppliers that open their
// tabs, and the categories with their product counts, searched and filtered by store.
#include "core/records/record_module.h"
#include "features/common/loading_screen.h"
#include "features/setup/hostel_inventory_logic.h"

class QLineEdit;

namespace kavrel::setup {

class InventoryOverview : public LoadingScreen {
  Q_OBJECT
public:
  explicit InventoryOverview(QWidget *parent = nullptr);
  std::vector<InvCategory> shown() const { return filterCategories(categories_, query_, store_); }
  const InventoryTotals &totals() const { return totals_; }
  void setFilter(const QString &query, const QString &store);
  QCoro::Task<void> exportShown();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  std::vector<InvCategory> categories_;
  std::vector<Json> stores_;
  QHash<QString, int> counts_;
  InventoryTotals totals_;
  QString query_;
  QString store_ = u"all"_s;
  bool loadedOnce_ = false;
  QWidget *list_ = nullptr;
  QLineEdit *search_ = nullptr;
};

// The categories tab as this page shows it: a "Store" filter and an "Export CSV" tool.
RecordModuleConfig categoriesWithStoreFilter(RecordModuleConfig config);
QWidget *newInventorySetupScreen();

} // namespace kavrel::setup
