#pragma once
// The platform's AI console: each provider's key (only its last four characters ever shown),
// the models on offer with their prices, and which model answers each AI feature.
#include "core/tenancy/ai_console.h"
#include "core/values/json.h"
#include "features/common/confirm_dialog.h"
#include "features/superadmin/platform_kit.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace kavrel {
class PlatformScaffold;
} // namespace kavrel

namespace kavrel::superadmin {

// A route's model: its label in small grey over the chosen model, a menu of the choices.
class AiRouteSelect : public QWidget {
  Q_OBJECT
public:
  AiRouteSelect(QString label, std::optional<QString> value, std::vector<AiChoice> choices, QString shown,
                std::function<void(QString)> onSelect, QWidget *parent = nullptr);
  QString shownText() const { return shown_; }
  const std::vector<AiChoice> &choices() const { return choices_; }
  // What picking a choice of the menu does (nothing while disabled).
  void pick(const QString &id);
  void openMenu();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;
  void keyPressEvent(QKeyEvent *) override;

private:
  QString label_;
  std::optional<QString> value_;
  std::vector<AiChoice> choices_;
  QString shown_;
  std::function<void(QString)> onSelect_;
};

class AiModelsScreen : public ConsoleScreen {
  Q_OBJECT
public:
  explicit AiModelsScreen(QWidget *parent = nullptr);
  QCoro::Task<void> setRoute(QString feature, AiRoutePick pick);
  QCoro::Task<void> testModel(Json model);
  QCoro::Task<void> deleteModel(Json model);
  QCoro::Task<void> editModel(std::optional<Json> model);
  QCoro::Task<void> editKey(Json row);
  QCoro::Task<void> clearKey(Json row);

  PlatformScaffold *scaffold() const { return scaffold_; }
  const QHash<QString, QString> &testResults() const { return tests_; }
  const std::optional<QString> &savingRoute() const { return savingRoute_; }

private:
  enum class Removal { key, model };
  QCoro::Task<void> removeAsked(Removal what, QString id, ConfirmArgs args);
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void draw();
  QWidget *keyTile(const Json &row);
  QWidget *routesCard();
  QWidget *routeBlock(const Json &row);
  QWidget *modelTile(const Json &model);

  std::optional<std::vector<Json>> keys_, routes_, models_;
  std::optional<Json> status_;
  QHash<QString, QString> tests_;
  std::optional<QString> testing_;
  std::optional<QString> savingRoute_;
  QSet<QString> removingKeys_, removingModels_;
  PlatformScaffold *scaffold_;
  QVBoxLayout *column_;
};

} // namespace kavrel::superadmin
