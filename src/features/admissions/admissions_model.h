#pragma once
// The admissions register's rows as an item model, and the filter over them: the keys each row
// is compared by are worked out once per load, so typing in the search stays quick over
// thousands of applicants.
#include "features/common/card_list.h"
#include "features/admissions/admissions_register_rules.h"

#include <QSortFilterProxyModel>

namespace kavrel::students {

// The card of one applicant (name and stage, facts, source line and its buttons).
CardData admissionCard(const Json &row);

class AdmissionRowsModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;
  void setRows(std::vector<Json> rows);
  const std::vector<Json> &rows() const { return rows_; }
  const AdmissionKeys &keys(int row) const { return keys_[size_t(row)]; }
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex &index, int role) const override;

private:
  std::vector<Json> rows_;
  std::vector<AdmissionKeys> keys_;
};

class AdmissionFilterModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit AdmissionFilterModel(AdmissionRowsModel *rows, QObject *parent = nullptr);
  void setFilters(const AdmissionFilters &f);
  // The visible rows in load order.
  std::vector<Json> visible() const;

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
  AdmissionRowsModel *rows_;
  AdmissionQuery query_;
};

} // namespace kavrel::students
