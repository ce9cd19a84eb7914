/*
 * Declares two screens of the same shape: fetch returns the data as Json, present receives it, and
 * each screen keeps its book in an optional member. The two free functions take a book and the
 * search text and return plain rows, so they need no widget. Both screens show a load failure in
 * the words it came with.
 */
#pragma once
// Two read-only stock screens: the student store's products with their state, and the school's
// product inventory by category.
#include "core/finance/inventory_book.h"
#include "core/records/student_store.h"
#include "features/common/loading_screen.h"

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace kavrel {
class KvPicker;
}

namespace kavrel::records {

struct StoreStockLine {
  double available = 0;
  double inn = 0;
  double out = 0;
  StoreProduct product;
  QString state; // "Out of stock", "Low", "In stock"
};

struct StoreStockRows {
  int notInStock = 0;
  std::vector<StoreStockLine> lines;
  double stockValue = 0;
};

// Takes the book by const reference and returns the lines together with the totals, so one call
// serves both the list and its summary.
StoreStockRows storeStockRows(const StoreBook &book, const QString &search);

// The rows of the product stock table.
QList<QStringList> productStockRows(const finance::InventoryBook &book, const QString &category, const QString &search);

class StoreStockScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StoreStockScreen(QWidget *parent = nullptr);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void redraw();
  // Empty when the screen is built, so test it before reading; the same holds for the book of the
  // other screen.
  std::optional<StoreBook> book_;
  bool fetched_ = false;
  QLineEdit *search_;
  QVBoxLayout *list_;
};

class ProductStockScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ProductStockScreen(QWidget *parent = nullptr);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void redraw();
  std::optional<finance::InventoryBook> book_;
  QStringList categories_;
  QString category_;
  bool fetched_ = false;
  QLineEdit *search_;
  QWidget *pickerHolder_;
  QVBoxLayout *list_;
};

} // namespace kavrel::records
