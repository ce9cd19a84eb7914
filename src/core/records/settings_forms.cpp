/*
 * Takes a settings form from stored document to screen and back. A form is looked up by role and
 * address, its fields get start values from the document, and on saving the edited values are
 * checked, converted by field type and merged into a freshly read document. Between these steps
 * values travel in a flat object keyed by the field's whole path; the nesting is made only in the
 * merge.
 */
#include "core/records/settings_forms.h"

#include "core/records/settings_document.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/forms/entity_form.h"
#include "core/records/doc_list.h"
#include "core/records/setting_paths.h"
#include "core/session/school_logos.h"
#include "core/values/bounded_number.h"

#include <QRegularExpression>
#include <QSet>
#include <limits>
#include <cmath>

namespace kavrel {

// The school case leaves the switch for the last return. Key "general" there gives
// "/api/erp/settings/general", the text saveSettingsForm compares with.
QString SettingsForm::path() const {
  switch (scope) {
  case SettingsScope::user: return u"/api/erp/preferences/"_s + key;
  case SettingsScope::library: return u"/api/erp/library/"_s + key;
  case SettingsScope::school: break;
  }
  return u"/api/erp/settings/"_s + key;
}

std::vector<SettingField> SettingsForm::fields() const {
  std::vector<SettingField> out;
  for (const SettingSection &s : sections) out.insert(out.end(), s.fields.begin(), s.fields.end());
  return out;
}

// The role's own entry wins: "parent" with "/settings" finds "parent/settings", and other
// addresses fall back to the shared entry. The pointer leads into the static table, so it stays
// valid; it is null when neither key exists.
const SettingsForm *settingsFormFor(const QString &role, const QString &href) {
  const auto &table = settingsForms();
  auto it = table.find(role + href);
  if (it == table.end()) it = table.find(href);
  return it == table.end() ? nullptr : &it->second;
}

// Only the general form has checks; the first problem found is the one returned.
std::optional<QString> settingsFormError(const QString &href, const Json &values) {
  if (href != u"/setup/general"_s) return std::nullopt;
  // The key is tested first because a const lookup cannot insert a missing one; absent values
  // become null.
  auto at = [&](const char *k) { return values.is_object() && values.contains(k) ? values[k] : Json(); };
  if (settingText(at("schoolName")).trimmed().isEmpty()) return u"School name is required."_s;
  static const QRegularExpression mail(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
  const QString email = settingText(at("email"));
  // An empty email passes. The text is not trimmed, so a leading space is refused.
  if (!email.isEmpty() && !mail.match(email).hasMatch()) return u"Enter a valid contact email."_s;
  const std::optional<double> marks = readNumber(settingText(at("passingMarks")).trimmed());
  if (!marks || *marks < 0 || *marks > 100) return u"Passing marks must be between 0 and 100."_s;
  const Json days = at("workingDays");
  if (!days.is_array() || days.empty()) return u"Select at least one working day."_s;
  return std::nullopt;
}

namespace {

bool isListKind(const QString &type) {
  static const QStringList kinds{u"multiselect"_s, u"tags"_s, u"documents"_s, u"rows"_s, u"idrows"_s, u"stages"_s};
  return kinds.contains(type);
}

// A typed setting number: a cleared field is stored as nothing; digits alone as a whole
// number, with a point as a decimal one; grouping commas ("1,200", "1,20,000") read as the
// number they group. Anything else is refused with a sentence, so nothing typed is lost.
Json settingNumber(const QString &label, const QString &typed) {
  QString t = typed.trimmed();
  if (t.isEmpty()) return nullptr;
  // The last group needs three digits: "1,20,000" matches and becomes 120000, while "12,34" keeps
  // its comma and goes to readBounded as typed.
  static const QRegularExpression grouped(u"^[+-]?\\d{1,3}(?:,\\d{2,3})*,\\d{3}(?:\\.\\d*)?$"_s);
  if (grouped.match(t).hasMatch()) t.remove(u',');
  const NumberRule rule{NumberKind::Mark, -1e12, 1e12, false, 6};
  const BoundedNumber n = readBounded(t, label, rule);
  if (n.fault == NumberFault::notNumber) throw FormProblem(label + u" must be a number."_s);
  if (n.problem) throw FormProblem(*n.problem + u"."_s);
  // The typed text decides, not the value: "33" is stored whole, "33.0" as a decimal.
  if (!t.contains(u'.')) return *n.whole();
  return *n.value;
}

Json emptyOf(const SettingField &f) {
  if (f.type == u"checkbox"_s) return false;
  if (isListKind(f.type)) return Json::array();
  return "";
}

} // namespace

// Ids in use are collected in a first pass, so a new id cannot clash with one further down. Rows
// with ids 3, none, 7, none come out as 3, 8, 7, 9.
Json withRowIds(const Json &list) {
  Json out = Json::array();
  if (!list.is_array()) return out;
  QSet<qint64> used;
  qint64 top = 0;
  for (const Json &e : list)
    if (e.is_object() && e.contains("id") && e["id"].is_number()) {
      const qint64 id = readWhole(e["id"]).value_or(0);
      used.insert(id);
      top = std::max(top, id);
    }
  for (Json e : list) {
    if (!e.is_object()) continue;
    if (!(e.contains("id") && e["id"].is_number())) {
      // past the top id; at the top of the range, the smallest free one
      qint64 next = top < std::numeric_limits<qint64>::max() ? top + 1 : 1;
      while (used.contains(next)) ++next;
      used.insert(next);
      top = std::max(top, next);
      e["id"] = next;
    }
    out.push_back(e);
  }
  return out;
}


// A stored value that is not blank wins, then the caller's school name, then the default. The
// default serves only a missing key: a stored "" or null stays, so a field the user cleared does
// not fill up again.
Json settingsStartValues(const SettingsForm &form, const Json &document, const std::optional<QString> &schoolName) {
  Json out = Json::object();
  for (const SettingField &f : form.fields()) {
    const SettingRead read = readSettingPath(document, f.key);
    Json value;
    if (read.found && !settingText(read.value).trimmed().isEmpty()) value = *read.value;
    else if (f.key == u"schoolName"_s && schoolName) value = ss(*schoolName);
    else if (!read.found) value = f.defaultValue ? *f.defaultValue : emptyOf(f);
    else value = read.value ? *read.value : Json();
    out[ss(f.key)] = value;
  }
  return out;
}

// Each field of the form gets an entry, even when values lacks its key: a number becomes null, a
// checkbox false, a list [], text "". The merge then writes that over what was stored.
Json settingsConvertedValues(const SettingsForm &form, const Json &values) {
  Json out = Json::object();
  for (const SettingField &f : form.fields()) {
    const Json v = values.is_object() && values.contains(ss(f.key)) ? values[ss(f.key)] : Json();
    Json c;
    if (f.type == u"number"_s) {
      if (v.is_number()) {
        c = v;
      } else {
        c = settingNumber(f.label, settingText(v));
      }
    } else if (f.type == u"checkbox"_s) {
      c = v.is_boolean() && v.get<bool>();
    } else if (f.type == u"multiselect"_s || f.type == u"tags"_s) {
      c = Json::array();
      if (v.is_array())
        for (const Json &e : v) c.push_back(ss(settingText(e)));
    } else if (f.type == u"documents"_s || f.type == u"rows"_s) {
      c = v.is_array() ? v : Json::array();
    } else if (f.type == u"idrows"_s || f.type == u"stages"_s) {
      c = withRowIds(v);
    } else {
      c = ss(settingText(v));
    }
    out[ss(f.key)] = c;
  }
  return out;
}

QCoro::Task<Json> loadSettingsDocument(KavrelApi &api, QString path) {
  co_return co_await readSettingsDocument(api.client, std::move(path));
}

QCoro::Task<QString> saveSettingsForm(KavrelApi &api, const SettingsForm *form, Json values) {
  if (auto problem = settingsFormError(form->href, values)) throw FormProblem(*problem);
  const Json converted = settingsConvertedValues(*form, values);
  const QString path = form->path();
  // Holds its own copy of the converted values, since it runs only after the document was read
  // again. Members the form has no field for stay as they are in that fresh copy.
  std::function<Json(Json)> change = [converted](Json fresh) { return mergeSettingValues(fresh, converted); };
  co_await rewriteSettingsDocument(api.client, path, std::move(change));
  // Reached only after the write succeeded, as a failed one throws. Comparing the path and not the
  // key keeps a form of another scope from matching.
  if (path == u"/api/erp/settings/general"_s) SchoolLogos::forget();
  co_return u"Settings saved"_s;
}

} // namespace kavrel
