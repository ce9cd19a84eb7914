// The seven card designs and the common back, drawn from vector shapes and text at 266 × 420
// units. Each layout is a column of blocks; a flexible gap takes what height is left, and a
// column taller than the card is cut at its bottom edge.
#include "features/id_cards/id_card_view.h"

#include "features/id_cards/card_codes.h"
#include "features/id_cards/id_card_template_logic.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <functional>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
constexpr double W = 266, H = 420;
constexpr Argb cardInk = opaque(0x0F172A), slate = opaque(0x334155), muted = opaque(0x64748B), faint = opaque(0x94A3B8),
               hairline = opaque(0xF1F5F9), frame = opaque(0xE2E8F0);
const Argb white = opaque(0xFFFFFF), whiteSoft = withAlpha(0xFFFFFF, 0xB3);

// Card text is sized in card units, whatever the screen's text scale.
QFont cardFont(double px, int weight = 400, double spacing = 0, bool italic = false) {
  QFont f(kvFamily());
  // 0.75 turns pixels into points at 96 dots per inch: 12 gives 9 pt.
  f.setPointSizeF(px * 0.75);
  f.setWeight(static_cast<QFont::Weight>(weight));
  if (spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  f.setItalic(italic);
  return f;
}
double lineHeight(const QFont &f) { return QFontMetricsF(f).height(); }

// One line, centred vertically in r and shortened with an ellipsis when wider than r. Several
// callers add 1 to a measured width so that rounding does not shorten a text that just fits.
void text(QPainter &p, const QRectF &r, const QString &s, const QFont &f, Argb color, Qt::Alignment align = Qt::AlignLeft) {
  p.setFont(f);
  p.setPen(kvColor(color));
  p.drawText(r, int(align | Qt::AlignVCenter), QFontMetricsF(f).elidedText(s, Qt::ElideRight, r.width()));
}
double textWidth(const QString &s, const QFont &f) { return QFontMetricsF(f).horizontalAdvance(s); }

// The lines `s` wraps into at `width`; past `maxLines` the last shown line ends in an ellipsis.
QStringList wrapped(const QString &s, const QFont &f, double width, int maxLines = 1000) {
  QTextLayout layout(s, f);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // The last line allowed takes all the text still left and lets elidedText shorten it, so
    // nothing is dropped without an ellipsis. With maxLines 2 this happens on the second line,
    // when lines holds one.
    if (lines.size() == maxLines - 1) {
      lines << QFontMetricsF(f).elidedText(s.mid(line.textStart()), Qt::ElideRight, width);
      break;
    }
    lines << s.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  if (lines.isEmpty()) lines << QString();
  return lines;
}

QLinearGradient gradient(const IdCardTemplate &t, const QRectF &box) {
  QLinearGradient g(box.topLeft(), box.bottomRight());
  g.setColorAt(0, kvColor(t.light));
  g.setColorAt(1, kvColor(t.dark));
  return g;
}

void icon(QPainter &p, const QString &key, double x, double y, double size, Argb color) {
  kvPaintIcon(p, key, QRectF(x, y, size, size), kvColor(color));
}

QString rowIcon(const QString &key) {
  if (key == u"classDesig") return u"graduation-cap"_s;
  if (key == u"idNo") return u"badge"_s;
  if (key == u"blood") return u"health"_s;
  if (key == u"address") return u"place"_s;
  if (key == u"phone") return u"phone"_s;
  return u"calendar"_s;
}

// A slice of the card: its height is fixed when the column is put together, its draw function runs
// later with the painter and the slice's top. draw is empty for gaps, and a flexible slice has no
// height of its own.
struct Block {
  double height = 0;
  std::function<void(QPainter &, double)> draw;
  bool flexible = false;
};
struct Column {
  std::vector<Block> blocks;
  void gap(double h) { blocks.push_back({h, {}}); }
  void flex() { blocks.push_back({0, {}, true}); }
  void add(double h, std::function<void(QPainter &, double)> draw) { blocks.push_back({h, std::move(draw)}); }
  // Natural height at least the inner height of the card; anything taller is cut by the clip.
  void paint(QPainter &p, double top = 1, double inner = H - 2) const {
    double natural = 0;
    for (const Block &b : blocks) natural += b.height;
    // Blocks of 380 in an inner height of 418 leave 38 for the flexible block, which pushes what
    // follows down to the foot of the card; 450 leaves 0 and the end runs past the edge. A
    // flexible block takes the whole of it, so a column must have no more than one.
    const double extra = std::max(0.0, inner - natural);
    double y = top;
    for (const Block &b : blocks) {
      if (b.flexible) y += extra;
      if (b.draw) b.draw(p, y);
      y += b.height;
    }
  }
};

struct RowStyle {
  bool withIcon = false;
  double labelWidth = 80;
  Argb labelColor = slate;
};
// The extra 4 is the space below a row: fieldRow draws one line of this same font at the top and
// leaves the rest.
double rowHeight() { return lineHeight(cardFont(10.5)) + 4; }
void fieldRow(QPainter &p, const IdCardTemplate &t, const IdCardData &d, const QString &key, double x, double width,
              double y, const RowStyle &style) {
  const double h = lineHeight(cardFont(10.5));
  double cx = x;
  if (style.withIcon) {
    icon(p, rowIcon(key), cx, y + (h - 13) / 2, 13, t.primary);
    cx += 19;
  }
  text(p, QRectF(cx, y, style.labelWidth, h), school_config::idFieldLabel(key, d.isStaff), cardFont(10.5), style.labelColor);
  cx += style.labelWidth;
  const QFont colon = cardFont(10.5);
  text(p, QRectF(cx, y, textWidth(u": "_s, colon) + 1, h), u": "_s, colon, faint);
  cx += textWidth(u": "_s, colon);
  // The value gets what the icon, label and colon leave. A row of 234 with an icon and a 64 wide
  // label has 151 left before the colon; the clamp keeps the width from going below zero in a
  // narrow row.
  text(p, QRectF(cx, y, std::max(0.0, x + width - cx), h), d.fields.value(key), cardFont(10.5, 700), cardInk);
}
// Each row's draw function copies its key and the style but only refers to t and d, so the column
// has to be painted while both are alive. The front functions do this by painting before they
// return.
void addRows(Column &c, const IdCardTemplate &t, const IdCardData &d, const QStringList &keys, double left, double right,
             const RowStyle &style) {
  for (const QString &key : keys)
    c.add(rowHeight(), [=, &t, &d](QPainter &p, double y) { fieldRow(p, t, d, key, left, W - left - right, y, style); });
}

void photoBox(QPainter &p, double x, double y, double w, double h, bool round) {
  p.setPen(QPen(kvColor(frame), 1));
  p.setBrush(kvColor(opaque(0xF1F5F9)));
  const QRectF box(x + 0.5, y + 0.5, w - 1, h - 1);
  if (round) p.drawEllipse(box);
  else p.drawRoundedRect(box, 8, 8);
  const double s = w / 2;
  icon(p, u"user"_s, x + (w - s) / 2, y + (h - s) / 2, s, opaque(0xCBD5E1));
}
void addPhoto(Column &c, double w, double h, bool round) {
  c.add(h, [=](QPainter &p, double y) { photoBox(p, (W - w) / 2, y, w, h, round); });
}
void addCentred(Column &c, const QString &s, const QFont &f, Argb color, double side = 16) {
  c.add(lineHeight(f), [=](QPainter &p, double y) { text(p, QRectF(side, y, W - 2 * side, lineHeight(f)), s, f, color, Qt::AlignHCenter); });
}

// The QR square of the card's ID text, in ink on white.
void qrSquare(QPainter &p, const QRectF &box, const QString &code) {
  const auto cells = qrModules(code);
  if (cells.empty()) return;
  const double cell = box.width() / double(cells.size());
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(cardInk));
  // Drawn module by module from the top left. The extra 0.02 makes neighbours overlap a little,
  // which hides the fine seams antialiasing would leave; 25 modules across 48 units are 1.92 each.
  for (size_t r = 0; r < cells.size(); ++r)
    for (size_t c = 0; c < cells[r].size(); ++c)
      if (cells[r][c]) p.drawRect(QRectF(box.left() + double(c) * cell, box.top() + double(r) * cell, cell + 0.02, cell + 0.02));
}
// 30 for the bars, 3 of space and the line of text. barcode places its parts by the same numbers,
// so the two must change together.
double barcodeHeight() { return 30 + 3 + lineHeight(cardFont(8.5, 600, 2)); }
void barcode(QPainter &p, double x, double y, double w, const QString &code) {
  const auto bars = barModules(code);
  if (!bars.empty()) {
    const double unit = w / double(bars.size());
    for (size_t i = 0; i < bars.size(); ++i)
      if (bars[i]) p.fillRect(QRectF(x + double(i) * unit, y, unit + 0.02, 30), kvColor(cardInk));
  }
  const QFont f = cardFont(8.5, 600, 2);
  // The text may run 20 past the bars on either side: under bars 150 wide it has 190 before it is
  // shortened. It is printed even when there are no bars to draw.
  text(p, QRectF(x - 20, y + 33, w + 40, lineHeight(f)), code, f, muted, Qt::AlignHCenter);
}
void addBarcode(Column &c, const IdCardData &d, double w) {
  const QString code = d.fields.value(u"idNo"_s);
  c.add(barcodeHeight(), [=](QPainter &p, double y) { barcode(p, (W - w) / 2, y, w, code); });
}

// A foot with a wavy upper edge. The curve starts and ends 12 below the top of r, dips to about 17
// on the left and rises to about 7 on the right, so things drawn on the foot must start lower than
// that; the callers use 22 and 24.
QPainterPath waveTop(const QRectF &r) {
  QPainterPath path;
  const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
  path.moveTo(x, y + 12);
  path.cubicTo(x + 0.32 * w, y + 30, x + 0.68 * w, y - 6, x + w, y + 12);
  path.lineTo(x + w, y + h);
  path.lineTo(x, y + h);
  path.closeSubpath();
  return path;
}
// A head with a wavy lower edge, traced from right to left. The edge stays between about 7 and 15
// above the bottom of r, lowest on the right, so the text has to end higher up.
QPainterPath waveBottom(const QRectF &r) {
  QPainterPath path;
  const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
  path.moveTo(x, y);
  path.lineTo(x + w, y);
  path.lineTo(x + w, y + h - 12);
  path.cubicTo(x + 0.72 * w, y + h + 4, x + 0.28 * w, y + h - 26, x, y + h - 10);
  path.closeSubpath();
  return path;
}
// The ends are notched by a twentieth of the width at half height: 10.9 units on the 218 wide
// ribbon, which the text's inset of 14 clears.
QPainterPath ribbon(const QRectF &r) {
  QPainterPath path;
  const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
  path.moveTo(x, y);
  path.lineTo(x + w, y);
  path.lineTo(x + 0.95 * w, y + h / 2);
  path.lineTo(x + w, y + h);
  path.lineTo(x, y + h);
  path.lineTo(x + 0.05 * w, y + h / 2);
  path.closeSubpath();
  return path;
}
// Half of r, cut along the diagonal from top right to bottom left: the upper left half or the
// lower right one.
QPainterPath triangle(const QRectF &r, bool topLeft) {
  QPainterPath path;
  if (topLeft) {
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.bottomLeft());
  } else {
    path.moveTo(r.topRight());
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
  }
  path.closeSubpath();
  return path;
}

// Picks the switched-on fields that get a row of their own, in template order. With photo, name,
// classDesig, idNo and validTill on, the strip themes give idNo and validTill, corner and curve
// give idNo, and modern gives classDesig and idNo. The back has no such rows.
QStringList rowKeysOf(const IdCardTemplate &t, IdCardSide side) {
  QStringList keys;
  if (side == IdCardSide::back) return keys;
  const bool strip = t.theme == IdCardTheme::classic || t.theme == IdCardTheme::wave || t.theme == IdCardTheme::band ||
                     t.theme == IdCardTheme::minimal;
  const bool underName = t.theme == IdCardTheme::corner || t.theme == IdCardTheme::curve;
  for (const auto &[key, on] : t.fields) {
    if (!on || key == u"photo" || key == u"name") continue;
    // The strip themes print the class under the name and the validity as a row. The other themes
    // have no row for the validity; curve and modern print it in their foot.
    if (strip ? key == u"classDesig" : key == u"validTill") continue;
    if (underName && key == u"classDesig") continue;
    keys << key;
  }
  return keys;
}

// The gap above is added with the name alone, so switching the name off removes it too. modern
// passes withClass as false because it shows the class as a row.
void nameAndClass(Column &c, const IdCardTemplate &t, const IdCardData &d, double above, Argb nameColor, bool withClass) {
  if (t.on(u"name"_s)) {
    c.gap(above);
    addCentred(c, d.name, cardFont(15, 700), nameColor);
  }
  if (withClass && t.on(u"classDesig"_s)) addCentred(c, d.fields.value(u"classDesig"_s), cardFont(11.5, 600), t.primary);
}

// ---- strip family: classic, wave, band, minimal ------------------------------------------
void stripFront(QPainter &p, const IdCardTemplate &t, const IdCardData &d) {
  const IdCardTheme theme = t.theme;
  const bool onColour = theme == IdCardTheme::classic || theme == IdCardTheme::wave;
  // band gets 18 on the left to clear its 8 wide side bar; wave gets 26 at the bottom, below,
  // because its edge climbs to about 15 above the header's end.
  const double padL = theme == IdCardTheme::band ? 18 : 14, padR = 14, padT = 12;
  const double padB = theme == IdCardTheme::wave ? 26 : 12;
  const QFont schoolFont = cardFont(12.5, 700), kindFont = cardFont(7.5, 400, 1.2);
  const double nameBlock = lineHeight(schoolFont) + lineHeight(kindFont);
  const double headH = padT + std::max(28.0, nameBlock) + padB;
  if (theme == IdCardTheme::band) p.fillRect(QRectF(0, 0, 8, H), gradient(t, QRectF(0, 0, 8, H)));
  const QRectF head(0, 0, W, headH);
  if (theme == IdCardTheme::classic) p.fillRect(head, gradient(t, head));
  if (theme == IdCardTheme::wave) p.fillPath(waveBottom(head), gradient(t, head));
  if (theme == IdCardTheme::band) p.fillRect(QRectF(0, headH - 1, W, 1), kvColor(hairline));
  if (theme == IdCardTheme::minimal) p.fillRect(QRectF(0, headH - 2, W, 2), kvColor(t.primary));
  const double rowTop = padT, rowH = std::max(28.0, nameBlock);
  const QRectF badge(padL, rowTop + (rowH - 28) / 2, 28, 28);
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(onColour ? withAlpha(0xFFFFFF, 0x3D) : withAlpha(t.primary, 0x1A)));
  p.drawRoundedRect(badge, 8, 8);
  icon(p, u"shield-check"_s, badge.left() + 6, badge.top() + 6, 16, onColour ? white : t.primary);
  const double tx = padL + 28 + 8, tw = W - padR - tx, ty = rowTop + (rowH - nameBlock) / 2;
  text(p, QRectF(tx, ty, tw, lineHeight(schoolFont)), d.school, schoolFont, onColour ? white : t.primary);
  text(p, QRectF(tx, ty + lineHeight(schoolFont), tw, lineHeight(kindFont)),
       d.isStaff ? u"STAFF IDENTITY CARD"_s : u"STUDENT IDENTITY CARD"_s, kindFont, onColour ? whiteSoft : muted);

  Column c;
  c.gap(headH + 14);
  if (t.on(u"photo"_s)) addPhoto(c, 80, 96, false);
  nameAndClass(c, t, d, 6, cardInk, true);
  c.gap(8);
  addRows(c, t, d, rowKeysOf(t, IdCardSide::front), 16, 16, {true, 64, muted});
  c.flex();
  // 1 for the line, 8 of space and 46 for the QR square. The caption sits left of the square with
  // its bottom at the same height.
  c.add(1 + 8 + 46, [&d](QPainter &p, double y) {
    p.fillRect(QRectF(16, y, W - 32, 1), kvColor(hairline));
    const QRectF qr(W - 16 - 46, y + 9, 46, 46);
    qrSquare(p, qr, d.fields.value(u"idNo"_s));
    const QFont f = cardFont(8.5);
    text(p, QRectF(16, qr.bottom() - lineHeight(f), qr.left() - 16 - 6, lineHeight(f)), u"Scan to Verify"_s, f, faint);
  });
  c.gap(14);
  // Starts at 0 with one unit more than the default, as the header above was measured from 0; both
  // ways end at 419.
  c.paint(p, 0, H - 1);
}

// ---- corner --------------------------------------------------------------------------------
void shieldHeader(QPainter &p, double y, double emblem, Argb emblemColor, const QString &brand, const QFont &brandFont,
                  Argb brandColor, const QString &school, const QFont &schoolFont, Argb schoolColor, double side, bool centred) {
  const double colH = lineHeight(brandFont) + lineHeight(schoolFont);
  const double rowH = std::max(emblem, colH);
  const double room = W - 2 * side - emblem - 6;
  // When centred, the text column shrinks to its wider line so that emblem and text are centred as
  // one group. With side 44 and an emblem of 28 the room is 144; a widest line of 100 gives 101, a
  // group of 135 and x = 65.5.
  const double colW = centred ? std::min(room, std::max(textWidth(brand, brandFont), textWidth(school, schoolFont)) + 1) : room;
  const double x = centred ? side + (W - 2 * side - (emblem + 6 + colW)) / 2 : side;
  icon(p, u"shield-check"_s, x, y + (rowH - emblem) / 2, emblem, emblemColor);
  const double tx = x + emblem + 6, ty = y + (rowH - colH) / 2;
  text(p, QRectF(tx, ty, colW, lineHeight(brandFont)), brand, brandFont, brandColor);
  text(p, QRectF(tx, ty + lineHeight(brandFont), colW, lineHeight(schoolFont)), school, schoolFont, schoolColor);
}

void cornerFront(QPainter &p, const IdCardTemplate &t, const IdCardData &d) {
  const QRectF tl(0, 0, 96, 64), br(W - 96, H - 64, 96, 64);
  p.fillPath(triangle(tl, true), gradient(t, tl));
  p.fillPath(triangle(br, false), gradient(t, br));
  const QFont brandFont = cardFont(11.5, 800), schoolFont = cardFont(9.5, 600);
  Column c;
  c.gap(12);
  c.add(std::max(28.0, lineHeight(brandFont) + lineHeight(schoolFont)), [&t, &d, brandFont, schoolFont](QPainter &p, double y) {
    shieldHeader(p, y, 28, t.primary, d.brand, brandFont, cardInk, d.school, schoolFont, t.primary, 44, true);
  });
  if (t.on(u"photo"_s)) {
    c.gap(10);
    addPhoto(c, 78, 78, true);
  }
  nameAndClass(c, t, d, 6, cardInk, true);
  c.gap(6);
  addRows(c, t, d, rowKeysOf(t, IdCardSide::front), 28, 28, {false, 80, muted});
  c.flex();
  addBarcode(c, d, 150);
  c.gap(20);
  c.paint(p);
}

// ---- curve ---------------------------------------------------------------------------------
void curveFront(QPainter &p, const IdCardTemplate &t, const IdCardData &d) {
  const QRectF head(0, 0, W, 60);
  QPainterPath headPath;
  headPath.moveTo(0, 0);
  headPath.lineTo(W, 0);
  headPath.lineTo(W, 60 - 22);
  headPath.quadTo(W, 60, W - 22, 60);
  headPath.lineTo(22, 60);
  headPath.quadTo(0, 60, 0, 60 - 22);
  headPath.closeSubpath();
  p.fillPath(headPath, gradient(t, head));
  shieldHeader(p, 10, 28, white, d.brand, cardFont(11.5, 800), white, d.school, cardFont(9.5), whiteSoft, 14, false);
  Column c;
  c.gap(60);
  if (t.on(u"photo"_s)) {
    // The photo hangs over the header's lower edge, so it takes no height and ignores the y it is
    // given. Its white disc runs from 30 to 108; the column stands at 61, and the gap of 50 brings
    // it to 111, just below the disc. The photo is 4 smaller all round, which leaves a white ring.
    c.add(0, [](QPainter &p, double) {
      p.setPen(Qt::NoPen);
      p.setBrush(kvColor(white));
      p.drawEllipse(QRectF((W - 78) / 2, 30, 78, 78));
      photoBox(p, (W - 70) / 2, 34, 70, 70, true);
    });
    c.gap(50);
  } else {
    c.gap(8);
  }
  nameAndClass(c, t, d, 0, cardInk, true);
  c.gap(6);
  addRows(c, t, d, rowKeysOf(t, IdCardSide::front), 28, 28, {false, 80, muted});
  c.gap(8);
  addBarcode(c, d, 150);
  c.flex();
  const QFont foot = cardFont(9.5, 800, 0.8);
  // The foot has room for one line: the validity when that field is on, the website otherwise.
  const QString footText = t.on(u"validTill"_s) ? u"VALID TILL "_s + d.validTill.toUpper() : d.website;
  c.add(lineHeight(foot) + 12, [&t, foot, footText](QPainter &p, double y) {
    const QRectF bar(0, y, W, lineHeight(foot) + 12);
    p.fillRect(bar, gradient(t, bar));
    text(p, bar.adjusted(10, 0, -10, 0), footText, foot, white, Qt::AlignHCenter);
  });
  c.paint(p);
}

// ---- modern --------------------------------------------------------------------------------
void modernFront(QPainter &p, const IdCardTemplate &t, const IdCardData &d) {
  // Partly outside the card, from 198 to 294 across and from -40 to 56 down; the clip set by
  // paintIdCard leaves the part in the top right corner.
  const QRectF blob(W - 96 + 28, -40, 96, 96);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient(t, blob));
  p.drawEllipse(blob);
  const QFont brandFont = cardFont(15, 800), schoolFont = cardFont(11.5, 700), tagFont = cardFont(8.5);
  const double colH = lineHeight(brandFont) + lineHeight(schoolFont) + lineHeight(tagFont);
  Column c;
  c.add(16 + std::max(40.0, colH), [&t, &d, brandFont, schoolFont, tagFont, colH](QPainter &p, double y) {
    const double rowH = std::max(40.0, colH);
    icon(p, u"shield-check"_s, 16, y + 16 + (rowH - 40) / 2, 40, t.primary);
    const double tx = 16 + 40 + 8, tw = W - 16 - tx;
    double ty = y + 16 + (rowH - colH) / 2;
    text(p, QRectF(tx, ty, tw, lineHeight(brandFont)), d.brand, brandFont, cardInk);
    ty += lineHeight(brandFont);
    text(p, QRectF(tx, ty, tw, lineHeight(schoolFont)), d.school, schoolFont, t.primary);
    ty += lineHeight(schoolFont);
    text(p, QRectF(tx, ty, tw, lineHeight(tagFont)), d.tagline, tagFont, t.primary);
  });
  c.gap(8);
  const QFont ribbonFont = cardFont(11.5, 800, 0.6);
  c.add(lineHeight(ribbonFont) + 10, [&t, &d, ribbonFont](QPainter &p, double y) {
    const QRectF r((W - 218) / 2, y, 218, lineHeight(ribbonFont) + 10);
    p.fillPath(ribbon(r), gradient(t, r));
    text(p, r.adjusted(14, 0, -14, 0), d.isStaff ? u"STAFF ID CARD"_s : u"STUDENT ID CARD"_s, ribbonFont, white, Qt::AlignHCenter);
  });
  if (t.on(u"photo"_s)) {
    c.gap(8);
    addPhoto(c, 72, 84, false);
  }
  nameAndClass(c, t, d, 4, t.primary, false);
  c.gap(6);
  addRows(c, t, d, rowKeysOf(t, IdCardSide::front), 20, 20, {true, 80, slate});
  c.flex();
  // 22 for the wave, 54 for the white square and 12 below it. The QR code sits 3 inside the
  // square, which keeps a light border between it and the coloured foot.
  c.add(22 + 54 + 12, [&t, &d](QPainter &p, double y) {
    const QRectF foot(0, y, W, 22 + 54 + 12);
    p.fillPath(waveTop(foot), gradient(t, foot));
    const QRectF square(14, y + 22, 54, 54);
    p.fillRect(square, kvColor(white));
    qrSquare(p, square.adjusted(3, 3, -3, -3), d.fields.value(u"idNo"_s));
    if (!t.on(u"validTill"_s)) return;
    const QFont small = cardFont(8.5), big = cardFont(11.5, 700);
    // As wide as the wider of the two texts, up to 170, which puts the pair against the right
    // margin while both lines start at the same x.
    const double colW = std::min(W - 14 - 54 - 28, std::max(textWidth(u"Valid Till"_s, small), textWidth(d.validTill, big)) + 1);
    const double x = W - 14 - colW, ty = square.center().y() - (lineHeight(small) + lineHeight(big)) / 2;
    text(p, QRectF(x, ty, colW, lineHeight(small)), u"Valid Till"_s, small, whiteSoft);
    text(p, QRectF(x, ty + lineHeight(small), colW, lineHeight(big)), d.validTill, big, white);
  });
  c.paint(p);
}

// ---- back ----------------------------------------------------------------------------------
void backSide(QPainter &p, const IdCardTemplate &t, const IdCardData &d) {
  const QRectF blob(W - 80 + 20, -32, 80, 80);
  // save and restore confine the opacity of 0.9 to the blob; without them the rest of the back
  // would be faded too.
  p.save();
  p.setOpacity(0.9);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient(t, blob));
  p.drawEllipse(blob);
  p.restore();

  const QFont schoolFont = cardFont(12, 800, 0.4), addressFont = cardFont(9);
  // The text starts after 16 of margin, a 36 wide badge and 10 of space, at 62, and is 144 wide.
  // It ends at 206, where the blob begins.
  const double textX = 16 + 36 + 10, textW = W - 60 - textX;
  const QStringList address = d.schoolAddress.isEmpty() ? QStringList() : wrapped(d.schoolAddress, addressFont, textW - 14);
  const double addressLine = lineHeight(addressFont) * 1.3;
  const double headCol = lineHeight(schoolFont) + 2 + std::max(11.0, double(address.size()) * addressLine);
  Column c;
  c.add(16 + std::max(36.0, headCol), [&t, &d, schoolFont, addressFont, address, addressLine, textX, textW](QPainter &p, double y) {
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(withAlpha(t.primary, 0x1A)));
    p.drawRoundedRect(QRectF(16, y + 16, 36, 36), 8, 8);
    icon(p, u"building"_s, 24, y + 24, 20, t.primary);
    double ty = y + 16;
    text(p, QRectF(textX, ty, textW, lineHeight(schoolFont)), d.school.toUpper(), schoolFont, t.primary);
    ty += lineHeight(schoolFont) + 2;
    icon(p, u"pin"_s, textX, ty + (addressLine - 11) / 2, 11, t.primary);
    for (const QString &line : address) {
      text(p, QRectF(textX + 14, ty, textW - 14, addressLine), line, addressFont, slate);
      ty += addressLine;
    }
  });
  const auto divider = [&c] { c.add(21, [](QPainter &p, double y) { p.fillRect(QRectF(16, y + 10, W - 32, 1), kvColor(hairline)); }); };
  divider();
  const QFont heading = cardFont(9, 700, 0.4), body = cardFont(10), bodyBold = cardFont(10, 600);
  c.add(lineHeight(heading), [&t, heading](QPainter &p, double y) {
    text(p, QRectF(16, y, W - 32, lineHeight(heading)), u"EMERGENCY CONTACT"_s, heading, t.primary);
  });
  const QString rest = u" ("_s + d.emergencyRelation + u") \u00B7 "_s + d.emergencyPhone;
  const double lineW = W - 32 - 21;
  // A contact that fits on one line is drawn in two parts, the name bold. Otherwise the whole text
  // is wrapped in the plain weight over two lines at most, as wrapped works with a single font.
  // The list with one empty string just makes the height below come out at one line.
  const bool oneLine = textWidth(d.emergencyName, bodyBold) + textWidth(rest, body) <= lineW;
  const QStringList contact = oneLine ? QStringList{QString()} : wrapped(d.emergencyName + rest, body, lineW, 2);
  c.add(6 + double(contact.size()) * lineHeight(body), [&t, &d, body, bodyBold, rest, contact, oneLine, lineW](QPainter &p, double y) {
    icon(p, u"phone"_s, 16, y + 6 + (lineHeight(body) - 13) / 2, 13, t.primary);
    const double x = 16 + 21;
    if (oneLine) {
      const double nameW = textWidth(d.emergencyName, bodyBold);
      text(p, QRectF(x, y + 6, nameW + 1, lineHeight(body)), d.emergencyName, bodyBold, slate);
      text(p, QRectF(x + nameW, y + 6, lineW - nameW, lineHeight(body)), rest, body, slate);
      return;
    }
    for (int i = 0; i < contact.size(); ++i)
      text(p, QRectF(x, y + 6 + i * lineHeight(body), lineW, lineHeight(body)), contact[i], body, slate);
  });
  c.add(6 + lineHeight(body), [&t, &d, body, lineW](QPainter &p, double y) {
    icon(p, u"mail"_s, 16, y + 6 + (lineHeight(body) - 13) / 2, 13, t.primary);
    text(p, QRectF(16 + 21, y + 6, lineW, lineHeight(body)), d.email, body, slate);
  });
  divider();
  for (const auto &[label, value] : d.backLines)
    c.add(lineHeight(body) + 5, [&t, label, value, body](QPainter &p, double y) {
      const double h = lineHeight(body);
      icon(p, u"calendar"_s, 16, y + (h - 13) / 2, 13, t.primary);
      // Labels get 90 in each row, so the colons line up and a longer label is shortened.
      text(p, QRectF(16 + 21, y, 90, h), label, body, slate);
      const double cx = 16 + 21 + 90;
      text(p, QRectF(cx, y, 12, h), u": "_s, body, faint);
      const double vx = cx + textWidth(u": "_s, body);
      text(p, QRectF(vx, y, W - 16 - vx, h), value, cardFont(10, 700), cardInk);
    });
  c.gap(10);
  addBarcode(c, d, 160);
  c.gap(10);
  const QFont sign = cardFont(16, 400, 0, true), signCaption = cardFont(9);
  addCentred(c, u"Signature"_s, sign, slate);
  c.add(5, [](QPainter &p, double y) { p.fillRect(QRectF((W - 128) / 2, y + 4, 128, 1), kvColor(opaque(0xCBD5E1))); });
  c.gap(4);
  addCentred(c, u"Authorized Signature"_s, signCaption, muted);
  c.flex();
  const QFont site = cardFont(10, 600);
  c.add(24 + lineHeight(site) + 12, [&t, &d, site](QPainter &p, double y) {
    const QRectF foot(0, y, W, 24 + lineHeight(site) + 12);
    p.fillPath(waveTop(foot), gradient(t, foot));
    const double siteW = std::min(W - 32 - 18, textWidth(d.website, site) + 1);
    const double x = (W - (12 + 6 + siteW)) / 2, ty = y + 24;
    icon(p, u"website"_s, x, ty + (lineHeight(site) - 12) / 2, 12, white);
    text(p, QRectF(x + 18, ty, siteW, lineHeight(site)), d.website, site, white);
  });
  c.paint(p);
}
} // namespace

QStringList idCardRowKeys(const IdCardTemplate &tmpl, IdCardSide side) { return rowKeysOf(tmpl, side); }

// Paints in card units from the painter's origin, so callers scale first. The painter's state is
// saved and restored, clip and hints included.
void paintIdCard(QPainter &p, const IdCardTemplate &tmpl, const IdCardData &data, IdCardSide side) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QPainterPath shape;
  // Half a unit inside the card's edge, so the 1 wide frame drawn along this shape stays within
  // 266 by 420.
  shape.addRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 16, 16);
  p.fillPath(shape, kvColor(white));
  p.setClipPath(shape);
  // The back has one layout for all themes and takes just its colours from the template. The
  // themes left over for stripFront are classic, wave, band and minimal.
  if (side == IdCardSide::back) backSide(p, tmpl, data);
  else if (tmpl.theme == IdCardTheme::modern) modernFront(p, tmpl, data);
  else if (tmpl.theme == IdCardTheme::curve) curveFront(p, tmpl, data);
  else if (tmpl.theme == IdCardTheme::corner) cornerFront(p, tmpl, data);
  else stripFront(p, tmpl, data);
  // The frame is drawn unclipped; clipped to the shape, it would lose the outer half of its width.
  p.setClipping(false);
  p.setPen(QPen(kvColor(frame), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  p.restore();
}

IdCardView::IdCardView(IdCardTemplate tmpl, IdCardData data, IdCardSide side, QWidget *parent)
    : QWidget(parent), tmpl_(std::move(tmpl)), data_(std::move(data)), side_(side) {
  setFixedSize(cardSize);
  setAccessibleName((side_ == IdCardSide::front ? u"ID card front, "_s : u"ID card back, "_s) + data_.name);
}

void IdCardView::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintIdCard(p, tmpl_, data_, side_);
}

ScaledIdCard::ScaledIdCard(IdCardTemplate tmpl, IdCardData data, IdCardSide side, double width, bool turned, QWidget *parent)
    : QWidget(parent), tmpl_(std::move(tmpl)), data_(std::move(data)), side_(side), turned_(turned) {
  // Upright: `width` wide; turned: `width` high, so both orientations keep the card's scale.
  const double k = width / W;
  // A width of 133 is half scale: 133 by 210 upright, 210 by 133 turned.
  const QSize upright(qRound(W * k), qRound(H * k));
  setFixedSize(turned ? upright.transposed() : upright);
  setAccessibleName((side_ == IdCardSide::front ? u"ID card front, "_s : u"ID card back, "_s) + data_.name);
}

void ScaledIdCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (turned_) {
    // a quarter turn anticlockwise: the card's top edge ends on the left
    p.translate(0, height());
    p.rotate(-90);
    p.scale(height() / W, width() / H);
  } else {
    // Scaled from the actual widget size, not from the constructor's factor, so the rounding there
    // leaves no uncovered strip.
    p.scale(width() / W, height() / H);
  }
  paintIdCard(p, tmpl_, data_, side_);
}

} // namespace kavrel
