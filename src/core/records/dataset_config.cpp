/*
 * Turns the catalogue's configurations and the loaded rows into what a dataset list needs: the
 * matching entry, the request path, field values, export tables and the figures on the tiles. The
 * catalogue is gathered once from the role tables, and lookups hand out pointers into it. Cell and
 * name texts go through readField, which treats missing and null alike, so incomplete rows give
 * blanks. The row tests and counters at the end are plain functions that the tables refer to.
 */
#include "core/records/dataset_config.h"

#include "core/api/kavrel_api.h"
#include "core/records/dataset_rows.h"

#include <QHash>
#include <QRegularExpression>

namespace kavrel {

namespace {

// A value as text; missing and null values as "".
QString plain(const Json &value) { return value.is_null() ? QString() : textOf(value); }

// Missing, null and non-object cases give "". The contains check has to come first, because [] on
// a const object requires the key to exist.
QString rowText(const Json &row, const char *key) {
  return row.is_object() && row.contains(key) ? plain(row[key]) : QString();
}

// Staff figures count only rows whose status is "active", exactly.
std::vector<const Json *> activeStaff(const std::vector<Json> &rows) {
  // Holds pointers into the caller's vector, so the result is usable only while `rows` lives and
  // is not resized.
  std::vector<const Json *> out;
  for (const Json &row : rows)
    if (rowText(row, "status") == u"active"_s) out.push_back(&row);
  return out;
}

// A role left blank on the add form is stored as "": it reads as the designation, as the forms
// and the dashboard take it, so a teacher saved without one still counts among the teachers.
QString staffRole(const Json &row) {
  const Json role = readField(row, u"profile.role"_s);
  if (!role.is_null()) {
    if (QString text = plain(role); !text.trimmed().isEmpty()) return text;
  }
  return rowText(row, "designation");
}

// Rows that are not active are dropped before `test` sees them, so a test need not check the
// status itself.
template <typename Test> QString countStaff(const std::vector<Json> &rows, Test test) {
  qsizetype n = 0;
  for (const Json *row : activeStaff(rows))
    if (test(*row)) ++n;
  return QString::number(n);
}

// Picks the separator from what the path already holds: "/api/erp/students" gains "?limit=100",
// and the next addition then starts with "&".
QString joined(const QString &path, const QString &addition) {
  return path + (path.contains(u'?') ? u"&"_s : u"?"_s) + addition;
}

} // namespace

// An empty std::function would throw when called, so a tile without a test returns the full row
// count first.
qsizetype DatasetKpi::count(const std::vector<Json> &rows) const {
  if (!test) return qsizetype(rows.size());
  return std::count_if(rows.begin(), rows.end(), [&](const Json &row) { return test(row); });
}

// `value` takes precedence: when it is set, `test` has no effect on the text.
QString DatasetKpi::text(const std::vector<Json> &rows) const {
  return value ? value(rows) : QString::number(count(rows));
}

// The row's "id" is renamed to "_id" here; it is null when the row has none.
Json DatasetConfig::editValues(const Json &row) const {
  if (editPrefill) return editPrefill(row);
  return Json{{"_id", row.is_object() && row.contains("id") ? row["id"] : Json()}};
}

// Built on the first call and never changed afterwards, so pointers and references into it stay
// valid for the rest of the run. The order of the parts is the table order.
const std::vector<DatasetConfig> &datasetCatalogue() {
  static const std::vector<DatasetConfig> rows = [] {
    std::vector<DatasetConfig> all;
    for (auto part : {datasets::teacherRows, datasets::studentRows, datasets::parentRows,
                      datasets::platformRows, datasets::principalRows, datasets::generalRows}) {
      std::vector<DatasetConfig> some = part();
      all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
  }();
  return rows;
}

// "teacher" and "/payslips" look up "teacher/payslips" first, then "/payslips"; null when neither
// is a key. If two configurations shared a key, the later one in the catalogue would be found,
// since insert replaces.
const DatasetConfig *datasetFor(const QString &role, const QString &href) {
  static const QHash<QString, const DatasetConfig *> byKey = [] {
    QHash<QString, const DatasetConfig *> map;
    for (const DatasetConfig &config : datasetCatalogue()) map.insert(config.key, &config);
    return map;
  }();
  if (const auto *hit = byKey.value(role + href, nullptr)) return hit;
  return byKey.value(href, nullptr);
}

// Follows a pointer down the tree and copies only the final value. For "profile.role" it finds
// "profile", then "role" inside it; an array on the way ends the walk with null.
Json readField(const Json &row, const QString &path) {
  const Json *at = &row;
  for (const QString &step : path.split(u'.')) {
    if (!at->is_object()) return nullptr;
    const auto found = at->find(ss(step));
    if (found == at->end()) return nullptr;
    at = &*found;
  }
  return *at;
}

QStringList readAll(const Json &row, const QStringList &paths) {
  QStringList out;
  for (const QString &path : paths) {
    const Json value = readField(row, path);
    if (value.is_null()) continue;
    const QString text = textOf(value).trimmed();
    if (!text.isEmpty()) out << text;
  }
  return out;
}

// Blank parts are dropped before joining, so a record with only a first name gets no trailing
// space.
QString datasetRecordName(const DatasetConfig &config, const Json &row) {
  return readAll(row, config.titleFields).join(u' ');
}

// Null is handled before the kind, so an unset bool exports as blank, not "No".
QString exportValue(const Json &value, const QString &kind) {
  if (value.is_null()) return {};
  if (kind == u"bool"_s) {
    // Only true and the text "true" in any case count as yes; a number 1 gives "No".
    const bool yes = (value.is_boolean() && value.get<bool>()) ||
                     (value.is_string() && qs(value.get<std::string>()).compare(u"true"_s, Qt::CaseInsensitive) == 0);
    return yes ? u"Yes"_s : u"No"_s;
  }
  if (kind == u"files"_s) {
    if (!value.is_array()) return {};
    QStringList names;
    for (const Json &file : value) {
      if (!file.is_object()) continue;
      QString name = strOf(file, "name");
      if (name.isEmpty()) name = strOf(file, "file_name");
      // An entry without a name still takes its place as "file", so the number of attachments
      // remains visible.
      names << (name.isEmpty() ? u"file"_s : name);
    }
    return names.join(u", "_s);
  }
  // Nested values have no single-cell form and are left blank; only "files" above accepts an
  // array.
  if (value.is_object() || value.is_array()) return {};
  const QString text = textOf(value);
  // A link is exported as it is; other non-empty photo text only tells that a photo exists.
  if (kind == u"photo"_s) {
    if (text.startsWith(u"http"_s)) return text;
    return text.isEmpty() ? QString() : u"Yes"_s;
  }
  return text;
}

// Title fields get no column of their own, since "Name" already joins them. Header and lines both
// run through `columns`, which keeps the cells aligned: each line has one cell more than `columns`
// has entries, blanks included.
DatasetTable datasetTable(const DatasetConfig &config, const std::vector<Json> &rows) {
  std::vector<const DatasetField *> columns;
  for (const DatasetField &field : config.fields)
    if (!config.titleFields.contains(field.path)) columns.push_back(&field);
  DatasetTable table;
  table.header << u"Name"_s;
  for (const DatasetField *field : columns) table.header << field->label;
  for (const Json &row : rows) {
    QStringList line{datasetRecordName(config, row)};
    for (const DatasetField *field : columns) line << exportValue(readField(row, field->path), field->kind);
    table.rows.push_back(line);
  }
  return table;
}

// "Fees (Term 2)" with ".csv" becomes "fees_term_2_.csv": the run " (" turns into one "_", and so
// does the closing bracket. The extension is appended unchanged.
QString datasetFileName(const QString &title, const QString &extension) {
  static const QRegularExpression others(u"[^\\p{L}\\p{N}_.\\-]+"_s);
  QString name = title.trimmed();
  name.replace(others, u"_"_s);
  return name.toLower() + extension;
}

// The limit goes in before the section and filters. "/api/erp/students" with section "s1" becomes
// "/api/erp/students?limit=100&section_id=s1"; a path that already names a limit keeps its own.
// Filter keys are inserted as given, only their values are encoded.
QString datasetListPath(const DatasetConfig &config, const DatasetQuery &query) {
  QString path = config.path;
  path.replace(u"{childSection}"_s, encodeComponent(query.childSection));
  path.replace(u"{child}"_s, encodeComponent(query.childId));
  if (!path.contains(u"limit="_s)) path = joined(path, u"limit=100"_s);
  if (!query.sectionId.isEmpty()) path = joined(path, u"section_id="_s + encodeComponent(query.sectionId));
  // filter values are form-encoded: a space travels as "+"
  for (const auto &[key, value] : query.filters) path = joined(path, key + u'=' + encodeForm(value));
  return path;
}

// With 100 rows held, "/api/erp/students?limit=100" becomes
// "/api/erp/students?limit=100&offset=100". Start from the first page's path each time, or the
// offsets pile up.
QString datasetPagePath(const QString &listPath, qsizetype held) {
  return joined(listPath, u"offset="_s + QString::number(held));
}

QString staffKpiTotal(const std::vector<Json> &rows) {
  return countStaff(rows, [](const Json &) { return true; });
}
QString staffKpiTeachers(const std::vector<Json> &rows) {
  return countStaff(rows, [](const Json &row) { return staffRole(row) == u"Teacher"_s; });
}
QString staffKpiAdmins(const std::vector<Json> &rows) {
  return countStaff(rows, [](const Json &row) { return staffRole(row) == u"Admin"_s; });
}
// The complement of the two named roles, so teachers, admins and non-teaching add up to the total:
// of 10 active staff with 6 teachers and 1 admin, 3 remain. A blank role and designation lands
// here too.
QString staffKpiNonTeaching(const std::vector<Json> &rows) {
  return countStaff(rows, [](const Json &row) {
    const QString role = staffRole(row);
    return role != u"Teacher"_s && role != u"Admin"_s;
  });
}
// Someone without a displayStatus counts as present; only the exact text "On Leave" excludes.
QString staffKpiActive(const std::vector<Json> &rows) {
  return countStaff(rows, [](const Json &row) {
    return plain(readField(row, u"profile.displayStatus"_s)) != u"On Leave"_s;
  });
}

// A missing or null status reads as active, unlike the staff figures, where such a row is left
// out. An empty text is not active.
bool studentRowActive(const Json &row) {
  const QString status = row.is_object() && row.contains("status") && !row["status"].is_null()
                             ? textOf(row["status"]) : u"active"_s;
  return status == u"active"_s;
}
// Letter case is ignored, so "Male" matches. A row with another or no gender is in neither count,
// and boys plus girls may be fewer than the total.
bool studentRowBoy(const Json &row) { return rowText(row, "gender").toLower() == u"male"_s; }
bool studentRowGirl(const Json &row) { return rowText(row, "gender").toLower() == u"female"_s; }
bool certificateIssued(const Json &row) {
  const QString status = rowText(row, "status");
  return status == u"issued"_s || status == u"verified"_s;
}
bool certificatePending(const Json &row) { return rowText(row, "status") == u"pending"_s; }
bool certificateRejected(const Json &row) { return rowText(row, "status") == u"rejected"_s; }

namespace {
// Homework without a status counts as published, so it passes homeworkIsPublished and not
// homeworkIsDraft.
QString publishStatus(const Json &row) {
  return row.is_object() && row.contains("publish_status") && !row["publish_status"].is_null()
             ? textOf(row["publish_status"]) : u"published"_s;
}
// A row's label: its `name`, else (for years kept by code only) `fallbackKey`.
std::vector<DatasetChoice> choicesOf(const std::vector<Json> &rows, const char *fallbackKey = nullptr) {
  std::vector<DatasetChoice> out;
  for (const Json &row : rows) {
    const QString id = rowText(row, "id");
    QString name = rowText(row, "name").trimmed();
    if (name.isEmpty() && fallbackKey) name = rowText(row, fallbackKey).trimmed();
    // A choice needs both an id to send and a label to show; rows lacking either are skipped.
    if (!id.isEmpty() && !name.isEmpty()) out.push_back({id, name});
  }
  return out;
}
} // namespace

// Not the opposite of homeworkIsPublished: a "closed" row fails both tests.
bool homeworkIsDraft(const Json &row) { return publishStatus(row) == u"draft"_s; }
bool homeworkIsPublished(const Json &row) { return publishStatus(row) == u"published"_s; }

QCoro::Task<std::vector<DatasetChoice>> homeworkSessionChoices(KavrelApi &api) {
  const std::vector<Json> rows = co_await api.erp.academicYears();
  co_return choicesOf(rows, "code");
}

QCoro::Task<std::vector<DatasetChoice>> homeworkSubjectChoices(KavrelApi &api) {
  const std::vector<Json> rows = co_await api.erp.subjects();
  co_return choicesOf(rows);
}

} // namespace kavrel
