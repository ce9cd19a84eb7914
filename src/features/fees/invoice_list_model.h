#pragma once
// The billing list as an item model: one row per loaded invoice, with what the filters and
// the search read worked out once per load, and a proxy that applies the billing filter.
#include "core/values/csv_lines.h"
#include "features/fees/billing_rules.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>

namespace kavrel::fees {

class InvoiceListModel : public QAbstractListModel {
  Q_OBJECT
public:
  enum Role {
    InvoiceRole = Qt::UserRole + 1, // row index into invoices()
    StatusRole,
    KlassRole,
    BalanceRole,
  };
  using QAbstractListModel::QAbstractListModel;

  void reset(std::vector<Invoice> invoices, const BillingLookups &look, const QDateTime &now);
  const std::vector<Invoice> &invoices() const { return invoices_; }
  const Invoice &at(int row) const { return invoices_[size_t(row)]; }

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

  struct Facts {
    QString status;
    QString classOnly;
    QString section;
    QString feeType;
    QString search;
    QString klass;
  };
  const Facts &factsAt(int row) const { return facts_[size_t(row)]; }
  // The bytes of the collection export of these rows: the header line, then one line per row.
  QByteArray collectionCsv(const std::vector<int> &rows) const;

private:
  std::vector<Invoice> invoices_;
  std::vector<Facts> facts_;
  // Every invoice's line of the collection export, made once per load.
  CsvLines csv_;
};

class InvoiceFilterModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void setFilter(const BillingFilter &filter);
  const BillingFilter &filter() const { return filter_; }

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
  BillingFilter filter_;
  QString query_;
};

} // namespace kavrel::fees
