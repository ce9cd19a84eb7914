#pragma once
// May the signed-in role open this module or page? Staff roles follow the grants the principal
// gave (per employee or per designation); office staff also get an office menu.
//
// This is a convenience for menus, not a guard: access fails open when a document cannot be
// read and for every role without grants (while a role's grants load, its granted modules are
// refused). The server enforces access on every request.
#include "core/api/kavrel_api.h"
#include "core/access/office_menu.h"

#include <QFuture>
#include <QObject>

namespace kavrel {

class ModuleAccess : public QObject {
  Q_OBJECT
public:
  explicit ModuleAccess(KavrelApi &api, QObject *parent = nullptr);

  // Completes when the grants of `role` are known; never fails; notifies once at its end.
  QCoro::Task<void> load(std::optional<QString> role);
  bool allowed(const std::optional<QString> &treeId, const std::optional<QString> &href = std::nullopt) const;
  // Completes when the office info is current; callers while one runs share it.
  QFuture<void> refreshOffice();
  std::vector<TreeGroup> officeGroups(bool college, const PlanModules &plan) const;
  bool officeAllows(const QString &href, bool college, const PlanModules &plan) const;

  const GrantList &grants() const { return grants_; }
  bool staffLike() const { return staffLike_; }
  bool librarian() const { return librarian_; }
  bool officeMode() const { return officeMode_; }
  const OfficeAccessInfo &officeInfo() const { return office_; }

Q_SIGNALS:
  void changed();

private:
  QCoro::Task<void> runOffice(std::shared_ptr<QPromise<void>> promise, quint64 serial);

  KavrelApi &api_;
  GrantList grants_;
  bool staffLike_ = false;
  bool librarian_ = false;
  OfficeAccessInfo office_;
  bool officeMode_ = false;
  std::optional<QFuture<void>> pending_;
  quint64 pendingSerial_ = 0;
  std::uint64_t generation_ = 0; // raised by every load; older results are void
};

} // namespace kavrel
