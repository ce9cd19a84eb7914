#pragma once
// The platform-wide roll's staff pages: the add and edit form and the record built from the
// list row.
#include "core/values/json.h"

#include <QHash>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::superadmin {

class PlatformStaffFormScreen : public QWidget {
  Q_OBJECT
public:
  explicit PlatformStaffFormScreen(std::optional<Json> row = std::nullopt, QWidget *parent = nullptr);
  QCoro::Task<void> save();
  bool saving() const { return saving_; }
  QString errorText() const;
  QHash<QString, QString> values() const;

private:
  bool adding() const { return !row_; }

  const std::optional<Json> row_;
  QHash<QString, QLineEdit *> edits_;
  QString status_;
  bool saving_ = false;
  QLabel *error_ = nullptr;
  QPushButton *submit_ = nullptr;
};

class PlatformStaffDetailScreen : public QWidget {
  Q_OBJECT
public:
  explicit PlatformStaffDetailScreen(Json row, QWidget *parent = nullptr);

protected:
  void showEvent(QShowEvent *e) override;

private:
  void draw();
  const Json row_;
  QVBoxLayout *column_;
};

} // namespace kavrel::superadmin
