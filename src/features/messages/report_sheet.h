#pragma once
// Reporting a conversation, or one message of the other person, to the principal: a reason, an
// optional note and, when not blocked yet, the choice to block as well.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"

#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kavrel::messages {

struct ReportReason {
  QString key, label;
};
// The reasons offered, in the order shown.
const std::vector<ReportReason> &reportReasons();
// Keeps `edit` to `max` characters and shows "n / max" in `counter`.
void limitText(QPlainTextEdit *edit, QLabel *counter, int max);

class ReportSheet : public BottomSheet {
  Q_OBJECT
public:
  // `message` null reports the whole conversation.
  ReportSheet(QWidget *parent, QString conversationId, QString name, std::optional<Json> message, bool canBlock);
  QPushButton *sendButton() const { return send_; }
  QPlainTextEdit *note() const { return note_; }
  const std::optional<QString> &error() const { return error_; }
  void chooseReason(const QString &key);
  void setBlock(bool on);
  QCoro::Task<void> sendReport();

private:
  void sync();

  QString id_;
  std::optional<Json> message_;
  std::optional<QString> reason_;
  std::optional<QString> error_;
  bool sending_ = false;
  QButtonGroup *reasons_;
  QPlainTextEdit *note_;
  QCheckBox *block_ = nullptr;
  QLabel *errorLine_;
  QPushButton *send_;
};

// Keeps `edit` to `max` characters and shows "n / max" in `counter`.
void limitText(QPlainTextEdit *edit, QLabel *counter, int max);

// Shows the sheet over `context`'s window; true when the report was sent.
QCoro::Task<bool> showReportSheet(QWidget *context, QString conversationId, QString name, std::optional<Json> message,
                                  bool canBlock);

} // namespace kavrel::messages
