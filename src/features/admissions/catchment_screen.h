#pragma once
// Where the school's students and enquiries come from, by pincode or town: the areas ranked by
// a chosen measure with heat-coloured bars, a month-by-month replay and a CSV of the list. The
// server names new areas' places in small batches while the screen shows progress.
#include "core/values/json.h"
#include "features/admissions/period_report.h"

#include <QColor>
#include <QStringList>
#include <optional>
#include <vector>

class QTimer;

namespace kavrel::admissions_records {

enum class Measure { both, students, enquiries };
double areaValue(const Json &area, Measure m);
// The area's figures up to (or only in) `month`; whole-period figures without a month.
Json areaAsOf(const Json &area, const std::optional<QString> &month, bool monthOnly);
QColor heatColour(double share);
QColor dotColour(const Json &area);
// "1 student and 2 enquiries have no pincode or city, …"; empty when nothing is unplaced.
QString unplacedNotice(const Json &unplaced);
QStringList catchmentExportHeader();
QList<QStringList> catchmentExportRows(const Json &catchment);

class CatchmentScreen : public OfficePeriodScreen {
  Q_OBJECT
public:
  explicit CatchmentScreen(QWidget *parent = nullptr);
  ~CatchmentScreen() override;
  void setMeasure(Measure m);
  void setStep(std::optional<int> step);
  void setMonthOnly(bool on);
  std::optional<int> step() const { return step_; }
  QStringList months() const;
  std::optional<QString> selectedMonth() const;
  const Json &catchment() const { return catchment_; }
  bool playing() const;
  void togglePlay();
  void tick();
  QString exportFileName() const;
  QCoro::Task<void> exportAreas();
  const std::optional<std::pair<int, int>> &progress() const { return progress_; }
  bool naming() const { return naming_; }
  QCoro::Task<void> place();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void redrawBar() override;

private:
  void stop();
  void redrawBody();
  QWidget *areaRow(int rank, const Json &area, double most);
  QWidget *replayCard();
  Measure measure_ = Measure::both;
  std::optional<int> step_;
  bool monthOnly_ = false;
  bool naming_ = false;
  std::optional<std::pair<int, int>> progress_;
  Json catchment_ = Json::object();
  QTimer *replay_ = nullptr;
};

} // namespace kavrel::admissions_records
