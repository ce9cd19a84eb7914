#pragma once
// The rows of one record console as the list shows them: merged data, title, subtitle and the
// lower-cased text the search runs over (made once per load, so typing stays fast), and the
// item model over the rows in scope that match the search.
#include "core/records/record_module.h"

#include <QAbstractListModel>
#include <QSet>
#include <map>
#include <vector>

namespace kavrel::records {

struct RecordRowView {
  Json row;    // {id, data, …} as stored
  Json merged; // stored data overlaid with derived, then enriched values
  QString id;
  QString title;
  QString subtitle;
  QString haystack; // every merged value's text, joined with blanks, lower-cased
  QString thumbnail; // the first inline picture's data URL, or empty
};

// The keys in `money` are amounts: a number there reads as rupees ("₹14,200").
QString rowTitle(const std::vector<RecordColumn> &columns, const Json &merged, const QSet<QString> &money = {});
QString rowSubtitle(const std::vector<RecordColumn> &columns, const Json &merged, const QSet<QString> &money = {});
// The number fields of a module that hold rupees (amount, fee, price, cost …).
QSet<QString> moneyFieldKeys(const RecordModuleConfig &config);
std::vector<RecordRowView> recordRowViews(const RecordModuleConfig &config, const RecordRows &rows,
                                          const Json &derived, const Json &enriched);
// Distinct non-empty text forms of `key` over every row, in code-unit order.
QStringList recordFilterOptions(const std::vector<RecordRowView> &rows, const QString &key);

class RecordListModel : public QAbstractListModel {
  Q_OBJECT
public:
  enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, IdRole, ThumbnailRole };
  explicit RecordListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

  void setRows(std::vector<RecordRowView> rows);
  void setScope(std::function<bool(const Json &)> rowFilter, std::map<QString, QString> choices);
  void setSearch(const QString &text);

  const std::vector<RecordRowView> &all() const { return rows_; }
  std::vector<const RecordRowView *> scoped() const;
  const RecordRowView *at(int visibleRow) const;
  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

private:
  void refilter();
  std::vector<RecordRowView> rows_;
  std::vector<char> inScope_;
  std::vector<int> visible_;
  std::function<bool(const Json &)> rowFilter_;
  std::map<QString, QString> choices_;
  QString search_;
};

} // namespace kavrel::records
