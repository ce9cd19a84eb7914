/*
 * Turns a stored card template document into design choices and an ordered list of field switches,
 * and turns them back into JSON. idDesignFrom and normaliseIdFields read the document and fill
 * gaps, so editing starts from a complete set. The toggle, move and preset functions return
 * changed copies and leave their arguments alone. mergeIdTemplate then lays the result over a
 * document and keeps whatever it does not manage. Apart from constant tables no state is held
 * here, so the caller carries design and fields from step to step.
 */
#include "features/id_cards/id_card_template_logic.h"

namespace kavrel::school_config {

using namespace Qt::StringLiterals;

namespace {
// An entry without a key gives an empty string, which is no known field: normaliseIdFields skips
// such an entry, idFieldsToJson passes it through.
QString keyText(const Json &entry) {
  auto it = entry.find("key");
  if (it == entry.end()) return {};
  return it->is_string() ? qs(it->get<std::string>()) : textOf(*it);
}
} // namespace

// This list decides which stored entries are edited here and which are only carried along. Its
// order is also the default order and the order in which missing fields are appended.
const QStringList &idFieldKeys() {
  static const QStringList keys{u"photo"_s, u"name"_s,    u"classDesig"_s, u"idNo"_s,
                                u"blood"_s, u"address"_s, u"phone"_s,      u"validTill"_s};
  return keys;
}

IdFields defaultIdFields() {
  IdFields out;
  for (const QString &k : idFieldKeys()) out.push_back({k, k != u"address"});
  return out;
}

// Reading, merging and the snapshot all loop over these keys, so a design value not listed here is
// neither loaded nor written.
const QStringList &idDesignKeys() {
  static const QStringList keys{u"theme"_s, u"accent"_s, u"customHex"_s, u"orientation"_s, u"cardSize"_s};
  return keys;
}

IdDesign defaultIdDesign() {
  return {{u"theme"_s, u"modern"_s},
          {u"accent"_s, u"brand"_s},
          {u"customHex"_s, u"#6C4BFF"_s},
          {u"orientation"_s, u"Portrait"_s},
          {u"cardSize"_s, u"CR80 (Standard) 85.6 x 54 mm"_s}};
}

const std::vector<IdTheme> &idThemes() {
  static const std::vector<IdTheme> themes{{u"modern"_s, u"Modern Ribbon"_s, u"Ribbon + curved corner"_s},
                                           {u"curve"_s, u"Curve"_s, u"Round photo + barcode"_s},
                                           {u"corner"_s, u"Corner"_s, u"Diagonal corners"_s},
                                           {u"classic"_s, u"Classic"_s, u"Solid gradient header"_s},
                                           {u"wave"_s, u"Wave"_s, u"Curved header edge"_s},
                                           {u"band"_s, u"Band"_s, u"Left accent band"_s},
                                           {u"minimal"_s, u"Minimal"_s, u"Clean white header"_s}};
  return themes;
}

QString idThemeLabel(const QString &id) {
  for (const IdTheme &t : idThemes())
    if (t.id == id) return t.label;
  return u"Modern Ribbon"_s;
}

// The shown name can differ from the id: brand reads "Blue" while blue reads "Sky".
QString idAccentName(const QString &id) {
  static const QList<QPair<QString, QString>> names{{u"brand"_s, u"Blue"_s}, {u"blue"_s, u"Sky"_s},
                                                    {u"green"_s, u"Green"_s}, {u"amber"_s, u"Amber"_s},
                                                    {u"red"_s, u"Red"_s},     {u"teal"_s, u"Teal"_s},
                                                    {u"custom"_s, u"Custom"_s}};
  for (const auto &[key, name] : names)
    if (key == id) return name;
  return u"Blue"_s;
}

// The whole text serves as the value, and defaultIdDesign repeats the first entry letter for
// letter, so the two must change together.
const QStringList &idCardSizes() {
  static const QStringList sizes{u"CR80 (Standard) 85.6 x 54 mm"_s, u"CR79 84 x 52 mm"_s, u"A7 105 x 74 mm"_s};
  return sizes;
}

const QStringList &idOrientations() {
  static const QStringList o{u"Portrait"_s, u"Landscape"_s};
  return o;
}

const std::vector<IdCardPreset> &idCardPresets() {
  static const std::vector<IdCardPreset> presets{
      {u"Navy Gold"_s, u"Staff"_s, u"corner"_s, u"amber"_s},     {u"Royal Purple"_s, u"Staff"_s, u"curve"_s, u"brand"_s},
      {u"Teal Wave"_s, u"Staff"_s, u"wave"_s, u"teal"_s},        {u"Ocean Blue"_s, u"Staff"_s, u"wave"_s, u"blue"_s},
      {u"Accent Band"_s, u"Staff"_s, u"band"_s, u"blue"_s},      {u"Sky Blue"_s, u"Student"_s, u"wave"_s, u"blue"_s},
      {u"Emerald"_s, u"Student"_s, u"band"_s, u"green"_s},       {u"Crimson"_s, u"Student"_s, u"corner"_s, u"red"_s},
      {u"Curve Blue"_s, u"Student"_s, u"curve"_s, u"blue"_s},    {u"Violet Wave"_s, u"Student"_s, u"wave"_s, u"brand"_s}};
  return presets;
}

// Yields each known field exactly once. If only phone is stored, as on, the result is phone on,
// followed by the other seven in default order, all off.
IdFields normaliseIdFields(const Json &stored) {
  IdFields out;
  QStringList seen;
  if (stored.is_array())
    for (const Json &e : stored) {
      if (!e.is_object()) continue;
      const QString key = keyText(e);
      // Unknown keys are left out, and of repeated keys the first one wins.
      if (!idFieldKeys().contains(key) || seen.contains(key)) continue;
      seen << key;
      auto on = e.find("on");
      out.push_back({key, on != e.end() && on->is_boolean() && on->get<bool>()});
    }
  // With no known field stored the defaults apply; otherwise the loop below would switch
  // everything off.
  if (out.isEmpty()) return defaultIdFields();
  for (const QString &k : idFieldKeys())
    if (!seen.contains(k)) out.push_back({k, false});
  return out;
}

IdDesign idDesignFrom(const Json &document) {
  IdDesign d = defaultIdDesign();
  if (!document.is_object()) return d;
  for (const QString &key : idDesignKeys()) {
    auto it = document.find(ss(key));
    // Missing, empty or non-text values keep the default. Other text is taken as it is, without a
    // check against the known themes or sizes.
    if (it != document.end() && it->is_string() && !it->get<std::string>().empty()) d[key] = qs(it->get<std::string>());
  }
  return d;
}

QString idFieldLabel(const QString &key, bool staff) {
  if (key == u"photo") return u"Photo"_s;
  if (key == u"name") return u"Name"_s;
  if (key == u"classDesig") return staff ? u"Designation"_s : u"Class / Section"_s;
  if (key == u"idNo") return staff ? u"Employee ID"_s : u"Roll No"_s;
  if (key == u"blood") return u"Blood Group"_s;
  if (key == u"address") return u"Address"_s;
  if (key == u"phone") return u"Phone"_s;
  if (key == u"validTill") return u"Valid Till"_s;
  return key;
}

IdFields toggleIdField(const IdFields &fields, const QString &key) {
  IdFields out = fields;
  for (IdField &f : out)
    if (f.first == key) f.second = !f.second;
  return out;
}

// Swaps the field with the one step places away; those in between stay put. With photo, name,
// classDesig, moving photo by 2 gives classDesig, name, photo. An unknown key or a target outside
// the list changes nothing.
IdFields moveIdField(const IdFields &fields, const QString &key, int step) {
  int at = -1;
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].first == key) {
      at = i;
      break;
    }
  if (at < 0) return fields;
  // Widened to 64 bits so that a large step cannot overflow before the range check.
  const qint64 target = qint64(at) + step;
  if (target < 0 || target >= fields.size()) return fields;
  IdFields out = fields;
  out.swapItemsAt(at, int(target));
  return out;
}

// Custom hex and card size survive a preset, while the orientation always returns to Portrait.
IdDesign applyIdPreset(const IdDesign &design, const IdCardPreset &preset) {
  IdDesign out = design;
  out[u"theme"_s] = preset.theme;
  out[u"accent"_s] = preset.accent;
  out[u"orientation"_s] = u"Portrait"_s;
  return out;
}

Json idFieldsToJson(const IdFields &fields, const Json &stored) {
  Json out = Json::array();
  for (const IdField &f : fields) out.push_back(Json{{"key", ss(f.first)}, {"on", f.second}});
  // Stored objects with unknown keys are appended unchanged, so saving does not lose them, but
  // they end up behind the known fields.
  if (stored.is_array())
    for (const Json &e : stored)
      if (e.is_object() && !idFieldKeys().contains(keyText(e))) out.push_back(e);
  return out;
}

Json mergeIdTemplate(const Json &fresh, const IdDesign &design, const IdFields &fields) {
  Json out = fresh.is_object() ? fresh : Json::object();
  for (const QString &key : idDesignKeys()) out[ss(key)] = ss(design.value(key));
  auto stored = out.find("fields");
  // Copied before "fields" is overwritten; without a stored list this is null and idFieldsToJson
  // appends nothing.
  const Json storedFields = stored == out.end() ? Json() : *stored;
  out["fields"] = idFieldsToJson(fields, storedFields);
  return out;
}

// Equal design and fields give equal text. Field order counts, so moving a field changes the
// snapshot just as toggling one does; unknown stored entries are not part of it.
QString idTemplateSnapshot(const IdDesign &design, const IdFields &fields) {
  Json j = Json::object();
  for (const QString &key : idDesignKeys()) j[ss(key)] = ss(design.value(key));
  j["fields"] = idFieldsToJson(fields);
  return qs(j.dump());
}

} // namespace kavrel::school_config
