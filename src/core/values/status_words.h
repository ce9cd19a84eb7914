#pragma once
// The words a screen shows for a server code: "upi" -> "UPI", "bonafide" -> "Bonafide",
// "pending" -> "Pending". A code the table does not know is shown in title case, never raw.
#include <QString>

namespace kavrel {

// "" for an empty code; "art_teacher" and "art teacher" -> "Art Teacher"; "semester 5" ->
// "Semester 5"; letters after the first of each word keep their case ("eLearning" stays).
QString statusWords(const QString &code);
// Each word of the text with its first letter capitalised; "_" becomes a blank.
QString titleCase(const QString &text);

} // namespace kavrel
