/*
 * Turns loaded records into display rows and serves them to the list through a model.
 * recordRowViews does the costly work once per load: it merges the data, builds the texts and
 * checks for a picture. RecordListModel then narrows the rows in two stages, first by scope (row
 * filter and chosen filter values), then by search. The model keeps indices into rows_ instead of
 * copies, so whatever replaces rows_ must also rebuild inScope_ and visible_.
 */
#include "features/records/record_rows.h"

#include "features/common/plain_text.h"
#include "features/records/record_values.h"

#include "core/finance/money_text.h"

#include <algorithm>
#include <set>

namespace kavrel::records {

namespace {
// A missing key gives empty text. A money key whose value is not a number, or not one
// isMoneyAmount accepts, falls through to the plain form instead of vanishing.
QString shownAt(const Json &merged, const QString &key, const QSet<QString> &money) {
  const auto it = merged.find(ss(key));
  if (it == merged.end()) return {};
  if (money.contains(key))
    if (const std::optional<double> n = readNumber(*it); n && isMoneyAmount(*n)) return inrExact(*n);
  return showRecordValue(*it);
}

// Missing and null both read as empty. The filter options and the filter comparison both use this
// form, so an option picked from the list matches the rows it came from.
QString textFormAt(const Json &merged, const QString &key) {
  const auto it = merged.find(ss(key));
  return it == merged.end() || it->is_null() ? QString() : textOf(*it);
}
} // namespace

QSet<QString> moneyFieldKeys(const RecordModuleConfig &config) {
  static const QSet<QString> keys{u"amount"_s, u"balance"_s, u"cost"_s,  u"deposit"_s,
                                  u"fee"_s,    u"mrp"_s,     u"price"_s, u"unit_cost"_s};
  QSet<QString> out;
  // The key alone is not enough: a text field called "fee" stays out.
  for (const RecordField &f : config.fields)
    if (f.type == u"number" && keys.contains(f.key)) out.insert(f.key);
  return out;
}

QString rowTitle(const std::vector<RecordColumn> &columns, const Json &merged, const QSet<QString> &money) {
  const QString t = columns.empty() ? QString() : shownAt(merged, columns.front().key, money);
  // The title is the first column; a dash stands in when it is empty, so the row never loses its
  // bold line.
  return t.isEmpty() ? u"—"_s : t;
}

QString rowSubtitle(const std::vector<RecordColumn> &columns, const Json &merged, const QSet<QString> &money) {
  QStringList parts;
  // Starts at 1 because column 0 is already the title. Empty values are left out with their label,
  // so no bare "Label: " appears.
  for (size_t i = 1; i < columns.size(); ++i) {
    const QString v = shownAt(merged, columns[i].key, money);
    if (!v.isEmpty()) parts << columns[i].label + u": "_s + v;
  }
  return parts.join(u"  ·  "_s);
}

std::vector<RecordRowView> recordRowViews(const RecordModuleConfig &config, const RecordRows &rows,
                                          const Json &derived, const Json &enriched) {
  const std::vector<RecordColumn> columns = config.shownColumns();
  const QSet<QString> money = moneyFieldKeys(config);
  QString imageKey;
  // Only the first inline picture field with an image key supplies the thumbnail.
  for (const RecordField &f : config.fields)
    if (f.type == u"imageFile" && !f.imageKey.isEmpty()) {
      imageKey = f.imageKey;
      break;
    }
  std::vector<RecordRowView> out;
  out.reserve(rows.size());
  for (const Json &row : rows) {
    RecordRowView v;
    v.row = row;
    // A row that is not an object, or has no id, gets an empty id instead of throwing.
    const Json id = row.is_object() ? row.value("id", Json()) : Json();
    v.id = id.is_null() ? QString() : textOf(id);
    v.merged = shownDataOf(row, derived, enriched);
    v.title = rowTitle(columns, v.merged, money);
    v.subtitle = rowSubtitle(columns, v.merged, money);
    QStringList texts;
    // Covers all merged values, so a search also finds text in fields that no column shows.
    for (const auto &[k, value] : v.merged.items()) texts << textOf(value);
    v.haystack = texts.join(u' ').toLower();
    if (!imageKey.isEmpty()) {
      const QString url = textFormAt(v.merged, imageKey);
      // Set only when the text decodes as an inline picture; an uploaded picture's address leaves
      // the thumbnail empty.
      if (dataUrlBytes(Json(ss(url)))) v.thumbnail = url;
    }
    out.push_back(std::move(v));
  }
  return out;
}

QStringList recordFilterOptions(const std::vector<RecordRowView> &rows, const QString &key) {
  std::set<QString> seen;
  for (const RecordRowView &r : rows)
    if (const QString t = textFormAt(r.merged, key); !t.isEmpty()) seen.insert(t);
  return QStringList(seen.begin(), seen.end()); // QString's < is code-unit order
}

void RecordListModel::setRows(std::vector<RecordRowView> rows) {
  rows_ = std::move(rows);
  refilter();
}

void RecordListModel::setScope(std::function<bool(const Json &)> rowFilter, std::map<QString, QString> choices) {
  rowFilter_ = std::move(rowFilter);
  choices_ = std::move(choices);
  refilter();
}

void RecordListModel::setSearch(const QString &text) {
  const QString q = text.trimmed().toLower();
  // Case or outer blanks alone do not change the search, so they cause no model reset.
  if (q == search_) return;
  // a longer search only narrows: filter what is visible instead of every row
  const bool narrows = !search_.isEmpty() && q.contains(search_);
  search_ = q;
  if (!narrows) {
    refilter();
    return;
  }
  beginResetModel();
  std::vector<int> kept;
  kept.reserve(visible_.size());
  for (int i : visible_)
    if (rows_[size_t(i)].haystack.contains(search_)) kept.push_back(i);
  visible_ = std::move(kept);
  endResetModel();
}

// Rebuilds both stages from rows_. inScope_ gets one entry per row, and visible_ keeps row order,
// holding only rows in scope that also match the search.
void RecordListModel::refilter() {
  beginResetModel();
  inScope_.assign(rows_.size(), 0);
  visible_.clear();
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Json &m = rows_[i].merged;
    bool in = !rowFilter_ || rowFilter_(m);
    // All choices must match exactly; the loop stops at the first that does not, or at once when
    // the row filter refused the row.
    for (auto it = choices_.begin(); in && it != choices_.end(); ++it) in = textFormAt(m, it->first) == it->second;
    inScope_[i] = in;
    if (in && (search_.isEmpty() || rows_[i].haystack.contains(search_))) visible_.push_back(int(i));
  }
  endResetModel();
}

// Ignores the search, so totals made from it do not move while someone types. The pointers lead
// into rows_ and end with the next setRows.
std::vector<const RecordRowView *> RecordListModel::scoped() const {
  std::vector<const RecordRowView *> out;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (inScope_[i]) out.push_back(&rows_[i]);
  return out;
}

const RecordRowView *RecordListModel::at(int visibleRow) const {
  // visibleRow counts in the filtered list and is mapped to its place in rows_. The pointer ends
  // with the next setRows.
  return visibleRow >= 0 && size_t(visibleRow) < visible_.size() ? &rows_[size_t(visible_[size_t(visibleRow)])] : nullptr;
}

// A flat list: rows have no children, so a valid parent gives 0.
int RecordListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(visible_.size()); }

QVariant RecordListModel::data(const QModelIndex &index, int role) const {
  const RecordRowView *r = at(index.row());
  if (!r) return {};
  switch (role) {
  case Qt::DisplayRole:
  case TitleRole: return r->title;
  case SubtitleRole: return r->subtitle;
  case IdRole: return r->id;
  case ThumbnailRole: return r->thumbnail;
  case Qt::AccessibleTextRole: return r->subtitle.isEmpty() ? r->title : r->title + u", "_s + r->subtitle;
  case Qt::ToolTipRole: return plainToolTip(r->subtitle.isEmpty() ? r->title : r->title + u"\n"_s + r->subtitle);
  default: return {};
  }
}

} // namespace kavrel::records
