#pragma once
// A text field whose record keeps at most so many characters. The field never cuts what is
// typed or pasted: past the limit it keeps the text whole, shows how far over it is in red at
// its edge, and says the sentence in its tooltip and to screen readers; a form asks
// `lengthProblem` before it sends and refuses with that sentence. A write through
// `once(form, …)` that carries such text is refused so as well, and a dialog holding such a
// field does not close on its accept: it stays open with the text and says why. A search box's
// limit is its own: it marks the box and never holds back a form.
#include <QByteArray>
#include <QString>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kavrel {

// `label` opens the sentence ("Name can be at most 120 characters"); without one the sentence
// reads "This field can be at most …".
void limitLength(QLineEdit *field, int max, const QString &label = {});
void limitLength(QPlainTextEdit *field, int max, const QString &label = {});
void limitSearchLength(QLineEdit *field, int max);

// The field's limit, 0 for none.
int lengthLimit(const QWidget *field);
// The sentence when the field holds more than its limit, else nothing (also for a field
// without a limit).
std::optional<QString> lengthProblem(const QWidget *field);
// The first such sentence among `form`'s fields, in the order they were made. A field in a
// window of its own that is closed (a dialog left behind) is not the form's any more.
std::optional<QString> firstLengthProblem(const QWidget *form);
// The same among the fields whose text the write's `body` carries.
std::optional<QString> lengthProblemSent(const QWidget *form, const QByteArray &body);
// The sentence itself, for text kept outside a field (a table's cell): "<label> can be at most
// <max> characters (<typed> typed)".
QString lengthSentence(const QString &label, int max, qsizetype typed);

} // namespace kavrel
