/*
 * Holds the guardian's children and the shown child for one screen. childForLoad() goes through
 * loadKids(), which awaits readKids() and then the hook; the switcher changes the child without a
 * new read. The screen can go during an await, so the code checks its QPointers before touching
 * members again.
 */
#include "features/portals/child_scope.h"

#include "core/session/active_child.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"

#include <QWidget>
#include <stdexcept>

namespace kavrel::portals {

ChildScope::ChildScope(QWidget *owner, Hook onChildChanged) : QObject(owner), owner_(owner), hook_(std::move(onChildChanged)) {}

// The pointer is into kids_, so it holds only until the next successful read replaces that list.
const ChildInfo *ChildScope::child() const {
  if (!activeId_) return nullptr;
  for (const ChildInfo &c : kids_)
    if (c.id() == *activeId_) return &c;
  return nullptr;
}

QCoro::Task<std::optional<QString>> ChildScope::childForLoad(bool &reading, bool &failed) {
  QPointer<ChildScope> self(this);
  failed = false;
  // After a good read later loads skip this block and keep the child picked in the switcher. A
  // failed read also sets kidsLoaded_, hence the second test.
  if (!kidsLoaded_ || kidsError_) {
    reading = true;
    // This runs the hook as well, while `reading` is still true.
    co_await loadKids();
    // the flags are the screen's: gone with it
    if (!self || !owner_) co_return std::nullopt;
    reading = false;
    if (kidsError_) {
      failed = true;
      throw std::runtime_error(kidsError_->toStdString());
    }
  }
  if (!activeId_ || activeId_->isEmpty()) co_return std::nullopt;
  // a copy: the task's result takes what it is given by moving
  co_return std::optional<QString>(activeId_);
}

QCoro::Task<void> ChildScope::loadKids() {
  QPointer<ChildScope> self(this);
  co_await readKids();
  if (!self || !owner_ || kidsError_) co_return;
  if (hook_) co_await hook_();
}

QCoro::Task<void> ChildScope::readKids() {
  QPointer<ChildScope> self(this);
  // Results wait in locals until both awaits are done, so a failure in either leaves the old
  // children and choice in place.
  std::vector<ChildInfo> children;
  QString chosen;
  try {
    AppScope *scope = owner_ ? AppScope::of(owner_) : nullptr;
    if (!scope || !scope->session) throw std::runtime_error("no session");
    children = co_await loadChildren(scope->session->api);
    if (!self) co_return;
    QStringList ids;
    for (const ChildInfo &c : children) ids << c.id();
    chosen = co_await ActiveChild::choose(ids);
  } catch (...) {
    if (!self || !owner_) co_return;
    kidsLoaded_ = true;
    kidsError_ = loadFailure;
    Q_EMIT changed();
    co_return;
  }
  if (!self || !owner_) co_return;
  // The members are all set before changed() goes out, so a listener sees the list, the choice and
  // the error agree.
  kids_ = std::move(children);
  activeId_ = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
  kidsLoaded_ = true;
  kidsError_.reset();
  Q_EMIT changed();
}

ChildSwitcher *ChildScope::childSwitcher(QWidget *parent) {
  QList<ChildEntry> pairs;
  for (const ChildInfo &c : kids_) pairs.append({c.id(), c.name()});
  QPointer<ChildScope> self(this);
  return new ChildSwitcher(pairs, activeId_,
                           [self](const QString &id) {
                             // The switcher can outlive the scope, so the callback holds a
                             // QPointer. The new id is stored first because both the listeners and
                             // the hook work from it.
                             if (!self) return;
                             self->activeId_ = id;
                             Q_EMIT self->changed();
                             if (self->hook_) (void)self->hook_();
                           },
                           parent);
}

} // namespace kavrel::portals
