/*
 * Turns template settings into colours and an ordered field list, then paints one side of a card
 * from them. Both resolve() overloads produce the IdCardTemplate that an IdCardView takes by value
 * with the card's data. paintEvent() works in layers: white card, theme design, school text, the
 * side's own rows, foot and outline. Later layers cover earlier ones, so their order matters. A
 * running y places the rows, and rows that no longer fit are left out.
 */
#include "features/common/id_card_view.h"

#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
// The order here is the order of the rows on the front.
const QList<QPair<QString, bool>> defaultFields{{u"photo"_s, true}, {u"name"_s, true},  {u"classDesig"_s, true},
                                                {u"idNo"_s, true},  {u"blood"_s, true}, {u"phone"_s, true},
                                                {u"validTill"_s, true}, {u"address"_s, false}};

// An unknown key is its own label, so a template may name further fields, which show when the
// card's data has a value under the same key.
QString fieldLabel(const QString &key, bool staff) {
  if (key == u"classDesig") return staff ? u"Designation"_s : u"Class / Section"_s;
  if (key == u"idNo") return staff ? u"Employee ID"_s : u"Roll No"_s;
  if (key == u"blood") return u"Blood Group"_s;
  if (key == u"phone") return u"Phone"_s;
  if (key == u"address") return u"Address"_s;
  if (key == u"validTill") return u"Valid Till"_s;
  return key;
}

// Takes the first letter of at most two words: "Asha Rani Devi" gives "AR", and a blank name gives
// an empty text.
QString initialsOf(const QString &name) {
  const QStringList words = name.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
  QString out;
  for (int i = 0; i < words.size() && i < 2; ++i) out += words[i].left(1).toUpper();
  return out;
}

// Text in a rectangle, shortened with an ellipsis when it does not fit one line.
void line(QPainter &p, const QRectF &r, const QString &text, const QFont &f, Argb color, Qt::Alignment align = Qt::AlignLeft) {
  p.setFont(f);
  p.setPen(kvColor(color));
  const QString shown = QFontMetricsF(f).elidedText(text, Qt::ElideRight, r.width());
  p.drawText(r, int(align | Qt::AlignVCenter), shown);
}
} // namespace

IdCardTemplate IdCardTemplate::resolve(std::optional<QString> accent, std::optional<QString> customHex,
                                       std::optional<QList<QPair<QString, bool>>> fields, std::optional<QString> theme) {
  IdCardTemplate t;
  t.fields = fields.value_or(defaultFields);
  if (theme) t.theme = *theme;
  const QString hex = accent == std::optional<QString>(u"custom"_s) ? customHex.value_or(QString()) : QString();
  // QColor reads this text, so colour names and short forms such as "#FFF" count here too, unlike
  // in parseHex(). A text it cannot read leaves the default accents.
  if (QColor c(hex); !hex.isEmpty() && c.isValid()) {
    t.accent = opaque(c.rgb() & 0xFFFFFFu);
    // darker(160) divides the colour's HSV value by 1.6, so a value of 240 becomes 150.
    t.accentDeep = opaque(c.darker(160).rgb() & 0xFFFFFFu);
  }
  return t;
}

// The list is static, so resolve() can hold a pointer into it. Its first entry is the fallback for
// an unknown accent, so moving another colour to the front changes that fallback.
const QList<IdCardAccent> &idCardPalette() {
  static const QList<IdCardAccent> palette{{u"brand"_s, opaque(0x6C4BFF), opaque(0x7C5CFF), opaque(0x5B3BE0)},
                                           {u"blue"_s, opaque(0x3B82F6), opaque(0x60A5FA), opaque(0x2563EB)},
                                           {u"green"_s, opaque(0x10B981), opaque(0x34D399), opaque(0x059669)},
                                           {u"amber"_s, opaque(0xF59E0B), opaque(0xFBBF24), opaque(0xD97706)},
                                           {u"red"_s, opaque(0xEF4444), opaque(0xF87171), opaque(0xDC2626)},
                                           {u"teal"_s, opaque(0x14B8A6), opaque(0x2DD4BF), opaque(0x0D9488)}};
  return palette;
}

// "#F59E0B" leaves "F59E0B" and gives that colour. "#FFF" leaves three characters and an
// eight-digit form leaves eight, so both give nothing.
std::optional<Argb> parseHex(const QString &text) {
  QString hex = text;
  hex.remove(u'#');
  if (hex.size() != 6) return std::nullopt;
  bool ok = false;
  const uint rgb = hex.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return opaque(rgb);
}

IdCardTemplate IdCardTemplate::resolve(const QString &theme, const QString &accent, const QString &customHex,
                                       const Json &fields) {
  static const QStringList themes{u"modern"_s, u"curve"_s, u"corner"_s, u"classic"_s, u"wave"_s, u"band"_s, u"minimal"_s};
  static const QStringList known{u"photo"_s, u"name"_s,    u"classDesig"_s, u"idNo"_s,
                                 u"blood"_s, u"address"_s, u"phone"_s,      u"validTill"_s};
  IdCardTemplate t;
  t.theme = themes.contains(theme) ? theme : u"modern"_s;
  const IdCardAccent *chosen = &idCardPalette().front();
  for (const IdCardAccent &a : idCardPalette())
    if (a.id == accent) chosen = &a;
  t.accent = chosen->main;
  t.accentLight = chosen->light;
  t.accentDeep = chosen->dark;
  // "custom" matches no palette id, so the loop above has left the first palette entry chosen. Its
  // three shades stay when customHex is empty.
  if (accent == u"custom" && !customHex.isEmpty()) {
    const QColor c = kvColor(parseHex(customHex).value_or(opaque(0x6C4BFF)));
    t.accent = opaque(c.rgb() & 0xFFFFFFu);
    // lighter(125) multiplies the HSV value by 1.25 and darker(125) divides it by 1.25: a value of
    // 200 gives 250 and 160.
    t.accentLight = opaque(c.lighter(125).rgb() & 0xFFFFFFu);
    t.accentDeep = opaque(c.darker(125).rgb() & 0xFFFFFFu);
  }
  if (fields.is_array())
    for (const Json &f : fields) {
      // An entry that is not an object or has no key is skipped, and the rest of the list still
      // counts.
      if (!f.is_object() || !f.contains("key")) continue;
      const Json &key = f["key"];
      // The comparison is with the JSON value true itself, so 1 or the text "true" leaves the
      // field off, as does a missing "on".
      t.fields.push_back({key.is_string() ? qs(key.get<std::string>()) : textOf(key),
                          f.value("on", Json(false)) == Json(true)});
    }
  // This also covers an array without one usable entry. A list whose fields are all off is not
  // empty and is kept as it is.
  if (t.fields.isEmpty())
    for (const QString &k : known) t.fields.push_back({k, k != u"address"});
  return t;
}

// With a repeated key the first entry decides. A key that is not in the list counts as off.
bool IdCardTemplate::shows(const QString &field) const {
  for (const auto &f : fields)
    if (f.first == field) return f.second;
  return false;
}

IdCardView::IdCardView(IdCardTemplate tmpl, IdCardData data, IdCardSide side, QWidget *parent)
    : QWidget(parent), tmpl_(std::move(tmpl)), data_(std::move(data)), side_(side) {
  setFixedSize(cardSize);
  // Reads data_ and not the parameter, which has already been moved from.
  setAccessibleName((side_ == IdCardSide::front ? u"ID card front, "_s : u"ID card back, "_s) + data_.holderName);
}

void IdCardView::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-point inset centres the one-point outline on pixel rows, so it stays sharp. It also
  // makes the drawing area 203 × 323, the measures used below.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(card, 12, 12);
  p.fillPath(shape, kvColor(Kv::white));
  // The fills below are plain rectangles and paths that reach the card's edges; the clip gives
  // them its rounded corners.
  p.setClipPath(shape);
  const double w = card.width();
  // the head carries the school, drawn after the template's design
  const QString &theme = tmpl_.theme;
  // These two themes leave the head white, so the school's text needs dark ink in place of white.
  const bool whiteHead = theme == u"minimal" || theme == u"band";
  // The side strip of the "band" theme pushes the head text and the rows to the right by its own
  // width.
  const double left = theme == u"band" ? 14 : 0;
  QLinearGradient band(0, 0, w, 0);
  band.setColorAt(0, kvColor(tmpl_.accentDeep));
  band.setColorAt(1, kvColor(theme == u"classic" ? tmpl_.accentLight : tmpl_.accent));
  if (theme == u"wave") {
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(w, 0);
    head.lineTo(w, 56);
    // Drawn from right to left: the lower edge dips towards 76 on the right, rises towards 44 on
    // the left and ends at 66.
    head.cubicTo(w * 0.7, 76, w * 0.3, 44, 0, 66);
    head.closeSubpath();
    p.fillPath(head, band);
  } else if (theme == u"corner") {
    p.fillRect(QRectF(0, 0, w, 62), band);
    // A triangle in the lower right corner, starting at y 253. The foot is painted later from y
    // 293 down, so only its upper 40 points stay visible.
    QPainterPath cut;
    cut.moveTo(w, card.height() - 70);
    cut.lineTo(w, card.height());
    cut.lineTo(w - 70, card.height());
    cut.closeSubpath();
    p.fillPath(cut, kvColor(tmpl_.accentLight));
  } else if (theme == u"band") {
    // The gradient spans the whole card width, so this 14-point strip shows little more than its
    // deep end.
    p.fillRect(QRectF(0, 0, left, card.height()), band);
  } else if (theme == u"minimal") {
    p.fillRect(QRectF(0, 60, w, 2), kvColor(tmpl_.accent));
  } else {
    // "classic", "curve" and every name not handled above, such as "default", get this plain head.
    p.fillRect(QRectF(0, 0, w, 62), band);
    if (theme == u"modern") {
      // the ribbon across the head's corner
      QPainterPath ribbon;
      ribbon.moveTo(w - 46, 0);
      ribbon.lineTo(w - 26, 0);
      ribbon.lineTo(w, 26);
      ribbon.lineTo(w, 46);
      ribbon.closeSubpath();
      p.fillPath(ribbon, kvColor(tmpl_.accentLight));
      QPainterPath curve;
      curve.moveTo(w, card.height() - 64);
      curve.quadTo(w - 8, card.height() - 38, w - 60, card.height() - 30);
      curve.lineTo(w, card.height() - 30);
      curve.closeSubpath();
      p.fillPath(curve, kvColor(tmpl_.accentLight));
    }
  }
  const Argb headInk = whiteHead ? tmpl_.accentDeep : Kv::white;
  line(p, QRectF(left + 10, 8, w - left - 20, 22), data_.schoolName, kvFont(11.5, 800), headInk, Qt::AlignHCenter);
  line(p, QRectF(left + 10, 30, w - left - 20, 16), data_.brandLine, kvFont(8, 600),
       whiteHead ? Kv::muted : withAlpha(0xFFFFFF, 0xD0), Qt::AlignHCenter);
  if (side_ == IdCardSide::front && theme == u"curve") {
    // a barcode of the card number above the foot
    const QString code = data_.fields.value(u"idNo"_s, data_.holderName);
    double x = (w - 120) / 2;
    for (int i = 0; i < 40 && x < (w + 120) / 2; ++i) {
      // Widths run from 1 to 3; even steps are drawn and odd ones stay as gaps. For the code "7"
      // (character 55), step 0 is a bar of 1 + 55 % 3 = 2, step 1 a gap of 3 and step 2 a bar of
      // 1, each followed by one more point of space.
      const int bar = 1 + (code.isEmpty() ? i : code[i % code.size()].unicode() + i) % 3;
      if (i % 2 == 0) p.fillRect(QRectF(x, card.height() - 52, bar, 18), kvColor(Kv::ink));
      x += bar + 1;
    }
  }
  if (side_ == IdCardSide::front) {
    // y moves on only for what is drawn, so a hidden photo or name gives its room to the rows
    // below.
    double y = 72;
    if (tmpl_.shows(u"photo"_s)) {
      const QRectF photo((w - 72) / 2, y, 72, 72);
      p.setPen(QPen(kvColor(tmpl_.accent), 2));
      p.setBrush(kvColor(Kv::brandTint));
      p.drawEllipse(photo);
      // The photo's place holds a circle with the holder's initials.
      line(p, photo, initialsOf(data_.holderName), kvFont(20, 800), tmpl_.accent, Qt::AlignHCenter);
      y += 80;
    }
    if (tmpl_.shows(u"name"_s)) {
      line(p, QRectF(10, y, w - 20, 22), data_.holderName, kvFont(12.5, 800), Kv::ink, Qt::AlignHCenter);
      y += 24;
    }
    line(p, QRectF(10, y, w - 20, 14), data_.staffCard ? u"STAFF"_s : u"STUDENT"_s, kvFont(7.5, 700), tmpl_.accent, Qt::AlignHCenter);
    y += 20;
    for (const auto &f : tmpl_.fields) {
      // The photo and name have been placed above, whatever their position in the field list.
      if (!f.second || f.first == u"photo" || f.first == u"name") continue;
      const QString value = f.first == u"validTill" ? data_.validTill : data_.fields.value(f.first);
      // An empty value takes no row, so the next field moves up without a gap.
      if (value.isEmpty()) continue;
      // With photo and name shown, rows start at 72 + 80 + 24 + 20 = 196 and are 16 apart. The
      // last start allowed is 283, so the sixth row, at 276, is the last and ends above the foot
      // at 293. With "curve" the limit is 265 and five fit. Later fields are dropped, so the
      // list's order is also their priority.
      if (y > card.height() - (theme == u"curve" ? 58 : 40)) break;
      line(p, QRectF(left + 12, y, 76, 15), fieldLabel(f.first, data_.staffCard), kvFont(7, 600), Kv::muted);
      line(p, QRectF(left + 90, y, w - left - 102, 15), value, kvFont(8, 700), Kv::ink);
      y += 16;
    }
  } else {
    double y = 72;
    const auto pair = [&](const QString &label, const QString &value) {
      // Pairs start at 72 and are 30 apart, and none may start below 279: seven fit, the last at
      // 252. With five entries in lines, the two contact pairs fill the side, and the address and
      // e-mail are dropped without notice.
      if (y > card.height() - 44) return;
      line(p, QRectF(left + 12, y, w - left - 26, 12), label.toUpper(), kvFont(6.5, 700), Kv::muted);
      line(p, QRectF(left + 12, y + 12, w - left - 26, 15), value.isEmpty() ? u"\u2014"_s : value, kvFont(8.5, 600), Kv::ink);
      y += 30;
    };
    for (const auto &l : data_.lines) pair(l.first, l.second);
    pair(u"In case of emergency"_s, data_.contactName + u" ("_s + data_.contactRelation + u")"_s);
    pair(u"Contact phone"_s, data_.contactPhone);
    if (!data_.addressLine.isEmpty()) pair(u"Address"_s, data_.addressLine);
    if (!data_.email.isEmpty()) pair(u"E-mail"_s, data_.email);
  }
  // the foot: the tagline, and the website when there is one
  p.fillRect(QRectF(0, card.height() - 30, w, 30), kvColor(Kv::brandTint));
  // Without a website the tagline is centred in the whole foot; with one it keeps the upper 16
  // points.
  line(p, QRectF(10, card.height() - 30, w - 20, data_.website.isEmpty() ? 30 : 16), data_.tagline, kvFont(7.5, 700), tmpl_.accentDeep,
       Qt::AlignHCenter);
  if (!data_.website.isEmpty())
    line(p, QRectF(10, card.height() - 15, w - 20, 13), data_.website, kvFont(7, 500), Kv::secondary, Qt::AlignHCenter);
  // The outline is drawn last and unclipped, so its full width covers the edges of the fills.
  p.setClipping(false);
  p.setPen(QPen(kvColor(Kv::rim), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

} // namespace kavrel
