/*
 * Turns the JSON replies for an account ledger and a day book into list models and export rows.
 * Each reset() keeps its reply alive through reply_, stores pointers to the row objects inside it
 * and works the amounts out once in paise. tile() later joins those figures with text read from
 * the JSON, and data() builds a tile on request, taking the spoken text from that same tile. List
 * items that are not objects are skipped, and indexes stay in step only while the passes that
 * share them skip alike.
 */
#include "features/finance_ledger/ledger_books_model.h"

#include "core/finance/money_text.h"
#include "features/finance_ledger/books_parts.h"
#include "features/finance_ledger/ledger_common.h"

namespace kavrel::finance_ledger {

namespace {

// A server amount read the ledger's way (a number, or numeric text, else 0), in paise.
std::int64_t paise(const Json &v) { return kavrel::paiseOf(n(v)); }

} // namespace

// Export amounts bypass money(). Zero, or text that is not a number, gives an empty cell; numeric
// text such as "1500.50" passes through exactly as the server wrote it.
QString plainAmount(const Json &v) {
  if (n(v) == 0) return {};
  if (v.is_string()) return qs(v.get<std::string>());
  return textOf(v);
}

QString BookTile::spoken() const {
  QStringList parts{when};
  const QString label = voucherTypeLabel(voucherType);
  // A type without a label is spoken by its raw name.
  parts << (label.isEmpty() ? voucherType : label);
  if (!title.isEmpty()) parts << title;
  for (const BookLineText &l : lines) parts << l.left + u" "_s + l.right;
  parts << right;
  if (!rightBold.isEmpty()) parts << u"balance "_s + rightBold;
  if (!note.isEmpty()) parts << note;
  // An empty QString equals a null one, so this drops blank parts of either kind and the join
  // leaves no stray ". " behind.
  parts.removeAll(QString());
  return parts.join(u". "_s);
}

// ---- account ledger

void AccountLedgerModel::reset(std::shared_ptr<const Json> kept) {
  beginResetModel();
  // rows_ will point into this JSON, so the model must hold it for as long as it uses them. A null
  // argument is replaced by a JSON null, so reply_ can be dereferenced from here on.
  reply_ = kept ? std::move(kept) : std::make_shared<const Json>();
  const Json &reply = *reply_;
  rows_.clear();
  figures_.clear();
  const Json &account = member(reply, "account");
  code_ = s(member(account, "code"));
  name_ = s(member(account, "name"));
  opening_ = paise(member(reply, "opening"));
  totalDebit_ = paise(member(reply, "total_debit"));
  totalCredit_ = paise(member(reply, "total_credit"));
  closing_ = paise(member(reply, "closing"));
  const Json &list = member(reply, "rows");
  if (list.is_array()) {
    figures_.reserve(list.size());
    rows_.reserve(list.size());
    for (const Json &r : list) {
      // figures_ and rows_ grow together, so one index serves both; a skipped item adds to
      // neither.
      if (!r.is_object()) continue;
      figures_.push_back({paise(member(r, "debit")), paise(member(r, "credit")), paise(member(r, "balance"))});
      rows_.push_back(&r);
    }
  }
  endResetModel();
}

BookTile AccountLedgerModel::tile(int row) const {
  BookTile t;
  if (row < 0 || std::size_t(row) >= figures_.size()) return t;
  const Json &r = *rows_[std::size_t(row)];
  const LedgerFigures &f = figures_[std::size_t(row)];
  t.when = fmtDay(member(r, "entry_date")) + u"   No. "_s + s(member(r, "entry_no"));
  t.voucherType = s(member(r, "voucher_type"));
  t.title = s(member(r, "particulars"));
  t.note = s(member(r, "narration"));
  // A zero side is left out: debit 500 with credit 0 shows only the Dr amount. The balance below
  // is set even when it is zero.
  if (f.debit != 0) t.right << u"Dr "_s + money(rupeesOf(f.debit));
  if (f.credit != 0) t.right << u"Cr "_s + money(rupeesOf(f.credit));
  t.rightBold = drcr(rupeesOf(f.balance));
  return t;
}

QVariant AccountLedgerModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == bookTileRole) return QVariant::fromValue(tile(index.row()));
  // The visible text role and the screen reader role give the same sentence.
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return tile(index.row()).spoken();
  return {};
}

QStringList AccountLedgerModel::exportHeader() {
  return {u"Date"_s, u"No."_s, u"Type"_s, u"Particulars"_s, u"Narration"_s, u"Debit"_s, u"Credit"_s, u"Balance"_s};
}

ExportRows AccountLedgerModel::exportRows() const {
  ExportRows out;
  out.reserve(qsizetype(figures_.size()) + 1);
  // The opening balance takes the first row, hence the extra one reserved. Its eight cells must
  // follow exportHeader(), with the text under Particulars and the balance last.
  out << QStringList{{}, {}, {}, u"Opening balance"_s, {}, {}, {}, drcr(rupeesOf(opening_))};
  for (std::size_t i = 0; i < figures_.size(); ++i) {
    const Json &r = *rows_[i];
    const QString type = s(member(r, "voucher_type"));
    const QString label = voucherTypeLabel(type);
    // The date goes out as the server sent it, not through fmtDay() as on the tile.
    out << QStringList{s(member(r, "entry_date")),
                       s(member(r, "entry_no")),
                       label.isEmpty() ? type : label,
                       s(member(r, "particulars")),
                       s(member(r, "narration")),
                       plainAmount(member(r, "debit")),
                       plainAmount(member(r, "credit")),
                       drcr(rupeesOf(figures_[i].balance))};
  }
  return out;
}

// ---- day book

void DayBookModel::reset(std::shared_ptr<const Json> kept) {
  beginResetModel();
  reply_ = kept ? std::move(kept) : std::make_shared<const Json>();
  const Json &reply = *reply_;
  entries_.clear();
  cash_.clear();
  byType_.clear();
  debits_.clear();
  credits_.clear();
  // Entry i owns the lines from lineStart_[i] up to, but not including, lineStart_[i + 1] in
  // debits_ and credits_. Entries with 2 and 3 lines give 0, 2, 5, so the second entry starts at
  // 2.
  lineStart_.assign(1, 0);
  const Json &cash = member(reply, "cash_bank");
  if (cash.is_array())
    for (const Json &a : cash)
      if (a.is_object())
        cash_.push_back({s(member(a, "name")), paise(member(a, "opening")), paise(member(a, "money_in")),
                         paise(member(a, "money_out")), paise(member(a, "closing"))});
  const Json &types = member(reply, "by_voucher_type");
  if (types.is_object())
    for (auto it = types.begin(); it != types.end(); ++it) byType_.emplace_back(qs(it.key()), paise(it.value()));
  const Json &list = member(reply, "entries");
  if (list.is_array()) {
    entries_.reserve(list.size());
    lineStart_.reserve(list.size() + 1);
    // an entry has a debit and a credit line at the least
    debits_.reserve(2 * list.size());
    credits_.reserve(2 * list.size());
    for (const Json &e : list) {
      if (!e.is_object()) continue;
      entries_.push_back(&e);
      const Json &lines = member(e, "lines");
      if (lines.is_array())
        for (const Json &l : lines) {
          if (!l.is_object()) continue;
          debits_.push_back(paise(member(l, "debit")));
          credits_.push_back(paise(member(l, "credit")));
        }
      // Pushed even when an entry has no lines, so that lineStart_ stays one longer than entries_
      // and the next entry's start is right.
      lineStart_.push_back(int(debits_.size()));
    }
  }
  endResetModel();
}

BookTile DayBookModel::tile(int row) const {
  BookTile t;
  if (row < 0 || std::size_t(row) >= entries_.size()) return t;
  const Json &e = *entries_[std::size_t(row)];
  t.when = fmtDay(member(e, "entry_date")) + u"   No. "_s + s(member(e, "entry_no"));
  t.voucherType = s(member(e, "voucher_type"));
  std::size_t k = std::size_t(lineStart_[std::size_t(row)]);
  const Json &lines = member(e, "lines");
  if (lines.is_array())
    for (const Json &l : lines) {
      // Must skip exactly what reset() skipped, or k would pick up another line's amounts.
      if (!l.is_object()) continue;
      const bool credit = credits_[k] != 0;
      // A non-zero debit decides for the Dr text, otherwise the line reads Cr; a non-zero credit
      // sets the indent of 18.
      t.lines.push_back({s(member(l, "account_name")),
                         debits_[k] != 0 ? u"Dr "_s + money(rupeesOf(debits_[k])) : u"Cr "_s + money(rupeesOf(credits_[k])),
                         credit ? 18 : 0});
      ++k;
    }
  const QString narration = s(member(e, "narration"));
  const QString source = s(member(e, "source_label"));
  if (!narration.isEmpty() || !source.isEmpty()) {
    t.note = source.isEmpty() ? narration : narration + u" ("_s + source + u")"_s;
    t.noteItalic = true;
  }
  return t;
}

QVariant DayBookModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == bookTileRole) return QVariant::fromValue(tile(index.row()));
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return tile(index.row()).spoken();
  return {};
}

QStringList DayBookModel::exportHeader() {
  return {u"Date"_s, u"No."_s, u"Type"_s, u"Narration"_s, u"Account"_s, u"Debit"_s, u"Credit"_s};
}

ExportRows DayBookModel::exportRows() const {
  ExportRows out;
  // Each line object becomes one row, and reset() stored one debit for each of them.
  out.reserve(qsizetype(debits_.size()));
  for (const Json *entry : entries_) {
    const Json &e = *entry;
    const QString date = s(member(e, "entry_date"));
    const QString no = s(member(e, "entry_no"));
    const QString type = voucherTypeLabel(s(member(e, "voucher_type")));
    const QString narration = s(member(e, "narration"));
    const Json &lines = member(e, "lines");
    // An entry without a line list adds no row. Otherwise its date, number, type and narration are
    // repeated on each line's row, so a row can be read or sorted by itself.
    if (!lines.is_array()) continue;
    for (const Json &l : lines)
      if (l.is_object())
        out << QStringList{date,      no, type, narration, s(member(l, "account_name")), plainAmount(member(l, "debit")),
                           plainAmount(member(l, "credit"))};
  }
  return out;
}

} // namespace kavrel::finance_ledger
