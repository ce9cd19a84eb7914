#pragma once
// The principal's pages for one message to many: SMS or e-mail to students, the student app's
// notification, WhatsApp to students, SMS or e-mail to staff. A compose card over the send log of
// the page's channel, which a date range narrows.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <QDateTime>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::messages {

enum class BroadcastKind { students, studentApp, whatsapp, employees };

QString broadcastAddress(BroadcastKind kind);
QString broadcastTitle(BroadcastKind kind);

// "/api/comm/outbound?limit=100&channel=…", with "&from=" and "&to=" days when given.
QString sendLogPath(const QString &channel, std::optional<QDate> from, std::optional<QDate> to);
// The first problem of a log range as a sentence, or nothing.
std::optional<QString> sendRangeError(std::optional<QDate> from, std::optional<QDate> to, const QDateTime &now);
// The send body, keys in the service's order; an empty template or subject goes as null.
Json outboundBody(const QString &audienceLabel, const QString &audienceType, const QString &audienceValue,
                  const QString &body, const QString &channel, const QString &subject, const QString &templateName);

class BroadcastScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit BroadcastScreen(BroadcastKind kind, QWidget *parent = nullptr);

  BroadcastKind kind() const { return kind_; }
  // "sms", "email", "whatsapp" or "app"
  QString channel() const;
  bool emailChosen() const { return email_; }
  // The subject (or title) field is on the page.
  bool subjectShown() const;
  const std::vector<Json> &log() const { return log_; }
  LoadingPanel *logPanel() const { return logPanel_; }
  std::optional<QDate> fromDate() const { return from_; }
  std::optional<QDate> toDate() const { return to_; }

  // What the controls do, open for tests.
  void chooseEmail(bool email);
  void setOneSection(bool on);
  void chooseClass(const QString &id);
  void chooseSection(const QString &id);
  void chooseDepartment(std::optional<QString> label);
  void chooseTemplate(const QString &name);
  void setRange(std::optional<QDate> from, std::optional<QDate> to);
  QLineEdit *subjectField() const { return subject_; }
  QPlainTextEdit *messageField() const { return message_; }
  QCoro::Task<void> send();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<Json> fetchLog();
  void presentLog(LoadingPanel &panel, const Json &data);
  void drawCompose();
  void drawRange();
  void reloadLog();
  QCoro::Task<void> pickDay(bool from);
  const std::vector<Json> &templates() const;
  void growMessage();

  BroadcastKind kind_;
  std::vector<Json> classes_, sections_, smsTemplates_, emailTemplates_, log_;
  bool email_ = false;
  bool oneSection_ = false;
  std::optional<QString> classId_, sectionId_, department_, template_;
  bool sending_ = false;
  std::optional<QDate> from_, to_;

  QVBoxLayout *compose_ = nullptr;
  QVBoxLayout *range_ = nullptr;
  QLineEdit *subject_ = nullptr;
  QPlainTextEdit *message_ = nullptr;
  QPushButton *sendButton_ = nullptr;
  LoadingPanel *logPanel_ = nullptr;
};

} // namespace kavrel::messages
