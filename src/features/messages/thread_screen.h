#pragma once
// One conversation: its messages oldest first and a composer, as far as the flags allow.
#include "core/values/json.h"

#include <QWidget>
#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::messages {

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
  ThreadScreen(QString conversationId, QString title, QString line, ThreadFlags flags, QString draft = {},
               QWidget *parent = nullptr);
  const QString &conversationId() const { return id_; }
  QPlainTextEdit *composer() const { return composer_; }
  QPushButton *sendButton() const { return send_; }
  bool busy() const { return busy_; }
  const std::optional<QString> &error() const { return error_; }
  const std::vector<Json> &messages() const { return messages_; }
  QCoro::Task<void> load(bool fresh);
  QCoro::Task<void> sendTyped();

protected:
  void showEvent(QShowEvent *e) override;

private:
  void draw();

  QString id_;
  ThreadFlags flags_;
  std::vector<Json> messages_;
  bool busy_ = true;
  bool sending_ = false;
  bool started_ = false;
  std::optional<QString> error_;
  QVBoxLayout *list_;
  QLabel *sendError_;
  QPlainTextEdit *composer_;
  QPushButton *send_;
};

} // namespace kavrel::messages
