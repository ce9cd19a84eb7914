/*
 * Shows three ledger statements through one screen class, whose kind picks the endpoint, the date
 * control, the layout and the export. Edited dates are kept apart from the shown range: a fetch
 * reads the shown range, and pressing the button copies the edits into it before reloading. A
 * reply is turned into widgets by one method per kind and into spreadsheet rows by a matching free
 * function, and both take their totals from the reply and do not add them up. Account rows open
 * that account's ledger.
 */
#include "features/finance_ledger/statements_screens.h"

#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "core/files/file_save.h"
#include "features/common/table_export.h"
#include "features/common/tap_frame.h"
#include "features/finance_ledger/books_parts.h"
#include "features/finance_ledger/ledger_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::finance_ledger {

namespace {

// An amount as the reply gives it: a text as sent, a number in plain digits.
QString asSent(const Json &v) {
  // Text is passed through untouched, so an amount sent as "1200.50" keeps its final zero in the
  // export. Anything that is neither text nor number gives an empty string.
  if (v.is_string()) return qs(v.get<std::string>());
  if (v.is_number()) return textOf(v);
  return {};
}
// Leaves the cell blank at zero, so a trial balance row shows a figure just on the side that holds
// the balance.
QString asSentOrEmptyAtZero(const Json &v) { return n(v) == 0 ? QString() : asSent(v); }

// A plain number: whole values in digits, others in their shortest form.
QString plainNumber(double v) {
  // Also catches negative zero, which compares equal to 0 and would otherwise depend on the
  // formatting below.
  if (v == 0) return u"0"_s;
  // The bound keeps the cast inside the range of qint64, and below it a double still holds whole
  // numbers exactly. So 1500.0 gives "1500", while 12.5 goes on to realText().
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) return QString::number(qint64(v));
  return realText(v);
}

// The type is tested before the value is read, since get<bool>() throws on another type. A null or
// a text "true" therefore counts as false, and the verdicts then report a difference.
bool isTrue(const Json &v) { return v.is_boolean() && v.get<bool>(); }

QLabel *heading(const QString &text) {
  auto *l = ledgerLabel(text, Kv::ink, 700, 16);
  l->setObjectName(u"statementHeading"_s);
  return l;
}

QLabel *grey(const QString &text) {
  QLabel *l = ledgerLabel(text, Kv::muted, 400, 12.5);
  l->setWordWrap(true);
  return l;
}

QFrame *divider() {
  auto *f = new QFrame;
  f->setFrameShape(QFrame::HLine);
  f->setFixedHeight(1);
  // With the border switched off, the frame's one pixel of height is filled by the background
  // colour alone.
  f->setStyleSheet(u"background:"_s + kvCss(Kv::rim) + u"; border:none;"_s);
  return f;
}

QWidget *columnStatements(const QList<QWidget *> &items, int spacing = 6) { return booksColumn(items, spacing); }

} // namespace

// The balanced flag decides the wording, and the totals just supply the size of the gap: debits of
// 1000 against credits of 980 read as out by 20. The absolute value drops the direction.
QString trialVerdictText(const Json &reply) {
  QString text = isTrue(member(reply, "balanced"))
                     ? u"The books balance."_s
                     : u"The books are out by "_s +
                           money(std::fabs(n(member(reply, "total_debit")) - n(member(reply, "total_credit")))) + u"."_s;
  // Checked apart from the balanced flag, so books that balance can still carry this second
  // sentence.
  const double opening = n(member(reply, "opening_difference"));
  if (opening != 0)
    text += u" Opening balances differ by "_s + money(std::fabs(opening)) + u", carried in Opening Balance Difference."_s;
  return text;
}

// Works like the trial verdict: the reply's flag chooses the sentence, and the two totals are
// compared just to state the gap without its direction.
QString sheetVerdictText(const Json &reply) {
  if (isTrue(member(reply, "balanced"))) return u"Both sides agree."_s;
  return u"The sides differ by "_s +
         money(std::fabs(n(member(reply, "total_assets")) - n(member(reply, "total_liabilities_equity")))) + u"."_s;
}

// Builds five cells per row to match the header; a new column has to be added to the header, the
// account rows and the total row alike.
CsvPlan trialBalanceCsv(const Json &reply) {
  CsvPlan p{u"trial-balance-"_s + s(member(reply, "as_of")) + u".csv"_s,
            {u"Code"_s, u"Account"_s, u"Type"_s, u"Debit"_s, u"Credit"_s},
            {}};
  for (const Json &r : rows(member(reply, "rows")))
    p.rows << QStringList{s(member(r, "code")), s(member(r, "name")), accountTypeLabel(s(member(r, "acc_type"))),
                          asSentOrEmptyAtZero(member(r, "closing_debit")),
                          asSentOrEmptyAtZero(member(r, "closing_credit"))};
  // The totals go through asSent(), so a zero total is written out where a zero in an account row
  // is left blank.
  p.rows << QStringList{{}, u"Total"_s, {}, asSent(member(reply, "total_debit")), asSent(member(reply, "total_credit"))};
  return p;
}

// The range is passed in because it names the file; it should be the range the reply was loaded
// for, which exportPlan() takes care of.
CsvPlan incomeExpenditureCsv(const Json &reply, const QString &from, const QString &to) {
  CsvPlan p{u"income-expenditure-"_s + from + u"-to-"_s + to + u".csv"_s,
            {u"Side"_s, u"Account"_s, u"Group"_s, u"Amount"_s},
            {}};
  for (const Json &r : rows(member(reply, "income")))
    p.rows << QStringList{u"Income"_s, s(member(r, "name")), s(member(r, "group")), asSent(member(r, "amount"))};
  for (const Json &r : rows(member(reply, "expenditure")))
    p.rows << QStringList{u"Expenditure"_s, s(member(r, "name")), s(member(r, "group")), asSent(member(r, "amount"))};
  const double surplus = n(member(reply, "surplus"));
  // The label carries the direction and the amount is written without a sign: a surplus of -2500
  // becomes "Deficit" with 2500. Exactly zero counts as a surplus.
  p.rows << QStringList{{}, surplus >= 0 ? u"Surplus"_s : u"Deficit"_s, {}, plainNumber(std::fabs(surplus))};
  return p;
}

CsvPlan balanceSheetCsv(const Json &reply) {
  CsvPlan p{u"balance-sheet-"_s + s(member(reply, "as_of")) + u".csv"_s,
            {u"Side"_s, u"Group"_s, u"Account"_s, u"Amount"_s},
            {}};
  // Flattens groups into one row per account, with the group's name repeated on each. Group totals
  // are not written, and a group without accounts leaves no row.
  auto side = [&p](const QString &name, const Json &groups) {
    for (const Json &g : rows(groups))
      for (const Json &a : rows(member(g, "accounts")))
        p.rows << QStringList{name, s(member(g, "group")), s(member(a, "name")), asSent(member(a, "amount"))};
  };
  side(u"Liabilities"_s, member(reply, "liabilities"));
  side(u"Capital"_s, member(reply, "equity"));
  // The surplus is written as a further Capital row between the equity accounts and the assets.
  // Unlike in the income export it keeps its sign, so a deficit lowers the sum of the Capital
  // rows.
  const Json &surplus = member(reply, "surplus");
  const QString sent = asSent(surplus);
  // When the surplus is neither text nor number, asSent() gives an empty string and the value read
  // by n() is written instead, so the cell is not blank.
  p.rows << QStringList{u"Capital"_s, {}, n(surplus) >= 0 ? u"Surplus to date"_s : u"Deficit to date"_s,
                        sent.isEmpty() ? plainNumber(n(surplus)) : sent};
  side(u"Assets"_s, member(reply, "assets"));
  return p;
}

// ---- the screen

StatementScreen::StatementScreen(Kind kind, QWidget *parent) : LedgerLoad(parent), kind_(kind) {
  from_ = fyStartIso();
  to_ = todayIso();
  const QString title = kind == Kind::trial    ? u"Trial Balance"_s
                        : kind == Kind::income ? u"Income & Expenditure"_s
                                               : u"Balance Sheet"_s;
  setObjectName(kind == Kind::trial    ? u"trialBalanceScreen"_s
                : kind == Kind::income ? u"incomeExpenditureScreen"_s
                                       : u"balanceSheetScreen"_s);
  export_ = booksExportAction();
  connect(export_, &QToolButton::clicked, this, [this] { exportFile(); });
  setHeader(new KvAppBar({.title = title, .actions = {export_, refreshButton()}}));
  page_ = ledgerPage({}, {});
  setContent(page_);
  dates_ = wide(dateCard());
  draw();
}

// The first call fixes the shown range to the dates edited so far. Later edits leave it alone
// until showEdited(), so the heading and the file name stay with the figures on screen.
std::pair<QString, QString> StatementScreen::shown() {
  if (!shown_) shown_ = std::pair{from_, to_};
  return *shown_;
}

void StatementScreen::showEdited() {
  // Set before reload(), so that the fetch asks for the new range.
  shown_ = std::pair{from_, to_};
  reload();
}

// The trial balance and the balance sheet are as of one day and send just the end date; income and
// expenditure needs both ends. It is the shown range that is sent, not the dates being edited.
std::optional<QCoro::Task<Json>> StatementScreen::fetchLedger() {
  const auto [from, to] = shown();
  QString path;
  if (kind_ == Kind::trial) path = withQuery(u"/api/erp/ledger/trial-balance"_s, {{u"as_of"_s, Json(ss(to))}});
  else if (kind_ == Kind::income)
    path = withQuery(u"/api/erp/ledger/income-expenditure"_s, {{u"from"_s, Json(ss(from))}, {u"to"_s, Json(ss(to))}});
  else path = withQuery(u"/api/erp/ledger/balance-sheet"_s, {{u"as_of"_s, Json(ss(to))}});
  return api().get(path);
}

QWidget *StatementScreen::dateCard() {
  // A picked date is kept at once and the control drawn again with it.
  auto *control = new RedrawnSlot([this]() -> QWidget * {
    if (kind_ == Kind::income)
      return keptDateRange(from_, to_, [this] { redrawDates(); });
    return dateButton({.label = u"As on"_s, .value = to_, .onChanged = [this](std::optional<QString> d) {
                             // A cleared date is ignored and the earlier one stays, so to_ is not
                             // emptied from here.
                             if (!d) return;
                             to_ = *d;
                             redrawDates();
                           }});
  });
  dateSlot_ = control;
  auto *show = new QPushButton(u"Show"_s);
  show->setObjectName(u"showButton"_s);
  show->setProperty("kind", u"filled"_s);
  connect(show, &QPushButton::clicked, this, [this] { showEdited(); });
  return new KvCard(columnStatements({control, show}, 10));
}

void StatementScreen::draw() {
  const QString intro = kind_ == Kind::trial ? u"Every account's balance on a date. Total debits must equal total credits."_s
                        : kind_ == Kind::income ? u"What the school earned and spent over a period, from the ledger."_s
                                                : u"What the school owns against what it owes and its capital, on a date."_s;
  // Uses the same test as exportPlan(), so the button shows just when there is something to
  // export.
  export_->setVisible(reply() && reply()->is_object());
  // The date card is the one built in the constructor, handed over again at each draw, so the
  // edited dates outlast a reload.
  page_->setElements({grey(intro), dates_, loaded([this](const Json &r) { return wide(statement(r)); })});
}

QWidget *StatementScreen::statement(const Json &reply) {
  switch (kind_) {
  case Kind::trial: return trial(reply);
  case Kind::income: return income(reply);
  case Kind::sheet: return sheet(reply);
  }
  // The switch covers the three kinds; this return is for a value outside the enum.
  return nullptr;
}

// Does nothing when the screen has no scope or the scope has no navigator.
void StatementScreen::openLedger(const Json &id) {
  AppScope *scope = AppScope::of(this);
  if (scope && scope->navigator) scope->navigator->push(new AccountLedgerScreen(s(id)));
}

QWidget *StatementScreen::trial(const Json &r) {
  QList<QWidget *> items{heading(u"As on "_s + fmtDay(member(r, "as_of"))),
                         new Verdict(isTrue(member(r, "balanced")), trialVerdictText(r))};
  const std::vector<Json> list = rows(member(r, "rows"));
  if (list.empty()) items << new Note(u"No balances yet."_s);
  for (const Json &row : list) {
    // A non-zero debit decides the side, and everything else is shown as a credit. A closing debit
    // of 500 reads "Dr" with 500; an account with zero on both sides reads "Cr" with zero.
    const QString side = n(member(row, "closing_debit")) != 0 ? u"Dr "_s + money(n(member(row, "closing_debit")))
                                                               : u"Cr "_s + money(n(member(row, "closing_credit")));
    // Copied, because the tap handler runs long after this method's list of rows is gone. The
    // income and sheet rows do the same.
    const Json id = member(row, "id");
    auto *inner = new QWidget;
    auto *line = new QHBoxLayout(inner);
    line->setContentsMargins(14, 10, 14, 10);
    QLabel *name = ledgerLabel(s(member(row, "name")), Kv::ink, 700, 14);
    name->setWordWrap(true);
    line->addWidget(columnStatements({name, grey(s(member(row, "code")) + u" · "_s + accountTypeLabel(s(member(row, "acc_type"))))}, 2),
                    1);
    line->addWidget(ledgerLabel(side, Kv::ink, 700, 14), 0, Qt::AlignRight | Qt::AlignVCenter);
    auto *tile = new TapFrame(inner, [this, id] { openLedger(id); });
    tile->setObjectName(u"trialRow"_s);
    tile->setAccessibleName(s(member(row, "name")) + u", "_s + side);
    items << tile;
  }
  items << new KvCard(columnStatements({new AmountRow({.label = u"Total debit"_s, .amount = money(n(member(r, "total_debit"))), .bold = true}),
                              new AmountRow({.label = u"Total credit"_s, .amount = money(n(member(r, "total_credit"))), .bold = true})}));
  return columnStatements(items, 8);
}

QWidget *StatementScreen::income(const Json &r) {
  // The heading's dates come from the shown range, the same one the fetch sent, and not from the
  // reply.
  const auto [from, to] = shown();
  // Builds one side as a card. An empty list still gets its card, with a line saying so and the
  // reply's total beneath it.
  auto sideCard = [this](const QString &name, const Json &list, const Json &total) -> QWidget * {
    QList<QWidget *> items;
    const std::vector<Json> rs = rows(list);
    if (rs.empty()) items << grey(u"None in this period"_s);
    for (const Json &row : rs) {
      const Json id = member(row, "id");
      items << new AmountRow({.label = s(member(row, "name")),
                              .amount = money(n(member(row, "amount"))),
                              .note = s(member(row, "group")),
                              .onTap = [this, id] { openLedger(id); }});
    }
    items << divider()
          << new AmountRow({.label = u"Total "_s + name.toLower(), .amount = money(n(total)), .bold = true});
    return new KvCard(columnStatements(items), name.toUpper());
  };
  const double surplus = n(member(r, "surplus"));
  const bool good = surplus >= 0;
  const ToneColours tone = toneColours(good ? LedgerTone::green : LedgerTone::rose);
  auto *band = new QFrame;
  band->setObjectName(u"surplusBand"_s);
  // The selector names the band because QLabel is itself a QFrame: a rule for QFrame alone would
  // also style the labels inside.
  band->setStyleSheet(u"QFrame#surplusBand { background:"_s + kvCss(tone.fill) + u"; border-radius: 12px; }"_s);
  auto *row = new QHBoxLayout(band);
  row->setContentsMargins(14, 12, 14, 12);
  QLabel *what = ledgerLabel(good ? u"Surplus (income over expenditure)"_s : u"Deficit (expenditure over income)"_s,
                             tone.text, 700, 14);
  what->setWordWrap(true);
  row->addWidget(what, 1);
  // The amount is shown without a sign, since the wording and the colour already tell a surplus
  // from a deficit. Zero is a green surplus.
  row->addWidget(ledgerLabel(money(std::fabs(surplus)), tone.text, 800, 15), 0, Qt::AlignRight);
  return columnStatements({heading(fmtDay(from) + u" to "_s + fmtDay(to)),
                 sideCard(u"Income"_s, member(r, "income"), member(r, "total_income")),
                 sideCard(u"Expenditure"_s, member(r, "expenditure"), member(r, "total_expenditure")), band},
                8);
}

QWidget *StatementScreen::sheet(const Json &r) {
  // Appends to the caller's list, so liabilities and equity can run on in one card. A group's line
  // carries the reply's total and has no tap action; its accounts follow, indented, and open their
  // ledgers.
  auto groups = [this](QList<QWidget *> &items, const Json &list) {
    for (const Json &g : rows(list)) {
      items << new AmountRow({.label = s(member(g, "group")).toUpper(), .amount = money(n(member(g, "total"))),
                              .colour = Kv::muted});
      for (const Json &a : rows(member(g, "accounts"))) {
        const Json id = member(a, "id");
        items << new AmountRow({.label = s(member(a, "name")),
                                .amount = money(n(member(a, "amount"))),
                                .onTap = [this, id] { openLedger(id); },
                                .indent = 12});
      }
    }
  };
  QList<QWidget *> left;
  groups(left, member(r, "liabilities"));
  groups(left, member(r, "equity"));
  const double surplus = n(member(r, "surplus"));
  // The amount keeps its sign here, so a deficit is passed to money() as a negative figure under
  // its own label. The row has no account behind it and no tap action.
  left << new AmountRow({.label = surplus >= 0 ? u"SURPLUS TO DATE"_s : u"DEFICIT TO DATE"_s,
                         .amount = money(surplus),
                         .colour = Kv::muted})
       << divider()
       << new AmountRow({.label = u"Total"_s, .amount = money(n(member(r, "total_liabilities_equity"))), .bold = true});
  QList<QWidget *> right;
  groups(right, member(r, "assets"));
  right << divider() << new AmountRow({.label = u"Total"_s, .amount = money(n(member(r, "total_assets"))), .bold = true});
  return columnStatements({heading(u"As on "_s + fmtDay(member(r, "as_of"))),
                 new Verdict(isTrue(member(r, "balanced")), sheetVerdictText(r)),
                 new KvCard(columnStatements(left), u"LIABILITIES & CAPITAL"_s), new KvCard(columnStatements(right), u"ASSETS"_s)},
                8);
}

// Gives nothing until a reply that is an object has arrived.
std::optional<CsvPlan> StatementScreen::exportPlan() const {
  if (!reply() || !reply()->is_object()) return std::nullopt;
  const Json &r = *reply();
  if (kind_ == Kind::trial) return trialBalanceCsv(r);
  if (kind_ == Kind::sheet) return balanceSheetCsv(r);
  // This method is const and so cannot call shown(), which may store the range. It reads the
  // stored range and falls back to the edited dates without fixing them.
  const auto [from, to] = shown_.value_or(std::pair{from_, to_});
  return incomeExpenditureCsv(r, from, to);
}

QCoro::Task<void> StatementScreen::exportFile() {
  // The plan is a local of the coroutine, so its name, header and rows stay alive until the save
  // has finished.
  std::optional<CsvPlan> plan = exportPlan();
  if (!plan) co_return;
  auto saving = saveCsv(this, plan->name, plan->header, plan->rows);
  co_await std::move(saving);
}

void StatementScreen::redrawDates() {
  // Queued, so the redraw runs after the date control's own handler has returned; redrawing at
  // once would replace the control while it is still reporting the change.
  if (dateSlot_) QMetaObject::invokeMethod(dateSlot_, &RedrawnSlot::redraw, Qt::QueuedConnection);
}

} // namespace kavrel::finance_ledger
