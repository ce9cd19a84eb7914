/*
 * Fills the empty fields of a form with plausible values and tells the form's listeners, so that
 * its main button sends a real write. fillFields walks the widgets, gathers the words around a
 * text line with hintsOf, has fieldKind turn them into a kind and typedValue turn the kind into
 * text the line accepts. Day fields go through their own picker, which AnsweredPickers makes
 * answer without a user. Fields that already hold a value are left as they opened. Dates and years
 * come from Clock::today, so they follow the application's clock.
 */
#include "form_fill.h"

#include "atlas_checks.h"
#include "core/values/clock.h"
#include "features/common/date_control.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QHash>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace kavrel::atlas {

using namespace Qt::StringLiterals;

namespace {

// Each pattern compiled once: a page has many fields, and each is asked of many patterns.
bool has(const QString &hints, const char16_t *pattern) {
  // The key is the pattern's address, not its text, so callers must pass string literals. A buffer
  // reused for another pattern would be answered with the expression compiled first.
  static QHash<const char16_t *, QRegularExpression> compiled;
  auto it = compiled.find(pattern);
  if (it == compiled.end())
    it = compiled.insert(pattern, QRegularExpression(QString::fromUtf16(pattern), QRegularExpression::CaseInsensitiveOption));
  return it->match(hints).hasMatch();
}

// The day a text field of dates is given, written as its placeholder shows.
QString typedDay(const QString &hints) {
  // On 5 March 2027 this gives 05/03/2027, 05-03-2027 or, when the placeholder shows neither form,
  // 2027-03-05.
  const QDate today = Clock::today();
  if (has(hints, u"dd/mm/yyyy")) return today.toString(u"dd/MM/yyyy"_s);
  if (has(hints, u"dd-mm-yyyy")) return today.toString(u"dd-MM-yyyy"_s);
  return today.toString(Qt::ISODate);
}

// What the kind reads as before a validator has its say.
QString plainValue(FieldKind kind, const QString &hints, int serial) {
  switch (kind) {
  case FieldKind::personName: return u"Asha Verma"_s;
  case FieldKind::userName: return u"asha.verma"_s + QString::number(serial);
  case FieldKind::email: return u"walk."_s + QString::number(serial) + u"@example.com"_s;
  case FieldKind::phone: return u"9876543210"_s;
  case FieldKind::pinCode: return u"560001"_s;
  case FieldKind::aadhaar: return u"234567890124"_s;
  case FieldKind::pan: return u"ABCDE1234F"_s;
  case FieldKind::ifsc: return u"SBIN0001234"_s;
  case FieldKind::url: return u"https://example.com/walk"_s;
  case FieldKind::password: return u"Walk#2027pass"_s;
  case FieldKind::time: return u"09:30"_s;
  case FieldKind::date: return typedDay(hints);
  case FieldKind::year: {
    // An academic year is written with its second half in two digits: 2026 gives "2026-27" and
    // 2008 gives "2008-09", where the padding supplies the zero.
    const int year = Clock::today().year();
    return has(hints, u"academic|session") ? QString::number(year) + u"-"_s + QString::number((year + 1) % 100).rightJustified(2, u'0')
                                            : QString::number(year);
  }
  case FieldKind::money: return u"1000"_s;
  case FieldKind::number: return u"10"_s;
  case FieldKind::text: break;
  }
  // The value for plain text, and the one a kind without a case of its own would get.
  return u"Walk check"_s;
}

// Answers whether the line would take `text` as finished input, without touching the line, so
// typedValue can try several values and no signal reaches the form.
bool accepts(const QLineEdit *line, const QString &text) {
  if (text.size() > line->maxLength()) return false;
  if (const QValidator *v = line->validator()) {
    // validate() takes its text and cursor by reference and may change them, hence the copy.
    // Intermediate is refused as well, since a half-typed value would not pass when the form is
    // sent.
    QString copy = text;
    int at = 0;
    if (v->validate(copy, at) != QValidator::Acceptable) return false;
  }
  if (!line->inputMask().isEmpty()) {
    // The mask is tried on a separate line edit, because setting the text of the real one would
    // alter the form. Length and validator were already checked above, so the probe carries the
    // mask alone.
    QLineEdit probe;
    probe.setInputMask(line->inputMask());
    probe.setText(text);
    return probe.hasAcceptableInput();
  }
  return true;
}

// A number validator's own range, the wanted value held inside it.
std::optional<QString> inRange(const QLineEdit *line, double wanted) {
  // Both ends are widened to 64 bits so that they share a type with the wanted number. A wanted 10
  // in a field for 1 to 5 becomes "5". std::clamp requires that the bottom is not above the top.
  if (const auto *whole = qobject_cast<const QIntValidator *>(line->validator()))
    return QString::number(std::clamp(qint64(wanted), qint64(whole->bottom()), qint64(whole->top())));
  // Written without decimals, so the result is a whole number even where the validator allows
  // fractions.
  if (const auto *real = qobject_cast<const QDoubleValidator *>(line->validator()))
    return QString::number(std::clamp(wanted, real->bottom(), real->top()), 'f', 0);
  // Without a number validator there is no range to hold to, and the caller keeps its value.
  return std::nullopt;
}

// Text typed into a search or filter would narrow what the page lists and is no part of what the
// form sends, so such fields are skipped.
bool searching(const QString &hints) { return has(hints, u"search|filter|\\bfind\\b"); }

// The caption, placeholder and names a field is known by; `captions` holds the labels' buddies.
QString hintsOf(const QWidget *field, const QHash<const QWidget *, QString> &captions) {
  // The caption of a FieldLabel wrapped directly around the field comes first; a label's buddy
  // link is used when there is no such holder.
  QString caption;
  if (const auto *holder = qobject_cast<const FieldLabel *>(field->parentWidget()); holder && holder->child() == field)
    caption = holder->caption();
  else caption = captions.value(field);
  QStringList out{caption, field->accessibleName(), field->objectName(), field->toolTip()};
  if (const auto *line = qobject_cast<const QLineEdit *>(field)) out << line->placeholderText();
  if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field)) out << plain->placeholderText();
  if (const auto *rich = qobject_cast<const QTextEdit *>(field)) out << rich->placeholderText();
  // Empty entries go before the join. The separator is no word character, so the \b patterns still
  // see word edges where two hints meet.
  out.removeAll(QString());
  return out.join(u" · "_s);
}

// Widgets in another window, such as a child dialog, are refused even though findChildren lists
// them below `root`.
bool writable(const QWidget *w, const QWidget *root) {
  return w->isVisibleTo(root) && w->window() == root->window() && w->isEnabled();
}

// A day field with no day gets the day its picker opens on, picked as a user picks it.
bool pickDay(DateControl *date) {
  // Has to outlive the wait: the pick may finish during it, and the hooks are restored when this
  // goes out of scope.
  const AnsweredPickers answered;
  // Events run during the wait and may delete the field, so it is held by a guarded pointer and
  // tested before its value is read.
  QPointer<DateControl> held(date);
  auto picking = date->pick();
  (void)QTest::qWaitFor([&] { return picking.isReady(); }, 2'000);
  // Success is judged by the day the field now holds, so a pick that timed out or left the field
  // without a day counts as not filled.
  return held && held->value().isValid();
}

} // namespace

// Keeps the hooks found and puts its own in their place. The hooks are shared, so overlapping
// instances must end in reverse order; otherwise one would put back the answers of another that is
// already gone.
AnsweredPickers::AnsweredPickers() {
  DatePickHooks &hooks = datePickHooksForTest();
  date_ = hooks.date;
  time_ = hooks.time;
  hooks.date = [](const DatePickArgs &asked) -> std::optional<QDate> { return asked.initial; };
  // A field with no time yet opens on an invalid QTime, and 09:30 stands in so that the answer is
  // usable.
  hooks.time = [](QTime initial) -> std::optional<QTime> { return initial.isValid() ? initial : QTime(9, 30); };
}

AnsweredPickers::~AnsweredPickers() {
  DatePickHooks &hooks = datePickHooksForTest();
  hooks.date = date_;
  hooks.time = time_;
}

// "Select…", "Select..." and blanks alone are empty, while "Class 5" is a value. A real value that
// ends in an ellipsis would be taken for a prompt.
bool tapFieldEmpty(const QString &text) {
  const QString shown = text.trimmed();
  return shown.isEmpty() || shown.endsWith(u"…"_s) || shown.endsWith(u"..."_s);
}

// The first match wins, so the order of the tests is part of the rule. Narrow kinds stand before
// broad ones: "Phone number" must be caught as a phone before "number" is tried, and "User name"
// before the test for a person's name.
FieldKind fieldKind(const QLineEdit *line, const QString &hints) {
  if (line->echoMode() == QLineEdit::Password || line->echoMode() == QLineEdit::PasswordEchoOnEdit || has(hints, u"password"))
    return FieldKind::password;
  if (has(hints, u"e-?mail|\\bmail\\b")) return FieldKind::email;
  if (has(hints, u"\\burl\\b|link|website|https?:")) return FieldKind::url;
  // The lookahead keeps "Contact person" and "Contact name" out, so they can reach the person's
  // name test further down.
  if (has(hints, u"phone|mobile|contact(?! ?(person|name))|whats ?app|\\btel\\b|\\bcell\\b")) return FieldKind::phone;
  if (has(hints, u"aadhaa?r")) return FieldKind::aadhaar;
  if (has(hints, u"\\bpan\\b")) return FieldKind::pan;
  if (has(hints, u"ifsc")) return FieldKind::ifsc;
  if (has(hints, u"pin ?code|\\bpin\\b|postal|\\bzip\\b")) return FieldKind::pinCode;
  if (has(hints, u"hh:mm|\\btime\\b|\\bstarts? at\\b|\\bends? at\\b")) return FieldKind::time;
  if (has(hints, u"yyyy|dd/mm|\\bdate\\b|\\bdob\\b|birth")) return FieldKind::date;
  if (has(hints, u"user ?name|\\blogin\\b")) return FieldKind::userName;
  if (has(hints, u"\\byear\\b")) return FieldKind::year;
  if (has(hints, u"amount|\\bfees?\\b|price|cost|salary|rupee|₹|\\bfine\\b|budget|deposit|charge|allowance|deduction|\\bpay\\b"))
    return FieldKind::money;
  // A number validator decides here even when the words say nothing, but only after the kinds
  // above: a phone line with such a validator is still read as a phone.
  if (qobject_cast<const QIntValidator *>(line->validator()) || qobject_cast<const QDoubleValidator *>(line->validator()) ||
      has(hints, u"marks?\\b|\\bmax|\\bmin|\\bpass\\b|score|number|\\bno\\b|count|qty|quantity|capacity|seats|percent|%|"
                 "\\bage\\b|days|hours|minutes|duration|periods|credits|weight|height|\\b(cm|kg|km)\\b|distance|\\broll|rank|limit|strength|sequence"))
    return FieldKind::number;
  // a person's name, not a thing's
  if (has(hints, u"name|father|mother|guardian|parent|nominee|contact person") &&
      !has(hints, u"file|school|class|section|subject|course|exam|route|book|title|company|bank|category|head|event|"
                  "group|house|item|vendor|plan|template|programme|batch|department|designation|account|device|room"))
    return FieldKind::personName;
  // Also where a thing's name ends up: "Company name" matches "name" but is turned away by the
  // list of things.
  return FieldKind::text;
}

QString typedValue(const QLineEdit *line, FieldKind kind, int serial) {
  // The placeholder alone is passed on, since it shows the format wanted for a date or year. The
  // caption has already done its work in choosing the kind.
  const QString hints = line->placeholderText();
  QString wanted = plainValue(kind, hints, serial);
  if (kind == FieldKind::money || kind == FieldKind::number || kind == FieldKind::year)
    if (const std::optional<QString> held = inRange(line, wanted.toDouble())) wanted = *held;
  // words are cut to what the field holds, as typing stops there
  if (kind == FieldKind::text || kind == FieldKind::personName) wanted = wanted.left(line->maxLength()).trimmed();
  // The usual way out. A line captioned "Phone" but validated for 1 to 100 refuses the ten digits
  // here, and the loop below then settles on the number "10".
  if (accepts(line, wanted)) return wanted;
  // what the validator or mask asks for is not the kind its caption suggests: the first of the
  // other kinds' values it accepts
  for (FieldKind other : {FieldKind::number, FieldKind::phone, FieldKind::pinCode, FieldKind::aadhaar, FieldKind::money,
                          FieldKind::year, FieldKind::time, FieldKind::date, FieldKind::pan, FieldKind::ifsc,
                          FieldKind::personName, FieldKind::email, FieldKind::text})
    if (const QString value = plainValue(other, hints, serial); accepts(line, value)) return value;
  // Nothing was accepted, so the first choice is returned, cut to length but with at least one
  // character. The caller therefore cannot assume that the result passes the line's validator.
  return wanted.left(std::max(1, line->maxLength()));
}

int fillFields(QWidget *root) {
  // Kept across calls, so forms filled one after another get different values: "asha.verma1" in
  // one and "asha.verma2" in the next. It rises for each line typed into, whatever its kind, so
  // the numbers may have gaps.
  static int serial = 0;
  int filled = 0;
  const QPointer<QWidget> alive(root);
  // Gathered once before the walk, so that a field's caption is a lookup and not another search.
  // Hidden labels are left out, as they may belong to another state of the form.
  QHash<const QWidget *, QString> captions;
  for (const QLabel *label : root->findChildren<QLabel *>())
    if (label->buddy() && label->isVisibleTo(root)) captions.insert(label->buddy(), label->text());
  for (const QPointer<QWidget> w : root->findChildren<QWidget *>()) {
    // Filling a field runs the form's own handlers, which may delete `root`; the walk must stop
    // before writable reads it.
    if (!alive) break;
    if (!w || !writable(w, root)) continue;
    if (auto *line = qobject_cast<QLineEdit *>(w.data())) {
      // Text already there is the form's own starting value and is kept.
      if (line->isReadOnly() || !line->text().isEmpty()) continue;
      // the line of a drop-down or a number field is theirs
      if (qobject_cast<QComboBox *>(line->parentWidget()) || qobject_cast<QAbstractSpinBox *>(line->parentWidget())) continue;
      const QString hints = hintsOf(line, captions);
      if (searching(hints)) continue;
      const QString value = typedValue(line, fieldKind(line, hints), ++serial);
      // setText emits textChanged but not textEdited, which Qt keeps for the user's typing. The
      // two signals sent below reach the handlers that listen for edits or for leaving the field.
      line->setText(value);
      if (line) Q_EMIT line->textEdited(value);
      if (line) Q_EMIT line->editingFinished();
      ++filled;
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w.data())) {
      if (plain->isReadOnly() || !plain->toPlainText().isEmpty() || searching(hintsOf(plain, captions))) continue;
      plain->setPlainText(u"Walk check: a few words, as a user writes them."_s);
      ++filled;
    } else if (auto *rich = qobject_cast<QTextEdit *>(w.data())) {
      if (rich->isReadOnly() || !rich->toPlainText().isEmpty() || searching(hintsOf(rich, captions))) continue;
      rich->setPlainText(u"Walk check: a few words, as a user writes them."_s);
      ++filled;
    } else if (auto *spin = qobject_cast<QSpinBox *>(w.data())) {
      // left at its least value, with nothing said for it or a none of zero: a number the user picks
      if (spin->isReadOnly() || spin->value() != spin->minimum() || (spin->specialValueText().isEmpty() && spin->minimum() > 0)) continue;
      // Ten is held inside the range: a box for 0 to 5 gets 5. One that starts at 1 with no
      // special text never comes here, as its least value already counts as an answer.
      spin->setValue(std::clamp(10, spin->minimum(), spin->maximum()));
      // Adds one only if the value moved; a box whose range allows nothing but its minimum stays
      // uncounted.
      filled += spin->value() != spin->minimum();
    } else if (auto *real = qobject_cast<QDoubleSpinBox *>(w.data())) {
      // The same rule as for whole numbers: read-only, already changed, or resting on a positive
      // minimum with no special text means the box is left alone.
      if (real->isReadOnly() || real->value() != real->minimum() || (real->specialValueText().isEmpty() && real->minimum() > 0)) continue;
      real->setValue(std::clamp(10.0, real->minimum(), real->maximum()));
      filled += real->value() != real->minimum();
    } else if (auto *date = qobject_cast<DateControl *>(w.data())) {
      // A day already chosen stays, and without an enabled face there is nothing a user could
      // press to open the picker.
      if (date->value().isValid() || !date->face() || !date->face()->isEnabled()) continue;
      // The bool adds one or nothing, and pickDay may take up to two seconds for a picker that
      // does not answer.
      filled += pickDay(date);
    }
  }
  return filled;
}

} // namespace kavrel::atlas
