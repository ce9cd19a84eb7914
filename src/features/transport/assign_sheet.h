#pragma once
// The routes list's sheet that puts one student on a given route, with a pickup and a drop stop.
#include "core/values/models.h"
#include "features/common/form_sheet.h"
#include "features/transport/transport_office.h"
#include "features/transport/transport_rules.h"

class QComboBox;

namespace kavrel {
class PlatformTapField;
}

namespace kavrel::transport {

class AssignSheet : public FormSheet {
  Q_OBJECT
public:
  AssignSheet(Json route, const TransportData &data, QWidget *parent);

  void chooseStudent(const StudentRecord &s);
  void choosePickup(const QString &stop);
  void chooseDrop(const QString &stop);
  const StopPair &stops() const { return stops_; }

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override;

private:
  void showStops();
  QCoro::Task<void> pickStudent();

  Json route_;
  std::vector<RouteStop> routeStops_;
  std::optional<StudentRecord> student_;
  StopPair stops_;
  PlatformTapField *studentField_;
  QComboBox *pickup_, *drop_;
};

} // namespace kavrel::transport
