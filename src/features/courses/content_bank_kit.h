#pragma once
// What the three bodies of the content bank screen share: the mode's title and intro line,
// the sentence of a failure, choices without repeats, the busy line and the amber notice.
#include "core/values/kv_rules.h"

#include <QString>
#include <exception>
#include <vector>

class QLabel;
class QWidget;

namespace kavrel::courses {

enum class ContentBankMode { syllabus, bank, library };

QString contentBankTitle(ContentBankMode mode);
QString contentBankIntro(ContentBankMode mode);

// A failed call as the bodies word it: whether it was the service's answer, and its status.
struct BankFailure {
  bool api = false;
  int status = 0;
  QString message;
};
// Reads the exception being handled (call inside a catch).
BankFailure currentFailure();
// 503: the bank is not on this server; another service answer: its message; else `fallback`.
QString bankMessage(const BankFailure &failure, const QString &fallback);
inline const QString kBankMissing = QStringLiteral("The shared syllabus bank isn't available on this server yet.");

// The choices with each id once, the first of each kept, in order.
std::vector<Choice> uniqueChoices(const std::vector<Choice> &choices);

// A spinner with the text under it.
QWidget *bankBusy(const QString &text, QWidget *parent = nullptr);
// A full-width amber notice with the warning sign before the text.
QWidget *bankWarn(const QString &text, QWidget *parent = nullptr);
// A place in a column whose control is drawn anew (a picker whose choices changed). Putting a
// widget there removes what it held; when that had the focus, the new one's first control takes it.
QWidget *newSlot(QWidget *parent);
void replaceInSlot(QWidget *slot, QWidget *w);

// The mode's intro line, muted.
QLabel *bankSubtitle(ContentBankMode mode, QWidget *parent = nullptr);

} // namespace kavrel::courses
