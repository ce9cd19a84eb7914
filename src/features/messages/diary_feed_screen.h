#pragma once
// The family's daily diary, read only: every entry the school lists for the signed-in parent or
// student in the server's order; a parent sees one child at a time and switches child.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <vector>

class QVBoxLayout;

namespace kavrel::portals {
class ChildScope;
}

namespace kavrel::messages {

class DiaryFeedScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit DiaryFeedScreen(bool forParent, QWidget *parent = nullptr);
  const std::vector<Json> &entries() const { return entries_; }
  // For a parent the active child's rows (all while no child is active); a student's are all.
  std::vector<Json> shown() const;
  portals::ChildScope *scope() const { return scope_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> childChanged();
  void drawTop();
  void drawList();

  bool forParent_;
  portals::ChildScope *scope_ = nullptr;
  std::vector<Json> entries_;
  QVBoxLayout *top_ = nullptr, *column_ = nullptr;
};

} // namespace kavrel::messages
