/*
 * Pure functions between the academic list screen and the server: they take a configuration, JSON
 * rows and the chosen scopes, and return paths, texts and bodies without reading or sending
 * anything. Reading goes from a reply to option lists, then to column texts and card texts.
 * Writing goes from typed texts through the field checks to a submitted body, then through the
 * configuration's own filter and prepare step to what is sent. No state is kept between calls, so
 * the caller holds the selections and options.
 */
#include "features/academics/academic_list_logic.h"
#include "core/values/month_names.h"

#include <QUrl>
#include <cmath>

namespace kavrel::academics {

// An empty result means the key has no selection, because setScope() does not store empty ids.
QString scopeValue(const ScopeSelections &s, const QString &key) {
  for (const auto &p : s)
    if (p.first == key) return p.second;
  return {};
}

// Each key occurs at most once. A changed id is replaced in place, which keeps the order of the
// query pairs stable.
void setScope(ScopeSelections &s, const QString &key, const QString &id) {
  for (qsizetype i = 0; i < s.size(); ++i)
    if (s[i].first == key) {
      // Removing shifts the later entries, so the loop must end right here, as the return below
      // does.
      if (id.isEmpty()) s.removeAt(i);
      else s[i].second = id;
      return;
    }
  if (!id.isEmpty()) s.append({key, id});
}

QString scopedListPath(const QString &listPath, const ScopeSelections &s) {
  if (s.isEmpty()) return listPath;
  QStringList pairs;
  // Only the value is percent-encoded; the key goes in as it stands and must already be fit for a
  // query.
  for (const auto &p : s) pairs << p.first + u'=' + QString::fromUtf8(QUrl::toPercentEncoding(p.second));
  // "/x" with class_id 3 gives "/x?class_id=3", while "/x?limit=100" gives
  // "/x?limit=100&class_id=3".
  return listPath + (listPath.contains(u'?') ? u"&"_s : u"?"_s) + pairs.join(u'&');
}

namespace {

// Null has to count as empty text: the dash in columnText() and the fallback labels in
// optionsFrom() depend on it.
QString plainText(const Json &v) {
  if (v.is_null()) return {};
  return textOf(v);
}

} // namespace

bool rowMatchesSearch(const Json &row, const QString &search) {
  const QString needle = search.trimmed().toLower();
  if (needle.isEmpty()) return true;
  QStringList parts;
  // All values take part, also those no column shows, so a row can match on something its card
  // does not display. A row that is not an object matches only a blank search.
  if (row.is_object())
    for (auto it = row.begin(); it != row.end(); ++it) parts << plainText(it.value());
  return parts.join(u' ').toLower().contains(needle);
}

QString columnText(const QString &key, const Json &row, const QMap<QString, QString> &yearLabels) {
  const std::string k = ss(key);
  const Json v = row.is_object() ? row.value(k, Json()) : Json();
  // The row holds only the year's id; an id without a known label shows the dash, not the id.
  if (key == u"academic_year_id") return yearLabels.value(plainText(v), u"—"_s);
  const QString text = plainText(v);
  if (text.isEmpty()) return u"—"_s;
  // The two kinds of flag lean opposite ways: here only a real false reads "Disabled", while below
  // only a real true reads "Yes". Missing and null flags have already become the dash.
  if (key == u"is_enabled") return v.is_boolean() && !v.get<bool>() ? u"Disabled"_s : u"Enabled"_s;
  if (key == u"is_current" || key == u"is_elective") return v.is_boolean() && v.get<bool>() ? u"Yes"_s : u"No"_s;
  // A plain date is tried first, then a date with a time. A text that is neither falls through and
  // is shown as received.
  if (key.endsWith(u"_date")) {
    std::optional<QDate> d = parseIsoDate(text);
    if (!d)
      if (std::optional<QDateTime> t = parseIsoDateTime(text)) d = t->date();
    if (d && d->isValid()) return slashDate(*d);
  }
  return text;
}

RowCardText rowCardText(const AcademicListConfig &c, const Json &row, const QMap<QString, QString> &yearLabels) {
  RowCardText out;
  out.title = c.columns.isEmpty() ? u"—"_s : columnText(c.columns.first().key, row, yearLabels);
  QStringList details;
  // The first column is the title, so details start at 1. Columns that came out as the dash are
  // dropped: code "A1" and an empty name leave just "Code: A1".
  for (qsizetype i = 1; i < c.columns.size(); ++i) {
    const QString t = columnText(c.columns[i].key, row, yearLabels);
    if (t != u"—") details << c.columns[i].label + u": "_s + t;
  }
  out.details = details.join(u"  ·  "_s);
  out.parts = details;
  return out;
}

AcademicOptions optionsFrom(OptionSource source, const Json &reply) {
  AcademicOptions out;
  // Entries that are not objects are skipped; the others keep the order of the reply.
  for (const Json &r : ApiClient::items(reply)) {
    if (!r.is_object()) continue;
    const QString id = plainText(r.value("id", Json()));
    const QString name = plainText(r.value("name", Json()));
    QString label;
    switch (source) {
    case OptionSource::academicYears: {
      const QString code = plainText(r.value("code", Json()));
      label = !name.isEmpty() ? name : !code.isEmpty() ? code : u"Session"_s;
      break;
    }
    case OptionSource::classes: label = name.isEmpty() ? u"Class"_s : name; break;
    case OptionSource::sections: label = u"Section "_s + name; break;
    case OptionSource::staff:
      label = QString(plainText(r.value("first_name", Json())) + u' ' + plainText(r.value("last_name", Json()))).trimmed();
      break;
    case OptionSource::classYears:
      label = !name.isEmpty() ? name : u"Year "_s + plainText(r.value("year_no", Json()));
      break;
    // This continues the row loop, so a source of none yields an empty list.
    case OptionSource::none: continue;
    }
    out.push_back({id, label});
  }
  return out;
}

QString optionPath(OptionSource source) {
  switch (source) {
  case OptionSource::academicYears: return u"/api/erp/academic-years?limit=100"_s;
  case OptionSource::classes: return u"/api/erp/classes?limit=100"_s;
  case OptionSource::sections: return u"/api/erp/sections?limit=100"_s;
  case OptionSource::staff: return u"/api/erp/staff?limit=100"_s;
  default: return {};
  }
}

QString classYearsPath(const QString &classId, const QString &yearId) {
  QString p = u"/api/erp/class-details?class_id="_s + encodeComponent(classId);
  if (!yearId.isEmpty()) p += u"&academic_year_id="_s + encodeComponent(yearId);
  return p;
}

// Form fields and scope pickers both count, since either needs the choices; the screen skips the
// read of a source that neither uses.
bool usesSource(const AcademicListConfig &c, OptionSource source) {
  for (const AcademicField &f : c.fields)
    if (f.source == source) return true;
  for (const AcademicScope &s : c.scopes)
    if (s.source == source) return true;
  return false;
}

Json numberValue(const QString &text) {
  const QString t = text.trimmed();
  bool ok = false;
  // Whole numbers are tried first so that large ones do not lose digits in a double. "12" becomes
  // 12, "12.50" becomes 12.5 and "12x" stays text, which fieldMessage() takes as the sign of a bad
  // number.
  const qlonglong whole = t.toLongLong(&ok);
  if (ok) return Json(qint64(whole));
  const double real = t.toDouble(&ok);
  if (ok && std::isfinite(real)) return Json(real);
  return Json(ss(t));
}

std::optional<QString> fieldMessage(const AcademicField &f, const QString &text, const std::optional<QString> &check) {
  // For these two types even the cross-field message in check is dropped.
  if (f.type == u"checkbox" || f.type == u"hidden") return std::nullopt;
  if (f.type == u"select") {
    if (f.required && text.isEmpty()) return f.label + u" is required."_s;
    return check;
  }
  // An optional field left blank passes here, before the number and cross-field checks. The
  // field's own faults are reported ahead of check.
  if (text.trimmed().isEmpty()) {
    if (f.required) return f.label + u" is required."_s;
    return std::nullopt;
  }
  if (f.type == u"number") {
    const Json n = numberValue(text);
    if (n.is_string()) return f.label + u" must be a number."_s;
    const double v = n.get<double>();
    // Both bounds are inclusive: with 1 and 10, the value 10 passes and 11 gives "must be between
    // 1 and 10".
    if (f.min && f.max && (v < *f.min || v > *f.max))
      return f.label + u" must be between "_s + QString::number(*f.min) + u" and "_s + QString::number(*f.max) + u'.';
    if (f.min && !f.max && v < *f.min) return f.label + u" must be at least "_s + QString::number(*f.min) + u'.';
    if (f.max && !f.min && v > *f.max) return f.label + u" must be at most "_s + QString::number(*f.max) + u'.';
  }
  return check;
}

Json submittedBody(const QList<AcademicField> &fields, const Json &values, bool editing) {
  Json body = Json::object();
  for (const AcademicField &f : fields) {
    // Hidden values are sent only when a row is created.
    if (f.type == u"hidden" && editing) continue;
    const std::string k = ss(f.key);
    if (!values.contains(k)) continue;
    const Json &v = values[k];
    if (v.is_null()) continue;
    if (v.is_string() && qs(v.get<std::string>()).trimmed().isEmpty()) continue;
    // Inputs store numbers as text, so they are converted here; other values are copied untrimmed
    // and unchanged.
    if (f.type == u"number" && v.is_string()) body[k] = numberValue(qs(v.get<std::string>()));
    else body[k] = v;
  }
  return body;
}

Json outgoingBody(const AcademicListConfig &c, const Json &values) {
  Json out = Json::object();
  for (auto it = values.begin(); it != values.end(); ++it)
    if (!c.omitKeys.contains(qs(it.key()))) out[it.key()] = it.value();
  // prepare sees the values after the omitted keys are gone, so it cannot rely on them.
  return c.prepare ? c.prepare(out) : out;
}

Json createBody(const AcademicListConfig &c, const Json &submitted, const ScopeSelections &s) {
  Json body = outgoingBody(c, submitted);
  for (const auto &p : s) {
    bool isField = false;
    // The form wins for a key that is also a field, even if the user left that field blank. Other
    // selections are added after prepare has run, so prepare does not see them.
    for (const AcademicField &f : c.fields) isField = isField || f.key == p.first;
    if (!isField) body[ss(p.first)] = ss(p.second);
  }
  return body;
}

QString queuedLabel(const AcademicListConfig &c, const Json &submitted) {
  const QString name = submitted.contains("name") ? plainText(submitted["name"]) : QString();
  // With the title "Classes" and no name this gives "Classes · new entry".
  return c.title + u" · "_s + (name.isEmpty() ? u"new entry"_s : name);
}

QString dateOnly(const QString &text) {
  // A text without a "T" is taken to be a date already and returned whole.
  const qsizetype t = text.indexOf(u'T');
  return t < 0 ? text : text.left(t);
}

} // namespace kavrel::academics
