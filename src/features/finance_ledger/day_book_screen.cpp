/*
 * Lets the user pick a span of days, fetches its day book from the ledger API and lays out cash
 * movements, voucher totals and entries. Two spans live side by side: the edited one (from_, to_)
 * follows the pickers, while shown_ serves requests, headings and the export name. The Show button
 * copies the edited span into shown_ and reloads. A reply passes from draw() to body(), which
 * fills the model before reading anything from it.
 */
#include "features/finance_ledger/day_book_screen.h"

#include "core/finance/money_text.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/table_export.h"
#include "features/finance_ledger/book_tile_list.h"
#include "features/finance_ledger/books_parts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::finance_ledger {

namespace {

QWidget *column(const QList<QWidget *> &items, int spacing) { return booksColumn(items, spacing); }

// A zero movement reads as a dash, while opening and closing balances go through money() directly
// and so keep their zero as an amount.
QString inOut(std::int64_t paise) { return paise == 0 ? u"—"_s : money(rupeesOf(paise)); }

} // namespace

DayBookScreen::DayBookScreen(QWidget *parent)
    : LedgerLoad(parent), from_(todayIso()), to_(todayIso()), model_(new DayBookModel(this)) {
  setObjectName(u"dayBookScreen"_s);
  export_ = booksExportAction();
  connect(export_, &QToolButton::clicked, this, [this] { exportFile(); });
  setHeader(new KvAppBar({.title = u"Day Book"_s, .actions = {export_, refreshButton()}}));
  page_ = ledgerPage({}, {});
  setContent(page_);
  // Comes last because draw() uses export_ and page_, which must exist by then.
  draw();
}

void DayBookScreen::pickFrom(const QString &d) {
  from_ = d;
  // ISO dates compare as text in calendar order. With To at 2025-04-01, picking From 2025-04-03
  // sets both to 2025-04-03.
  if (to_ < from_) to_ = from_;
  redrawDates();
}

void DayBookScreen::pickTo(const QString &d) {
  to_ = d < from_ ? from_ : d;
  redrawDates();
}

// The range is drawn again once the picking button's signal has returned.
void DayBookScreen::redrawDates() {
  // dates_ is a QPointer, so nothing happens before the slot exists or after it has been
  // destroyed.
  if (dates_) QMetaObject::invokeMethod(dates_, &RedrawnSlot::redraw, Qt::QueuedConnection);
}

std::pair<QString, QString> DayBookScreen::shown() {
  // Whichever caller comes first fixes the span; later picks change only from_ and to_, so
  // headings and export name keep the requested dates.
  if (!shown_) shown_ = std::pair{from_, to_};
  return *shown_;
}

void DayBookScreen::showEdited() {
  // Set before reload(), since fetchLedger() takes its dates from shown().
  shown_ = std::pair{from_, to_};
  reload();
}

QString DayBookScreen::span() {
  const auto [from, to] = shown();
  return from == to ? fmtDay(from) : fmtDay(from) + u" to "_s + fmtDay(to);
}

std::optional<QCoro::Task<Json>> DayBookScreen::fetchLedger() {
  const auto [from, to] = shown();
  return api().get(withQuery(u"/api/erp/ledger/day-book"_s, {{u"from"_s, Json(ss(from))}, {u"to"_s, Json(ss(to))}}));
}

QWidget *DayBookScreen::dateCard() {
  auto *range = new RedrawnSlot([this]() -> QWidget * {
    // Runs again on a redraw and reads from_ and to_ then, so a To moved by pickFrom() appears in
    // the picker.
    return dateRange(
        from_, to_, [this](QString d) { pickFrom(d); }, [this](QString d) { pickTo(d); });
  });
  dates_ = range;
  auto *show = new QPushButton(u"Show"_s);
  show->setObjectName(u"showButton"_s);
  show->setProperty("kind", u"filled"_s);
  connect(show, &QPushButton::clicked, this, [this] { showEdited(); });
  return new KvCard(column({range, show}, 10));
}

void DayBookScreen::draw() {
  // Built on the first draw only; later draws hand over the same card.
  if (!card_) card_ = wide(dateCard());
  const bool any = reply() && reply()->is_object() && !rows(*reply(), "entries").empty();
  export_->setVisible(any);
  page_->setElements({card_, loaded([this](const Json &r) { return wide(body(r)); })});
}

QWidget *DayBookScreen::body(const Json &reply) {
  // The model gets its own copy of the reply, because it keeps pointers into the JSON it is given.
  // The code below reads from the model, so this goes first.
  model_->reset(std::make_shared<const Json>(reply));
  const QString when = span();
  QList<QWidget *> cash;
  if (model_->cashBank().empty()) cash << ledgerLabel(u"No cash or bank balances yet."_s, Kv::muted, 400, 13);
  for (const CashBankLine &a : model_->cashBank()) {
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *name = ledgerLabel(a.name, Kv::ink, 700, 14);
    name->setWordWrap(true);
    row->addWidget(name, 1);
    row->addWidget(ledgerLabel(money(rupeesOf(a.closing)), Kv::ink, 700, 14), 0, Qt::AlignRight | Qt::AlignTop);
    QLabel *moves = ledgerLabel(u"Opening "_s + money(rupeesOf(a.opening)) + u" · in "_s + inOut(a.moneyIn) +
                                    u" · out "_s + inOut(a.moneyOut),
                                Kv::muted, 400, 12);
    moves->setWordWrap(true);
    cash << column({line, moves}, 2);
  }
  const int count = model_->rowCount();
  QList<QWidget *> items{new KvCard(column(cash, 10), u"Cash and bank · "_s + when),
                         ledgerLabel(QString::number(count) + (count == 1 ? u" entry"_s : u" entries"_s), Kv::ink, 700, 16)};
  items.back()->setObjectName(u"entryCount"_s);
  if (!model_->byVoucherType().empty()) {
    auto *tags = new QWidget;
    tags->setObjectName(u"voucherTotals"_s);
    auto *flow = new FlowLayout(tags);
    for (const auto &[type, paise] : model_->byVoucherType())
      flow->addWidget(voucherTag(type, u" "_s + money(rupeesOf(paise))));
    items << tags;
  }
  if (count == 0) items << new Note(u"No entries on "_s + when + u"."_s);
  else items << new BookTileList(model_);
  return column(items, 10);
}

QString DayBookScreen::exportName() {
  const auto [from, to] = shown();
  return u"day-book-"_s + from + u"-to-"_s + to + u".csv"_s;
}

QCoro::Task<void> DayBookScreen::exportFile() {
  if (!reply() || !reply()->is_object()) co_return;
  // The rows are built before the coroutine suspends, so they come from the reply held at the
  // click.
  auto saving = saveCsv(this, exportName(), DayBookModel::exportHeader(), model_->exportRows());
  co_await std::move(saving);
}

} // namespace kavrel::finance_ledger
