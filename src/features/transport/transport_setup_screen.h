#pragma once
// The office's transport set-up page: the routes (name, monthly fee, bus, running or not) and
// the vehicles (number, model, seats, display name), each added, edited and removed here.
#include "features/common/form_sheet.h"
#include "features/transport/transport_office.h"

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace kavrel::transport {

// Adds a vehicle (`row` null) or edits the vehicle record `row`, keeping the keys of its
// stored `data` that the sheet does not know.
class VehicleFormSheet : public FormSheet {
  Q_OBJECT
public:
  VehicleFormSheet(Json row, QWidget *parent);
  // The `data` a save sends, or the sentence that stops it.
  struct Body {
    std::optional<Json> data;
    std::optional<QString> problem;
  };
  Body body() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override;

private:
  Json row_;
  QLineEdit *number_, *model_, *seats_, *name_;
};

// Adds a route with no stops (`route` null) or edits `route`'s name, fee, bus and state,
// leaving its stops as they are.
class SetupRouteSheet : public FormSheet {
  Q_OBJECT
public:
  SetupRouteSheet(Json route, QStringList vehicleNumbers, QWidget *parent);
  struct Body {
    std::optional<Json> json;
    std::optional<QString> problem;
  };
  Body body() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override;

private:
  Json route_;
  QLineEdit *name_, *fee_;
  QComboBox *vehicle_;
};

class TransportSetupScreen : public TransportOfficeScreen {
  Q_OBJECT
public:
  explicit TransportSetupScreen(QWidget *parent = nullptr);

  // Each opens its sheet for a new entry (null) or for the row; a save reloads the set.
  QCoro::Task<void> openVehicleForm(Json row);
  QCoro::Task<void> openRouteForm(Json route);
  QCoro::Task<void> toggleRoute(Json route);
  QCoro::Task<void> removeRoute(Json route);
  QCoro::Task<void> removeVehicle(Json row);

protected:
  void draw() override;

private:
  QString schoolName() const;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::transport
