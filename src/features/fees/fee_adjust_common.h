#pragma once
// What the concession and refund screens share: the decision dialog with its optional note,
// and the small rules of refundable amounts, refund methods and class order.
#include "core/values/json.h"

#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QComboBox;
class QWidget;

namespace kavrel {
class ApiClient;
struct StudentRecord;
} // namespace kavrel

namespace kavrel::fees {

struct DecisionArgs {
  QString confirm;
  bool destructive = false;
  QString message;
  QString title;
  int noteMax = 500;
};

// Nothing when cancelled or dismissed; the note, trimmed (possibly empty), when confirmed.
// The dialog is named "decisionDialog", its note "decisionNote", its buttons "decisionCancel"
// and "decisionConfirm".
QCoro::Task<std::optional<QString>> askDecision(QWidget *context, DecisionArgs args);

// PATCHes {status, reason (only when the note is not empty)} to `path`; the reply, or nothing
// after a snack bar with the server's sentence ("Couldn't record the decision" for any other
// failure). Nothing, silently, when `context` closed meanwhile.
QCoro::Task<std::optional<Json>> recordDecision(QWidget *context, ApiClient &client, QString path, QString status,
                                                QString note);

// A choice of the adjustment screens, named for tests and readers.
QComboBox *adjustChoice(const QString &name, const QString &spoken, QWidget *parent);
// An editable student choice that finds by any part of "name · admission no.".
QComboBox *studentChoice(const QString &name, QWidget *parent);
void fillStudentChoice(QComboBox *choice, const std::vector<StudentRecord> &students);
QString capitalised(const QString &text);

// The text of a value; empty when it is missing or reads "null".
QString plainOf(const Json &row, const char *key);
// A number as is, a text read as a number, anything else 0.
double numberOf(const Json &value);

// Amount paid less what was refunded already.
double refundable(const Json &invoice);
std::vector<Json> refundableInvoices(const std::vector<Json> &invoices);

struct RefundMethod {
  QString value;
  QString label;
  QString referenceLabel;
  QString hint;
};
const std::vector<RefundMethod> &refundMethods();
// The method's label; an unknown value as itself, a missing one as the empty text.
QString refundMethodLabel(const Json &method);
const RefundMethod &refundMethodOf(const QString &value);
QString refundDecisionToast(const Json &reply);

// Classes by whole-number `level`, then by `name`.
std::vector<Json> byLevel(std::vector<Json> classes);

} // namespace kavrel::fees
