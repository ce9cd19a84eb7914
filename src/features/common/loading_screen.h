#pragma once
// The base of every screen that loads data. It owns the load routine: the busy flag, the
// "Could not load…" sentence with a Retry button, the Refresh action (a button and F5), and a
// generation counter so a newer load voids an older one.
//
// A screen gives fetch() (the service calls; it throws on failure and must not touch the
// screen after its awaits) and present() (puts the data on screen).
#include "core/net/generation.h"
#include "core/values/json.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kavrel {

class LoadingScreen : public QWidget {
  Q_OBJECT
public:
  explicit LoadingScreen(QWidget *parent = nullptr);

  bool busy() const { return busy_; }
  const std::optional<QString> &error() const { return error_; }
  // Runs the load routine; an older one still running is voided.
  QCoro::Task<void> reload();
  // The Refresh button, for the screen's app bar.
  QToolButton *refreshButton() const { return refresh_; }

Q_SIGNALS:
  void loaded();
  void failed(QString text);

protected:
  virtual QCoro::Task<Json> fetch() = 0;
  virtual void present(const Json &data) = 0;
  // The sentence shown when fetch() fails.
  virtual QString failureText(const QString &message) const;

  // Above every state (the app bar).
  void setHeader(QWidget *header);
  // Shown once data has arrived.
  void setContent(QWidget *content);
  // True while the load was asked for by Refresh (F5): its reads should skip the GET cache.
  bool freshRead() const { return freshRead_; }
  // Loads when the screen is first shown.
  void showEvent(QShowEvent *e) override;

private:
  void setBusy(bool busy);
  void showFailure(const QString &text);

  Generation generation_;
  bool busy_ = false;
  bool started_ = false;
  bool refreshAsked_ = false;
  bool freshRead_ = false;
  std::optional<QString> error_;
  QVBoxLayout *column_;
  QProgressBar *progress_;
  QStackedWidget *stack_;
  QWidget *failure_;
  QLabel *failureText_;
  QPushButton *retry_;
  QToolButton *refresh_;
  QWidget *content_ = nullptr;
};

} // namespace kavrel
