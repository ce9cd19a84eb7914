/*
 * Reads loosely typed server JSON into text, numbers, money and dates for the ledger screens, and
 * builds the widgets and loading cycle those screens share. The readers give a blank or zero for
 * absent fields, so the formatting, sorting and query code above them needs no null checks of its
 * own. In the loading class, reload may start a request early and park it in pending_, fetch
 * awaits it and packs the outcome into one object, and present stores that as error_ or reply_
 * before drawing again. loaded then picks spinner, error, content or nothing from those fields.
 * The sheet and confirmation helpers are coroutines that resume once the user has answered.
 */
#include "features/finance_ledger/ledger_common.h"

#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/month_names.h"
#include "core/values/rupee_text.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/page_wait.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "platform/dialog_wait.h"
#include "core/values/field_read.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kavrel::finance_ledger {

// ---- reading values ---------------------------------------------------------------------

QString s(const Json &v) {
  if (v.is_null()) return {};
  if (v.is_string()) return qs(v.get<std::string>());
  return textOf(v);
}

// A missing key, a null value and a row that is no object give the same empty text, so callers
// can't tell them apart.
QString s(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  const auto it = row.find(key);
  return it == row.end() ? QString() : s(*it);
}

// Numbers pass straight through; anything else is turned to text and must match one of the
// patterns as a whole. So " 12.5 " gives 12.5 and "0x1F" gives 31, while "1,200" and "12abc" give
// 0 instead of a partial value.
double n(const Json &v) {
  if (v.is_number()) return v.get<double>();
  const QString t = s(v).trimmed();
  if (t.isEmpty()) return 0;
  static const QRegularExpression integer(u"^[+-]?[0-9]+$"_s);
  static const QRegularExpression hex(u"^[+-]?0[xX][0-9a-fA-F]+$"_s);
  static const QRegularExpression real(u"^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"_s);
  bool ok = false;
  if (integer.match(t).hasMatch()) {
    // Read as a double and not as an integer, so a long run of digits loses precision instead of
    // failing.
    const double d = t.toDouble(&ok);
    return ok ? d : 0;
  }
  if (hex.match(t).hasMatch()) {
    const bool minus = t.startsWith(u'-');
    // Skips the sign and the prefix together: in "-0x1F" the x is at index 2, so the digits are
    // "1F", 31, and the sign is put back below as -31. Digits that need more than 64 bits give 0.
    const QString digits = t.mid(t.indexOf(u'x', 0, Qt::CaseInsensitive) + 1);
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok) return 0;
    return minus ? -double(value) : double(value);
  }
  if (real.match(t).hasMatch()) {
    const double d = t.toDouble(&ok);
    // A value beyond the range of a double, such as "1e400", matches the pattern but fails to
    // convert, and counts as 0.
    return ok ? d : 0;
  }
  // Only the exact spellings NaN and Infinity are left to try, with an optional sign. Callers that
  // add up results must expect that these two can come back.
  QString bare = t;
  const bool minus = bare.startsWith(u'-');
  if (bare.startsWith(u'-') || bare.startsWith(u'+')) bare = bare.mid(1);
  if (bare == u"NaN") return std::numeric_limits<double>::quiet_NaN();
  if (bare == u"Infinity") return minus ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  return 0;
}

double n(const Json &row, const char *key) {
  if (!row.is_object()) return 0;
  const auto it = row.find(key);
  return it == row.end() ? 0 : n(*it);
}

std::vector<Json> rows(const Json &v) { return objectsIn(v); }

std::vector<Json> rows(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  const auto it = row.find(key);
  return it == row.end() ? std::vector<Json>{} : rows(*it);
}

// ---- money and dates --------------------------------------------------------------------

QString money(double amount) { return inrPaise(amount); }

// A positive amount is a debit and a negative one a credit; the side replaces the sign, so -250 is
// written as the money text of 250 followed by " Cr". Zero carries no side.
QString drcr(double amount) {
  if (amount == 0) return money(0);
  return money(std::fabs(amount)) + (amount > 0 ? u" Dr"_s : u" Cr"_s);
}

// The sign goes in front of the money text of the absolute value, so it can't appear twice. The
// minus is the typographic one, U+2212, which matters to code that compares or parses the text.
QString signedMoney(double amount) {
  const QString sign = amount > 0 ? u"+"_s : amount < 0 ? u"−"_s : QString();
  return sign + money(std::fabs(amount));
}

QString pct(const Json &v) {
  if (v.is_null()) return u"—"_s;
  return s(v) + u'%';
}

QString fmtDay(const Json &v) { return dayText(s(v)); }

// Expects a key like "2024-07": characters 5 and 6 are the month, 2 and 3 the short year, giving
// July's short name and "24". A month that is missing or outside 1 to 12 falls back to January,
// and a key under four characters leaves the year blank.
QString monthLabel(const QString &key) {
  int month = 1;
  if (key.size() >= 7) {
    bool ok = false;
    const int m = key.mid(5, 2).toInt(&ok);
    if (ok && m >= 1 && m <= 12) month = m;
  }
  const QString year = key.size() >= 4 ? key.mid(2, 2) : QString();
  return shortMonthName(month) + u' ' + year;
}

// The year runs from April to March, so January to March still belong to the one begun the April
// before: on 15 February 2025 the result is "2024-04-01".
QString fyStartIso() {
  const QDate today = Clock::today();
  const int year = today.month() <= 3 ? today.year() - 1 : today.year();
  return QString::number(year) + u"-04-01"_s;
}

// Takes the first four characters as the starting year and does not look at the month, so pass a
// year's start, as fyStartIso returns. "2024-04-01" gives "2024-25"; the modulo and the padding
// turn 2099 into "2099-00".
QString fyLabel(const QString &date) {
  bool ok = false;
  int year = date.left(4).toInt(&ok);
  if (!ok || date.size() < 4) year = Clock::today().year();
  return QString::number(year) + u'-' + QString::number((year + 1) % 100).rightJustified(2, u'0');
}

// Lands on 1 April whatever day was passed in: "2024-07-15" shifted by -1 gives "2023-04-01".
QString fyShift(const QString &date, int years) {
  bool ok = false;
  int year = date.left(4).toInt(&ok);
  if (!ok || date.size() < 4) year = 0;
  return QString::number(year + years) + u"-04-01"_s;
}

QString todayIso() { return isoDate(Clock::today()); }

namespace {
// Letters, digits and "-._~" as they are, a blank as "+", the rest as upper-case %XX of UTF-8.
QString queryComponent(const QString &text) {
  // Swapping %20 afterwards is unambiguous, because a plus in the text is already %2B by then and
  // a percent sign is %25.
  QString out = QString::fromLatin1(text.toUtf8().toPercentEncoding());
  return out.replace(u"%20"_s, u"+"_s);
}
} // namespace

// Null and empty values are left out, key included, so an unset filter is simply not sent. The
// order of the items is kept. The path must not hold a query already, since the question mark is
// added here.
QString withQuery(const QString &path, const QueryItems &query) {
  QStringList pairs;
  for (const auto &[key, value] : query) {
    if (value.is_null()) continue;
    const QString text = s(value);
    if (text.isEmpty()) continue;
    pairs << queryComponent(key) + u'=' + queryComponent(text);
  }
  if (pairs.isEmpty()) return path;
  return path + u'?' + pairs.join(u'&');
}

// ---- accounts ---------------------------------------------------------------------------

const std::vector<AccountType> &accountTypes() {
  // The order of this list is also the sort order of accountChoices, so moving an entry reorders
  // the account pickers.
  static const std::vector<AccountType> types{
      {"asset", u"Assets"_s}, {"liability", u"Liabilities"_s}, {"equity", u"Capital"_s}, {"income", u"Income"_s}, {"expense", u"Expenses"_s}};
  return types;
}

// An unknown type gives an empty text, not the key itself.
QString accountTypeLabel(const QString &type) {
  for (const auto &t : accountTypes())
    if (type == QLatin1String(t.key)) return t.label;
  return {};
}

// The empty result for an unknown type is a signal that tagText relies on to show the raw key
// instead.
QString voucherTypeLabel(const QString &type) {
  if (type == u"receipt") return u"Receipt"_s;
  if (type == u"payment") return u"Payment"_s;
  if (type == u"journal") return u"Journal"_s;
  if (type == u"contra") return u"Contra"_s;
  return {};
}

const QStringList &voucherTypes() {
  static const QStringList types{u"receipt"_s, u"payment"_s, u"journal"_s, u"contra"_s};
  return types;
}

// A failed request is not caught here and comes out where the caller awaits this task. The client
// is held by reference, so it must outlive the wait.
QCoro::Task<std::vector<Json>> loadAccounts(ApiClient &api) {
  // A named local lives in the coroutine's frame, so the path stays valid while the request is
  // suspended.
  const QString path = u"/api/erp/ledger/accounts"_s;
  auto call = api.get(path);
  const Json reply = co_await std::move(call);
  std::vector<Json> out;
  // Copies each item, because the reply ends with this coroutine.
  for (const Json &a : ApiClient::items(reply)) out.push_back(a);
  co_return out;
}

// Builds picker entries from the accounts that are active and pass the filter; an empty filter
// accepts every one. The order is by type first, then by code.
std::vector<Choice> accountChoices(const std::vector<Json> &accounts, std::function<bool(const Json &)> where) {
  // Pointers into the caller's list avoid copying whole accounts while sorting; they are used only
  // within this call.
  std::vector<const Json *> kept;
  for (const Json &a : accounts) {
    // Only an explicit false hides an account. A missing field, or one that is not a boolean,
    // leaves it in the list.
    if (a.is_object() && a.contains("active") && a["active"].is_boolean() && !a["active"].get<bool>()) continue;
    if (where && !where(a)) continue;
    kept.push_back(&a);
  }
  // Gives the type's index in accountTypes. An unknown type gives -1 and so sorts ahead of the
  // assets.
  const auto position = [](const Json &a) {
    const QString t = s(a, "acc_type");
    int i = 0;
    for (const auto &type : accountTypes()) {
      if (t == QLatin1String(type.key)) return i;
      ++i;
    }
    return -1;
  };
  std::stable_sort(kept.begin(), kept.end(), [&](const Json *x, const Json *y) {
    const int px = position(*x), py = position(*y);
    if (px != py) return px < py;
    // Codes compare as text, so "1000" comes before "200". Accounts with equal codes keep the
    // order they arrived in, as the sort is stable.
    return s(*x, "code") < s(*y, "code");
  });
  std::vector<Choice> out;
  for (const Json *a : kept)
    out.push_back({s(*a, "id"), s(*a, "code") + u" · "_s + s(*a, "name") + u" ("_s + accountTypeLabel(s(*a, "acc_type")) + u')'});
  return out;
}

// Throws instead of returning nothing when no session is found. When that happens inside
// fetchLedger, startRead turns the exception into the screen's error text; other callers have to
// catch it themselves. The reference belongs to the session and must not be kept past it.
ApiClient &ledgerClient(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  return scope->session->client;
}

// Without a scope, a session or a role the answer is no; unlike ledgerClient this does not throw,
// so it can be asked while a screen is being built.
bool decidesForSchool(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  if (!scope || !scope->session || !scope->session->role()) return false;
  const QString &role = *scope->session->role();
  return role == u"principal"_s || role == u"superadmin"_s;
}

// ---- scaffolding ------------------------------------------------------------------------

void say(QWidget *context, const QString &text) { showSnack(context, text); }

// The button's label and danger look are fixed, so this suits only questions about reversing
// something; the message and title are the caller's.
QCoro::Task<bool> confirm(QWidget *context, QString message, QString title) {
  ConfirmArgs args;
  args.title = title;
  args.text = message;
  args.confirm = u"Reverse"_s;
  args.danger = true;
  auto asking = confirmDialog(context, std::move(args));
  const bool yes = co_await std::move(asking);
  co_return yes;
}

// Opens a sheet around the built widget and resumes when it closes, returning the sheet's value.
// The result is empty if the sheet was destroyed during the wait, for instance along with its
// window.
QCoro::Task<std::optional<QVariant>> showSheet(QWidget *context, std::function<QWidget *(BottomSheet *)> builder) {
  auto *sheet = new BottomSheet(context->window(), 0.92);
  // The sheet has to survive its own closing, because its value is read afterwards; it is deleted
  // by hand further down.
  sheet->setAttribute(Qt::WA_DeleteOnClose, false);
  // the sheet's body scrolls and keeps to the sheet's width itself: a second scroll inside would
  // take a scroll bar's width from the fields and let a wide row pass its edge
  auto *box = new QVBoxLayout(sheet->body());
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(builder(sheet));
  // The parent window may go away during the wait and take the sheet with it, so the raw pointer
  // is not used after this.
  QPointer<BottomSheet> guard(sheet);
  co_await openAndWait(sheet);
  std::optional<QVariant> out;
  if (guard) {
    out = guard->value();
    // Deferred, since this coroutine may have been resumed from within one of the sheet's own
    // signals.
    guard->deleteLater();
  }
  co_return out;
}

void closeSheet(QWidget *w, QVariant value) {
  if (BottomSheet *sheet = BottomSheet::of(w)) sheet->finishWith(std::move(value));
}

QCoro::Task<void> pushAndWait(QWidget *from, QWidget *page) { return pushPageAndWait(from, page); }

void popPage(QWidget *w) { popPageOf(w); }

namespace {
// The page's column: an aligned item takes its size hint's width, so the hint asks for all 960
// points; a narrow window still squeezes it to the width there is.
class WideColumn : public QWidget {
public:
  QSize sizeHint() const override { return {960, QWidget::sizeHint().height()}; }
};
} // namespace

LedgerPage::LedgerPage(QWidget *parent) : QScrollArea(parent) {
  setObjectName(u"ledgerPage"_s);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *inner = new QWidget;
  auto *outer = new QHBoxLayout(inner);
  outer->setContentsMargins(16, 12, 16, 96); // room for the floating button
  auto *columnHolder = new WideColumn;
  columnHolder->setMaximumWidth(960);
  column_ = new QVBoxLayout(columnHolder);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(10);
  column_->addStretch(1);
  // as the shared readable column: no alignment flag, so wrapped rows get their height for the width
  outer->setSpacing(0);
  // The stretches on either side have factor 0, so the column takes the width first; once it
  // reaches 960 the rest is shared between them and the column sits in the middle.
  outer->addStretch(0);
  outer->addWidget(columnHolder, 1);
  outer->addStretch(0);
  setWidget(inner);
}

// Replaces the page's content while reusing widgets found in both lists, which keeps their state.
// Going from A, B to B, C deletes A, keeps B and adds C. The layout is emptied and refilled so
// that the new order holds; deleting a layout item leaves its widget alive. The old trailing
// stretch goes too and is added again at the end.
void LedgerPage::setElements(const QList<QWidget *> &elements) {
  for (QWidget *old : std::as_const(elements_))
    if (old && !elements.contains(old)) {
      // Hidden at once, because deleteLater acts only when control is back in the event loop and
      // the widget would stay visible until then.
      old->hide();
      old->deleteLater();
    }
  while (column_->count() > 0) delete column_->takeAt(0);
  elements_ = elements;
  for (QWidget *w : elements) {
    // Null entries are skipped, so a caller can put an optional part into the list without
    // filtering it.
    if (!w) continue;
    column_->addWidget(w);
    w->show();
  }
  column_->addStretch(1);
}

// The page comes back without a parent, so the caller must place it or own it. Without a refresh
// function F5 is not bound.
LedgerPage *ledgerPage(const QList<QWidget *> &elements, std::function<void()> refresh) {
  auto *page = new LedgerPage;
  page->setElements(elements);
  if (refresh) {
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), page);
    // Limits F5 to the page that holds the focus, so several open pages don't compete for the same
    // key.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(f5, &QShortcut::activated, page, [refresh] { refresh(); });
  }
  return page;
}

// ---- loading ----------------------------------------------------------------------------

LedgerLoad::LedgerLoad(QWidget *parent) : LoadingScreen(parent) { refreshButton()->show(); }

// Chosen at call time from flags that change: fetch clears freshAsked_ as soon as fetchLedger has
// handed back its task. fetchLedger should therefore call this before its first suspension, or a
// requested fresh read may use the ordinary client.
ApiClient &LedgerLoad::api() {
  ApiClient &base = ledgerClient(this);
  return (freshRead() || freshAsked_) ? base.fresh() : base;
}

namespace {
// Separates three outcomes: a task, an empty result with a problem text (starting failed), and an
// empty result without one (nothing to read). It catches only what is thrown before a task exists;
// failures inside the task surface where fetch awaits it.
std::optional<QCoro::Task<Json>> startRead(const std::function<std::optional<QCoro::Task<Json>>()> &read, std::optional<QString> &problem) {
  try {
    return read();
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (...) {
    problem = u"Could not load this."_s;
  }
  return std::nullopt;
}
} // namespace

QCoro::Task<void> LedgerLoad::reload(bool fresh) {
  // without the fresh flag a screen with nothing to load yet stays as it is
  if (!fresh) {
    freshAsked_ = false;
    std::optional<QString> problem;
    // This really starts the read, it is not a dry run. The task is therefore kept for fetch,
    // which would otherwise send the same request twice.
    auto probe = startRead([this] { return fetchLedger(); }, problem);
    if (!probe && !problem) co_return;
    pending_ = std::move(probe);
    pendingProblem_ = problem;
    // A flag of its own is needed because pending_ is also empty when starting failed, and fetch
    // must then report that problem instead of trying again.
    pendingSet_ = true;
  } else {
    // A fresh reload skips the early check and goes ahead even with nothing to read, which clears
    // an old reply.
    freshAsked_ = true;
  }
  co_await LoadingScreen::reload();
}

// Turns the read into an object holding either "error" or "reply", so that a failed request
// reaches present as data and not as an exception.
QCoro::Task<Json> LedgerLoad::fetch() {
  std::optional<QCoro::Task<Json>> call;
  std::optional<QString> problem;
  if (pendingSet_) {
    // Moved out and cleared, so that a parked read serves one fetch and the next one starts its
    // own.
    call = std::move(pending_);
    problem = pendingProblem_;
    pending_.reset();
    pendingProblem_.reset();
    pendingSet_ = false;
  } else {
    call = startRead([this] { return fetchLedger(); }, problem);
  }
  freshAsked_ = false;
  // Busy is set and the old error dropped before drawing, so the screen shows the spinner, or the
  // previous reply if there is one, while the request runs.
  ledgerBusy_ = true;
  error_.reset();
  draw();
  Json out = Json::object();
  if (problem) {
    out["error"] = ss(*problem);
    co_return out;
  }
  if (!call) {
    out["reply"] = nullptr; // a fresh load with nothing to read empties the reply
    co_return out;
  }
  try {
    Json reply = co_await std::move(*call);
    out["reply"] = std::move(reply);
  } catch (const ApiError &e) {
    out["error"] = ss(e.message);
  } catch (...) {
    out["error"] = "Could not load this.";
  }
  co_return out;
}

void LedgerLoad::present(const Json &data) {
  ledgerBusy_ = false;
  if (data.contains("error")) {
    // The previous reply_ is left in place. loaded shows the error ahead of it, and the old
    // content comes back during the next attempt, when fetch clears error_.
    error_ = qs(data["error"].get<std::string>());
  } else {
    // Looking up a missing key in a const object is undefined, so this depends on fetch writing
    // "reply" in each case without an error.
    const Json &r = data["reply"];
    if (r.is_null())
      reply_.reset();
    else
      reply_ = r;
  }
  draw();
}

// The order of the checks is the rule: a spinner only while there is nothing older to show, then
// the error, then the content. The builder can count on getting an object; other replies give a
// widget of zero height, so the caller still has something to place.
QWidget *LedgerLoad::loaded(const std::function<QWidget *(const Json &)> &builder) {
  if (ledgerBusy_ && !reply_) {
    auto *box = new QWidget;
    box->setObjectName(u"ledgerSpinner"_s);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 32, 0, 32);
    auto *bar = new QProgressBar;
    // An equal minimum and maximum of 0 makes Qt draw a moving bar with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 4);
    bar->setAccessibleName(u"Loading"_s);
    col->addWidget(bar, 0, Qt::AlignHCenter);
    return box;
  }
  if (error_) {
    auto *box = new QWidget;
    box->setObjectName(u"ledgerError"_s);
    box->setProperty("loadError", *error_);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new Note(*error_, KvIcon::cloudOff));
    auto *again = new QPushButton(u"Try again"_s);
    again->setObjectName(u"ledgerTryAgain"_s);
    again->setProperty("kind", u"text"_s);
    QPointer<LedgerLoad> self(this);
    connect(again, &QPushButton::clicked, this, [self] {
      // The returned task is dropped on purpose of the call: a QCoro task starts at once and runs
      // on without being awaited.
      if (self) self->reload();
    });
    col->addWidget(again, 0, Qt::AlignHCenter);
    return box;
  }
  if (reply_ && reply_->is_object()) return builder(*reply_);
  auto *empty = new QWidget;
  empty->setFixedHeight(0);
  return empty;
}

// ---- controls ---------------------------------------------------------------------------

ToneColours toneColours(LedgerTone tone) {
  switch (tone) {
  case LedgerTone::green: return {Kv::okText, Kv::okFill};
  case LedgerTone::rose: return {opaque(0xBE123C), Kv::dangerFill};
  case LedgerTone::amber: return {Kv::warnText, opaque(0xFEF3C7)};
  case LedgerTone::blue: return {opaque(0x1D4ED8), Kv::brandTint};
  // Leaves the switch for the neutral colours below, which also serve a value outside the
  // enumeration.
  case LedgerTone::neutral: break;
  }
  return {Kv::secondary, Kv::neutralFill};
}

KvChip *ledgerTag(const QString &text, Argb foreground, Argb background, QWidget *parent) {
  // The colour pair takes the fill first and the text second, the reverse of this function's
  // parameters.
  auto *tag = new KvChip(text, KvToneColors{background, foreground}, parent);
  tag->setObjectName(u"ledgerTag"_s);
  tag->setType(11.5, 600);
  tag->setCornerRadius(6);
  return tag;
}

KvChip *ledgerTag(const QString &text, LedgerTone tone, QWidget *parent) {
  const ToneColours c = toneColours(tone);
  return ledgerTag(text, c.text, c.fill, parent);
}

// Journals and unknown types share blue.
LedgerTone voucherTone(const QString &type) {
  if (type == u"receipt") return LedgerTone::green;
  if (type == u"payment") return LedgerTone::rose;
  if (type == u"contra") return LedgerTone::amber;
  return LedgerTone::blue;
}

namespace {
QString tagText(const QString &type) {
  const QString label = voucherTypeLabel(type);
  return label.isEmpty() ? type : label;
}
} // namespace

// The suffix is joined without a space, so the caller supplies its own separator.
KvChip *voucherTag(const QString &type, const QString &suffix, QWidget *parent) {
  KvChip *tag = ledgerTag(tagText(type) + suffix, voucherTone(type), parent);
  tag->setObjectName(u"voucherTag"_s);
  return tag;
}

Verdict::Verdict(bool good, const QString &text, QWidget *parent) : QFrame(parent), good_(good) {
  setObjectName(u"verdict"_s);
  const ToneColours c = toneColours(good ? LedgerTone::green : LedgerTone::rose);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(8);
  auto *icon = new QLabel;
  icon->setPixmap(kvPixmap(good ? KvIcon::checkCircle : KvIcon::warning, c.text, 20, devicePixelRatioF()));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon, 0, Qt::AlignTop);
  text_ = ledgerLabel(text, c.text, 600, 13.5);
  text_->setWordWrap(true);
  row->addWidget(text_, 1);
  setAccessibleName(text);
}

QString Verdict::text() const { return text_->text(); }

// The frame's own painting is not called; the rounded fill is the whole background, and the icon
// and text are child widgets drawn over it.
void Verdict::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ToneColours c = toneColours(good_ ? LedgerTone::green : LedgerTone::rose);
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(c.fill));
  p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// The callback is moved out of args before the body runs, so the body must test onTap_ and not
// args.onTap. A row with a callback gets a brand-coloured label, a hand cursor and keyboard focus;
// without that focus keyPressEvent would not be reached.
AmountRow::AmountRow(AmountRowArgs args, QWidget *parent) : QWidget(parent), onTap_(std::move(args.onTap)) {
  setObjectName(u"amountRow"_s);
  const Argb colour = args.colour.value_or(Kv::ink);
  const int weight = args.bold ? 800 : 500;
  const double size = args.bold ? 14.5 : 13.5;
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(int(std::round(args.indent)), 6, 0, 6);
  row->setSpacing(12);
  auto *left = new QVBoxLayout;
  left->setSpacing(2);
  label_ = ledgerLabel(args.label, onTap_ ? Kv::brand : colour, weight, size);
  label_->setWordWrap(true);
  left->addWidget(label_);
  if (!args.note.isEmpty()) {
    note_ = ledgerLabel(args.note, Kv::muted, 400, 12);
    note_->setWordWrap(true);
    left->addWidget(note_);
  }
  row->addLayout(left, 1);
  amount_ = ledgerLabel(args.amount, colour, weight, size);
  // right-aligned so amounts line up at their last digit (this Qt offers no tabular figures)
  amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(amount_, 0, Qt::AlignVCenter);
  setAccessibleName(args.label + u", "_s + args.amount);
  if (onTap_) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }
}

void AmountRow::mouseReleaseEvent(QMouseEvent *e) {
  // Releasing outside the row cancels the tap, as with a button.
  if (onTap_ && rect().contains(e->position().toPoint())) onTap_();
  QWidget::mouseReleaseEvent(e);
}

void AmountRow::keyPressEvent(QKeyEvent *e) {
  if (onTap_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
    onTap_();
    return;
  }
  // Other keys go on to the base class, which lets the parent have them, for scrolling among other
  // things.
  QWidget::keyPressEvent(e);
}

namespace {
QDate ledgerDay(const std::optional<QString> &v) {
  // Only the first ten characters are read, so "2024-07-05T10:30" counts as 5 July 2024. Empty or
  // unreadable text gives an invalid date, which the controls take as no date.
  if (!v || v->isEmpty()) return {};
  const auto d = parseIsoDate(v->left(10));
  return d && d->isValid() ? *d : QDate();
}
} // namespace

DateControl *dateButton(DateButtonArgs args, QWidget *parent) {
  // Text that is present but can't be read as a day is passed on separately, so the control can
  // tell it from an empty value.
  const bool unreadable = args.value && !args.value->isEmpty() && !ledgerDay(args.value).isValid();
  auto *button = new DateControl({.label = args.label,
                                  .value = ledgerDay(args.value),
                                  .unread = unreadable ? fmtDay(*args.value) : QString(),
                                  .emptyText = u"Pick a date"_s,
                                  .writing = DayWriting::twoDigit,
                                  .first = args.first.value_or(QDate(2000, 1, 1)),
                                  .clearable = args.clearable,
                                  .holdsPick = false,
                                  .elides = true,
                                  .faceName = u"dateButtonPick"_s,
                                  .clearName = u"dateButtonClear"_s},
                                 parent);
  button->setObjectName(u"dateButton"_s);
  QObject::connect(button, &DateControl::changed, button, [onChanged = std::move(args.onChanged)](QDate d) {
    // An invalid date means the value was cleared and is passed on as an empty optional; a picked
    // day goes out as ISO text.
    if (onChanged) onChanged(d.isValid() ? std::optional<QString>(isoDate(d)) : std::nullopt);
  });
  return button;
}

DateRangeControl *dateRange(const QString &from, const QString &to, std::function<void(QString)> onFrom,
                            std::function<void(QString)> onTo, QWidget *parent) {
  const auto end = [](const QString &label, const QString &value) {
    return DateControlArgs{.label = label,
                           .value = ledgerDay(value),
                           .emptyText = u"Pick a date"_s,
                           .writing = DayWriting::twoDigit,
                           .holdsPick = false,
                           .elides = true,
                           .faceName = u"dateButtonPick"_s};
  };
  auto *range = new DateRangeControl({.from = end(u"From"_s, from), .to = end(u"To"_s, to)}, parent);
  QObject::connect(range, &DateRangeControl::fromChanged, range, [onFrom = std::move(onFrom)](QDate d) {
    // Unlike dateButton, an invalid date is dropped here, so the callbacks receive only real days.
    if (d.isValid() && onFrom) onFrom(isoDate(d));
  });
  QObject::connect(range, &DateRangeControl::toChanged, range, [onTo = std::move(onTo)](QDate d) {
    if (d.isValid() && onTo) onTo(isoDate(d));
  });
  return range;
}

// The control keeps references to both strings and writes into them later, so they must outlive
// it; members of the owning screen fit. Each string is updated before kept runs, so kept reads the
// new span. kept must not be empty.
DateRangeControl *keptDateRange(QString &from, QString &to, std::function<void()> kept) {
  return dateRange(
      from, to,
      [&from, kept](QString d) {
        from = d;
        kept();
      },
      [&to, kept](QString d) {
        to = d;
        kept();
      });
}

// Runs the callbacks from the event loop instead of inside the control's signal, so they may
// rebuild the screen and delete the control that was just used. Neither callback may be empty,
// because the wrapper hides that from the check in dateRange.
DateRangeControl *queuedDateRange(QObject *screen, const QString &from, const QString &to,
                                  std::function<void(QString)> onFrom, std::function<void(QString)> onTo) {
  const QPointer<QObject> self(screen);
  const auto later = [self](std::function<void(QString)> run) {
    return [self, run = std::move(run)](QString v) {
      // The screen is checked again on delivery, as it may be gone by the time the queued call
      // runs.
      if (self) QMetaObject::invokeMethod(self, [self, run, v] { if (self) run(v); }, Qt::QueuedConnection);
    };
  };
  return dateRange(from, to, later(std::move(onFrom)), later(std::move(onTo)));
}

SheetHead::SheetHead(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent) {
  setObjectName(u"sheetHead"_s);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 4);
  auto *left = new QVBoxLayout;
  left->setSpacing(2);
  auto *t = new QLabel;
  t->setTextFormat(Qt::PlainText);
  t->setText(title);
  t->setWordWrap(true);
  applyHead(t, Kv::head(17));
  left->addWidget(t);
  if (!subtitle.isEmpty()) {
    auto *sub = ledgerLabel(subtitle, Kv::muted, 400, 12.5);
    sub->setWordWrap(true);
    left->addWidget(sub);
  }
  row->addLayout(left, 1);
  close_ = new QToolButton;
  close_->setObjectName(u"sheetClose"_s);
  close_->setIcon(kvIcon(KvIcon::close, Kv::ink, 20));
  close_->setAutoRaise(true);
  close_->setToolTip(u"Close"_s);
  close_->setAccessibleName(u"Close"_s);
  row->addWidget(close_, 0, Qt::AlignTop);
  connect(close_, &QToolButton::clicked, this, [this] {
    // The sheet is looked up at the click, because the head is usually built before it is placed
    // inside one.
    if (BottomSheet *sheet = BottomSheet::of(this)) sheet->reject();
  });
}

ErrorLine::ErrorLine(const std::optional<QString> &text, QWidget *parent) : QFrame(parent) {
  setObjectName(u"errorLine"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(12, 10, 12, 10);
  text_ = ledgerLabel({}, opaque(0xBE123C), 500, 13);
  text_->setWordWrap(true);
  col->addWidget(text_);
  setText(text);
}

// Absent and empty text both hide the line, and the accessible name changes with it so that a
// screen reader does not keep an old error.
void ErrorLine::setText(const std::optional<QString> &text) {
  const bool shown = text && !text->isEmpty();
  text_->setText(shown ? *text : QString());
  setAccessibleName(shown ? *text : QString());
  setVisible(shown);
}

QString ErrorLine::text() const { return text_->text(); }

void ErrorLine::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(Kv::dangerFill));
  p.drawRoundedRect(QRectF(rect()), 10, 10);
}

// Sizes the box for about six characters instead of its longest entry, and moves the full text
// into a tooltip that follows the selection. Call it once per picker, since each call adds another
// connection.
void narrowPicker(KvPicker *picker) {
  KvComboBox *c = picker->combo();
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(6);
  c->setToolTip(plainToolTip(picker->shownText()));
  QObject::connect(c, &QComboBox::currentIndexChanged, picker, [picker] { picker->combo()->setToolTip(plainToolTip(picker->shownText())); });
}

QLabel *ledgerLabel(const QString &text, Argb colour, int weight, double size) {
  auto *l = new QLabel;
  // Plain text is set explicitly because a label otherwise guesses the format, and a name holding
  // something like "<b>" would be drawn as markup.
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setFont(kvFont(size, weight));
  setTextColor(l, colour);
  return l;
}

} // namespace kavrel::finance_ledger
