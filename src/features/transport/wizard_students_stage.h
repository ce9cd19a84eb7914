#pragma once
// The wizard's students step: one route at a time, put a child on it with a pickup and a drop
// stop, and see who rides it against the bus's seats. A child rides one route, so adding a
// child who rides another moves them (the service does the moving).
#include "core/values/models.h"
#include "features/transport/wizard_rules.h"

class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvCard;
class PlatformTapField;
} // namespace kavrel

namespace kavrel::hostel {

class HtFormError;

class StudentsStage : public WizardStage {
  Q_OBJECT
public:
  StudentsStage(const WizardLists &lists, WizardGo onGo, WizardReload onChanged, QWidget *parent = nullptr);
  void setLists(const WizardLists &lists) override;

  const QString &routeId() const { return routeId_; }
  const QString &pickup() const { return pickup_; }
  const QString &drop() const { return drop_; }
  QString errorText() const;
  QString childText() const;

  void chooseRoute(const QString &id);
  void chooseChild(const StudentRecord &child);
  void choosePickup(const QString &stop);
  void chooseDrop(const QString &stop);
  QCoro::Task<void> pickChild();
  QCoro::Task<void> add();
  QCoro::Task<void> remove(QString studentId);
  // The name of another route the child rides, or nothing.
  std::optional<QString> otherRoute(const QString &studentId) const;

private:
  const Json *route() const;
  void setError(const QString &text);
  void draw();

  WizardLists lists_;
  WizardGo onGo_;
  WizardReload onChanged_;
  QString routeId_;
  std::optional<StudentRecord> child_;
  QString pickup_, drop_;
  bool dropTouched_ = false;
  bool adding_ = false;
  QString error_;
  QVBoxLayout *col_;
  HtFormError *errorLine_ = nullptr;
  PlatformTapField *childField_ = nullptr;
};

} // namespace kavrel::hostel
