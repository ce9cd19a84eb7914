// The card template's rules: themes by name, the accent palettes and custom colours, the field
// switches as stored, and the twelve numbered print designs.
#include "features/id_cards/id_card_view.h"

#include <algorithm>
#include <cmath>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
// A name's position here is the integer value of its IdCardTheme. idCardThemeName and
// idCardThemeOf both convert by index, so this order must follow the enum.
const QStringList &themeNames() {
  static const QStringList names{u"modern"_s, u"curve"_s, u"corner"_s, u"classic"_s, u"wave"_s, u"band"_s, u"minimal"_s};
  return names;
}

// The pointer stays valid because it points into the static list of idCardPalette. Names outside
// it, "custom" among them, give nullptr.
const IdCardAccent *paletteNamed(const QString &name) {
  for (const IdCardAccent &a : idCardPalette())
    if (a.id == name) return &a;
  return nullptr;
}

// A stored key that is not text keeps its JSON text form (42, true).
QString keyText(const Json &key) {
  if (key.is_string()) return qs(key.get<std::string>());
  return qs(key.dump());
}
} // namespace

QString idCardThemeName(IdCardTheme theme) { return themeNames().value(int(theme), u"modern"_s); }

// Matching is exact and case-sensitive: "wave" is found at index 4, while "Wave", an unknown name
// or no name gives modern.
IdCardTheme idCardThemeOf(const std::optional<QString> &name) {
  if (!name) return IdCardTheme::modern;
  const qsizetype i = themeNames().indexOf(*name);
  return i < 0 ? IdCardTheme::modern : IdCardTheme(i);
}

// resolve falls back to the first entry, so brand has to stay in front.
const QList<IdCardAccent> &idCardPalette() {
  static const QList<IdCardAccent> palette{{u"brand"_s, opaque(0x6C4BFF), opaque(0x7C5CFF), opaque(0x5B3BE0)},
                                           {u"blue"_s, opaque(0x3B82F6), opaque(0x60A5FA), opaque(0x2563EB)},
                                           {u"green"_s, opaque(0x10B981), opaque(0x34D399), opaque(0x059669)},
                                           {u"amber"_s, opaque(0xF59E0B), opaque(0xFBBF24), opaque(0xD97706)},
                                           {u"red"_s, opaque(0xEF4444), opaque(0xF87171), opaque(0xDC2626)},
                                           {u"teal"_s, opaque(0x14B8A6), opaque(0x2DD4BF), opaque(0x0D9488)}};
  return palette;
}

// Each '#' is dropped wherever it stands, then exactly six digits must remain: "#1A6CF8" parses,
// the short form "#fff" does not.
std::optional<Argb> parseHex(const QString &text) {
  QString hex = text;
  hex.remove(u'#');
  if (hex.size() != 6) return std::nullopt;
  for (QChar c : hex)
    if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return std::nullopt; // "+1234f" is no colour
  // isDigit also accepts decimal digits outside ASCII, so the conversion's own verdict is still
  // needed.
  bool ok = false;
  const uint rgb = hex.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return opaque(rgb);
}

// Moves each channel towards white for a positive amount and towards black for a negative one, by
// that share of the distance. For 0x6C4BFF, 0.18 gives 0x866BFF (108 + 147 * 0.18 = 134.46, so
// 134) and -0.2 gives 0x563CCC. Amounts beyond 1 either way end at pure white or black, and the
// input's alpha is ignored.
Argb shadeColor(Argb color, double amount) {
  const double target = amount >= 0 ? 255 : 0;
  const double k = std::min(1.0, std::fabs(amount));
  const auto mix = [&](int shift) {
    const double c = (color >> shift) & 0xFF;
    const double v = std::round(c + (target - c) * k); // std::round rounds half away from zero
    return std::uint32_t(std::clamp(v, 0.0, 255.0)) << shift;
  };
  return opaque(mix(16) | mix(8) | mix(0));
}

const IdCardFields &idCardDefaultFields() {
  static const IdCardFields fields{{u"photo"_s, true}, {u"name"_s, true},     {u"classDesig"_s, true}, {u"idNo"_s, true},
                                   {u"blood"_s, true}, {u"address"_s, false}, {u"phone"_s, true},      {u"validTill"_s, true}};
  return fields;
}

IdCardTemplate IdCardTemplate::resolve(std::optional<QString> theme, std::optional<QString> accent,
                                       std::optional<QString> customHex, const Json &fields) {
  IdCardTemplate t;
  const IdCardAccent *found = paletteNamed(accent.value_or(u"brand"_s));
  // A custom accent without a hex value takes the else branch, where no palette entry matches and
  // brand is used. With a hex value that does not parse, the primary is brand's, but light and
  // dark are still computed from it.
  if (accent == std::optional<QString>(u"custom"_s) && customHex && !customHex->isEmpty()) {
    t.primary = parseHex(*customHex).value_or(opaque(0x6C4BFF));
    t.light = shadeColor(t.primary, 0.18);
    t.dark = shadeColor(t.primary, -0.2);
  } else {
    const IdCardAccent &use = found ? *found : idCardPalette().front();
    t.primary = use.primary;
    t.light = use.light;
    t.dark = use.dark;
  }
  IdCardFields list;
  if (fields.is_array())
    for (const Json &f : fields) {
      if (!f.is_object()) continue;
      const auto key = f.find("key");
      if (key == f.end() || key->is_null()) continue;
      const auto on = f.find("on");
      // Stored order and repeated keys are kept, and only a real JSON true switches a field on;
      // "true" as text or 1 counts as off.
      list.push_back({keyText(*key), on != f.end() && on->is_boolean() && on->get<bool>()});
    }
  t.fields = list.isEmpty() ? idCardDefaultFields() : list;
  t.theme = idCardThemeOf(theme);
  return t;
}

// A key that is not listed is off; if a key occurs twice, one entry that is on is enough.
bool IdCardTemplate::on(const QString &key) const {
  return std::any_of(fields.begin(), fields.end(), [&](const auto &f) { return f.first == key && f.second; });
}

IdCardTemplate idPrintTemplate(int index, const Json &fields) {
  struct Design {
    const char16_t *theme;
    const char16_t *hex;
  };
  static constexpr Design designs[idPrintDesignCount] = {
      {u"classic", u"#10b981"}, {u"wave", u"#3b82f6"},  {u"band", u"#ec4899"},  {u"corner", u"#f59e0b"},
      {u"curve", u"#0054F8"},   {u"modern", u"#475569"}, {u"wave", u"#06b6d4"},  {u"band", u"#d946ef"},
      {u"classic", u"#84cc16"}, {u"corner", u"#ef4444"}, {u"minimal", u"#1A6CF8"}, {u"curve", u"#14b8a6"}};
  // An index out of range is clamped, so -1 prints the first design.
  const Design &d = designs[std::clamp(index, 0, idPrintDesignCount - 1)];
  return IdCardTemplate::resolve(QString::fromUtf16(d.theme), u"custom"_s, QString::fromUtf16(d.hex), fields);
}

} // namespace kavrel
