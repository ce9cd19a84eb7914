#pragma once
// One subscription plan created, changed or deleted in a full page. Saving upserts the plan by
// its code; the control plane then applies its modules and AI settings to every school on it.
#include "core/values/json.h"

#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel::superadmin {

class PlanEditorScreen : public QWidget {
  Q_OBJECT
public:
  PlanEditorScreen(std::optional<Json> plan, std::vector<Json> catalogue, std::optional<QString> catalogueError,
                   std::vector<Json> features, QWidget *parent = nullptr);

  QCoro::Task<void> save();
  QCoro::Task<void> remove();
  bool busy() const { return saving_ || deleting_; }
  QString errorText() const;
  const std::optional<QStringList> &modules() const { return mods_; }
  const QStringList &features() const { return feats_; }
  // The message the page left with; empty when it has not left of its own accord.
  const QString &result() const { return result_; }

Q_SIGNALS:
  void left(const QString &message);

private:
  QWidget *planCard();
  QWidget *modulesCard();
  QWidget *aiCard();
  void drawModules();
  void drawAi();
  void syncButtons();
  void setError(const QString &text);
  void leave(const QString &message);
  // A checkbox row; `onChange` hears true only when the box becomes ticked.
  QWidget *check(const QString &title, const QString &subtitle, Qt::CheckState state,
                 std::function<void(bool)> onChange, const QString &name, int indent = 0);

  const bool isNew_;
  Json p_;
  const std::vector<Json> catalogue_;
  const std::optional<QString> catalogueError_;
  const std::vector<Json> features_;
  std::optional<QStringList> mods_;
  QStringList feats_;
  bool saving_ = false, deleting_ = false;
  QString result_;
  QLineEdit *code_, *name_, *desc_, *price_, *currency_, *tokens_, *userTokens_, *trial_;
  QVBoxLayout *moduleBox_ = nullptr;
  QVBoxLayout *featureBox_ = nullptr;
  QWidget *aiMore_ = nullptr;
  QLabel *error_ = nullptr;
  QPushButton *saveButton_ = nullptr;
  QToolButton *deleteButton_ = nullptr;
};

} // namespace kavrel::superadmin
