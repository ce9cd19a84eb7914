#pragma once
// The one chat of the AI assistant and the AI tutor: questions go out with the open
// conversation's id, answers come back as Markdown bubbles, past conversations reopen, and an
// allowance used up offers the upgrade enquiry.
#include "core/api/ai_api.h"
#include "features/ai_assist/ai_chat_rules.h"
#include "features/common/loading_screen.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class KvChip;
}

namespace kavrel::ai_assist {

struct ChatArgs {
  AiMode mode = AiMode::assistant;
  QString title;
  QString blurb;
  QStringList suggestions;
  bool showHistory = false;
};

struct ChatMessage {
  QString at;
  bool mine = false;
  QString text;
};

// The openings the role tables and the "AI" buttons give.
ChatArgs teacherAssistantArgs();
ChatArgs teacherTutorArgs();
ChatArgs studentTutorArgs();
ChatArgs parentTutorArgs();
ChatArgs roleAssistantArgs(const QString &roleKey);

class AiChatScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AiChatScreen(ChatArgs args, QWidget *parent = nullptr);

  // The AI teacher's page, given a topic (empty for none); set by the area that has it. The
  // board button shows only while one is set.
  using BoardOpener = std::function<void(QWidget *from, const QString &topic)>;
  static void setBoardOpener(BoardOpener opener);

  const ChatArgs &args() const { return args_; }
  const std::vector<ChatMessage> &messages() const { return messages_; }
  const std::optional<QString> &conversationId() const { return conversationId_; }
  bool isBusy() const { return busy_; }
  bool hasFailed() const { return failed_; }
  const std::optional<QString> &notice() const { return notice_; }
  const std::optional<AiQuota> &quota() const { return quota_; }
  QString persona() const;
  QString trialPersona() const;
  QString greeting() const;
  QPlainTextEdit *input() const { return input_; }

  QCoro::Task<void> send(QString text);
  QCoro::Task<void> history();
  void newChat();
  void openBoard();
  void cancelWait();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> openConversation(Json item);
  void redraw();
  void drawIntro();
  void drawMessages();
  void syncBar();
  void toBottom();

  ChatArgs args_;
  std::vector<ChatMessage> messages_;
  std::optional<QString> conversationId_;
  bool busy_ = false;
  bool failed_ = false;
  quint64 ticket_ = 0;
  std::optional<QString> notice_;
  std::optional<AiQuota> quota_;
  KvChip *chip_;
  QToolButton *board_ = nullptr;
  QToolButton *history_ = nullptr;
  QToolButton *newChat_ = nullptr;
  QLabel *noticeLine_;
  QScrollArea *scroll_;
  QVBoxLayout *column_;
  QPlainTextEdit *input_;
  QPushButton *sendButton_;
};

} // namespace kavrel::ai_assist
