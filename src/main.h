#pragma once
// The root of the screen tree: creates the long-lived objects once, shows the screen that the
// session's stage calls for, and lays every page out at most 1280 points wide.
#include "core/app_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

class QStackedLayout;

namespace kavrel {

class AppScope;

class KavrelApp : public QWidget {
  Q_OBJECT
public:
  explicit KavrelApp(AppState::Options options = {}, QWidget *parent = nullptr);
  ~KavrelApp() override;

  AppState &state() { return *state_; }
  AppScope &scope() { return *scope_; }
  QWidget *page() const { return page_; }

  // The screens of the stages are registered by their areas (sign-in, picker, shell); a
  // factory best makes its screen as a child of the root it is given.
  using ScreenFactory = std::function<QWidget *(KavrelApp &)>;
  static void setStageScreen(SessionStage stage, ScreenFactory factory);

  static constexpr int maxContentWidth = 1280;
  static double clampTextScale(double systemScale);
  // The system's text scale: the screen's logical dpi over the platform's own base (72 on the
  // Mac, 96 elsewhere), so that an unscaled system reads 1.
  static double systemTextScale(double logicalDpi, double baseDpi = platformBaseDpi());
  static double platformBaseDpi();
  // Shows text at the clamped system scale; call before the theme is installed.
  static void useSystemTextScale(double systemScale);

protected:
  void resizeEvent(QResizeEvent *e) override;
  void paintEvent(QPaintEvent *e) override;

private:
  void showStage();
  void placePage();

  std::unique_ptr<AppState> state_;
  QPointer<QWidget> page_;
  std::optional<SessionStage> shown_;
  bool shownOffline_ = false;
  AppScope *scope_ = nullptr;
};

} // namespace kavrel
