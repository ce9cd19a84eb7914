#pragma once
// Runs one built-in report on the client: its filters as inputs (with choices that load, some
// of them after the filter they depend on), Search, the table with its figures, and the table
// saved as CSV or Excel or printed.
#include "core/reports/report_table.h"
#include "core/values/kv_rules.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QToolButton;
class QVBoxLayout;

namespace kavrel {

class LoadingPanel;
class ApiClient;

class ReportScreen : public QWidget {
  Q_OBJECT
public:
  explicit ReportScreen(reports::ReportSpec spec, QWidget *parent = nullptr);

  const reports::ReportSpec &spec() const { return spec_; }
  const reports::FilterValues &values() const { return values_; }
  // The last table produced; nothing before the first run that succeeded.
  const std::optional<reports::ReportTable> &table() const { return table_; }
  bool running() const { return running_; }
  LoadingPanel *results() const { return panel_; }

  // Every required filter holds a value.
  bool ready() const;
  // Checks the filters, then produces the table.
  QCoro::Task<void> run();
  // Stores a value and clears (and reloads the choices of) the filters that depend on it.
  void set(const QString &key, const QString &value);
  // The choices a picker filter offers, the "all" choice first where it gets one.
  std::vector<Choice> choicesOf(const QString &key) const;
  // "csv", "xlsx" or "pdf".
  QCoro::Task<void> exportAs(QString kind);
  QCoro::Task<void> print();
  // "<school slug>-<file slug>-<from>_<to>", the parts that are empty left out.
  QString fileStem() const;
  QToolButton *exportButton() const { return export_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> loadOptions();
  QCoro::Task<void> loadDependent(reports::ReportFilter filter);
  QCoro::Task<Json> produce();
  void presentTable(LoadingPanel &panel, const Json &data);
  void redrawFilters();
  void redrawLater();
  QWidget *filterWidget(const reports::ReportFilter &filter);
  QCoro::Task<void> pickDay(reports::ReportFilter filter);
  QString parentOf(const reports::ReportFilter &filter) const;
  const reports::ReportFilter *filterOf(const QString &key) const;
  reports::Rows fileRows() const;
  QStringList headers() const;
  QString resultTitle() const;
  QString rowLine() const;
  ApiClient *client() const;

  reports::ReportSpec spec_;
  reports::FilterValues values_;
  QHash<QString, QStringList> options_;
  std::optional<reports::ReportTable> table_;
  bool running_ = false;
  bool started_ = false;
  bool redrawQueued_ = false;

  QVBoxLayout *filterBox_ = nullptr;
  QWidget *filterCard_ = nullptr;
  LoadingPanel *panel_ = nullptr;
  QVBoxLayout *resultBox_ = nullptr;
  QToolButton *export_ = nullptr;
};

} // namespace kavrel
