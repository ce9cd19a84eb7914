#pragma once
// The college's home: four headline figures, the setting-up checklist while the structure is
// incomplete, and the batches that are running.
#include "features/college/college_kit.h"

namespace kavrel::college_core {

struct SetupStep {
  QString line;
  bool done;
  QString href;
};
std::vector<SetupStep> setupSteps(const Json &overview);

class CollegeOverviewScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeOverviewScreen(QWidget *parent = nullptr);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void showEvent(QShowEvent *e) override;

private:
  void open(const QString &href);
  bool away_ = false;
};

} // namespace kavrel::college_core
