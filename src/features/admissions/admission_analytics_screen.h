#pragma once
// The admissions funnel of a period: enquiries, contacted, applied and admitted, and the same
// broken down by source, month, counsellor, campaign, class and preferred contact, each
// breakdown exportable.
#include "core/values/json.h"
#include "features/admissions/period_report.h"

#include <QStringList>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace kavrel::admissions_records {

QString sourceLabel(const QString &key);
QString contactModeLabel(const QString &key);

// One breakdown card's content: title, rows, display names and extra columns.
struct ConversionTable {
  QString title;
  std::vector<Json> rows;
  std::function<QString(const QString &)> label = {};
  std::vector<std::pair<QString, std::function<QString(const Json &)>>> extra = {};

  QString name(const Json &row) const;
  double barMax() const;
  // "12 enquiries · 9 contacted · 4 applied · 2 admitted · 1 lost"
  QString facts(const Json &row) const;
  QString exportName() const;
  QStringList exportHeader() const;
  QList<QStringList> exportRows() const;
};
std::vector<ConversionTable> conversionTables(const Json &report);

class AdmissionAnalyticsScreen : public OfficePeriodScreen {
  Q_OBJECT
public:
  explicit AdmissionAnalyticsScreen(QWidget *parent = nullptr);
  const Json &report() const { return report_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void redrawBar() override;

private:
  QWidget *table(const ConversionTable &t);
  QCoro::Task<void> exportTable(ConversionTable t);
  Json report_ = Json::object();
};

} // namespace kavrel::admissions_records
