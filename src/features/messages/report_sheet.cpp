/*
 * Shows a sheet that reports either one message or a whole chat, and sends the report with a
 * reason, an optional note and an optional block. Radio buttons set the reason, sendReport moves
 * the sheet through sending and failure, and sync redraws the button and error line from that
 * state. The caller awaits showReportSheet, which turns the sheet's result into a bool.
 */
#include "features/messages/report_sheet.h"

#include "core/academic/json_read.h"
#include "core/api/comm_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::messages {

using namespace Qt::StringLiterals;

// Built once and shared by reference. The key goes into the request and the radio's object name,
// the label is what people see, and the order here is the order on the sheet.
const std::vector<ReportReason> &reportReasons() {
  static const std::vector<ReportReason> reasons{{u"harassment"_s, u"Bullying or harassment"_s},
                                                 {u"inappropriate"_s, u"Inappropriate content"_s},
                                                 {u"spam"_s, u"Spam"_s},
                                                 {u"other"_s, u"Something else"_s}};
  return reasons;
}

// Runs once at the end so the counter is right before any typing. With a max of 1000, a pasted
// 1200 characters become 1000 and the counter reads "1000 / 1000". The counter is the connection's
// context, so the updates stop when it is destroyed.
void limitText(QPlainTextEdit *edit, QLabel *counter, int max) {
  const auto show = [edit, counter, max] {
    QString t = edit->toPlainText();
    if (t.size() > max) {
      // a paste past the limit keeps its first `max` characters
      const QSignalBlocker quiet(edit);
      t.truncate(max);
      edit->setPlainText(t);
      // setPlainText puts the cursor back at the start; moving it to the end lets typing go on
      // after the kept text.
      QTextCursor end = edit->textCursor();
      end.movePosition(QTextCursor::End);
      edit->setTextCursor(end);
    }
    counter->setText(QString::number(t.size()) + u" / "_s + QString::number(max));
  };
  QObject::connect(edit, &QPlainTextEdit::textChanged, counter, show);
  show();
}

// A message selects the single-message form with its quoted text; without one the sheet covers the
// recent chat. sync comes last because it uses the send button and error line built above it.
ReportSheet::ReportSheet(QWidget *parent, QString conversationId, QString name, std::optional<Json> message, bool canBlock)
    : BottomSheet(parent, 1.0, true), id_(std::move(conversationId)), message_(std::move(message)) {
  setObjectName(u"reportSheet"_s);
  const bool one = message_.has_value();
  setAccessibleName(one ? u"Report this message"_s : u"Report "_s + name);
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(16, 8, 16, 16);
  col->setSpacing(10);
  QLabel *heading = plainLabel(one ? u"Report this message"_s : u"Report "_s + name);
  heading->setStyleSheet(u"font-size: 17px; font-weight: 700;"_s);
  heading->setWordWrap(true);
  col->addWidget(heading);
  QLabel *who = plainLabel(u"The principal sees "_s + (one ? u"this message"_s : u"the recent messages in this chat"_s) +
                           u" and your note. "_s + name + u" is not told who reported them."_s);
  who->setWordWrap(true);
  who->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::muted)));
  col->addWidget(who);
  if (one) {
    const QString body = textOf(academic::member(*message_, "body"));
    QLabel *quoted = plainLabel(body.isEmpty() ? u"(a photo or file)"_s : body);
    quoted->setObjectName(u"reportedMessage"_s);
    quoted->setWordWrap(true);
    // Caps the quote at four lines plus 16 pixels for the 8-pixel padding above and below: a line
    // spacing of 15 gives 76.
    quoted->setMaximumHeight(quoted->fontMetrics().lineSpacing() * 4 + 16);
    quoted->setStyleSheet(u"background: %1; border-radius: 8px; padding: 8px;"_s.arg(kvCss(Kv::brandTint)));
    col->addWidget(quoted);
  }
  reasons_ = new QButtonGroup(this);
  for (const ReportReason &r : reportReasons()) {
    auto *radio = new QRadioButton(r.label);
    radio->setObjectName(u"report-reason-"_s + r.key);
    radio->setAccessibleName(r.label);
    reasons_->addButton(radio);
    // Changing the choice fires this for both the radio switched off and the one switched on; only
    // the latter writes the reason.
    connect(radio, &QRadioButton::toggled, this, [this, key = r.key](bool on) {
      if (on) reason_ = key;
      sync();
    });
    col->addWidget(radio);
  }
  note_ = new QPlainTextEdit;
  note_->setObjectName(u"reportNote"_s);
  note_->setAccessibleName(u"Note for the principal"_s);
  note_->setPlaceholderText(u"Anything the principal should know (optional)"_s);
  note_->setTabChangesFocus(true);
  note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 3 + 16);
  col->addWidget(note_);
  QLabel *counter = plainLabel();
  counter->setAlignment(Qt::AlignRight);
  counter->setStyleSheet(u"color: %1; font-size: 11px;"_s.arg(kvCss(Kv::muted)));
  limitText(note_, counter, 1000);
  col->addWidget(counter);
  // block_ stays null when blocking is not offered, so later uses test it first.
  if (canBlock) {
    block_ = new QCheckBox(u"Also block "_s + name);
    block_->setObjectName(u"report-block"_s);
    block_->setAccessibleName(u"Also block "_s + name);
    col->addWidget(block_);
  }
  errorLine_ = plainLabel();
  errorLine_->setObjectName(u"reportError"_s);
  errorLine_->setWordWrap(true);
  errorLine_->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::danger)));
  errorLine_->hide();
  col->addWidget(errorLine_);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s);
  cancel->setObjectName(u"reportCancel"_s);
  connect(cancel, &QPushButton::clicked, this, [this] { finishWith(false); });
  buttons->addWidget(cancel);
  send_ = new QPushButton(u"Send report"_s);
  send_->setObjectName(u"report-send"_s);
  send_->setDefault(true);
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle, and sendReport handles its own errors.
  connect(send_, &QPushButton::clicked, this, [this] { (void)sendReport(); });
  buttons->addWidget(send_);
  col->addLayout(buttons);
  col->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inner);
  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  sync();
}

// Call this after any change to reason_, sending_ or error_; the widgets do not follow those
// fields by themselves.
void ReportSheet::sync() {
  send_->setEnabled(reason_.has_value() && !sending_);
  send_->setText(sending_ ? u"Sending..."_s : u"Send report"_s);
  errorLine_->setVisible(error_.has_value());
  errorLine_->setText(error_.value_or(QString()));
}

// Checks the radio rather than setting reason_, so the toggled handler does the rest. An unknown
// key changes nothing.
void ReportSheet::chooseReason(const QString &key) {
  if (auto *b = findChild<QRadioButton *>(u"report-reason-"_s + key)) b->setChecked(true);
}

void ReportSheet::setBlock(bool on) {
  if (block_) block_->setChecked(on);
}

QCoro::Task<void> ReportSheet::sendReport() {
  if (!reason_ || sending_) co_return;
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer<ReportSheet> self(this);
  // Set before the wait, so a second click returns at the guard above instead of sending twice.
  sending_ = true;
  error_.reset();
  sync();
  std::optional<QString> messageId;
  // Left empty when the whole chat is reported.
  if (message_) messageId = textOf(academic::member(*message_, "id"));
  const bool block = block_ && block_->isChecked();
  const QString note = note_->toPlainText();
  const QString reason = *reason_;
  std::optional<QString> problem;
  try {
    CommApi api(once(this, app->session->api.client));
    co_await api.reportConversation(id_, block, messageId, note, reason);
  } catch (const ApiError &e) {
    // A blank service message would show an empty error line, so it gets the general text.
    problem = e.message.trimmed().isEmpty() ? u"Could not send the report. Try again."_s : e.message;
  } catch (...) {
    problem = u"Could not send the report. Try again."_s;
  }
  // The sheet may be gone by the time the request ends; no member may be touched before this
  // check.
  if (!self) co_return;
  if (!problem) {
    // sending_ stays true on success, so the button is not enabled again while the sheet closes.
    finishWith(true);
    co_return;
  }
  sending_ = false;
  error_ = problem;
  sync();
}

// Gives true only when the report went through; Cancel, or a sheet destroyed while open, gives
// false. The result is read before the sheet is queued for deletion.
QCoro::Task<bool> showReportSheet(QWidget *context, QString conversationId, QString name, std::optional<Json> message,
                                  bool canBlock) {
  QPointer<ReportSheet> sheet(new ReportSheet(context->window(), conversationId, name, std::move(message), canBlock));
  co_await openAndWait(sheet);
  const bool sent = sheet && sheet->value() && sheet->value()->toBool();
  if (sheet) sheet->deleteLater();
  co_return sent;
}

} // namespace kavrel::messages
