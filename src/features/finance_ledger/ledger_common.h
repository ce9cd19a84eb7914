#pragma once
// The books' kit: value reading, rupee and date texts, financial-year arithmetic, query
// building, the account list and its choices, the loading base of every ledger screen and
// the small controls the ledger screens share.
#include "core/net/api_client.h"
#include "core/values/json.h"
#include "core/values/kv.h"
#include "core/values/kv_rules.h"
#include "features/common/date_control.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_screen.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class BottomSheet;
class KvPicker;
} // namespace kavrel

namespace kavrel::finance_ledger {

using namespace Qt::StringLiterals;

// ---- reading values ---------------------------------------------------------------------

// Any value as text: null is empty, a real keeps its ".0", true is "true".
QString s(const Json &v);
// A member of an object as text ("" when missing).
QString s(const Json &row, const char *key);
// Any value as a number: numbers unchanged, text read as an integer (or 0x hex), then as a
// real ("NaN" and "Infinity" included); anything else is 0.
double n(const Json &v);
double n(const Json &row, const char *key);
// The objects of a list, in order; anything that is not a list gives none.
std::vector<Json> rows(const Json &v);
std::vector<Json> rows(const Json &row, const char *key);

// ---- money and dates --------------------------------------------------------------------

// "₹" with Indian grouping and two decimals, "-" before a negative amount (after rounding
// to the paisa). A value that is not finite reads "—".
QString money(double amount);
// A balance with its side: " Dr" above 0, " Cr" below, none at 0.
QString drcr(double amount);
// A difference: "+" above 0, "−" (U+2212) below, nothing at 0. (`signed` is a C++ keyword.)
QString signedMoney(double amount);
// The value's text and "%"; null gives "—".
QString pct(const Json &v);
// dd Mon yyyy from the first ten characters; "—" when they are not a date.
QString fmtDay(const Json &v);
inline QString fmtDay(const QString &v) { return fmtDay(Json(ss(v))); }
// "yyyy-MM" as "Mon yy".
QString monthLabel(const QString &key);
// The first day of the current financial year ("yyyy-04-01").
QString fyStartIso();
// The financial year starting in the date's year, as 2025-26.
QString fyLabel(const QString &date);
// The first day of the financial year `years` after the date's.
QString fyShift(const QString &date, int years);
QString todayIso();

// The path with the non-empty values as a form-encoded query, in the order given.
using QueryItems = std::vector<std::pair<QString, Json>>;
QString withQuery(const QString &path, const QueryItems &query);

// ---- accounts ---------------------------------------------------------------------------

struct AccountType {
  const char *key;
  QString label;
};
// The five types in their fixed order, with their labels.
const std::vector<AccountType> &accountTypes();
// "Assets" … "Expenses"; empty for a type outside the five.
QString accountTypeLabel(const QString &type);
// "Receipt", "Payment", "Journal", "Contra"; empty for any other key.
QString voucherTypeLabel(const QString &type);
// The voucher types in label order (receipt, payment, journal, contra).
const QStringList &voucherTypes();

// GET the chart of accounts, in the server's order. Failures reach the caller.
QCoro::Task<std::vector<Json>> loadAccounts(ApiClient &api);
// Active accounts (and those `where` keeps) as picker choices, by type then code.
std::vector<Choice> accountChoices(const std::vector<Json> &accounts, std::function<bool(const Json &)> where = {});

// The session's client of the screen; throws ApiError when signed out.
ApiClient &ledgerClient(const QWidget *w);
// Whether the signed-in member decides for the school (the principal, or a platform
// administrator in it): the budget's approval and the capital plan's decisions are theirs, so
// office staff given these pages are not offered them. Nobody is, until the member is known:
// a widget not yet placed in a signed-in window finds no member.
bool decidesForSchool(const QWidget *w);

// ---- scaffolding ------------------------------------------------------------------------

void say(QWidget *context, const QString &text);
// "Cancel" (false) or a red "Reverse" (true); dismissing is false.
QCoro::Task<bool> confirm(QWidget *context, QString message, QString title);
// A scroll-controlled bottom sheet built by `builder` from the sheet itself; the value it is
// closed with (BottomSheet::finishWith), or none when dismissed.
QCoro::Task<std::optional<QVariant>> showSheet(QWidget *context, std::function<QWidget *(BottomSheet *)> builder);
// Closes the sheet holding `w` with a value.
void closeSheet(QWidget *w, QVariant value);

// Pushes a full page and completes once it is gone (without a page stack it is dropped).
QCoro::Task<void> pushAndWait(QWidget *from, QWidget *page);
// Takes the page holding `w` off the stack.
void popPage(QWidget *w);

// The scrolling page of a ledger screen: the elements in a column 960 wide, room for a
// floating button at the bottom. setElements replaces them (kept widgets are moved, others
// are deleted).
class LedgerPage : public QScrollArea {
  Q_OBJECT
public:
  explicit LedgerPage(QWidget *parent = nullptr);
  void setElements(const QList<QWidget *> &elements);
  QList<QWidget *> elements() const { return elements_; }

private:
  QVBoxLayout *column_;
  QList<QWidget *> elements_;
};
// `refresh`, when given, runs on F5 (screens on LedgerLoad have their own Refresh and F5).
LedgerPage *ledgerPage(const QList<QWidget *> &elements, std::function<void()> refresh = {});

// The loading base of a ledger screen with one reply. The host gives fetchLedger() (nothing
// when there is nothing to load yet) and draw() (reads reply(), busy(), error() and puts
// loaded() where the reply's part of the page goes). A reload keeps the old reply on screen;
// a failure keeps it too, but loaded() shows the error until the next success.
class LedgerLoad : public LoadingScreen {
  Q_OBJECT
public:
  explicit LedgerLoad(QWidget *parent = nullptr);

  // fresh: every GET of the load skips the client's cache (Refresh and F5 do this).
  QCoro::Task<void> reload(bool fresh = false);
  const std::optional<Json> &reply() const { return reply_; }
  // Forgets the reply, so the next load shows the spinner (another year was chosen).
  void dropReply() { reply_.reset(); }
  bool ledgerBusy() const { return ledgerBusy_; }
  const std::optional<QString> &loadErrorText() const { return error_; }
  // The element for the reply's part: a spinner, the error with "Try again", the builder's
  // body for an object reply, or an empty element.
  QWidget *loaded(const std::function<QWidget *(const Json &)> &builder);

protected:
  // The client for fetchLedger: the fresh view during a fresh load.
  ApiClient &api();
  virtual std::optional<QCoro::Task<Json>> fetchLedger() = 0;
  virtual void draw() = 0;

private:
  QCoro::Task<Json> fetch() final;
  void present(const Json &data) final;
  bool freshAsked_ = false;
  std::optional<QCoro::Task<Json>> pending_; // the read a plain reload already started
  std::optional<QString> pendingProblem_;
  bool pendingSet_ = false;
  bool ledgerBusy_ = false;
  std::optional<Json> reply_;
  std::optional<QString> error_;
};

// ---- controls ---------------------------------------------------------------------------

enum class LedgerTone { green, rose, amber, blue, neutral };
struct ToneColours {
  Argb text;
  Argb fill;
};
ToneColours toneColours(LedgerTone tone);

// A chip with squarer corners, named "ledgerTag".
KvChip *ledgerTag(const QString &text, Argb foreground, Argb background, QWidget *parent = nullptr);
KvChip *ledgerTag(const QString &text, LedgerTone tone, QWidget *parent = nullptr);

LedgerTone voucherTone(const QString &type);
// The voucher type's label (the key itself outside the four) and the suffix.
KvChip *voucherTag(const QString &type, const QString &suffix = {}, QWidget *parent = nullptr);

// A one-line finding: green with a check, or rose with a warning.
class Verdict : public QFrame {
  Q_OBJECT
public:
  Verdict(bool good, const QString &text, QWidget *parent = nullptr);
  bool good() const { return good_; }
  QString text() const;

protected:
  void paintEvent(QPaintEvent *) override;

private:
  bool good_;
  QLabel *text_;
};

struct AmountRowArgs {
  QString label;
  QString amount;
  QString note;
  bool bold = false;
  std::optional<Argb> colour;
  std::function<void()> onTap;
  double indent = 0;
};
// One line of a statement: the label (and its note) at the left, the amount in tabular
// figures at the right; with a tap action the label is a link and the row reacts.
class AmountRow : public QWidget {
  Q_OBJECT
public:
  explicit AmountRow(AmountRowArgs args, QWidget *parent = nullptr);
  QLabel *labelText() const { return label_; }
  QLabel *amountText() const { return amount_; }
  QLabel *noteText() const { return note_; }

protected:
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

private:
  std::function<void()> onTap_;
  QLabel *label_;
  QLabel *amount_;
  QLabel *note_ = nullptr;
};

struct DateButtonArgs {
  QString label;
  std::optional<QString> value;
  std::function<void(std::optional<QString>)> onChanged;
  std::optional<QDate> first;
  bool clearable = false;
};
// A labelled date field: fmtDay of the value or "Pick a date", from `first` (1 Jan 2000 without
// one) to 1 Jan 2100. The owner hears a pick as "yyyy-MM-dd" and a clear as nothing, and shows it.
DateControl *dateButton(DateButtonArgs args, QWidget *parent = nullptr);

// "From" and "To" date buttons side by side.
DateRangeControl *dateRange(const QString &from, const QString &to, std::function<void(QString)> onFrom,
                            std::function<void(QString)> onTo, QWidget *parent = nullptr);
// The range that keeps each picked date in `from` or `to` as it comes, then runs `kept`.
DateRangeControl *keptDateRange(QString &from, QString &to, std::function<void()> kept);
// The range whose picks reach `screen` once the click that made them is over (the screen draws
// the control again): `onFrom` and `onTo` run queued, and only while the screen lives.
DateRangeControl *queuedDateRange(QObject *screen, const QString &from, const QString &to,
                                  std::function<void(QString)> onFrom, std::function<void(QString)> onTo);

// The top line of a ledger sheet: the title (and subtitle) and a "Close" button that closes
// the sheet without a result.
class SheetHead : public QWidget {
  Q_OBJECT
public:
  explicit SheetHead(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);
  QToolButton *closeButton() const { return close_; }

private:
  QToolButton *close_;
};

// A form's error in a light rose box; nothing (and no space) without a text.
class ErrorLine : public QFrame {
  Q_OBJECT
public:
  explicit ErrorLine(const std::optional<QString> &text = std::nullopt, QWidget *parent = nullptr);
  void setText(const std::optional<QString> &text);
  QString text() const;

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QLabel *text_;
};

// Lets a drop-down narrow below its longest choice (the choice is elided, its tooltip whole).
void narrowPicker(KvPicker *picker);

// A plain-text label in the kit's type.
QLabel *ledgerLabel(const QString &text, Argb colour = Kv::ink, int weight = 400, double size = 14);

} // namespace kavrel::finance_ledger
