// The label and look-up rules that go with the option lists.
#include "core/api/kavrel_api.h"
#include "core/values/field_read.h"
#include "core/values/class_order.h"
#include "core/forms/entity_form.h"
#include "core/forms/service_calls.h"
#include "core/records/options.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace kavrel {

namespace {

QString asText(const Json &v) { return v.is_null() ? QString() : textOf(v); }
// The order here is the order enquirySources lists them in. A row whose slug equals one of these
// is ignored there, so these five labels can't be renamed by saved rows.
const QStringList kBuiltInSlugs{u"website"_s, u"walk_in"_s, u"referral"_s, u"campaign"_s, u"other"_s};

// Lower-cased; every run of characters other than a-z and 0-9 as one "_", none at either end.
QString slugged(const QString &text) {
  // The pattern knows only lower-case letters, so the text must be lower-cased first. Accented
  // letters count as separators: "Café Ads" becomes "caf_ads".
  static const QRegularExpression runs(u"[^a-z0-9]+"_s);
  QString s = text.toLower();
  s.replace(runs, u"_"_s);
  while (s.startsWith(u'_'))
    s.remove(0, 1);
  while (s.endsWith(u'_'))
    s.chop(1);
  return s;
}

} // namespace

QString personName(const Json &record) {
  QStringList parts;
  for (const char *key : {"first_name", "last_name"}) {
    const QString part = fieldText(record, key);
    if (!part.isEmpty()) parts << part;
  }
  return parts.join(u' ');
}

// Joins name and admission number with " · ", and gives the bare name when there is no number.
QString studentChoiceLabel(const Json &student) {
  const QString name = personName(student);
  const QString admission = fieldText(student, "admission_no");
  return admission.isEmpty() ? name : name + u" · "_s + admission;
}

// Walks the classes in classesInOrder order and gathers each one's sections by class_id. A class
// without sections adds no label, and a section whose class_id matches no class is left out.
QStringList classSectionLabels(const std::vector<Json> &classes, const std::vector<Json> &sections) {
  QStringList out;
  for (const auto &cl : classesInOrder(classes)) {
    const QString id = fieldText(cl, "id");
    std::vector<Json> own;
    for (const auto &s : sections)
      if (fieldText(s, "class_id") == id) own.push_back(s);
    // Names compare as text, so "10" sorts before "2". Sections with equal names keep the order
    // they came in.
    std::stable_sort(own.begin(), own.end(),
                     [](const Json &a, const Json &b) { return fieldText(a, "name") < fieldText(b, "name"); });
    for (const auto &s : own)
      out << fieldText(cl, "name") + u" · "_s + fieldText(s, "name");
  }
  return out;
}

// Slugs outside the fixed table get a label made from the slug itself: "open_day" becomes "Open
// day".
QString admissionSourceLabel(const QString &slug) {
  static const QHash<QString, QString> fixed{{u"website"_s, u"Website"_s},
                                             {u"walk_in"_s, u"Walk-in"_s},
                                             {u"referral"_s, u"Referral"_s},
                                             {u"campaign"_s, u"Campaign"_s},
                                             {u"social"_s, u"Social media"_s},
                                             {u"advertisement"_s, u"Advertisement"_s},
                                             {u"other"_s, u"Other"_s}};
  if (auto it = fixed.constFind(slug); it != fixed.constEnd()) return *it;
  QString label = QString(slug).replace(u'_', u' ').trimmed();
  if (!label.isEmpty()) label[0] = label[0].toUpper();
  return label;
}

// The cut to 16 characters comes after slugging, so "Parent Teacher Association" gives
// "parent_teacher_a". Names that agree in their first 16 slug characters share one slug.
QString enquirySourceSlug(const QString &text) { return slugged(text.trimmed()).left(16); }

QStringList enquirySources(const std::vector<Json> &rows) {
  QStringList slugs = kBuiltInSlugs;
  QHash<QString, QString> labels;
  for (const auto &row : rows) {
    const Json data = row.is_object() ? row.value("data", Json::object()) : Json::object();
    // A row without a status counts as active; only the exact text "Inactive" hides it.
    const QString status = data.contains("status") ? fieldText(data, "status") : u"Active"_s;
    if (status == u"Inactive") continue;
    const QString name = fieldText(data, "name").trimmed();
    const QString slug = enquirySourceSlug(name);
    // A name with no a-z letter or digit has an empty slug and can't be listed.
    if (slug.isEmpty() || kBuiltInSlugs.contains(slug)) continue;
    // For rows that share a slug, the last name wins while the place in the list stays that of the
    // first row.
    labels.insert(slug, name);
    if (!slugs.contains(slug)) slugs << slug;
  }
  QStringList out;
  for (const auto &slug : slugs)
    out << labels.value(slug, admissionSourceLabel(slug));
  return out;
}

// Makes a code of 1 to 16 characters that starts with a letter. "Sick Leave" gives "sick", a bare
// "Leave" falls back to "leave", and "2nd Half Leave" gives "l2nd_half".
QString leaveTypeCode(const QString &name) {
  static const QRegularExpression leaveWord(u"\\bleave\\b"_s);
  QString s = name.trimmed().toLower();
  // Matches the whole word only, so "Leaves" stays as it is.
  s.remove(leaveWord);
  s = slugged(s);
  if (s.isEmpty()) s = u"leave"_s;
  s = s.left(16);
  // After slugging, the first character can only be a letter or a digit, so this handles the digit
  // case. The second cut keeps the limit of 16 once the "l" is added.
  if (!(s[0] >= u'a' && s[0] <= u'z')) s = QString(u"l"_s + s).left(16);
  return s;
}

// Falls back to the built-in types when the setting is absent, holds no types, or has no usable
// entry left after filtering.
std::vector<LeaveType> leaveTypesFrom(const std::optional<Json> &setting) {
  const std::vector<LeaveType> builtIn{{u"casual"_s, u"Casual Leave"_s},
                                       {u"sick"_s, u"Sick Leave"_s},
                                       {u"earned"_s, u"Earned Leave"_s},
                                       {u"unpaid"_s, u"Unpaid Leave"_s}};
  if (!setting || !setting->is_object()) return builtIn;
  const Json value = setting->value("value", Json());
  // The types may sit under "value" or directly on the setting. Once "value" is an object, the
  // outer "types" is no longer looked at.
  const Json types = value.is_object() ? value.value("types", Json()) : setting->value("types", Json());
  if (types.is_null()) return builtIn;
  if (!types.is_array()) throw FormProblem(u"The leave types have the wrong shape."_s);
  std::vector<LeaveType> out;
  for (const auto &t : types) {
    if (!t.is_object()) continue;
    // Only an explicit false switches a type off; a missing flag leaves it on.
    if (t.value("enabled", Json()) == Json(false)) continue;
    const QString name = fieldText(t, "name").trimmed();
    if (name.isEmpty()) continue;
    QString code = fieldText(t, "code").trimmed();
    if (code.isEmpty()) code = leaveTypeCode(name);
    out.push_back({code, name});
  }
  return out.empty() ? builtIn : out;
}

QCoro::Task<std::vector<LeaveType>> leaveTypes(KavrelApi &api) {
  co_return leaveTypesFrom(co_await forms::setting(api.client, u"leave_types"_s));
}

// Accepts "A", "Section A" and "Grade 5 · Section A". A class inside the label takes precedence
// over className.
QCoro::Task<std::optional<QString>> resolveSectionId(KavrelApi &api, QString label, QString className) {
  QString cls = className.trimmed();
  QString section = label.trimmed();
  if (section.isEmpty()) co_return std::nullopt;
  const QString dot = u" · "_s;
  // Splitting at the last dot lets a class name contain the separator itself.
  if (const qsizetype at = section.lastIndexOf(dot); at >= 0) {
    cls = section.left(at).trimmed();
    section = section.mid(at + dot.size()).trimmed();
  }
  // 8 is the length of "Section " with its space.
  if (section.startsWith(u"Section "_s)) section = section.mid(8).trimmed();

  const auto sections = co_await forms::sections(api.client);
  if (!cls.isEmpty()) {
    const auto classes = co_await forms::classes(api.client);
    auto cl =
        std::find_if(classes.begin(), classes.end(), [&](const Json &c) { return fieldText(c, "name") == cls; });
    if (cl == classes.end()) throw FormProblem(u"Class \""_s + cls + u"\" was not found."_s);
    const QString classId = fieldText(*cl, "id");
    for (const auto &s : sections)
      if (fieldText(s, "class_id") == classId && fieldText(s, "name") == section) co_return fieldText(s, "id");
    throw FormProblem(cls + u" has no Section "_s + section + u"."_s);
  }
  // Without a class the name alone must decide, so it is accepted only when exactly one section
  // carries it.
  std::vector<Json> named;
  for (const auto &s : sections)
    if (fieldText(s, "name") == section) named.push_back(s);
  if (named.size() == 1) co_return fieldText(named.front(), "id");
  if (named.size() > 1)
    throw FormProblem(u"Pick the class too — "_s + QString::number(named.size()) +
                      u" classes have a Section "_s + section + u"."_s);
  throw FormProblem(u"Section "_s + section + u" was not found."_s);
}

} // namespace kavrel
