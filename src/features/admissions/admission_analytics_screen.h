#pragma once
// The admissions funnel of a period: enquiries, contacted, applied and admitted, and the same
// broken down by source, month, counsellor, campaign, class and preferred contact, each
// breakdown exportable.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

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

class AdmissionAnalyticsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AdmissionAnalyticsScreen(QWidget *parent = nullptr);
  void setPeriod(const QString &from, const QString &to);
  const QString &from() const { return from_; }
  const QString &to() const { return to_; }
  const Json &report() const { return report_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void redrawBar();
  QWidget *table(const ConversionTable &t);
  QCoro::Task<void> exportTable(ConversionTable t);
  QString from_, to_;
  Json report_ = Json::object();
  QVBoxLayout *bar_ = nullptr;
  QVBoxLayout *body_ = nullptr;
};

} // namespace kavrel::admissions_records
