#pragma once
// The server's report catalogue: the reports of a category as chips, the chosen report's
// filters, the generated report (figures, charts, table) with its exports and print, and below
// it the schedules, saved templates and recent report activity the server keeps.
#include "core/net/generation.h"
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <QMap>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace kavrel {

class ApiClient;
class KvAppBar;
class ReportsApi;

using ReportFilterValues = QMap<QString, QString>;

class AnalyticsScreen : public LoadingScreen {
  Q_OBJECT
public:
  // `platformView`: the platform administrator's reports (a category drop-down, saved
  // templates, schedules run at once, no Excel).
  AnalyticsScreen(QString category, QString title, bool platformView, QWidget *parent = nullptr);

  const std::vector<Json> &categories() const { return categories_; }
  const std::vector<Json> &reports() const { return reports_; }
  const std::vector<Json> &schedules() const { return schedules_; }
  const std::vector<Json> &templates() const { return templates_; }
  const std::vector<Json> &audit() const { return audit_; }
  const std::optional<QString> &label() const { return label_; }
  const std::optional<QString> &selected() const { return selected_; }
  const ReportFilterValues &values() const { return values_; }
  const std::optional<Json> &result() const { return result_; }
  const std::optional<QString> &generationError() const { return error_; }
  bool generating() const { return generating_; }
  bool platformView() const { return platformView_; }

  // The filter keys of a report of the open category, in catalogue order.
  QStringList filterKeysOf(const QString &reportKey) const;
  // The reply's title, else the chosen report's, else "Report".
  QString reportTitle() const;

  void openCategory(const QString &categoryKey, std::optional<QString> runKey = std::nullopt,
                    const ReportFilterValues &filters = {});
  // Chooses a report with fresh filter values (those given for its filters) and generates it.
  void select(const QString &reportKey, const ReportFilterValues &filters = {});
  void setValue(const QString &key, const QString &value);
  QCoro::Task<void> generate();
  // "csv", "excel" or "pdf".
  QCoro::Task<void> exportAs(QString format);
  QCoro::Task<void> print();
  QCoro::Task<void> loadSide();

  QCoro::Task<void> saveTemplate();
  void applyTemplate(const Json &entry);
  QCoro::Task<void> deleteTemplate(Json entry);
  QCoro::Task<void> schedule();
  QCoro::Task<void> runNow(Json entry);
  QCoro::Task<void> deleteSchedule(Json entry);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  const Json *reportEntry() const;
  void redraw();
  void redrawSide();
  QWidget *categoryPicker();
  QWidget *chips();
  QWidget *filterPanel();
  QWidget *filterInput(const QString &key);
  QWidget *resultView();
  QWidget *schedulesCard();
  QWidget *templatesCard();
  QWidget *auditCard();
  QCoro::Task<void> pickDay(QString key);
  QCoro::Task<void> audited(QString format);
  // One write the user asked for: a failure is said in the snack bar; a success says `done`
  // (when given), reads the side lists again and gives the reply.
  QCoro::Task<std::optional<Json>> sideWrite(std::function<QCoro::Task<Json>(ReportsApi &)> call, QString done);
  QCoro::Task<void> refreshAll();
  // The result's `filtersApplied`, an empty map without one.
  Json appliedFilters() const;
  QStringList headers() const;
  QList<QStringList> rows() const;
  ApiClient *client() const;
  ApiClient *writes();

  QString category_;
  QString title_;
  bool platformView_;

  std::vector<Json> reports_;
  std::vector<Json> schedules_;
  std::vector<Json> audit_;
  std::vector<Json> categories_;
  std::vector<Json> templates_;
  std::optional<QString> runningSchedule_;
  std::optional<QString> description_;
  std::optional<QString> label_;
  bool generating_ = false;
  std::optional<QString> error_;
  std::optional<QString> selected_;
  ReportFilterValues values_;
  std::optional<Json> result_;

  Generation generation_;
  Generation sideGeneration_;
  KvAppBar *bar_ = nullptr;
  QWidget *page_ = nullptr;
  QVBoxLayout *column_ = nullptr;
  QVBoxLayout *sideBox_ = nullptr;
};

} // namespace kavrel
