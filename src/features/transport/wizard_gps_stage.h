#pragma once
// The wizard's optional GPS step: for each route, its tracker and where each stop is (latitude
// and longitude), both written to the route; and once, whether the school's GPS provider is
// connected. A route without its own tracker starts from the one on its bus's record.
#include "features/transport/wizard_rules.h"

#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvChip;
}

namespace kavrel::hostel {

class HtFormError;

// One route's card: its own fields and save. The fields are set up once, from the route as it
// was first shown; a reload changes only the heading and the tracker chip.
class RouteGpsCard : public QWidget {
  Q_OBJECT
public:
  RouteGpsCard(Json route, QString vehicleGpsId, QString deviceHint, WizardReload onChanged, QWidget *parent = nullptr);
  void setRoute(Json route);
  void setDeviceHint(const QString &hint);

  QLineEdit *device() const { return device_; }
  QLineEdit *latitude(int i) const { return pos_.at(std::size_t(i)).first; }
  QLineEdit *longitude(int i) const { return pos_.at(std::size_t(i)).second; }
  QPushButton *saveButton() const { return save_; }
  QString errorText() const;
  QCoro::Task<void> save();

private:
  void drawHead();
  void drawButton();
  void edited();

  Json route_;
  QString vehicleGpsId_;
  WizardReload onChanged_;
  std::vector<Json> stops_;
  QLineEdit *device_;
  std::vector<std::pair<QLineEdit *, QLineEdit *>> pos_;
  bool saving_ = false, saved_ = false;
  QLabel *name_, *placed_, *hint_, *fromBus_;
  KvChip *linked_;
  HtFormError *error_;
  QPushButton *save_;
};

class GpsStage : public WizardStage {
  Q_OBJECT
public:
  GpsStage(const WizardLists &lists, WizardGo onGo, WizardReload onChanged, QWidget *parent = nullptr);
  void setLists(const WizardLists &lists) override;
  RouteGpsCard *card(const QString &routeId) const { return cards_.value(routeId); }
  QString providerText() const;

protected:
  // the provider's status is read once, when the step is first shown
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> readStatus();
  void draw();
  QString vehicleGpsId(const Json &route) const;
  QString deviceHint() const;

  WizardLists lists_;
  WizardGo onGo_;
  WizardReload onChanged_;
  std::optional<Json> status_;
  bool statusAsked_ = false;
  QMap<QString, RouteGpsCard *> cards_;
  QVBoxLayout *col_;
  QVBoxLayout *top_;
  QVBoxLayout *cardsBox_;
};

} // namespace kavrel::hostel
