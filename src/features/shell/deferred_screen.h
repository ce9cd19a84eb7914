#pragma once
// A page that waits for a feature group's code, then shows the screen its router makes.
#include <QFuture>
#include <QWidget>
#include <functional>

class QStackedLayout;

namespace kavrel {

using namespace Qt::StringLiterals;

class DeferredScreen : public QWidget {
  Q_OBJECT
public:
  using Loader = std::function<QFuture<void>()>;
  using Builder = std::function<QWidget *()>;

  DeferredScreen(Loader loader, Builder builder, QWidget *parent = nullptr);

  enum class State { loading, failed, shown, notWired };
  State state() const { return state_; }
  QWidget *screen() const { return screen_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  void start();
  void settle(bool ok);
  void showMessage(const QString &text, const char *name);

  Loader loader_;
  Builder builder_;
  bool started_ = false;
  State state_ = State::loading;
  QWidget *screen_ = nullptr;
  QStackedLayout *stack_;
};

} // namespace kavrel
