#pragma once
// The home of every signed-in session: the role's tabs (a rail from 840 points wide, a bottom
// bar below), the app bar with the role's actions, the outbox banner and the page stack.
#include "features/common/app_scope.h"
#include "features/shell/role_tabs.h"
#include "features/shell/route_table.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace kavrel {

class OneLineText;

class OutboxBanner;

// Pieces of other areas the shell shows when they are installed.
struct ShellHooks {
  std::function<QWidget *(const QString &roleKey, QWidget *context)> homePage;
  std::function<QWidget *(QWidget *context)> notificationBell;
  std::function<void(QWidget *context)> accountMenu;
  std::function<QWidget *(QWidget *context)> maintenanceBanner;
  std::function<QWidget *(QWidget *context)> schoolPicker; // "Switch school"
};

class AppShell : public QWidget, public Navigator {
  Q_OBJECT
public:
  explicit AppShell(QWidget *parent = nullptr);
  ~AppShell() override;

  static ShellHooks &hooks();
  static void setSchoolPickerFactory(std::function<QWidget *(QWidget *context)> factory);

  static constexpr int railBreakpoint = 840;

  const std::vector<ShellTab> &tabs() const { return tabs_; }
  int chosenIndex() const { return chosen_; }
  void choose(int index);
  bool railShown() const;
  QWidget *tabPage() const { return tabPage_; }
  QString title() const;
  void openModules();

  // Navigator
  void push(QWidget *page) override;
  bool canPop(const QWidget *w) const override;
  void pop(QWidget *w) override;
  void popToRoot() override;
  int depth() const;
  // The page on show: the top pushed page, or the chosen tab's page.
  QWidget *shownPage() const;

protected:
  void resizeEvent(QResizeEvent *e) override;
  // Esc and Alt+Left that nothing on the page took go back from a pushed page.
  void keyPressEvent(QKeyEvent *e) override;

private:
  void redraw();
  void rebuildNav();
  void rebuildActions();
  void showPage();
  void placeNav();
  QWidget *pageFor(const ShellTab &tab);
  QString key() const;
  QWidget *pageHolding(const QWidget *w) const;

  QPointer<AppScope> scope_;
  Navigator *previousNavigator_ = nullptr;
  std::optional<QString> remembered_;
  bool chosenByUser_ = false;
  std::vector<ShellTab> tabs_;
  int chosen_ = -1;
  std::optional<ShellTab> shownTab_;

  QStackedLayout *stack_;
  QWidget *frame_;
  OneLineText *title_;
  QToolButton *modules_;
  QPointer<QWidget> modulesBadge_;
  QWidget *actions_;
  QWidget *rail_;
  QWidget *divider_;
  QWidget *bottomBar_;
  QWidget *bottomRule_;
  QVBoxLayout *content_;
  OutboxBanner *banner_ = nullptr;
  QWidget *maintenance_ = nullptr;
  QWidget *tabPage_ = nullptr;
  QList<QPointer<QWidget>> pages_;
};

} // namespace kavrel
