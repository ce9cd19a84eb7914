#pragma once
// The principal's staff roles and each role's permission matrix (modules by actions), kept in
// the school's "roles_permissions" settings document. Nothing in the client decides access by
// it: the matrix is stored and shown.
#include "core/values/json.h"
#include "features/common/loading_screen.h"
#include "features/shell/back_handler.h"

#include <QAbstractButton>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class KvCard;
}

namespace kavrel::school_config {

class ChoiceTile;
class TileGrid;

// One cell of the matrix: a button that is on while the action is granted.
class PermCell : public QAbstractButton {
  Q_OBJECT
public:
  PermCell(const QString &module, const QString &action, QWidget *parent = nullptr);
  const QString &module() const { return module_; }
  const QString &action() const { return action_; }
  QSize sizeHint() const override { return {40, 40}; }

protected:
  void paintEvent(QPaintEvent *) override;
  void nextCheckState() override {} // the permission map decides

private:
  QString module_;
  QString action_;
};

class RolesPermissionsScreen : public LoadingScreen, public BackHandler {
  Q_OBJECT
public:
  static inline const QString documentPath = QStringLiteral("/api/erp/settings/roles_permissions");

  explicit RolesPermissionsScreen(QWidget *parent = nullptr);

  const Json &roles() const { return roles_; }
  const Json &perms() const { return perms_; }
  const QString &selected() const { return selected_; }
  bool dirty() const;
  bool saving() const { return saving_; }

  void selectRole(const QString &name);
  void toggle(const QString &module, const QString &action);
  // Writes roles and matrices over the freshly read document; false after a failure.
  QCoro::Task<bool> persist(QString message);
  QCoro::Task<void> cloneSelected();
  QCoro::Task<void> addFromSheet();
  bool handleBack() override;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  QCoro::Task<void> confirmLeave();
  void rebuildRoles();
  void redraw();
  QWidget *buildMatrix();

  Json roles_;
  Json perms_;
  QString selected_ = QStringLiteral("Principal");
  QString baseline_;
  bool shown_ = false; // a load has been presented
  bool saving_ = false;
  bool keepEdits_ = false; // this load found unsaved edits and leaves them be

  QWidget *page_;
  QToolButton *addBar_;
  QWidget *kpis_;
  TileGrid *roleList_;
  QList<ChoiceTile *> tiles_;
  QLabel *noRoles_;
  QPushButton *addButton_;
  KvCard *matrixCard_;
  QList<PermCell *> cells_;
  QWidget *summary_;
  QLabel *unsaved_;
  QPushButton *clone_;
  QPushButton *save_;
};

} // namespace kavrel::school_config
