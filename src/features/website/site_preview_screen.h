#pragma once
// A full page around one site frame: the note, a phone or desktop layout, Reload, and perhaps
// one action that closes the page when it succeeds.
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace kavrel {
class PlatformSegments;
}

namespace kavrel::website {

class SiteFrame;

struct SitePreviewArgs {
  QString title;
  QString address;
  QString note;
  std::optional<QString> actionLabel = {};
  // Yields true when the page should close.
  std::function<QCoro::Task<bool>()> onAction = {};
};

class SitePreviewScreen : public QWidget {
  Q_OBJECT
public:
  explicit SitePreviewScreen(SitePreviewArgs args, QWidget *parent = nullptr);

  SiteFrame *frame() const { return frame_; }
  bool desktop() const { return desktop_; }
  int reloads() const { return reloads_; }
  QPushButton *actionButton() const { return action_; }
  PlatformSegments *layoutSwitch() const { return segments_; }

  void setDesktop(bool on);
  void reloadFrame();
  QCoro::Task<void> act();

Q_SIGNALS:
  // The action succeeded and the page is closing.
  void acted();

private:
  void buildFrame();

  SitePreviewArgs args_;
  bool desktop_ = false;
  int reloads_ = 0;
  bool acting_ = false;
  QVBoxLayout *frameBox_;
  SiteFrame *frame_ = nullptr;
  PlatformSegments *segments_;
  QPushButton *action_ = nullptr;
};

} // namespace kavrel::website
