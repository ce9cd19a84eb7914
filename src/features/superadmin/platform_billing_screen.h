#pragma once
// The school fee invoices raised across the platform: the summary's figures (never zeros in
// place of a failed read), the collection line, and the latest invoices by status and search.
#include "core/values/json.h"
#include "features/superadmin/platform_kit.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace kavrel {
class PlatformHint;
class PlatformSearch;
class PlatformSegments;
} // namespace kavrel

namespace kavrel::superadmin {

class PlatformBillingScreen : public ConsoleScreen {
  Q_OBJECT
public:
  explicit PlatformBillingScreen(QWidget *parent = nullptr);
  // The summary and the rows; fresh reads them one after the other past the cache.
  QCoro::Task<void> load(bool fresh = false) override;
  // The rows again under `filter` ("", "paid", "partial" or "unpaid").
  QCoro::Task<void> setFilter(QString filter);
  bool busy() const override;
  bool rowsBusy() const { return rowsBusy_; }
  PlatformSearch *search() const { return search_; }
  PlatformSegments *filters() const { return segments_; }

private:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void takeRows(const Json &reply);
  void showSummary();
  void showRows();

  std::optional<Json> summary_;
  bool summaryFailed_ = false;
  std::vector<Json> rows_;
  qint64 total_ = 0;
  QString filter_;
  QString query_;
  bool rowsBusy_ = true;
  std::optional<QString> rowsError_;
  int rowsGeneration_ = 0;
  PlatformSearch *search_;
  PlatformSegments *segments_;
  QLabel *intro_;
  PlatformHint *failedHint_;
  QVBoxLayout *tiles_;
  QLabel *collection_;
  QProgressBar *bar_;
  QVBoxLayout *list_;
};

} // namespace kavrel::superadmin
