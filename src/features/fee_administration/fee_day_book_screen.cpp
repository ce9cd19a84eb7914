/*
 * Shows the receipts and refunds of a range of days as total tiles and painted cards, and exports
 * the same reply as CSV. fetch() reads the range; present() keeps the reply, draws the tiles and
 * flattens the days into entries_, and card() turns one entry into a card when the model asks for
 * an index. Entries point into days_, so the two are replaced together, with the model emptied
 * first.
 */
#include "features/common/card_list.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/readable_scroll.h"
#include "features/common/table_export.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"

#include <QVBoxLayout>

namespace kavrel::fees_extra {

namespace {

// The ids are the keys looked up in by_method, and the order here is the order of the tiles and
// chips. A method missing from this table gets neither, though the totals come ready from the
// reply and may still hold its money.
const std::vector<std::pair<const char *, const char *>> &methods() {
  static const std::vector<std::pair<const char *, const char *>> m{{"cash", "Cash"}, {"upi", "UPI"},       {"card", "Card"},
                                                                    {"bank", "Bank"}, {"cheque", "Cheque"}, {"online", "Online"}};
  return m;
}

QString sourceLabel(const QString &s) {
  if (s == u"fee") return u"Fee"_s;
  if (s == u"admission") return u"Admission"_s;
  if (s == u"imprest") return u"Imprest"_s;
  return {};
}

QString raw(const Json &row, const char *key) { return fxText(row, key); }

} // namespace

QStringList dayBookHeader() { return {u"Date"_s, u"Receipt"_s, u"From"_s, u"For"_s, u"Mode"_s, u"Reference"_s, u"In"_s, u"Out"_s}; }

// A day's receipts come before its refunds, and the cells follow dayBookHeader(). A receipt of 500
// ends in "500" and an empty cell, a refund of 200 in an empty cell and "200", so In and Out can
// be summed apart.
QList<QStringList> dayBookRows(const Json &reply) {
  QList<QStringList> out;
  for (const Json &d : fxList(reply.value("days", Json()))) {
    const QString date = raw(d, "date");
    for (const Json &r : fxList(d.value("receipts", Json())))
      out << QStringList{date, raw(r, "receipt_no"), raw(r, "student"), raw(r, "for"), raw(r, "method"), raw(r, "reference"), raw(r, "amount"), QString()};
    for (const Json &r : fxList(d.value("refunds", Json())))
      out << QStringList{date, raw(r, "refund_no"), raw(r, "student"), raw(r, "reason"), raw(r, "method"), raw(r, "reference"), QString(), raw(r, "amount")};
  }
  return out;
}

FeeDayBookScreen::FeeDayBookScreen(QWidget *parent)
    : FxRangeScreen(u"Daily Collection"_s, u"Export"_s, fxToday(), fxToday(), u"From"_s, parent) {
  setObjectName(u"feeDayBookScreen"_s);
  // a year's range is thousands of receipts: the cards are painted, not built of widgets
  model_ = new CardModel(this);
  list_ = new FittedCardList;
  list_->setObjectName(u"dayBookList"_s);
  list_->setAccessibleName(u"Daily collection"_s);
  list_->setModel(model_);
  list_->hide();
  addBelow(list_);
  drawRange();
}

QCoro::Task<Json> FeeDayBookScreen::fetch() {
  // A text comparison, which orders dates only when they are written year first with padded parts.
  // A range from 2025-04-10 to 2025-04-02 becomes the single day 2025-04-10, and the card is
  // redrawn to show what is really read.
  if (to_ < from_) {
    to_ = from_;
    drawRange();
  }
  ApiClient &base = fxClient(this);
  ApiClient &c = freshRead() ? base.fresh() : base;
  const QString path = u"/api/payments/day-book?from="_s + encodeComponent(from_) + u"&to="_s + encodeComponent(to_);
  auto call = fxTryObject(c.get(path), u"Could not load the day book"_s);
  const FxOutcome out = co_await std::move(call);
  if (!out.ok()) throw ApiError(0, out.error);
  co_return *out.reply;
}

void FeeDayBookScreen::present(const Json &r) {
  reply_ = r;
  exportButton_->setVisible(fxNum(r.value("receipt_count", Json())) > 0);
  fxClear(box_);
  QList<QWidget *> tiles{new KpiTile(u"Collected"_s, fxInr(r.value("collected", Json()))),
                         new KpiTile(u"Refunded"_s, fxInr(r.value("refunded", Json()))), new KpiTile(u"Net"_s, fxInr(r.value("net", Json()))),
                         new KpiTile(u"Cash to hand over"_s, fxInr(r.value("cash_in_hand", Json())))};
  // The default covers only a missing key; a by_method of null comes through as null, hence the
  // is_object() tests before the lookups.
  const Json by = r.value("by_method", Json::object());
  // At most two method tiles join the four fixed ones, in table order: with upi 500, card 0, bank
  // 200 and cheque 100, UPI and Bank show and Cheque does not.
  int extra = 0;
  for (const auto &[id, label] : methods()) {
    if (extra == 2) break;
    if (std::string_view(id) == "cash" || !by.is_object() || fxNum(by.value(id, Json())) == 0) continue;
    tiles << new KpiTile(QString::fromLatin1(label), fxInr(by[id]));
    ++extra;
  }
  box_->addWidget(new KpiRow(tiles));
  // The model lets go of the old rows first: its callback indexes entries_, and entries_ points
  // into days_, both about to be replaced.
  model_->reset(0, {});
  entries_.clear();
  days_ = fxList(r.value("days", Json()));
  if (days_.empty()) {
    list_->hide();
    box_->addWidget(fxCard(new Note(u"Nothing collected or refunded on these days."_s)));
    return;
  }
  for (const Json &d : days_) {
    // One flat list in screen order: a day with 3 receipts and 1 refund gives 5 entries. The
    // address holds because d refers into days_, which must not change while the entries are in
    // use; the address of a loop copy would dangle.
    entries_.push_back({Entry::head, &d, Json()});
    for (Json &row : fxList(d.value("receipts", Json()))) entries_.push_back({Entry::receipt, &d, std::move(row)});
    for (Json &row : fxList(d.value("refunds", Json()))) entries_.push_back({Entry::refund, &d, std::move(row)});
  }
  model_->reset(int(entries_.size()), [this](int at) { return card(entries_[size_t(at)]); });
  list_->show();
  list_->updateGeometry();
}

CardData FeeDayBookScreen::card(const Entry &e) {
  CardData card;
  const Json &d = *e.day;
  if (e.kind == Entry::head) {
    card.title = fxDay(d.value("date", Json())) + u" · "_s + fxInr(d.value("collected", Json())) + u" collected"_s;
    if (fxNum(d.value("refunded", Json())) != 0) card.title += u", "_s + fxInr(d["refunded"]) + u" refunded"_s;
    // Unlike the tiles, the chips include cash and have no limit of two.
    const Json by = d.value("by_method", Json::object());
    for (const auto &[id, label] : methods())
      if (by.is_object() && fxNum(by.value(id, Json())) != 0) card.chips << CardChip{QString::fromLatin1(label) + u' ' + fxInr(by[id]), KvTone::neutral};
    card.chips << CardChip{u"Cash to hand over "_s + fxInr(d.value("cash_in_hand", Json())), KvTone::ok};
    return card;
  }
  const Json &r = e.row;
  const auto orDash = [&r](const char *k, const QString &dash) { return fxText(r, k).isEmpty() ? dash : fxText(r, k); };
  card.title = orDash("student", u"—"_s);
  if (e.kind == Entry::receipt) {
    card.pill = fxInr(r.value("amount", Json()));
    card.pillTone = KvTone::neutral;
    card.lines << fxText(r, "for") + u" · "_s + sourceLabel(fxText(r, "source"));
    QString third = orDash("receipt_no", u"—"_s) + u" · "_s + fxText(r, "method").toUpper();
    if (!fxText(r, "reference").isEmpty()) third += u' ' + fxText(r, "reference");
    card.mutedLines << third;
    return card;
  }
  const FxColours danger = fxColours(FxTone::danger);
  card.pill = u"−"_s + fxInr(r.value("amount", Json()));
  card.pillColors = KvToneColors{danger.fill, danger.text};
  card.lines << orDash("reason", u"Refund"_s);
  card.lineColor = danger.text;
  card.mutedLines << orDash("refund_no", u"Refund"_s) + u" · "_s + fxText(r, "method").toUpper();
  return card;
}

QCoro::Task<void> FeeDayBookScreen::exportLines() {
  if (!reply_) co_return;
  const Json r = *reply_;
  // The dates come from the reply, not from from_ and to_, which change as soon as a date is
  // chosen and may no longer match the rows.
  const QString name = u"fee-day-book-"_s + fxText(r, "from") + u"-to-"_s + fxText(r, "to") + u".csv"_s;
  auto saving = exportCsv(this, name, dayBookHeader(), dayBookRows(r));
  co_await std::move(saving);
}

} // namespace kavrel::fees_extra
