/*
 * Lists the ledger's entries for a filtered period and lets the user open, reverse, export and add
 * them. Edits in the filter card stay in their own fields until apply copies them into applied_,
 * which the request, the summary and the export read. draw rebuilds the page from that state and
 * the last reply, while reload asks the server again. Reversing an entry and saving a new voucher
 * both end in a reload, so the list shows what the server holds. Work that waits for a dialog or
 * the server keeps a QPointer to the screen and stops if it has gone.
 */
#include "features/finance_ledger/vouchers_screen.h"

#include "core/net/api_error.h"
#include "features/common/bottom_sheet.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/sheet_page.h"
#include "features/common/table_export.h"
#include "features/common/tap_frame.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::finance_ledger {

namespace {

// One icon serves both states; it is turned half round for an open card or row.
QLabel *chevron(bool up) {
  auto *l = new QLabel;
  QPixmap p = kvKeyIcon(u"chevron-down"_s, kvColor(Kv::muted)).pixmap(18, 18);
  if (up) p = p.transformed(QTransform().rotate(180));
  l->setPixmap(p);
  return l;
}

// The server's plain value of an amount; empty when it counts as 0.
QString plainAmount(const Json &line, const char *key) {
  const auto it = line.find(key);
  // A missing key and a zero both give an empty cell, so in the exported file a debit line shows
  // nothing under Credit.
  if (it == line.end() || n(*it) == 0) return {};
  return s(*it);
}

// A type without a label is shown by its own code, so the summary has no empty part between its
// separators.
QString typeLabelOr(const QString &type) {
  const QString label = voucherTypeLabel(type);
  return label.isEmpty() ? type : label;
}

} // namespace

// The list and the export both build their request here, so the same filter selects the same
// entries; only the limit differs.
QString entriesPath(const VoucherFilter &f, int limit) {
  return withQuery(u"/api/erp/ledger/entries"_s, {{u"from"_s, Json(ss(f.from))},
                                                 {u"to"_s, Json(ss(f.to))},
                                                 {u"voucher_type"_s, Json(ss(f.type))},
                                                 {u"source"_s, Json(ss(f.source))},
                                                 {u"q"_s, Json(ss(f.q.trimmed()))},
                                                 {u"limit"_s, Json(limit)}});
}

// Unset filters are left out, and so is a source other than the two known ones. By-hand entries
// searched for " rent " read as the period, then By hand, then "rent" in quotes without the outer
// spaces.
QString filterSummary(const VoucherFilter &f) {
  QStringList parts{fmtDay(f.from) + u" to "_s + fmtDay(f.to)};
  if (!f.type.isEmpty()) parts << typeLabelOr(f.type);
  if (f.source == u"manual") parts << u"By hand"_s;
  if (f.source == u"automatic") parts << u"Automatic"_s;
  if (!f.q.trimmed().isEmpty()) parts << u"\""_s + f.q.trimmed() + u"\""_s;
  return parts.join(u" · "_s);
}

QString entryCount(qint64 total) { return QString::number(total) + (total == 1 ? u" entry"_s : u" entries"_s); }

// The order matters: an entry with a source label counts as automatic even when it also reverses
// another one.
QString entryOrigin(const Json &e) {
  if (!s(e, "source_label").isEmpty()) return u"Automatic · "_s + s(e, "source_label");
  if (e.is_object() && e.contains("reverses_id") && !e["reverses_id"].is_null()) return u"Reversal"_s;
  return u"Entered by hand"_s;
}

// Rules out entries posted automatically, ones already reversed and the reversals themselves. A
// missing flag counts as not set, and a null reverses_id means the entry reverses nothing.
bool reversible(const Json &e) {
  if (!e.is_object()) return false;
  const bool automatic = e.value("automatic", Json()) == true;
  const bool reversed = e.value("reversed", Json()) == true;
  const bool reversal = e.contains("reverses_id") && !e["reverses_id"].is_null();
  return !automatic && !reversed && !reversal;
}

QString exportName(const VoucherFilter &f) { return u"vouchers-"_s + f.from + u"-to-"_s + f.to + u".csv"_s; }

// The nine titles must keep the order and number of the cells built in exportRows.
QStringList exportHeader() {
  return {u"No."_s, u"Date"_s, u"Type"_s, u"Narration"_s, u"Reference"_s, u"Source"_s, u"Account"_s, u"Debit"_s, u"Credit"_s};
}

// Writes one row per account line and repeats the entry's own fields on each, so an entry with two
// lines gives two rows that can be filtered by themselves. An entry without lines gives none.
QList<QStringList> exportRows(const std::vector<Json> &entries) {
  QList<QStringList> out;
  for (const Json &e : entries) {
    // Entries without a source label, reversals among them, are exported as "Voucher", which is
    // simpler than the wording entryOrigin uses on screen.
    const QString source = s(e, "source_label").isEmpty() ? u"Voucher"_s : s(e, "source_label");
    for (const Json &l : rows(e, "lines"))
      out.push_back({s(e, "entry_no"), s(e, "entry_date"), voucherTypeLabel(s(e, "voucher_type")), s(e, "narration"), s(e, "reference"),
                     source, s(l, "account_code") + u' ' + s(l, "account_name"), plainAmount(l, "debit"), plainAmount(l, "credit")});
  }
  return out;
}

// ---- the screen ---------------------------------------------------------------------------

VouchersScreen::VouchersScreen(QWidget *parent) : LedgerLoad(parent) {
  setObjectName(u"vouchersScreen"_s);
  from_ = fyStartIso();
  to_ = todayIso();
  // The applied filter starts out equal to the edited fields, so the first load and the summary
  // agree with what the opened card shows.
  applied_ = {from_, {}, {}, to_, {}};
  export_ = new QToolButton(this);
  export_->setObjectName(u"exportAction"_s);
  export_->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::ink)));
  export_->setToolTip(u"Export"_s);
  export_->setAccessibleName(u"Export"_s);
  export_->setAutoRaise(true);
  // Hidden until draw finds entries in a reply, as there is nothing to export before that.
  export_->hide();
  connect(export_, &QToolButton::clicked, this, [this] { exportEntries(); });
  setHeader(new KvAppBar({.title = u"Vouchers"_s, .actions = {export_, refreshButton()}}, this));

  search_ = new QLineEdit(this);
  search_->setObjectName(u"voucherSearch"_s);
  search_->setPlaceholderText(u"Narration, reference or entry no."_s);
  search_->setAccessibleName(u"Search entries"_s);
  search_->addAction(kvKeyIcon(u"search"_s, kvColor(Kv::muted)), QLineEdit::LeadingPosition);
  search_->hide();
  connect(search_, &QLineEdit::returnPressed, this, [this] { apply(); });

  intro_ = ledgerLabel(u"Every entry in the books. Fee payments, refunds, salaries and Finance records post here by themselves."_s, Kv::muted,
                       400, 12.5);
  static_cast<QLabel *>(intro_)->setWordWrap(true);
  page_ = ledgerPage({});
  setContent(page_);
  fab_ = addFloatingButton(this, u"plus"_s, u"New voucher"_s, u"newVoucher"_s);
  connect(fab_, &QPushButton::clicked, this, [this] { pickType(); });
  // Comes last because it uses the page, the search field, the export button and the intro made
  // above.
  draw();
}

void VouchersScreen::showEvent(QShowEvent *e) {
  // The accounts are needed only by the voucher form, so they are fetched on the first show and
  // not again on later ones. If that attempt brings nothing, compose makes another.
  if (!accountsAsked_) {
    accountsAsked_ = true;
    loadAccountsQuietly();
  }
  LedgerLoad::showEvent(e);
}

// Replaces accounts_ only after a complete answer. On a failure the previous list stays and no
// message is shown.
QCoro::Task<void> VouchersScreen::loadAccountsQuietly() {
  QPointer<VouchersScreen> self(this);
  std::optional<std::vector<Json>> got;
  try {
    auto call = loadAccounts(ledgerClient(this));
    auto list = co_await std::move(call);
    got = std::move(list);
  } catch (...) {
    // an account list that does not come leaves the form without choices
  }
  if (self && got) self->accounts_ = std::move(*got);
}

// Reads the applied filter and not the edited fields, so a refresh while the card is being edited
// still loads what the summary says.
std::optional<QCoro::Task<Json>> VouchersScreen::fetchLedger() { return api().get(entriesPath(applied_, limit_)); }

// Takes over dates and choices without loading anything. The redraw makes the card show the new
// values; the request waits for apply.
void VouchersScreen::setEdited(const QString &from, const QString &to, const QString &type, const QString &source) {
  from_ = from;
  to_ = to;
  type_ = type;
  source_ = source;
  draw();
}

void VouchersScreen::apply() {
  // The values are matched by position: from, search text, source, to, type. They are all strings,
  // so a swapped pair would still compile and filter wrongly.
  applied_ = {from_, search_->text(), source_, to_, type_};
  // A new filter starts again from the first 50 entries, however far the previous list had been
  // extended.
  limit_ = 50;
  cardOpen_ = false;
  // Drawn before the reload, so the closed card and the new summary appear without waiting for the
  // server.
  draw();
  reload();
}

// Asks for the list again from its start with a larger limit, 50 then 100 then 150, instead of
// fetching the next part. The reply therefore replaces the old one and nothing has to be merged.
void VouchersScreen::showMore() {
  limit_ += 50;
  reload();
}

// Open rows are remembered by entry id and not by position, so they stay open when a reload adds
// entries above them.
void VouchersScreen::toggle(const QString &id) {
  if (expanded_.contains(id))
    expanded_.remove(id);
  else
    expanded_.insert(id);
  draw();
}

void VouchersScreen::draw() {
  // No reply yet and a reply without entries are treated alike: both hide the export button.
  const bool any = reply() && !rows(*reply(), "items").empty();
  export_->setVisible(any);
  search_->setParent(this); // kept while the card around it is rebuilt
  search_->hide();
  page_->setElements({intro_, filterCard(), loaded([this](const Json &r) { return listSection(r); })});
}

// The header describes the applied filter while the controls below hold the edited one, so the two
// can differ until Show is pressed. Closing the card by its header keeps the edits without
// applying them.
QWidget *VouchersScreen::filterCard() {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  auto *head = new TapFrame([this] {
    cardOpen_ = !cardOpen_;
    draw();
  });
  head->setObjectName(u"filterHeader"_s);
  head->setAccessibleName(u"Filter: "_s + filterSummary(applied_));
  auto *row = new QHBoxLayout(head);
  row->setContentsMargins(0, 0, 0, 0);
  auto *icon = new QLabel;
  icon->setPixmap(kvKeyIcon(u"search"_s, kvColor(Kv::brand)).pixmap(18, 18));
  row->addWidget(icon);
  auto *summary = ledgerLabel(filterSummary(applied_), Kv::ink, 600, 13.5);
  summary->setObjectName(u"filterSummary"_s);
  summary->setWordWrap(true);
  row->addWidget(summary, 1);
  row->addWidget(chevron(cardOpen_));
  col->addWidget(head);
  if (cardOpen_) {
    QPointer<VouchersScreen> self(this);
    col->addWidget(dateRange(
        from_, to_,
        [self](QString v) {
          // The other values are read when the date changes and not when the card is built. The
          // pickers below store their choice without a redraw, and a copy taken earlier would undo
          // it.
          if (self) self->setEdited(v, self->to_, self->type_, self->source_);
        },
        [self](QString v) {
          if (self) self->setEdited(self->from_, v, self->type_, self->source_);
        }));
    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(10);
    // The empty id stands for no restriction, which filterSummary leaves out of its text.
    std::vector<Choice> types{{QString(), u"All types"_s}};
    for (const QString &t : voucherTypes()) types.push_back({t, voucherTypeLabel(t)});
    auto *type = new KvPicker({.label = u"Type"_s, .value = type_, .choices = types, .onChanged = [self](QString id) {
                                 if (self) self->type_ = id;
                               }});
    type->setObjectName(u"typePicker"_s);
    narrowPicker(type);
    auto *source = new KvPicker({.label = u"Entered"_s,
                                 .value = source_,
                                 .choices = {{QString(), u"All"_s}, {u"manual"_s, u"By hand"_s}, {u"automatic"_s, u"Automatic"_s}},
                                 .onChanged = [self](QString id) {
                                   if (self) self->source_ = id;
                                 }});
    source->setObjectName(u"sourcePicker"_s);
    narrowPicker(source);
    pickers->addWidget(type, 1);
    pickers->addWidget(source, 1);
    col->addLayout(pickers);
    col->addWidget(search_);
    search_->show();
    auto *show = new QPushButton(u"Show"_s);
    show->setObjectName(u"filterShow"_s);
    show->setProperty("kind", u"filled"_s);
    connect(show, &QPushButton::clicked, this, [this] { apply(); });
    col->addWidget(show);
  }
  return new KvCard(inner);
}

QWidget *VouchersScreen::listSection(const Json &reply) {
  const std::vector<Json> items = rows(reply, "items");
  // The number of matching entries on the server, which can be larger than the number of items in
  // this reply.
  const qint64 total = qint64(n(reply, "total"));
  auto *box = new QWidget;
  box->setObjectName(u"voucherList"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto *heading = ledgerLabel(entryCount(total), Kv::ink, 700, 15);
  heading->setObjectName(u"entryCount"_s);
  heading->setContentsMargins(2, 4, 0, 8);
  col->addWidget(heading);
  if (items.empty()) col->addWidget(new Note(u"No entries in this period."_s, KvIcon::layers));
  for (const Json &e : items) col->addWidget(entryRow(e));
  if (qint64(items.size()) < total) {
    // The button promises what the next step of showMore can bring. With 130 entries and 50 shown,
    // 80 are left and it offers 50; with 100 shown it offers the last 30.
    const qint64 more = std::clamp<qint64>(total - qint64(items.size()), 0, 50);
    auto *b = new QPushButton(u"Show "_s + QString::number(more) + u" more"_s);
    b->setObjectName(u"showMore"_s);
    b->setProperty("kind", u"outlined"_s);
    // Drawn disabled during a load, so that repeated clicks do not raise the limit further.
    b->setEnabled(!ledgerBusy());
    connect(b, &QPushButton::clicked, this, [this] { showMore(); });
    col->addWidget(b);
  }
  return box;
}

// Builds one entry with a header that can be tapped and, when its id is in expanded_, a panel with
// its account lines and the Reverse button.
QWidget *VouchersScreen::entryRow(const Json &e) {
  const QString id = s(e, "id");
  const bool open = expanded_.contains(id);
  const bool reversed = e.value("reversed", Json()) == true;
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(14, 12, 14, 12);
  col->setSpacing(6);
  QPointer<VouchersScreen> self(this);
  // The id is captured by value, because the entry passed in belongs to a reply that a reload may
  // replace before the tap.
  auto *top = new TapFrame([self, id] {
    if (self) self->toggle(id);
  });
  top->setObjectName(u"entryTop"_s);
  const QString narration = s(e, "narration").isEmpty() ? u"—"_s : s(e, "narration");
  top->setAccessibleName(u"Entry "_s + s(e, "entry_no") + u", "_s + narration + u", "_s + money(n(e, "amount")));
  auto *row = new QHBoxLayout(top);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  auto *left = new QVBoxLayout;
  left->setSpacing(3);
  auto *tags = new QWidget;
  auto *flow = new FlowLayout(tags, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->addWidget(ledgerLabel(u"No. "_s + s(e, "entry_no"), Kv::secondary, 600, 12.5));
  flow->addWidget(ledgerLabel(fmtDay(e.value("entry_date", Json())), Kv::secondary, 400, 12.5));
  flow->addWidget(voucherTag(s(e, "voucher_type")));
  left->addWidget(tags);
  auto *what = ledgerLabel(narration, Kv::ink, 600, 14);
  what->setWordWrap(true);
  left->addWidget(what);
  QStringList grey{entryOrigin(e)};
  if (reversed) grey << u"reversed"_s;
  if (!s(e, "reference").isEmpty()) grey << u"Ref "_s + s(e, "reference");
  auto *meta = ledgerLabel(grey.join(u" · "_s), Kv::muted, 400, 12);
  meta->setObjectName(u"entryMeta"_s);
  meta->setWordWrap(true);
  left->addWidget(meta);
  row->addLayout(left, 1);
  auto *right = new QVBoxLayout;
  auto *amount = ledgerLabel(money(n(e, "amount")), reversed ? Kv::muted : Kv::ink, 800, 14.5);
  amount->setObjectName(u"entryAmount"_s);
  // A reversed entry stays in the list with its amount struck out and greyed, since its mirror
  // entry cancels it without removing it.
  if (reversed) {
    QFont f = amount->font();
    f.setStrikeOut(true);
    amount->setFont(f);
  }
  amount->setAlignment(Qt::AlignRight);
  right->addWidget(amount);
  right->addWidget(chevron(open), 0, Qt::AlignRight);
  right->addStretch(1);
  row->addLayout(right);
  col->addWidget(top);
  if (open) {
    auto *panel = new QFrame;
    panel->setObjectName(u"entryLines"_s);
    panel->setStyleSheet(u"QFrame#entryLines { background: %1; border-radius: 10px; }"_s.arg(kvCss(Kv::page)));
    auto *pcol = new QVBoxLayout(panel);
    pcol->setContentsMargins(12, 8, 12, 8);
    for (const Json &l : rows(e, "lines")) {
      auto *lr = new QHBoxLayout;
      auto *names = new QVBoxLayout;
      auto *acc = ledgerLabel(s(l, "account_code") + u' ' + s(l, "account_name"), Kv::ink, 500, 13);
      acc->setWordWrap(true);
      names->addWidget(acc);
      if (!s(l, "memo").isEmpty()) {
        auto *memo = ledgerLabel(s(l, "memo"), Kv::muted, 400, 11.5);
        memo->setWordWrap(true);
        names->addWidget(memo);
      }
      lr->addLayout(names, 1);
      // A line is shown on its debit side if that is not 0 and otherwise as a credit, so a line
      // with neither reads as a credit of 0.
      const QString side = n(l, "debit") != 0 ? u"Dr "_s + money(n(l, "debit")) : u"Cr "_s + money(n(l, "credit"));
      lr->addWidget(ledgerLabel(side, Kv::ink, 600, 13), 0, Qt::AlignTop);
      pcol->addLayout(lr);
    }
    if (reversible(e)) {
      auto *undo = new QPushButton(kvKeyIcon(u"refresh"_s, kvColor(Kv::danger)), u"Reverse"_s);
      undo->setObjectName(u"reverseEntry"_s);
      undo->setProperty("kind", u"text"_s);
      undo->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(kvCss(Kv::danger)));
      undo->setAccessibleName(u"Reverse entry "_s + s(e, "entry_no"));
      // The whole entry is copied into the handler, so the dialog and the request still have it if
      // the list is reloaded in the meantime.
      connect(undo, &QPushButton::clicked, this, [self, e] {
        if (self) self->reverse(e);
      });
      pcol->addWidget(undo, 0, Qt::AlignRight);
    }
    col->addWidget(panel);
  }
  auto *tile = new KvTile(inner);
  tile->setObjectName(u"entryTile"_s);
  return tile;
}

// Asks, posts the reversal and reloads. The entry is taken by value because the coroutine goes on
// after the click handler that started it has returned.
QCoro::Task<void> VouchersScreen::reverse(Json e) {
  QPointer<VouchersScreen> self(this);
  // An entry without a narration is quoted by its type's label, so the question does not show
  // empty quotes.
  const QString quoted = s(e, "narration").isEmpty() ? voucherTypeLabel(s(e, "voucher_type")) : s(e, "narration");
  const QString message = u"A mirror entry dated today will cancel "_s + money(n(e, "amount")) + u" \""_s + quoted +
                          u"\". Both stay in the books."_s;
  const QString title = u"Reverse entry "_s + s(e, "entry_no");
  auto asking = confirm(this, message, title);
  const bool yes = co_await std::move(asking);
  // Nothing is sent without a yes. The screen is tested as well, because it may have been closed
  // while the question was open.
  if (!self || !yes) co_return;
  std::optional<QString> problem;
  Json reply;
  try {
    auto call = once(this, ledgerClient(this)).post(u"/api/erp/ledger/entries/"_s + encodeComponent(s(e, "id")) + u"/reverse"_s);
    reply = co_await std::move(call);
  } catch (const ApiError &err) {
    problem = err.message;
  } catch (...) {
    problem = u"Could not reverse the entry"_s;
  }
  if (!self) co_return;
  if (problem) {
    say(self, *problem);
    co_return;
  }
  say(self, u"Reversed with entry "_s + s(reply, "entry_no"));
  // The list is not altered locally; the mirror entry and the reversed mark both arrive with the
  // new reply.
  self->reload();
}

// Shows the voucher types in a sheet and opens the form for the one tapped. The sheet finishes
// with the type's code, which is passed on to compose unchanged.
QCoro::Task<void> VouchersScreen::pickType() {
  QPointer<VouchersScreen> self(this);
  const std::function<QWidget *(BottomSheet *)> build = [](BottomSheet *sheet) -> QWidget * {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(sheetMargins(16, 20));
    col->setSpacing(6);
    col->addWidget(new SheetHead(u"New voucher"_s));
    const std::pair<const char *, const char *> kinds[] = {{"receipt", "Money into cash or a bank"},
                                                           {"payment", "Money out of cash or a bank"},
                                                           {"contra", "Between cash and bank accounts"},
                                                           {"journal", "Any other entry (an adjustment, a depreciation)"}};
    // The first text of each pair is the code the form compares with and sends as voucher_type, so
    // it must not be reworded like the description beside it.
    for (const auto &[key, text] : kinds) {
      const QString type = QString::fromLatin1(key);
      QPointer<BottomSheet> guard(sheet);
      auto *row = new TapFrame([guard, type] {
        if (guard) guard->finishWith(type);
      });
      row->setObjectName(u"newVoucher_"_s + type);
      row->setAccessibleName(voucherTypeLabel(type) + u": "_s + QString::fromUtf8(text));
      auto *line = new QHBoxLayout(row);
      line->setContentsMargins(4, 10, 4, 10);
      line->setSpacing(12);
      auto *tag = voucherTag(type);
      tag->setFixedWidth(84);
      line->addWidget(tag);
      auto *t = ledgerLabel(QString::fromUtf8(text), Kv::ink, 500, 13.5);
      t->setWordWrap(true);
      line->addWidget(t, 1);
      col->addWidget(row);
    }
    return w;
  };
  auto asking = showSheet(this, build);
  const auto chosen = co_await std::move(asking);
  // A sheet closed without a choice gives no usable value, and no form is opened.
  if (!self || !chosen || !chosen->isValid()) co_return;
  const QString type = chosen->toString();
  auto composing = self->compose(type);
  co_await std::move(composing);
}

QCoro::Task<void> VouchersScreen::compose(QString type) {
  QPointer<VouchersScreen> self(this);
  // A second chance for the accounts if the first load failed or has not finished. The form opens
  // after this wait even if the list is still empty.
  if (accounts_.empty()) {
    auto loading = loadAccountsQuietly();
    co_await std::move(loading);
  }
  if (!self) co_return;
  // The form receives its own copy of the accounts, so a list that arrives later does not change a
  // form already open.
  auto *form = new VoucherForm(type, accounts_);
  // Shared between this coroutine and the signal handler, so the result stays valid whichever of
  // them ends first. It remains empty when the form is closed without saving, and then there is no
  // message and no reload.
  auto saved = std::make_shared<std::optional<Json>>();
  connect(form, &VoucherForm::closedWith, this, [saved](Json entry) { *saved = std::move(entry); });
  auto waiting = pushAndWait(this, form);
  co_await std::move(waiting);
  if (!self || !*saved || !(*saved)->is_object()) co_return;
  const Json &entry = **saved;
  say(self, voucherTypeLabel(s(entry, "voucher_type")) + u" voucher "_s + s(entry, "entry_no") + u" saved"_s);
  self->reload();
}

// Writes the applied filter's entries to a CSV file. If the screen already holds them all no
// request is made; otherwise they are read again in one go, and a failed read ends the export
// without a file.
QCoro::Task<void> VouchersScreen::exportEntries() {
  if (!reply()) co_return;
  QPointer<VouchersScreen> self(this);
  // Copied before the first wait, so the request and the file name keep to one filter even if
  // another is applied meanwhile.
  const VoucherFilter f = applied_;
  std::vector<Json> items = rows(*reply(), "items");
  qint64 total = qint64(n(*reply(), "total"));
  if (qint64(items.size()) < total) {
    // the list holds only what was shown; the file takes every matching entry
    try {
      // With 130 matches and 50 shown, this asks for 130. The cap of 100000 also keeps the count
      // within the range of int.
      auto call = ledgerClient(this).get(entriesPath(f, int(std::min<qint64>(total, 100000))));
      const Json all = co_await std::move(call);
      if (!self) co_return;
      items = rows(all, "items");
      // The count may have changed since the list was loaded. Keeping the larger of the two means
      // that a shortfall against either is reported as partial.
      total = std::max<qint64>(total, qint64(n(all, "total")));
    } catch (const ApiError &err) {
      if (self) say(self, err.message);
      co_return;
    } catch (...) {
      if (self) say(self, u"Could not read the entries to export"_s);
      co_return;
    }
  }
  QList<QStringList> lines = exportRows(items);
  const bool partial = qint64(items.size()) < total;
  const QString note = u"First "_s + QString::number(items.size()) + u" of "_s + QString::number(total) + u" entries"_s;
  // The note becomes the last row of the file, so whoever opens it later can see that it is
  // incomplete. With 120000 matches it tells of the first 100000, if the server sends that many.
  if (partial) lines.push_back({note});
  auto saving = exportCsv(self, exportName(f), exportHeader(), lines);
  co_await std::move(saving);
  if (self && partial) say(self, u"Exported the "_s + note.toLower());
}

} // namespace kavrel::finance_ledger
