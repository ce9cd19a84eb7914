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
  bool busy() const { return busy_; }
  // Children, the child's figures and the shared reads again (F5 and Retry).
  QCoro::Task<void> refresh() override;

protected:
  void start() override;
  void draw() override;

private:
  struct Figures {
    std::optional<qint64> attendance;
    std::optional<std::vector<Json>> timetable, homework, exams, grades;
    std::optional<Json> fees;
  };
  QCoro::Task<void> loadShared();
  QCoro::Task<void> onChildChanged();
  // Applies `change` only while `childId` is still the shown child.
  void apply(const QString &childId, const std::function<void(Figures &)> &change);
  void openChild(const ChildInfo &child);
  QWidget *childrenBlock();
  QWidget *tiles();

  ChildScope *scope_;
  Figures figures_;
  std::optional<std::vector<Announcement>> announcements_;
  std::optional<qint64> unread_;
  bool busy_ = true;
};

} // namespace kavrel::portals
