/*
 * Reads and edits lists of rows kept at a path inside a settings document, and works out what a
 * list screen shows of them. Add, update and delete work alike: they take the rows from
 * docListItems, change that copy and return a new document through withDocList, so nothing lasts
 * until the caller stores the result. As reading falls back to the tab's seed rows, the first edit
 * of an unsaved list writes those rows into the document too. Picks are tied to filters by
 * position, so docListFiltered needs the same filter list the picks were made against.
 */
#include "core/records/doc_list.h"

#include "core/values/clock.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace kavrel {

namespace {

// Ids are compared as text throughout, whatever JSON type they are stored as. A row without the
// key reads as an empty text.
QString idText(const Json &row, const QString &idKey) {
  auto it = row.find(ss(idKey));
  return it == row.end() ? QString() : settingText(*it);
}

// The tab's hook may rewrite the row, but a result that is not an object is dropped and the row is
// kept as it came.
Json prepared(const DocListTab &tab, Json row) {
  if (!tab.prepare) return row;
  Json out = tab.prepare(row);
  return out.is_object() ? out : row;
}

QString lowerTrim(const std::optional<Json> &v) { return settingText(v).trimmed().toLower(); }

} // namespace

// The document sits under "value". Falling back to an empty object lets callers read paths in the
// result and merge into it without a check of their own.
Json settingsDocumentOf(const Json &reply) {
  if (!reply.is_object()) return Json::object();
  auto it = reply.find("value");
  if (it == reply.end() || !it->is_object()) return Json::object();
  return *it;
}

// The complete array is handed over, not a difference, so `rows` must hold every row that is to
// remain.
Json withDocList(const Json &document, const QString &listPath, const DocRows &rows) {
  Json list = Json::array();
  for (const Json &r : rows) list.push_back(r);
  return mergeSettingValues(document, SettingValues{{listPath, list}});
}

// A stored array wins over the seed even when it is empty, so a school that removed its last row
// does not get the examples back. Elements that are not objects are skipped, and the next edit
// therefore writes the list without them.
DocRows docListItems(const Json &document, const QString &listPath, const DocRows &seed) {
  const SettingRead read = readSettingPath(document, listPath);
  if (read.found && read.value && read.value->is_array()) {
    DocRows rows;
    for (const Json &e : *read.value)
      if (e.is_object()) rows.push_back(e);
    return rows;
  }
  return seed;
}

// The test for a stored array must stay the same as in docListItems, or rows would be called
// examples when they are saved ones, or the reverse.
bool docListIsSeeded(const Json &document, const QString &listPath, const DocRows &seed) {
  if (seed.empty()) return false;
  const SettingRead read = readSettingPath(document, listPath);
  return !(read.found && read.value && read.value->is_array());
}

// One more than the highest id, where whole numbers and texts holding one both count: ids 3, "7"
// and "x" give 8. A missing or unreadable id counts as 0, so an empty list starts at 1.
qint64 nextDocListId(const DocRows &rows) {
  QSet<qint64> used;
  qint64 top = 0;
  for (const Json &row : rows) {
    auto it = row.find("id");
    qint64 n = 0;
    if (it != row.end()) {
      if (it->is_number()) {
        n = readWhole(*it).value_or(0);
      } else if (it->is_string()) {
        bool ok = false;
        const qint64 v = qs(it->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) n = v;
      }
    }
    top = std::max(top, n);
    used.insert(n);
  }
  // Adding one to the largest qint64 would overflow, which is undefined for signed numbers.
  if (top < std::numeric_limits<qint64>::max()) return top + 1;
  // no id past the top of the range: the smallest free one
  qint64 next = 1;
  while (used.contains(next)) ++next;
  return next;
}

Json docListAdd(const Json &document, const DocListTab &tab, const Json &values) {
  DocRows rows = docListItems(document, tab.listPath, tab.seed);
  Json row = mergeSettingValues(tab.defaults, values);
  // Only tabs keyed by "id" get one made here; the others take their key from the values or from
  // the prepare hook. It is set after the merge, so an "id" among the values is overwritten.
  if (tab.idKey == u"id"_s) {
    if (tab.idPrefix)
      row["id"] = ss(*tab.idPrefix + QString::number(Clock::now().toMSecsSinceEpoch()));
    else
      row["id"] = nextDocListId(rows);
  }
  // The hook runs last and so sees the defaults, the entered values and the new id together.
  rows.push_back(prepared(tab, std::move(row)));
  return withDocList(document, tab.listPath, rows);
}

// The values are laid over the stored row, so keys the form does not carry are kept. An unknown id
// changes no row, yet the list is still written into the returned document.
Json docListUpdate(const Json &document, const DocListTab &tab, const Json &id, const Json &values) {
  DocRows rows = docListItems(document, tab.listPath, tab.seed);
  const QString want = settingText(id);
  for (Json &row : rows)
    if (idText(row, tab.idKey) == want) row = prepared(tab, mergeSettingValues(row, values));
  return withDocList(document, tab.listPath, rows);
}

// Removing one of three seed rows stores the other two, and from then on the list is no longer
// seeded.
Json docListDelete(const Json &document, const DocListTab &tab, const Json &id) {
  DocRows rows = docListItems(document, tab.listPath, tab.seed);
  const QString want = settingText(id);
  std::erase_if(rows, [&](const Json &row) { return idText(row, tab.idKey) == want; });
  return withDocList(document, tab.listPath, rows);
}

Json docListFormValues(const Json &row, const std::vector<DocField> &fields) {
  Json out = row.is_object() ? row : Json::object();
  for (const DocField &f : fields) {
    // Plain keys are already in the copy. A path such as "marks>max" is added under its full text
    // as a flat key, so the form can look up each field by its key; a path with no value becomes
    // null.
    if (!f.key.contains(u'>')) continue;
    const SettingRead read = readSettingPath(row, f.key);
    out[ss(f.key)] = read.value ? *read.value : Json();
  }
  return out;
}

std::optional<QString> docListClash(const DocListTab &tab, const DocRows &rows, const Json &values,
                                    const std::optional<Json> &editedId) {
  // Rows named by a derived key (leave types by `code`) must not share it, or one edit or
  // removal would reach both rows.
  if (tab.idKey != u"id"_s) {
    Json row = mergeSettingValues(tab.defaults, values);
    if (editedId) row[ss(tab.idKey)] = *editedId;
    // The prepare hook has to run before the check because it may fill the key itself, as
    // leaveTypePrepare does for a leave type without a code.
    const QString derived = idText(prepared(tab, row), tab.idKey);
    const QString self = editedId ? settingText(*editedId) : QString();
    // An empty key and the edited row's own key are no clash. The sentence drops a final "s" from
    // the title, so "Leave Types" reads as "leave type".
    if (!derived.isEmpty() && derived != self)
      for (const Json &other : rows)
        if (idText(other, tab.idKey) == derived)
          return u"The "_s + tab.idKey + u" \""_s + derived + u"\" is already used by another "_s +
                 tab.title.toLower().chopped(tab.title.endsWith(u's') ? 1 : 0) + u"."_s;
  }
  // A tab that names no unique field is checked on its title field, ignoring case and outer
  // spaces.
  const QString key = tab.uniqueKey ? *tab.uniqueKey : tab.titleKey;
  const std::optional<Json> entered = readSettingPath(values, key).value;
  const QString wanted = lowerTrim(entered);
  if (wanted.isEmpty()) return std::nullopt;
  const QString self = editedId ? settingText(*editedId) : QString();
  for (const Json &row : rows) {
    // The edited row would otherwise clash with itself whenever its name is left as it was.
    if (editedId && idText(row, tab.idKey) == self) continue;
    if (lowerTrim(readSettingPath(row, key).value) != wanted) continue;
    if (tab.uniqueKey) {
      QString label = *tab.uniqueKey;
      for (const DocField &f : tab.fields)
        if (f.key == *tab.uniqueKey) {
          label = f.label;
          break;
        }
      return u"An entry with this "_s + label + u" already exists."_s;
    }
    return u"\""_s + settingText(entered) + u"\" is already on the list."_s;
  }
  return std::nullopt;
}

QString docListSeededNote(const DocListTab &tab) {
  return u"These "_s + tab.title.toLower() +
         u" are examples to start from — your school has not saved any yet. Add or edit one and this "
         u"list becomes yours."_s;
}

// Only a stored false makes a row inactive; a missing or non-boolean flag counts as active. Every
// choice other than "Active" asks for the inactive rows.
bool activeMatch(const Json &row, const QString &choice) {
  auto it = row.find("active");
  const bool active = !(it != row.end() && it->is_boolean() && !it->get<bool>());
  return (choice == u"Active"_s) == active;
}

std::vector<DocListFilter> docListFilters(const DocListTab &tab, const DocRows &rows) {
  const bool hasStatus = std::any_of(tab.filters.begin(), tab.filters.end(), [](const DocListFilter &f) {
    return f.key == u"active"_s || f.key == u"status"_s || f.options.contains(u"Inactive"_s) ||
           f.label.contains(u"status"_s, Qt::CaseInsensitive);
  });
  const bool flagged = std::any_of(rows.begin(), rows.end(), [](const Json &r) {
    auto it = r.find("active");
    return it != r.end() && it->is_boolean();
  });
  std::vector<DocListFilter> out = tab.filters;
  // The status filter goes at the end so that the tab's own filters keep their positions, by which
  // picks are stored.
  if (!hasStatus && flagged)
    out.push_back({.label = u"Status"_s,
                   .options = {u"Active"_s, u"Inactive"_s},
                   .allLabel = u"All Status"_s,
                   .match = activeMatch});
  return out;
}

// A filter without an "all" label starts on its first option and so narrows the list at once. An
// empty result is a pick that docListFiltered passes over.
QString docFilterInitial(const DocListFilter &filter) {
  if (filter.allLabel) return *filter.allLabel;
  return filter.options.isEmpty() ? QString() : filter.options.first();
}

QStringList docFilterOptions(const DocListFilter &filter, const DocRows &rows) {
  QStringList out;
  if (filter.allLabel) out << *filter.allLabel;
  if (!filter.options.isEmpty()) return out + filter.options;
  // The set drops duplicates and sorts the texts, so the options do not depend on row order.
  std::set<QString> found;
  for (const Json &r : rows) {
    const QString t = settingText(readSettingPath(r, filter.key).value);
    if (!t.isEmpty()) found.insert(t);
  }
  for (const QString &t : found) out << t;
  return out;
}

// A row must pass the search and every filter that has a real pick; the order of the rows is kept.
DocRows docListFiltered(const DocListTab &tab, const DocRows &rows, const QString &search,
                        const std::map<int, QString> &picks, const std::vector<DocListFilter> &filters) {
  const QString query = search.trimmed().toLower();
  DocRows out;
  for (const Json &row : rows) {
    bool pass = query.isEmpty();
    if (!pass && !tab.searchKeys.isEmpty()) {
      for (const QString &k : tab.searchKeys)
        if (settingText(readSettingPath(row, k).value).toLower().contains(query)) pass = true;
    } else if (!pass) {
      // With no search keys, all top-level values are joined with spaces, so a query can also
      // match across two neighbouring values.
      QStringList parts;
      for (auto it = row.begin(); it != row.end(); ++it) parts << settingText(it.value()).toLower();
      pass = parts.join(u' ').contains(query);
    }
    for (int i = 0; pass && i < int(filters.size()); ++i) {
      auto p = picks.find(i);
      if (p == picks.end() || p->second.isEmpty()) continue;
      const DocListFilter &f = filters[size_t(i)];
      if (f.allLabel && p->second == *f.allLabel) continue;
      // A filter's own test takes precedence; otherwise the texts must be equal, case included.
      pass = f.match ? f.match(row, p->second) : settingText(readSettingPath(row, f.key).value) == p->second;
    }
    if (pass) out.push_back(row);
  }
  return out;
}

QString docShownValue(const std::optional<Json> &value) {
  if (!value || value->is_null()) return u"—"_s;
  // Booleans are handled before the empty test, so false shows as "No" and not as a dash.
  if (value->is_boolean()) return value->get<bool>() ? u"Yes"_s : u"No"_s;
  if (value->is_array()) {
    if (value->empty()) return u"—"_s;
    QStringList items;
    for (const Json &e : *value) items << settingText(e);
    return items.join(u", "_s);
  }
  const QString t = settingText(*value);
  return t.isEmpty() ? u"—"_s : t;
}

} // namespace kavrel
