#pragma once
// What the exam screens share: the session's facade, opening a page with a call-back when it
// closes, and the text of a failure.
#include "core/academic/school_hours.h"
#include "core/values/json.h"
#include "features/common/confirm_dialog.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace kavrel {
class ErpApi;
class KavrelApi;
}

namespace kavrel::exams {

// The signed-in session's services, or null outside a session.
KavrelApi *examsApi(const QWidget *w);
// Whether the signed-in role is the principal's (the date sheet's marked papers are theirs).
bool signedInAsPrincipal(const QWidget *w);
// The same for a read, which fails with "Not signed in." outside a session.
KavrelApi &examsReadApi(const QWidget *w);
// Pushes `page`; `closed` runs once the page is gone.
void openExamPage(QWidget *from, QWidget *page, std::function<void()> closed = {});
// Leaves the page holding `w`.
void closeExamPage(QWidget *w);
QString failureText(const std::exception &e);
// Asks `ask`; on yes makes the delete through the screen's write key. True once it went through
// while the screen lives; a failure is said in a snack as "Could not delete: " and its text.
QCoro::Task<bool> confirmedDelete(QWidget *screen, ConfirmArgs ask, std::function<QCoro::Task<Json>(ErpApi &)> write);
// A service error's own message; any other failure's text.
QString serviceMessage(const std::exception &e);
// What a datesheet editor reads: the exam's papers, the subjects they may take (the papers' own
// kept) and the cap on papers from the class's subjects, as "papers", "subjects" and "cap".
QCoro::Task<Json> readDatesheet(KavrelApi &api, Json exam);

// A word-wrapped plain-text label with an optional style sheet.
QLabel *examText(const QString &text, QWidget *parent = nullptr, const QString &css = {});
// A small grey caption above a field; the caption is the field's buddy.
QWidget *examField(const QString &label, QWidget *field, QWidget *parent = nullptr);
// The filled button of the bar under a page, named `name`, after `lead` (a count, say) where
// given, which takes the rest of the width.
QPushButton *barButton(QWidget *bar, const QString &text, const QString &name, QWidget *lead = nullptr);
// A busy bar centred in `box`, heard by its name.
void addSpinner(QLayout *box, const QString &accessibleName);
// Takes every item out of the layout; its widgets go later.
void clearBox(QLayout *box);

// The school's hours, read at most once per screen: the kept hours (or the default) until
// the read lands, then what it gave.
struct SchoolHoursOnce {
  SchoolHours hours = initial();
  std::optional<SchoolHours> read;
  // `owner` holds this; nothing is touched once it is gone.
  QCoro::Task<SchoolHours> get(QWidget *owner);
  static SchoolHours initial();
};

} // namespace kavrel::exams
