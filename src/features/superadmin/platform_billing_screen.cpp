/*
 * Shows invoices by status and search, under a summary of the money billed and collected. A full
 * load reads summary and rows through fetch and present, while a filter change reads the rows
 * alone through setFilter. Both paths end in showSummary and showRows, which redraw from the
 * members. The two kinds of read can overlap, so rowsGeneration_ and filter_ are used to tell
 * whether a reply still belongs on the screen.
 */
#include "features/superadmin/platform_billing_screen.h"

#include "core/api/payments_api.h"
#include "core/net/api_client.h"
#include "core/tenancy/billing_figures.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <algorithm>
#include <iterator>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

struct Filter {
  const char16_t *label;
  const char16_t *value;
};
// The position in this table is also the segment's index: the constructor takes the labels in this
// order and the callback looks the value up by index, so label and value must stay in one entry.
constexpr Filter kFilters[] = {{u"All", u""}, {u"Paid", u"paid"}, {u"Part-paid", u"partial"}, {u"Unpaid", u"unpaid"}};

// A filter of paid appends &status_filter=paid, and an empty one leaves the parameter out. At most
// 100 rows are asked for, so total_ can be larger than the number of rows held.
QString rowsPath(const QString &filter) {
  QString path = u"/api/payments/invoices?limit=100"_s;
  if (!filter.isEmpty()) path += u"&status_filter="_s + encodeComponent(filter);
  return path;
}

QWidget *invoiceRow(const Json &invoice) {
  auto *end = new QWidget;
  auto *col = new QVBoxLayout(end);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto *amount = plainLine(platformInr(billingNumber(invoice, "amount")), end, Kv::ink, 13.5, 700);
  amount->setAlignment(Qt::AlignRight);
  amount->setObjectName(u"invoiceAmount"_s);
  col->addWidget(amount);
  const StatusChip chip = invoiceStatusChip(invoice);
  col->addWidget(new KvChip(chip.text, chip.tone), 0, Qt::AlignRight);
  PlatformRowArgs args;
  args.leading = new PlatformIconBox(u"receipt"_s, 36);
  const QString title = fieldText(invoice, "title");
  args.title = title.isEmpty() ? u"Invoice"_s : title;
  args.subtitle = invoiceSubtitle(invoice);
  args.trailing = end;
  // Put together before args is moved into the row, because its title can't be relied on after the
  // move.
  const QString heard = args.title + u", "_s + amount->text() + u", "_s + chip.text;
  auto *row = new PlatformRow(std::move(args));
  row->setObjectName(u"invoiceRow"_s);
  row->setAccessibleName(heard);
  return row;
}

} // namespace

PlatformBillingScreen::PlatformBillingScreen(QWidget *parent) : ConsoleScreen(parent) {
  setObjectName(u"platformBilling"_s);
  makePanel(u"Loading the platform's invoices"_s);
  // A message of nothing but spaces counts as empty here and gives way to the fixed sentence.
  panel_->setFailureText([](const QString &m) -> QString {
    return m.trimmed().isEmpty() ? u"Couldn't load the platform's invoices."_s : m;
  });

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 10, 16, 24);
  col->setSpacing(10);
  intro_ = plainLine(billingIntro(0, 0), nullptr, Kv::muted, 12.5);
  intro_->setObjectName(u"billingIntro"_s);
  col->addWidget(intro_);
  failedHint_ = new PlatformHint(u"The billed / collected / outstanding figures could not be read, so none is shown. "
                                 "They are not zero."_s,
                                 KvIcon::cloudOff);
  failedHint_->setObjectName(u"summaryFailed"_s);
  failedHint_->hide();
  col->addWidget(failedHint_);
  tiles_ = new QVBoxLayout;
  tiles_->setContentsMargins(0, 0, 0, 0);
  col->addLayout(tiles_);
  auto *cardBody = new QWidget;
  auto *cl = new QVBoxLayout(cardBody);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(8);
  collection_ = plainLine(u"…"_s, cardBody, Kv::secondary, 13);
  collection_->setObjectName(u"collectionLine"_s);
  cl->addWidget(collection_);
  bar_ = new QProgressBar(cardBody);
  bar_->setObjectName(u"collectionBar"_s);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setMaximumHeight(8);
  bar_->setAccessibleName(u"Collected share"_s);
  cl->addWidget(bar_);
  col->addWidget(new KvCard(cardBody, u"Collection"_s));
  QPointer<PlatformBillingScreen> self(this);
  QStringList labels;
  for (const Filter &f : kFilters) labels << QString::fromUtf16(f.label);
  segments_ = new PlatformSegments(labels, 0, [self](int i) {
    // The range check keeps an index such as -1 from reading outside kFilters.
    if (self && i >= 0 && i < int(std::size(kFilters))) self->setFilter(QString::fromUtf16(kFilters[i].value));
  });
  segments_->setObjectName(u"invoiceFilter"_s);
  segments_->setAccessibleName(u"Invoice status"_s);
  col->addWidget(segments_);
  // A search works on the rows already loaded: it stores the query and redraws, and no request
  // goes out.
  search_ = new PlatformSearch(u"Search invoice, student or status"_s, [self](const QString &q) {
    if (!self) return;
    self->query_ = q;
    self->showRows();
  });
  search_->setObjectName(u"invoiceSearch"_s);
  search_->setAccessibleName(u"Search invoice, student or status"_s);
  col->addWidget(search_);
  list_ = new QVBoxLayout;
  list_->setSpacing(6);
  col->addLayout(list_);
  col->addWidget(new PlatformHint(u"These are SCHOOL FEE invoices raised against students, not SaaS billing — the "
                                  "platform does not bill schools, and a plan carries no price."_s,
                                  KvIcon::document));
  col->addStretch(1);
  panel_->setContent(readableScroll(page, 880));
  auto *scaffold = new PlatformScaffold(u"Billing"_s, panel_);
  placeScaffold(this, scaffold);
  // Draws the tiles once before the first read, with a dash for each figure because summary_ is
  // still unset.
  showSummary();
}

// A filter change reads outside the panel, so its progress is known only to rowsBusy_ and both
// have to be asked.
bool PlatformBillingScreen::busy() const { return panel_->busy() || rowsBusy_; }

QCoro::Task<void> PlatformBillingScreen::load(bool fresh) {
  fresh_ = fresh;
  ++rowsGeneration_; // a filter's read still out is voided by this one
  co_await panel_->reload();
}

// Each failed read leaves a marker in the result, so one that worked can still be shown. Apart
// from a missing client, it throws only when both reads failed, and then with the error text of
// the rows.
QCoro::Task<Json> PlatformBillingScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  // The exchange stands on the left, so the flag is cleared on each fetch whatever freshRead
  // answers.
  const bool fresh = std::exchange(fresh_, false) || panel_->freshRead();
  ApiClient &reads = fresh ? client->fresh() : *client;
  // filter_ can change during the waits below, so the value used for the request is kept and sent
  // along; present compares it with filter_ before it takes the rows.
  const QString filter = filter_;
  Json out = Json::object();
  out["filter"] = filter.toStdString();
  PaymentsApi payments(reads);
  // both go out together when the page opens; a refresh reads them one after the other
  auto summary = payments.collectionSummary();
  std::optional<QCoro::Task<Json>> rowsRead;
  // A QCoro task starts running when it is created, not when it is awaited, so this sends the
  // request while the summary's is still out.
  if (!fresh) rowsRead.emplace(reads.get(rowsPath(filter)));
  try {
    out["summary"] = co_await std::move(summary);
  } catch (const std::exception &) {
    out["summary_failed"] = true;
  }
  if (!rowsRead) rowsRead.emplace(reads.get(rowsPath(filter)));
  try {
    out["rows"] = co_await std::move(*rowsRead);
  } catch (const std::exception &e) {
    out["rows_error"] = cpErrorText(e).toStdString();
  }
  if (out.contains("summary_failed") && out.contains("rows_error"))
    throw std::runtime_error(out["rows_error"].get<std::string>());
  co_return out;
}

// Summary and rows are taken independently. If a load began under one filter and the user has
// since picked "paid", the reply still updates the tiles, but its rows are ignored and rowsBusy_
// stays set for setFilter to clear.
void PlatformBillingScreen::present(const Json &data) {
  if (data.contains("summary")) {
    summary_ = data["summary"];
    summaryFailed_ = false;
  } else {
    summaryFailed_ = true; // the figures shown before stay
  }
  if (textOf(data.value("filter", Json(""))) == filter_) {
    rowsBusy_ = false;
    if (data.contains("rows")) {
      rowsError_.reset();
      takeRows(data["rows"]);
    } else {
      rowsError_ = textOf(data["rows_error"]);
    }
  }
  showSummary();
  showRows();
}

// rows_ is replaced first, so the count passed to invoiceTotal belongs to the same reply.
void PlatformBillingScreen::takeRows(const Json &reply) {
  rows_ = ApiClient::items(reply);
  total_ = invoiceTotal(reply, qint64(rows_.size()));
}

// The filter is taken by value because the coroutine uses it after a suspension, when a caller's
// string might be gone. Choosing the current filter again does nothing.
QCoro::Task<void> PlatformBillingScreen::setFilter(QString filter) {
  ApiClient *client = sessionClientOf(this);
  if (!client || filter == filter_) co_return;
  QPointer<PlatformBillingScreen> self(this);
  // Set before the segments are touched: if the control reports the selection back, the nested
  // call finds an equal filter and ends at once.
  filter_ = filter;
  for (int i = 0; i < int(std::size(kFilters)); ++i)
    if (QString::fromUtf16(kFilters[i].value) == filter) segments_->setSelected(i);
  // Each request remembers its own number. With two quick changes numbered 4 and 5, reply 4 finds
  // rowsGeneration_ at 5 and is dropped, even if the user has come back to the same filter.
  const int generation = ++rowsGeneration_;
  rowsBusy_ = true;
  rowsError_.reset();
  showRows();
  Json reply;
  // The error is held here and not shown in the catch, so a failed reply passes the same test for
  // being out of date as a good one.
  std::optional<QString> error;
  try {
    reply = co_await client->get(rowsPath(filter));
  } catch (const std::exception &e) {
    error = cpErrorText(e);
  }
  // a reply for a filter the user has since left is dropped
  if (!self || generation != rowsGeneration_ || filter != filter_) co_return;
  rowsBusy_ = false;
  rowsError_ = error;
  if (!error) takeRows(reply);
  showSummary();
  showRows();
}

// The intro line counts the rows, so this has to run after the rows change and not only after a
// new summary.
void PlatformBillingScreen::showSummary() {
  intro_->setText(billingIntro(qint64(rows_.size()), total_));
  failedHint_->setVisible(summaryFailed_);
  clearLayout(tiles_);
  // Stays true once a summary has been read, so after a later failure the earlier figures remain,
  // next to the hint that the read failed.
  const bool known = summary_.has_value();
  const Json s = summary_.value_or(Json::object());
  auto money = [&](const char *key) { return known ? platformInr(billingNumber(s, key)) : u"—"_s; };
  QString unpaid = u"—"_s;
  // Without a summary the count is a dash; with one, a missing or null count reads 0.
  if (known) unpaid = s.contains("unpaid_count") && !s["unpaid_count"].is_null() ? textOf(s["unpaid_count"]) : u"0"_s;
  auto *grid = new DashTileGrid({{KvIcon::wallet, money("total_billed"), u"Billed"_s, std::nullopt, {}},
                                 {KvIcon::checkCircle, money("total_collected"), u"Collected"_s, std::nullopt, {}},
                                 {KvIcon::warning, money("outstanding"), u"Outstanding"_s, std::nullopt, {}},
                                 {KvIcon::document, unpaid, u"Unpaid invoices"_s, std::nullopt, {}}});
  grid->setObjectName(u"billingTiles"_s);
  tiles_->addWidget(grid);
  if (known) collection_->setText(collectionLine(s));
  else collection_->setText(summaryFailed_ ? u"Unavailable"_s : u"…"_s);
  // QProgressBar ignores a value outside its range, so a rate of 104 is drawn as 100.
  bar_->setValue(known ? std::clamp(collectionRate(s), 0, 100) : 0);
}

// The order of the tests matters: a read in progress hides an earlier error, and an error hides
// rows_, which may still hold the previous reply.
void PlatformBillingScreen::showRows() {
  clearLayout(list_);
  if (rowsBusy_) {
    auto *wait = new QProgressBar;
    wait->setObjectName(u"rowsBusy"_s);
    // A range from 0 to 0 makes Qt draw a moving busy bar with no percentage.
    wait->setRange(0, 0);
    wait->setTextVisible(false);
    wait->setMaximumHeight(6);
    wait->setAccessibleName(u"Loading the invoices"_s);
    list_->addWidget(wait);
    return;
  }
  if (rowsError_) {
    list_->addWidget(new Note(*rowsError_, KvIcon::cloudOff));
    return;
  }
  // Counts matches, not loaded rows, so the note appears for an empty reply as well as for a
  // search that finds nothing.
  int shown = 0;
  for (const Json &invoice : rows_)
    if (invoiceMatches(invoice, query_)) {
      list_->addWidget(invoiceRow(invoice));
      ++shown;
    }
  if (shown == 0) list_->addWidget(new Note(u"No invoice matches that."_s, KvIcon::wallet));
}

} // namespace kavrel::superadmin
