#pragma once
// The step-by-step transport set-up: buses, drivers, stops, routes, students, GPS and go live.
// The screen reads the whole transport set, works out each step's progress, and shows the path
// bar, the current step's stage and the back and next buttons. Until the user moves, it opens
// at the first unfinished step, so finishing one turns the wizard to the next.
#include "core/values/json.h"
#include "features/common/loading_screen.h"
#include "features/transport/wizard_rules.h"

#include <memory>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kavrel::hostel {

// The row of step chips with chevrons between them.
class WizardPathBar : public QWidget {
  Q_OBJECT
public:
  WizardPathBar(std::function<void(int)> onGo, QWidget *parent = nullptr);
  void setSteps(const std::vector<WizardStep> &steps, int at, bool ready, bool loading);
  QPushButton *chip(int index) const;

private:
  std::function<void(int)> onGo_;
  QScrollArea *scroll_;
  QHBoxLayout *row_;
  std::vector<QPushButton *> chips_;
};

// The last step: what is left, the checklist of the other steps and the way to live tracking.
class GoLiveStage : public WizardStage {
  Q_OBJECT
public:
  GoLiveStage(const WizardLists &lists, WizardGo onGo, std::function<void()> openTracking, QWidget *parent = nullptr);
  void setLists(const WizardLists &lists) override;

private:
  WizardGo onGo_;
  std::function<void()> openTracking_;
  QVBoxLayout *col_;
};

class TransportWizardScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TransportWizardScreen(QWidget *parent = nullptr);

  const WizardLists &lists() const { return lists_; }
  std::vector<WizardStep> steps() const { return wizardSteps(lists_); }
  int current() const;
  WizardStage *stage() const { return stage_; }
  WizardPathBar *pathBar() const { return bar_; }
  void go(int index);
  void goKey(const QString &key);
  void openTracking();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void draw();
  WizardStage *makeStage(const QString &key);

  WizardLists lists_;
  std::shared_ptr<WizardLists> fetched_ = std::make_shared<WizardLists>();
  bool loaded_ = false;
  std::optional<int> at_;
  QString stageKey_;
  WizardStage *stage_ = nullptr;
  WizardPathBar *bar_;
  QVBoxLayout *holder_;
  QPushButton *back_;
  QPushButton *next_;
};

} // namespace kavrel::hostel
