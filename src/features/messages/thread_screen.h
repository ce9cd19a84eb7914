#pragma once
// One conversation: the newest page of its messages, kept current by a quiet poll, earlier pages
// on request or as the user scrolls up, a composer with up to three photos or PDFs, the
// attachments, the own messages' edit window, and the conversation's options and reports.
#include "core/api/comm_api.h"
#include "core/messaging/messaging.h"
#include "platform/plugins.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QHBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::messages {

class ThreadModel;
class ThreadView;

struct ThreadFlags {
  bool archived = false;
  bool muted = false;
  bool blocked = false;
  bool canSend = true;
  // Read from a conversation reply: each true unless the reply says false (can_send), or false
  // unless it says true (the other three).
  static ThreadFlags fromJson(const Json &conversation);
};

class ThreadScreen : public QWidget {
  Q_OBJECT
public:
  static constexpr int pollMs = 8'000;
  static constexpr int presenceMs = 30'000;
  ThreadScreen(QString conversationId, QString name, QString roleLabel, ThreadFlags flags,
               std::optional<QString> lastSeen = std::nullopt, QString draft = {}, QWidget *parent = nullptr);

  const QString &conversationId() const { return id_; }
  const MessageThread &thread() const { return thread_; }
  const std::vector<Json> &messages() const { return thread_.messages(); }
  // The first read, or a retry of it, is running.
  bool busy() const;
  const ThreadFlags &flags() const { return flags_; }
  const std::optional<QString> &lastSeen() const { return lastSeen_; }
  const std::vector<PickedFile> &pending() const { return pending_; }
  const std::optional<QString> &earlierError() const { return earlierError_; }
  bool sending() const { return sending_; }
  bool loadingEarlier() const { return loadingEarlier_; }
  LoadingPanel *panel() const { return panel_; }
  ThreadView *view() const { return view_; }
  QPlainTextEdit *composer() const { return composer_; }
  QPushButton *sendButton() const { return send_; }
  QTimer *pollTimer() const { return poll_; }
  // The title's second line as now drawn, as plain text.
  QString titleLine() const;

  // The newest page; a quiet read changes nothing when it fails.
  QCoro::Task<void> load(bool quiet);
  QCoro::Task<void> loadEarlier();
  QCoro::Task<void> refreshPresence();
  QCoro::Task<void> send();
  QCoro::Task<void> attach();
  // The files a pick gave: checked, at most three held.
  void takePicked(const std::vector<PickedFile> &files);
  void dropPending(int i);
  QCoro::Task<void> openAttachment(Json message, Json attachment);
  // What a long press on the message in `row` does.
  QCoro::Task<void> holdMessage(int row);
  QCoro::Task<void> messageActions(Json message);

  // The conversation options.
  enum class Option { unread, mute, archive, report, block, remove };
  QCoro::Task<void> choose(Option option);
  QCoro::Task<void> prefs(ConversationPrefs flags);
  QCoro::Task<void> setBlocked(bool wanted);
  QCoro::Task<void> refreshBlock();
  QCoro::Task<void> deleteChat();
  QCoro::Task<void> report(std::optional<Json> message);

Q_SIGNALS:
  // The page asked to close itself (marked unread, archived, deleted).
  void closing();

protected:
  void showEvent(QShowEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // A conversation change through the page's write key; a failure goes to the snack bar. False
  // when it failed or the page went meanwhile. `call` goes in named (a temporary in a co_await
  // is destroyed twice by GCC 12).
  QCoro::Task<bool> conversationWrite(ApiClient &client, std::function<QCoro::Task<void>(CommApi &)> call, QString failed);
  QCoro::Task<bool> prefsWrite(ApiClient &client, ConversationPrefs p);
  QCoro::Task<Json> fetchNewest();
  void presentNewest(const Json &page);
  void take(const MessagePage &page);
  void drawTitle();
  void drawFlags();
  void drawPending();
  void fitComposer();
  void close();
  QString me() const;
  QWidget *optionsButton();

  QString id_, name_, roleLabel_;
  ThreadFlags flags_;
  std::optional<QString> lastSeen_;
  MessageThread thread_;
  std::vector<PickedFile> pending_;
  std::optional<QString> earlierError_;
  bool started_ = false;
  bool sending_ = false;
  bool loadingEarlier_ = false;
  bool markedRead_ = false;
  bool closed_ = false;

  LoadingPanel *panel_;
  ThreadModel *model_;
  ThreadView *view_;
  QLabel *titleName_, *titleLine_;
  QToolButton *options_;
  QLabel *mutedStrip_;
  QWidget *earlierRow_;
  QPushButton *earlier_;
  QLabel *earlierFailure_;
  QWidget *composerBox_;
  QHBoxLayout *chips_;
  QToolButton *attach_;
  QPlainTextEdit *composer_;
  QPushButton *send_;
  QWidget *closedBar_;
  QLabel *closedText_;
  QPushButton *unblock_;
  QTimer *poll_, *presence_;
};

} // namespace kavrel::messages
