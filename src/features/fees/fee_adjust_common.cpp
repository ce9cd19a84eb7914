/*
 * Asks for a decision, sends it to the service, and holds the shared rules on refundable amounts,
 * refund methods and class order. A decision takes two steps: askDecision yields the note or
 * nothing, and recordDecision sends that note with the new status. The money rules read loose JSON
 * rows through plainOf and numberOf, so a missing or null field becomes an empty text or 0 instead
 * of an exception. The refund method table is the one source for labels, captions and the fallback
 * method.
 */
#include "features/fees/fee_adjust_common.h"

#include "core/finance/money_text.h"
#include "core/net/api_client.h"
#include "core/values/models.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "features/fees/fee_widgets.h"
#include "features/fees/note_dialog.h"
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

QCoro::Task<std::optional<QString>> askDecision(QWidget *context, DecisionArgs args) {
  NoteDialogArgs note{.title = args.title,
                      .message = args.message,
                      .confirm = args.confirm,
                      .fieldLabel = u"Note (optional)"_s,
                      .maxLength = args.noteMax,
                      .danger = args.destructive,
                      .spacing = 10,
                      .names = {.dialog = u"decisionDialog"_s,
                                .message = u"decisionMessage"_s,
                                .field = u"decisionNote"_s,
                                .counter = u"decisionCount"_s,
                                .cancel = u"decisionCancel"_s,
                                .confirm = u"decisionConfirm"_s}};
  auto asking = askNote(context, std::move(note)); // named: GCC 12 destroys a temporary in a co_await twice
  const std::optional<NoteAnswer> answer = co_await std::move(asking);
  // No answer and an empty answer differ: nullopt means the decision is off, an empty text means
  // it was confirmed without a note.
  if (!answer) co_return std::nullopt;
  co_return answer->text;
}

QCoro::Task<std::optional<Json>> recordDecision(QWidget *context, ApiClient &client, QString path, QString status,
                                                QString note) {
  // The widget can be deleted while the request is under way; the pointer is null then, and it is
  // checked after the await, before a snack bar is shown on it.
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
  QComboBox *c = choiceBox(name, spoken, parent);
  c->setToolTip(plainToolTip(spoken));
  c->setMinimumContentsLength(10);
  return c;
}

QComboBox *studentChoice(const QString &name, QWidget *parent) {
  QComboBox *c = adjustChoice(name, u"Student"_s, parent);
  // Making the box editable is what creates the line edit and its completer, so it comes before
  // the calls on either; without it both pointers are null.
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->completer()->setFilterMode(Qt::MatchContains);
  // Inline completion can only extend the end of the typed text, so a match in the middle needs
  // the popup.
  c->completer()->setCompletionMode(QCompleter::PopupCompletion);
  c->lineEdit()->setPlaceholderText(u"Type a name or admission no."_s);
  return c;
}

void fillStudentChoice(QComboBox *choice, const std::vector<StudentRecord> &students) {
  // Clearing loses the selection, so the chosen id is kept and looked up again in the new list.
  // Adding to an empty box can select its first row, hence the explicit -1 below when nothing was
  // chosen; a student no longer listed also gives -1.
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

// Paid 5000 with 1200 refunded gives 3800. The difference is rounded because 0.3 - 0.1 in doubles
// falls just under 0.2, and refundProblem would then refuse an entry of 0.2.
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

// Falls back to the first entry, bank, for an unknown or empty value, so the table's order matters
// here. The reference stays valid, as the table is a static built once.
const RefundMethod &refundMethodOf(const QString &value) {
  for (const RefundMethod &m : refundMethods())
    if (m.value == value) return m;
  return refundMethods().front();
}

QString refundDecisionToast(const Json &reply) {
  QString name = plainOf(reply, "student_name");
  if (name.isEmpty()) name = u"the student"_s;
  const QString status = plainOf(reply, "status");
  // A status of "paid" can only have been read from an object, so reply.value below is not reached
  // with another kind of JSON.
  if (status != u"paid") return u"Refund for "_s + name + u": "_s + status;
  const QString number = plainOf(reply, "refund_no");
  return u"Refund"_s + (number.isEmpty() ? QString() : u" "_s + number) + u" paid: "_s +
         inrExact(numberOf(reply.value("amount", Json()))) + u" to "_s + name;
}

std::vector<Json> byLevel(std::vector<Json> classes) {
  // A level sent as text counts as its number, so "10" sorts after "9"; text that is no whole
  // number, such as "XI", counts as 0 and sorts before level 1.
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
