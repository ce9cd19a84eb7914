#pragma once
// The words a screen shows for a server code: "upi" -> "UPI", "bonafide" -> "Bonafide",
// "pending" -> "Pending". A code the table does not know is shown in title case, never raw.
#include "core/values/kv_rules.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kavrel {

// "" for an empty code; "art_teacher" and "art teacher" -> "Art Teacher"; "semester 5" ->
// "Semester 5"; letters after the first of each word keep their case ("eLearning" stays).
QString statusWords(const QString &code);
// Each word of the text with its first letter capitalised; "_" becomes a blank.
QString titleCase(const QString &text);
// A server text as a cell or a line shows it: a bare code ("premium", "in_person") in its words,
// any other text (a name, an email, a sentence) unchanged.
QString shownCode(const QString &text);
// Codes as the choices of a drop-down: each keeps its code and is labelled with its words.
std::vector<Choice> codeChoices(const QStringList &codes);

} // namespace kavrel
