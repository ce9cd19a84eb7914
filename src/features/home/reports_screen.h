#pragma once
// The server's report catalogue, grouped and searchable, and the page that runs one report,
// shows its summary and rows and exports the rows as CSV.
#include "features/common/loading_screen.h"

#include <memory>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace kavrel::home {

// Where a run reply keeps its rows: the first of rows/data/items/results/records that is a
// list, else the first non-empty list of maps among the values; only the maps.
std::vector<Json> reportRows(const Json &reply);
// The maps of a list member, empty when absent; a present member that is no list throws.
std::vector<Json> reportMaps(const Json &reply, const char *key);
// "fee_due" -> "Fee due".
QString reportLabel(const QString &key);
// The export: the union of the rows' keys as the header, every value quoted.
QString reportCsv(const std::vector<Json> &rows);
// The file name of a report's export, cleaned of path separators and control characters.
QString reportFileName(const QString &reportKey);
// Whether a report of the catalogue matches a trimmed, lower-case query.
bool reportMatches(const Json &report, const QString &query);

class QuickExports;

class ReportsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ReportsScreen(QWidget *parent = nullptr);
  const std::vector<Json> &categories() const { return categories_; }
  QuickExports *quickExports() const { return quick_; }
  void setQuery(const QString &query);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void redraw();

  std::vector<Json> categories_;
  QString query_;
  bool readOnce_ = false;
  QWidget *page_;
  QWidget *search_;
  QVBoxLayout *list_;
  QuickExports *quick_ = nullptr;
};

class ReportRunScreen : public LoadingScreen {
  Q_OBJECT
public:
  ReportRunScreen(QString key, QString title, QWidget *parent = nullptr);
  const std::vector<Json> &rows() const { return rows_; }
  const std::vector<Json> &summary() const { return summary_; }
  QPushButton *exportButton() const { return export_; }
  QCoro::Task<void> exportRows();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void redraw();

  QString key_, title_;
  bool readOnce_ = false;
  std::vector<Json> rows_, summary_, columns_;
  QPushButton *export_;
  QWidget *page_;
  QVBoxLayout *list_;
};

} // namespace kavrel::home
