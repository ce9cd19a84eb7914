#pragma once
// What the atlas types into a form before pressing its main button: every empty field it can
// write into gets a value of its kind, as a user fills the form in, so the write goes out as the
// screen sends it and not as its empty state.

#include "features/common/date_pick.h"

#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace kavrel::atlas {

// The kinds of value a field is read as, from its validator, input mask, echo mode, caption,
// placeholder and names.
enum class FieldKind { personName, userName, email, phone, pinCode, aadhaar, pan, ifsc, url, password, time, date, year, money, number, text };

// The kind a line field asks for; `hints` are its caption, placeholder and names, in any case.
FieldKind fieldKind(const QLineEdit *line, const QString &hints);
// What a user types for `kind` into `line`: a value its validator and mask accept where one of
// the kind's does, inside a number validator's range. `serial` keeps e-mails and user names
// apart between forms.
QString typedValue(const QLineEdit *line, FieldKind kind, int serial);

// While it lives, the date and time pickers answer at once as a user picks: the day they open on
// (inside their range) and the time they open on, or half past nine.
class AnsweredPickers {
public:
  AnsweredPickers();
  ~AnsweredPickers();
  AnsweredPickers(const AnsweredPickers &) = delete;
  AnsweredPickers &operator=(const AnsweredPickers &) = delete;

private:
  std::function<std::optional<QDate>(const DatePickArgs &)> date_;
  std::function<std::optional<QTime>(QTime)> time_;
};

// Whether a tap field (the kit's field that opens a picker or a sheet) shows no value yet:
// empty, or a prompt ending in "…" ("Select…").
bool tapFieldEmpty(const QString &text);

// Types a value into each empty, shown, enabled and writable field of `root` that is not a
// search or filter: line and text fields, a number field left at its least value, and a day
// field with no day (picked as the picker would). How many fields it filled.
int fillFields(QWidget *root);

} // namespace kavrel::atlas
