#pragma once
// The wizard's routes step: a form that adds or edits a route (its bus, driver, fare and stops
// in order, each with an optional time) and the list of every route with edit and delete.
#include "features/transport/wizard_rules.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvCard;
}

namespace kavrel::hostel {

class HtFormError;

class RoutesStage : public WizardStage {
  Q_OBJECT
public:
  RoutesStage(const WizardLists &lists, WizardGo onGo, WizardReload onChanged, QWidget *parent = nullptr);
  void setLists(const WizardLists &lists) override;

  // What the form holds.
  WizardRouteForm form() const;
  const std::optional<QString> &editing() const { return editing_; }
  QString errorText() const;
  QLineEdit *nameField() const { return name_; }
  QLineEdit *fareField() const { return fare_; }

  void chooseBus(const QString &number) { bus_ = number; }
  void chooseDriver(const QString &name) { driver_ = name; }
  void chooseStop(const QString &name) { stopChoice_ = name; }
  void chooseTime(std::optional<QString> time) { timeChoice_ = std::move(time); drawStops(); }
  void addStop();
  void move(int index, int step);
  void dropStop(int index);
  void edit(const Json &route);
  void reset();
  QCoro::Task<void> save();
  QCoro::Task<void> remove(Json route);
  QCoro::Task<void> pickStopTime(int index);
  QCoro::Task<void> pickChoiceTime();

private:
  QStringList stopNames() const;
  QStringList driverNames() const;
  void setError(const QString &text);
  void drawMissing();
  void drawChoices();
  void drawStops();
  void drawButtons();
  void drawList();

  WizardLists lists_;
  WizardGo onGo_;
  WizardReload onChanged_;
  QLineEdit *name_, *fare_;
  QString bus_, driver_, stopChoice_;
  std::vector<Json> stops_;
  std::optional<QString> timeChoice_;
  std::optional<QString> editing_;
  Json storedFare_ = nullptr; // the edited route's fare as stored
  bool saving_ = false;
  KvCard *formCard_ = nullptr, *listCard_ = nullptr;
  QVBoxLayout *missing_, *choices_, *stopsBox_, *list_;
  HtFormError *error_;
  QPushButton *cancel_, *save_;
};

} // namespace kavrel::hostel
