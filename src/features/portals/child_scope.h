#pragma once
// What every family screen shares: the guardian's children, the child this screen shows, the
// switcher, and the screen's own work for that child (the hook).
#include "features/portals/parent_data.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {
class ChildSwitcher;
}

namespace kavrel::portals {

class ChildScope : public QObject {
  Q_OBJECT
public:
  using Hook = std::function<QCoro::Task<void>()>;
  // `owner` is the screen; the scope lives and dies with it.
  ChildScope(QWidget *owner, Hook onChildChanged);

  const std::vector<ChildInfo> &kids() const { return kids_; }
  const std::optional<QString> &activeId() const { return activeId_; }
  bool kidsLoaded() const { return kidsLoaded_; }
  const std::optional<QString> &kidsError() const { return kidsError_; }
  // The shown child, or null (not loaded yet, or no children).
  const ChildInfo *child() const;

  // Loads the children, agrees on the active child and runs the hook; a failure leaves the
  // children as they were, sets the error and runs no hook, so no child read goes out without
  // a child to read.
  QCoro::Task<void> loadKids();
  // The same read without the hook, for a screen whose own load goes on to the child.
  QCoro::Task<void> readKids();
  // For the screen's load: reads the children first when they are not read or their read
  // failed, with `reading` set meanwhile; a failed read sets `failed` and is thrown. The child
  // to read for, or nothing (no child, or the screen went while reading).
  QCoro::Task<std::optional<QString>> childForLoad(bool &reading, bool &failed);
  // The switcher over the current children (nothing drawn for fewer than two).
  ChildSwitcher *childSwitcher(QWidget *parent = nullptr);

  static inline const QString loadFailure = QStringLiteral("Could not load your children.");

Q_SIGNALS:
  void changed();

private:
  QPointer<QWidget> owner_;
  Hook hook_;
  std::vector<ChildInfo> kids_;
  std::optional<QString> activeId_;
  bool kidsLoaded_ = false;
  std::optional<QString> kidsError_;
};

} // namespace kavrel::portals
