/*
 * Declares the two screens behind the staff list: a form that plugs into RollFormScreen through
 * five overrides, and a plain widget that shows one row. Passing no row to the form means adding;
 * passing one means editing it.
 */
#pragma once
// The platform-wide roll's staff pages: the add and edit form and the record built from the
// list row.
#include "core/values/json.h"
#include "features/superadmin/platform_roll_screens.h"

#include <QHash>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::superadmin {

class PlatformStaffFormScreen : public RollFormScreen {
  Q_OBJECT
public:
  explicit PlatformStaffFormScreen(std::optional<Json> row = std::nullopt, QWidget *parent = nullptr);

protected:
  std::optional<QString> missing(const QHash<QString, QString> &values) const override;
  QCoro::Task<void> send(ErpApi &erp, QHash<QString, QString> values) override;
  QString submitLabel() const override;
  QString doneMessage() const override;
  void addChoices(QHash<QString, QString> &values) const override;

private:
  // The status as last picked, kept apart from the text fields until addChoices() copies it.
  QString status_;
};

class PlatformStaffDetailScreen : public QWidget {
  Q_OBJECT
public:
  explicit PlatformStaffDetailScreen(Json row, QWidget *parent = nullptr);

protected:
  void showEvent(QShowEvent *e) override;

private:
  void draw();
  // Const, so the page keeps the row it was opened with.
  const Json row_;
  QVBoxLayout *column_;
};

} // namespace kavrel::superadmin
