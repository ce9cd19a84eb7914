#pragma once
// The parent's home: the children, and the active child's day, work, scores and fees.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QWidget>
#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

namespace kavrel::portals {

class ChildScope;
struct ChildInfo;

class ParentHomeScreen : public QWidget {
  Q_OBJECT
public:
  explicit ParentHomeScreen(QWidget *parent = nullptr);
  ChildScope *children() const { return scope_; }
  bool busy() const { return busy_; }
  // Children, the child's figures and the shared reads again (F5 and Retry).
  QCoro::Task<void> refresh();

Q_SIGNALS:
  void drawn();

protected:
  void showEvent(QShowEvent *e) override;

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
  void scheduleDraw();
  void draw();
  QWidget *childrenBlock();
  QWidget *tiles();

  ChildScope *scope_;
  Figures figures_;
  std::optional<std::vector<Announcement>> announcements_;
  std::optional<qint64> unread_;
  bool busy_ = true;
  bool started_ = false;
  bool drawPending_ = false;
  QScrollArea *scroll_;
  QWidget *page_ = nullptr;
  QWidget *content_ = nullptr;
};

} // namespace kavrel::portals
