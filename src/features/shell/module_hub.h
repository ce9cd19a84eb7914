#pragma once
// The body of the "Modules" page: every module the role may open as tiles by group, one search
// over them, and for office staff the school-office pages.
#include "core/access/privilege_tree.h"
#include "core/registry/module_entry.h"
#include "features/shell/route_table.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class QLineEdit;
class QTimer;
class QVBoxLayout;

namespace kavrel {

class ModuleAccess;

class ModuleHub : public QWidget {
  Q_OBJECT
public:
  // `access` may be null (everything opens); `officeRoutes` serves the school-office pages.
  ModuleHub(QString roleKey, ModuleAccess *access, RouteTable routes, RouteTable officeRoutes,
            QWidget *parent = nullptr);
  ~ModuleHub() override;

  // Prefetches the first list behind each module given (the data store's warm-up).
  using WarmUp = std::function<void(const QString &roleKey, const std::vector<ModuleEntry> &modules)>;
  static void setWarmUp(WarmUp warm);

  QLineEdit *searchField() const { return search_; }
  QTimer *searchTimer() const { return timer_; }
  std::vector<ModuleEntry> modules() const;
  std::vector<ModuleEntry> visible() const;
  std::vector<TreeGroup> officeGroups() const;

  void open(const ModuleEntry &entry);
  void openGroup(const QString &name, const std::vector<ModuleEntry> &modules);
  void openOffice(const TreePage &page);
  void openOfficeGroup(const TreeGroup &group);

protected:
  bool event(QEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  void redraw();
  void warm(const std::vector<ModuleEntry> &modules);
  void warmSearchHits();
  void probeConditions();
  ModuleTier tierOf(const ModuleEntry &e) const;
  QWidget *moduleRow(const ModuleEntry &e);
  QWidget *plainRow(const QString &title, const QString &subtitle, std::function<void()> onTap, const QString &icon,
                    QWidget *trailing = nullptr);
  QWidget *chevron();
  void push(QWidget *page);
  bool college() const;

  QString roleKey_;
  QPointer<ModuleAccess> access_;
  RouteTable routes_;
  RouteTable officeRoutes_;
  QSet<QString> passed_;
  bool probed_ = false;
  QWidget *inner_;
  QLineEdit *search_;
  QTimer *timer_;
  QWidget *content_ = nullptr;
  QVBoxLayout *column_;
};

} // namespace kavrel
