/*
 * Holds the state and the widgets of one editing screen together. The fetch and present overrides
 * split loading from drawing: the first yields a single Json, the second takes one. State sits in
 * plain fields such as the page list, the shown path and the publishing flag, and the private draw
 * methods cover the bar, the toolbar, the preview and the assistant separately. Public accessors
 * expose that state without letting a caller change it.
 */
#pragma once
// Where the principal edits the school website with the assistant: the draft shown live in a
// frame, and under it the conversation, the build's progress, Stop and Publish.
#include "features/common/loading_screen.h"

#include <QPointer>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kavrel::site {
class PreviewTokenKeeper;
class SiteAgent;
struct ImportRun;
} // namespace kavrel::site

namespace kavrel::website {

class SiteFrame;

class SiteEditorScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SiteEditorScreen(QWidget *parent = nullptr);
  ~SiteEditorScreen() override;

  site::SiteAgent *agent() const { return agent_; }
  site::PreviewTokenKeeper *keeper() const { return keeper_; }
  const std::vector<Json> &pages() const { return pages_; }
  const QString &path() const { return path_; }
  int navCount() const { return navCount_; }
  bool desktop() const { return desktop_; }
  bool publishing() const { return publishing_; }
  SiteFrame *frame() const { return frame_; }
  QLineEdit *input() const { return input_; }
  // The page the preview shows, or null.
  const Json *current() const;

  void goTo(const QString &path);
  void setDesktop(bool on);
  void submit(const QString &text);
  // This and build() are coroutines, so the screen can be destroyed while one is suspended;
  // members may be touched after an await only if the screen is known to be alive.
  QCoro::Task<void> publish();
  QCoro::Task<void> build();
  void openFull();
  void copyAddress();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void showEvent(QShowEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void placeCover();
  void startOnce();
  void onRefresh(const QString &path);
  void drawBar();
  void drawToolbar();
  void drawPreview();
  void drawAssistant();
  QString slug() const;
  bool live() const;

  // pages() returns a reference to this vector, so pointers to its elements die when it is
  // reassigned or grows.
  std::vector<Json> pages_;
  Json settings_ = Json::object();
  bool publishing_ = false;
  bool desktop_ = false;
  bool copied_ = false;
  bool started_ = false;
  QString path_;
  int navCount_ = 0;
  QString navPath_;
  QString frameKey_;
  // Both helpers start null, and their accessors can return null until they are set.
  site::PreviewTokenKeeper *keeper_ = nullptr;
  site::SiteAgent *agent_ = nullptr;

  // The widget pointers without an initialiser hold garbage until assigned, so nothing may read
  // them earlier; cover_ and frame_ start null and can be tested.
  QToolButton *full_;
  QPushButton *publish_;
  QVBoxLayout *toolbar_;
  QVBoxLayout *previewBox_;
  QWidget *previewArea_;
  QWidget *cover_ = nullptr;
  SiteFrame *frame_ = nullptr;
  QLabel *statusLine_;
  QPushButton *buildButton_;
  QVBoxLayout *chat_;
  QScrollArea *chatScroll_;
  QLineEdit *input_;
  QPushButton *send_;
  QPushButton *stop_;
};

} // namespace kavrel::website
