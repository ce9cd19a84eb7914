#pragma once
// One of the guardian's children: class, roll and admission number, three figures and the
// latest mark of each subject. It shows the child it was given and leaves the active child be.
#include "features/common/loading_screen.h"
#include "features/portals/parent_data.h"

class QVBoxLayout;

namespace kavrel::portals {

class ChildDetailScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ChildDetailScreen(ChildInfo child, QWidget *parent = nullptr);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw(const Json &data);
  ChildInfo child_;
  QWidget *page_;
  QWidget *content_ = nullptr;
};

} // namespace kavrel::portals
