#include "features/fees/fee_adjust_common.h"

#include "core/finance/money_text.h"
#include "core/net/api_client.h"
#include "core/values/models.h"
#include "features/common/snack.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel::fees {

namespace {

// Built outside the coroutine: g++ 12 mishandles lambdas inside coroutines.
QDialog *buildDecision(QWidget *context, const DecisionArgs &args) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"decisionDialog"_s);
  dialog->setWindowTitle(args.title);
  dialog->setAccessibleName(args.title);
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 14);
  box->setSpacing(10);
  auto *title = new QLabel(args.title, dialog);
  title->setTextFormat(Qt::PlainText);
  title->setFont(kvFont(17, 700));
  title->setWordWrap(true);
  box->addWidget(title);
  auto *message = new QLabel(args.message, dialog);
  message->setObjectName(u"decisionMessage"_s);
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  message->setMinimumWidth(300);
  setTextColor(message, Kv::muted);
  box->addWidget(message);
  auto *caption = new QLabel(u"Note (optional)"_s, dialog);
  box->addWidget(caption);
  auto *note = new QLineEdit(dialog);
  note->setObjectName(u"decisionNote"_s);
  note->setAccessibleName(u"Note (optional)"_s);
  note->setMaxLength(std::max(1, args.noteMax));
  caption->setBuddy(note);
  box->addWidget(note);
  auto *count = new QLabel(u"0/"_s + QString::number(args.noteMax), dialog);
  count->setObjectName(u"decisionCount"_s);
  count->setAlignment(Qt::AlignRight);
  setTextColor(count, Kv::muted);
  box->addWidget(count);
  QObject::connect(note, &QLineEdit::textChanged, count, [count, max = args.noteMax](const QString &t) {
    count->setText(QString::number(t.size()) + u'/' + QString::number(max));
  });
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  cancel->setObjectName(u"decisionCancel"_s);
  cancel->setProperty("kind", u"text"_s);
  auto *ok = new QPushButton(args.confirm, dialog);
  ok->setObjectName(u"decisionConfirm"_s);
  ok->setProperty("kind", args.destructive ? u"danger"_s : u"filled"_s);
  if (args.destructive)
    ok->setStyleSheet(u"QPushButton { background: %1; color: white; border-radius: 10px; padding: 8px 16px; }"_s.arg(
        kvCss(Kv::danger)));
  ok->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(ok);
  box->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  note->setFocus();
  return dialog;
}

} // namespace

QCoro::Task<std::optional<QString>> askDecision(QWidget *context, DecisionArgs args) {
  QPointer<QDialog> dialog = buildDecision(context, args);
  const int result = co_await openAndWait(dialog);
  std::optional<QString> out;
  if (dialog && result == QDialog::Accepted) out = dialog->findChild<QLineEdit *>(u"decisionNote"_s)->text().trimmed();
  if (dialog) dialog->deleteLater();
  co_return out;
}

QCoro::Task<std::optional<Json>> recordDecision(QWidget *context, ApiClient &client, QString path, QString status,
                                                QString note) {
  QPointer<QWidget> self(context);
  Json body{{"status", ss(status)}};
  if (!note.isEmpty()) body["reason"] = ss(note);
  std::optional<QString> failure;
  Json reply;
  try {
    reply = co_await once(context, client).patch(path, body);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Couldn't record the decision"_s;
  }
  if (!self) co_return std::nullopt;
  if (failure) {
    showSnack(self, *failure);
    co_return std::nullopt;
  }
  co_return reply;
}

QComboBox *adjustChoice(const QString &name, const QString &spoken, QWidget *parent) {
  auto *c = new QComboBox(parent);
  c->setObjectName(name);
  c->setAccessibleName(spoken);
  c->setToolTip(spoken);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(10);
  return c;
}

QComboBox *studentChoice(const QString &name, QWidget *parent) {
  QComboBox *c = adjustChoice(name, u"Student"_s, parent);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->completer()->setFilterMode(Qt::MatchContains);
  c->completer()->setCompletionMode(QCompleter::PopupCompletion);
  c->lineEdit()->setPlaceholderText(u"Type a name or admission no."_s);
  return c;
}

void fillStudentChoice(QComboBox *choice, const std::vector<StudentRecord> &students) {
  const QString kept = choice->currentData().toString();
  choice->clear();
  for (const StudentRecord &st : students) choice->addItem(st.name() + u" · "_s + st.admissionNo, st.id);
  choice->setCurrentIndex(kept.isEmpty() ? -1 : choice->findData(kept));
  if (choice->currentIndex() < 0) choice->setEditText(QString());
}

QString capitalised(const QString &text) { return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1); }

QString plainOf(const Json &row, const char *key) {
  if (!row.is_object() || !row.contains(key) || row.at(key).is_null()) return {};
  const QString t = textOf(row.at(key));
  return t == u"null" ? QString() : t;
}

double numberOf(const Json &value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return readNumber(value).value_or(0);
  return 0;
}

double refundable(const Json &invoice) {
  if (!invoice.is_object()) return 0;
  return roundPaise(numberOf(invoice.value("amount_paid", Json())) - numberOf(invoice.value("refunded", Json())));
}

std::vector<Json> refundableInvoices(const std::vector<Json> &invoices) {
  std::vector<Json> out;
  for (const Json &i : invoices)
    if (refundable(i) > 0) out.push_back(i);
  return out;
}

const std::vector<RefundMethod> &refundMethods() {
  static const std::vector<RefundMethod> methods{
      {u"bank"_s, u"Bank transfer"_s, u"UTR / NEFT reference"_s, u"e.g. SBIN226041512345"_s},
      {u"cash"_s, u"Cash"_s, u"Voucher no."_s, u"e.g. CV-0142"_s},
      {u"cheque"_s, u"Cheque"_s, u"Cheque no."_s, u"6 digits, e.g. 004512"_s},
      {u"upi"_s, u"UPI"_s, u"UPI transaction ID"_s, u"12-digit UPI reference, e.g. 432118765432"_s}};
  return methods;
}

QString refundMethodLabel(const Json &method) {
  if (method.is_null()) return {};
  const QString v = textOf(method);
  for (const RefundMethod &m : refundMethods())
    if (m.value == v) return m.label;
  return v;
}

const RefundMethod &refundMethodOf(const QString &value) {
  for (const RefundMethod &m : refundMethods())
    if (m.value == value) return m;
  return refundMethods().front();
}

QString refundDecisionToast(const Json &reply) {
  QString name = plainOf(reply, "student_name");
  if (name.isEmpty()) name = u"the student"_s;
  const QString status = plainOf(reply, "status");
  if (status != u"paid") return u"Refund for "_s + name + u": "_s + status;
  const QString number = plainOf(reply, "refund_no");
  return u"Refund"_s + (number.isEmpty() ? QString() : u" "_s + number) + u" paid: "_s +
         inrExact(numberOf(reply.value("amount", Json()))) + u" to "_s + name;
}

std::vector<Json> byLevel(std::vector<Json> classes) {
  auto level = [](const Json &c) -> qint64 {
    const Json v = c.is_object() ? c.value("level", Json()) : Json();
    if (v.is_number()) return wholeNumber(v.get<double>()).value_or(0);
    if (v.is_string()) {
      bool ok = false;
      const qint64 n = textOf(v).trimmed().toLongLong(&ok);
      return ok ? n : 0;
    }
    return 0;
  };
  std::stable_sort(classes.begin(), classes.end(), [&](const Json &a, const Json &b) {
    const qint64 la = level(a), lb = level(b);
    if (la != lb) return la < lb;
    return plainOf(a, "name") < plainOf(b, "name");
  });
  return classes;
}

} // namespace kavrel::fees
