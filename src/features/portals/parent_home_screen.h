#pragma once
// The parent's home: the children, and the active child's day, work, scores and fees.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/portals/family_page.h"

#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>


namespace kavrel::portals {

class ChildScope;
struct ChildInfo;

class ParentHomeScreen : public FamilyPage {
  Q_OBJECT
public:
  explicit ParentHomeScreen(QWidget *parent = nullptr);
  ChildScope *children() const { return scope_; }
  // The children block, loading on its own with the screen's load: a failure there leaves the
  // rest of the page as it was.
  LoadingPanel *childrenPanel() const { return kidsPanel_; }
  // Also while the active child's figures load.
  bool busy() const override { return FamilyPage::busy() || figuresBusy_; }

protected:
  // The children and the shared reads; the child's figures follow the children.
  QCoro::Task<void> read(bool fresh) override;
  void draw() override;

private:
  struct Figures {
    std::optional<qint64> attendance;
    std::optional<std::vector<Json>> timetable, homework, exams, grades;
    std::optional<Json> fees;
  };
  QCoro::Task<void> loadShared();
  QCoro::Task<void> onChildChanged();
  QCoro::Task<Json> fetchKids();
  // Applies `change` only while `childId` is still the shown child.
  void apply(const QString &childId, const std::function<void(Figures &)> &change);
  void openChild(const ChildInfo &child);
  QWidget *childrenBlock();
  QWidget *tiles();

  ChildScope *scope_;
  Figures figures_;
  std::optional<std::vector<Announcement>> announcements_;
  std::optional<qint64> unread_;
  bool figuresBusy_ = false;
  LoadingPanel *kidsPanel_;
  QWidget *kidsHolder_;
};

} // namespace kavrel::portals
