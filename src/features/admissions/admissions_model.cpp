/*
 * Turns applicant records into cards for a list and narrows that list by the current filters.
 * setRows stores the records with one set of comparison keys each; the proxy matches those keys
 * against a prepared query, while data builds a card from the record when a view asks. Records and
 * keys share their index, so they are replaced together within a model reset.
 */
#include "features/admissions/admissions_model.h"

#include "core/records/options.h"
#include "core/values/field_read.h"

namespace kavrel::students {

CardData admissionCard(const Json &row) {
  CardData c;
  const QString name = fieldText(row, "applicant_name");
  c.title = name.isEmpty() ? u"Applicant"_s : name;
  const QString stage = rowStage(row);
  c.pill = stageLabel(stage);
  c.pillTone = stage == u"enrolled"_s ? KvTone::ok : KvTone::brand;
  QStringList facts;
  for (const char *k : {"application_no", "class_applied", "parent_name", "phone"}) {
    const QString v = fieldText(row, k).trimmed();
    if (!v.isEmpty()) facts << v;
  }
  if (!facts.isEmpty()) c.lines << facts.join(u" · "_s);
  const QString source = fieldText(row, "source");
  c.mutedLines << (admissionSourceLabel(source) + u" · Docs: "_s + admissionDocLabel(row) + u" · "_s + whenText(row, "created_at"));
  // A linked student counts as enrolled even if the stage lags behind, so such a row offers
  // neither "Move to" nor "Convert".
  const bool enrolled = isEnrolled(row);
  if (const auto next = nextStage(stage); next && !enrolled)
    c.buttons << CardButton{u"move"_s, u"Move to "_s + stageLabel(*next), CardButton::outlined};
  if (enrolled) {
    if (!fieldText(row, "enrolled_student_id").isEmpty())
      c.buttons << CardButton{u"student"_s, u"View student"_s, CardButton::outlined};
    else
      c.buttons << CardButton{u"roll"_s, u"On the roll"_s, CardButton::outlined, {}, false};
  } else {
    c.buttons << CardButton{u"convert"_s, u"Convert"_s, CardButton::filled};
  }
  c.buttons << CardButton{u"details"_s, u"Details"_s, CardButton::icon, u"arrow-forward"_s};
  return c;
}

void AdmissionRowsModel::setRows(std::vector<Json> rows) {
  // The reset encloses both vectors, so the proxy cannot filter new rows by old keys.
  beginResetModel();
  rows_ = std::move(rows);
  keys_.clear();
  keys_.reserve(rows_.size());
  for (const Json &r : rows_) keys_.push_back(admissionKeys(r));
  endResetModel();
}

QVariant AdmissionRowsModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const Json &row = rows_[size_t(index.row())];
  if (role == cardDataRole) return QVariant::fromValue(admissionCard(row));
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return admissionCard(row).spoken();
  return {};
}

AdmissionFilterModel::AdmissionFilterModel(AdmissionRowsModel *rows, QObject *parent)
    : QSortFilterProxyModel(parent), rows_(rows) {
  setSourceModel(rows);
  // Filtering is renewed by a model reset or by setFilters, not by single data changes.
  setDynamicSortFilter(false);
  query_ = admissionQuery({});
}

void AdmissionFilterModel::setFilters(const AdmissionFilters &f) {
  query_ = admissionQuery(f);
  invalidateFilter();
}

bool AdmissionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const {
  return admissionMatches(rows_->keys(sourceRow), query_);
}

std::vector<Json> AdmissionFilterModel::visible() const {
  std::vector<Json> out;
  out.reserve(size_t(rowCount()));
  // Proxy positions are mapped back first: if only source row 4 passes, proxy row 0 yields
  // rows()[4].
  for (int i = 0; i < rowCount(); ++i) out.push_back(rows_->rows()[size_t(mapToSource(index(i, 0)).row())]);
  return out;
}

} // namespace kavrel::students
