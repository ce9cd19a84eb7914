/*
 * Keeps the loaded invoices as a flat list and filters it through a proxy. reset() fills three
 * stores side by side, the invoices, their facts and their export lines, and row n means the same
 * invoice in each, so they must only change together. data() answers the view from the first two,
 * while the proxy skips data() and reads the facts directly for each row it tests.
 */
#include "features/fees/invoice_list_model.h"

#include "core/values/export_text.h"
#include "features/common/plain_text.h"


namespace kavrel::fees {

// Replaces the whole content. Statuses are worked out against `now` and stay as they are until the
// next reset().
void InvoiceListModel::reset(std::vector<Invoice> invoices, const BillingLookups &look, const QDateTime &now) {
  beginResetModel();
  invoices_ = std::move(invoices);
  facts_.clear();
  facts_.reserve(invoices_.size());
  csv_.clear();
  csv_.setHeader(exportHeader());
  csv_.reserve(qsizetype(invoices_.size()));
  // the export's lines are made once per load, so exporting is only joining and writing them
  for (const Invoice &inv : invoices_) {
    // The values fill Facts by position and all its fields are strings, so the order here must
    // follow the struct; the compiler would not notice a swap.
    facts_.push_back({billingStatus(inv, now), look.classOnly(inv), look.sectionName(inv), invoiceFeeType(inv.title),
                      look.searchText(inv), look.klass(inv)});
    csv_.add(exportRow(look.facts(inv, now)));
  }
  endResetModel();
}

QByteArray InvoiceListModel::collectionCsv(const std::vector<int> &rows) const {
  return csv_.joined(exportHeader(), rows);
}

int InvoiceListModel::rowCount(const QModelIndex &parent) const {
  // The list has no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : int(invoices_.size());
}

QVariant InvoiceListModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Invoice &inv = invoices_[size_t(index.row())];
  const Facts &f = facts_[size_t(index.row())];
  switch (role) {
  case Qt::DisplayRole:
    return inv.title;
  case Qt::ToolTipRole:
    return plainToolTip(inv.title + u"\n"_s + inv.studentName.value_or(QString()) + u" · "_s + f.klass + u" · "_s +
                        invoiceNo(inv.id));
  case Qt::AccessibleTextRole:
    return QString(inv.studentName.value_or(QString()) + u", "_s + inv.title + u", "_s + invoiceStatusLabel(f.status) +
                   u", balance "_s + inrWhole(moneyOf(inv.amount) - moneyOf(inv.amountPaid)));
  case InvoiceRole:
    // Asked through a proxy index, this still gives the row in invoices(), since the proxy passes
    // the question on to this model.
    return index.row();
  case StatusRole:
    return f.status;
  case KlassRole:
    return f.klass;
  case BalanceRole:
    return moneyOf(inv.amount) - moneyOf(inv.amountPaid);
  default:
    return {};
  }
}

// The query is trimmed and lower-cased once here instead of once per row. Both members must be set
// before the invalidation, which makes the rows be tested again.
void InvoiceFilterModel::setFilter(const BillingFilter &filter) {
  filter_ = filter;
  query_ = filter.search.trimmed().toLower();
  invalidateRowsFilter();
}

bool InvoiceFilterModel::filterAcceptsRow(int row, const QModelIndex &) const {
  // The cast is unchecked: the source model has to be an InvoiceListModel.
  const auto *model = static_cast<const InvoiceListModel *>(sourceModel());
  const InvoiceListModel::Facts &f = model->factsAt(row);
  const BillingFilter &flt = filter_;
  if (flt.status != u"all") {
    // `unpaid` is no status of its own but stands for every status except paid and cancelled;
    // other values must match exactly.
    if (flt.status == u"unpaid") {
      if (f.status == u"paid" || f.status == u"cancelled") return false;
    } else if (f.status != flt.status) {
      return false;
    }
  }
  if (!flt.klass.isEmpty() && f.classOnly != flt.klass) return false;
  if (!flt.section.isEmpty() && f.section != flt.section) return false;
  if (!flt.feeType.isEmpty() && f.feeType != flt.feeType) return false;
  return query_.isEmpty() || f.search.contains(query_);
}

} // namespace kavrel::fees
