/*
 * Turns a student record into pickup passes and paints either side of one as a widget.
 * pickupPassesFor collects the named holders, gives their passes a common number stem and fills
 * missing fields with a dash or a fallback text. A PickupPassCard takes one such pass, decodes its
 * photo on construction and paints from members that do not change afterwards. A ScaledPassSide
 * takes over a card, keeps it hidden, renders it once into a pixmap and shows that pixmap reduced.
 * The helpers in the unnamed namespace look up fields, decode photos and fit text.
 */
#include "features/certificates/pickup_pass.h"

#include "core/values/clock.h"
#include "features/common/kv_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

const QString pickupPlaceholderPhone = u"+91 98765 43210"_s;
const QString pickupPlaceholderAddress = u"12 Station Road, Civil Lines, Pune 411001"_s;

namespace {

bool asciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// Unlike asciiLetter this accepts letters of any script, so an accented letter still counts as
// part of a word. In "École Publique" the c follows a word character and is not taken for an
// initial; the prefix is "P".
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Keys are tried in order and the first value with text left after trimming wins, so a field of
// spaces counts as missing. The result is empty when none has text.
QString profileText(const StudentRecord &s, std::initializer_list<const char *> keys) {
  for (const char *k : keys)
    if (const QString v = s.prof(k).trimmed(); !v.isEmpty()) return v;
  return {};
}

QString orDashPickupPass(const QString &s) { return s.isEmpty() ? u"—"_s : s; }

// Returns a null image for anything that can't be drawn: no "data:" start, no comma, bad base64 or
// bytes that are no known image format. The card then falls back to the person icon. The media
// type before the comma is not looked at.
QImage photoOf(const QString &photo) {
  if (!photo.startsWith(u"data:"_s)) return {}; // a web address is never fetched
  const qsizetype comma = photo.indexOf(u',');
  if (comma < 0) return {};
  // With the abort option a stray character gives an empty array instead of being skipped, and the
  // next check turns that into a null image.
  const QByteArray bytes = QByteArray::fromBase64(photo.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  QImage image;
  if (bytes.isEmpty() || !image.loadFromData(bytes)) return {};
  return image;
}

QFont passFont(double size, int weight) {
  // the card's sizes are its own logical pixels (96 to the inch), whatever the screen's density
  QFont f;
  // A point is 1/72 inch, so pixels at 96 to the inch become points by 72/96: size 13 is set as
  // 9.75 pt.
  f.setPointSizeF(size * 0.75);
  f.setWeight(QFont::Weight(weight));
  return f;
}

// One line ending in "…" when it is wider than `width`.
void oneLine(QPainter &p, const QRectF &r, const QString &text, const QFont &f, const QColor &c, Qt::Alignment a = Qt::AlignLeft) {
  p.setFont(f);
  p.setPen(c);
  const QString shown = QFontMetricsF(f).elidedText(text, Qt::ElideRight, r.width());
  p.drawText(r, a | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// At most two wrapped lines, the second ending in "…" when more would follow; the height used.
double twoLines(QPainter &p, QPointF at, double width, const QString &text, const QFont &f, const QColor &c) {
  p.setFont(f);
  p.setPen(c);
  const QFontMetricsF fm(f);
  QTextLayout layout(text, f);
  layout.beginLayout();
  QStringList lines;
  int used = 0;
  for (int i = 0; i < 2; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
    used = line.textStart() + line.textLength();
  }
  layout.endLayout();
  // Text remains after the second line, so that line is rebuilt from its own words plus all the
  // rest and cut to the width. The space is put back because trimmed() dropped the one at the
  // break.
  if (lines.size() == 2 && used < text.size())
    lines[1] = fm.elidedText(lines[1] + u" "_s + text.mid(used), Qt::ElideRight, width);
  double y = at.y();
  for (const QString &l : lines) {
    // drawText with a point takes the baseline, not the top, hence the ascent.
    p.drawText(QPointF(at.x(), y + fm.ascent()), l);
    y += fm.height();
  }
  // Never less than one row, so an empty value does not pull the next row up over its caption.
  return std::max(fm.height(), y - at.y());
}

} // namespace

// A letter counts when it opens the text or follows a character that is not a word character.
// "21st Century School" gives "CS": the s of "21st" follows a digit.
QString pickupSchoolPrefix(const QString &school) {
  QString letters;
  for (qsizetype i = 0; i < school.size(); ++i)
    if (asciiLetter(school[i]) && (i == 0 || !wordChar(school[i - 1]))) letters += school[i].toUpper();
  if (letters.isEmpty()) return u"S"_s;
  return letters.left(3);
}

QString pickupNumberPart(const StudentRecord &s) {
  // every letter and digit of the admission number counts: its last four digits alone made
  // one pass number for 10078 and 20078, or for ADM/2023/0078 and ADM/2024/0078
  QString kept;
  for (QChar c : s.admissionNo.isEmpty() ? s.id : s.admissionNo)
    if ((c >= u'0' && c <= u'9') || asciiLetter(c)) kept += c.toUpper();
  // Padding only lengthens: "78" becomes "0078", while "ADM/2023/0078" has already become
  // "ADM20230078" and stays whole.
  return kept.rightJustified(4, u'0');
}

std::vector<PickupPass> pickupPassesFor(const StudentRecord &s, const QString &className, const QString &school,
                                        const QString &sectionName, const QString &validUpto, int year) {
  QString yearText = QString::number(year);
  if (yearText.size() > 4) yearText = yearText.left(4);
  // Shared by all passes of the student; the holder's running number is added at the end.
  // Riverside Public School, 2026 and admission number 421 give "RPSPP20260421", so the first pass
  // is "RPSPP202604211".
  const QString stem = pickupSchoolPrefix(school) + u"PP"_s + yearText + pickupNumberPart(s);
  struct Holder {
    QString relation, name, photo;
  };
  std::vector<Holder> holders;
  // Taken by value because the elements of an initializer list are const; the copy can then be
  // moved into holders. The order here fixes the order of the passes and their final digits.
  for (Holder h : {Holder{u"Father"_s, profileText(s, {"fatherName", "father"}), profileText(s, {"fatherPhoto"})},
                   Holder{u"Mother"_s, profileText(s, {"motherName", "mother"}), profileText(s, {"motherPhoto"})},
                   Holder{u"Guardian"_s, profileText(s, {"guardianName", "parent"}), profileText(s, {"guardianPhoto"})}})
    if (!h.name.isEmpty()) holders.push_back(std::move(h));
  // A record that names nobody still yields one pass, with a dash for the holder, so the result is
  // never empty.
  if (holders.empty()) holders.push_back({u"Guardian"_s, {}, {}});
  const QString phone = profileText(s, {"phone", "guardianPhone", "fatherPhone", "motherPhone"});
  const QString address = profileText(s, {"address"});
  std::vector<PickupPass> out;
  int n = 0;
  // The count runs over the holders kept, not over the three relations: if just the mother is
  // named, her pass ends in 1. Phone and address are the same on each of them.
  for (const Holder &h : holders)
    out.push_back({orDashPickupPass(h.name), h.relation, orDashPickupPass(s.name()), orDashPickupPass(className), orDashPickupPass(sectionName),
                   stem + QString::number(++n), phone.isEmpty() ? pickupPlaceholderPhone : phone,
                   address.isEmpty() ? pickupPlaceholderAddress : address, validUpto, h.photo});
  return out;
}

// The number carries the calendar year while the validity follows the school year: in December
// 2026 the number has 2026 and the validity is 31 Mar 2027.
std::vector<PickupPass> pickupPassesFor(const StudentRecord &s, const QString &className, const QString &school,
                                        const QString &sectionName, const QString &validUpto) {
  return pickupPassesFor(s, className, school, sectionName, validUpto, Clock::today().year());
}

QString pickupValidUpto(const QDate &date) {
  // January to March belong to the school year ending that same March: 31 March 2026 gives 2026, 1
  // April 2026 gives 2027.
  return u"31 Mar "_s + QString::number(date.month() <= 3 ? date.year() : date.year() + 1);
}

// ---- drawing ---------------------------------------------------------------------------------

PickupPassCard::PickupPassCard(PickupPass pass, QString school, QColor accent, bool horizontal, bool back, QWidget *parent)
    : QWidget(parent), pass_(std::move(pass)), school_(std::move(school)), accent_(accent), horizontal_(horizontal),
      back_(back), photo_(photoOf(pass_.photo)) {
  // photo_ is declared after pass_, so it was decoded from the member already moved into place;
  // moving it up in the class would read pass_ before it exists.
  setObjectName(back ? u"pickupPassBack"_s : u"pickupPassFront"_s);
  setFixedSize(fullSize(horizontal));
  setAccessibleName((back ? u"Back of the pickup pass "_s : u"Pickup pass "_s) + pass_.passNo);
}

void PickupPassCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // The half-pixel inset centres the one-pixel border on whole pixels, so it stays sharp and
  // inside the widget.
  const QRectF box(0.5, 0.5, width() - 1, height() - 1);
  QPainterPath outline;
  outline.addRoundedRect(box, 10, 10);
  p.fillPath(outline, Qt::white);
  p.setClipPath(outline);
  const QColor ink(0x0F, 0x17, 0x2A), label(0x64, 0x74, 0x8B);

  // the header band
  const QFont schoolFont = passFont(13, 800), tagFont = passFont(8, 700);
  const double bandH = 7 + std::max(18.0, QFontMetricsF(schoolFont).height()) + 7;
  p.fillRect(QRectF(0, 0, width(), bandH), accent_);
  p.drawPixmap(QPointF(10, (bandH - 18) / 2), kvKeyIcon(u"shield-check"_s, Qt::white).pixmap(18, 18));
  const QString tag = back_ ? u"RULES"_s : u"PARENT PICKUP PASS"_s;
  const double tagW = QFontMetricsF(tagFont).horizontalAdvance(tag);
  // The name starts at 34, past the icon, and its width leaves 6 pixels before the tag, which is
  // right-aligned 10 from the edge.
  oneLine(p, QRectF(34, 0, width() - 44 - tagW - 6, bandH), school_, schoolFont, Qt::white);
  oneLine(p, QRectF(width() - 10 - tagW, 0, tagW, bandH), tag, tagFont, Qt::white);

  // the body, cut off where it does not fit
  const QRectF body(10, bandH + 10, width() - 20, height() - bandH - 20 - 6);
  p.save();
  p.setClipRect(body, Qt::IntersectClip);
  auto detail = [&p, ink, label](double x, double y, double w, const QString &caption, const QString &value) {
    const QFont cf = passFont(9, 400), vf = passFont(9.5, 700);
    p.setFont(cf);
    p.setPen(label);
    // The caption uses the ascent of the value's larger font, so both sit on one baseline. It is
    // cut at 74 of the 78 pixels before the value, leaving a gap of 4.
    p.drawText(QPointF(x, y + QFontMetricsF(vf).ascent()), QFontMetricsF(cf).elidedText(caption, Qt::ElideRight, 74));
    return twoLines(p, QPointF(x + 78, y), std::max(20.0, w - 78), value, vf, ink) + 3;
  };
  if (!back_) {
    QRectF photo(body.left(), body.top(), 70, 84);
    double dx = body.left() + 80, dy = body.top(), dw = body.width() - 80;
    // An upright card centres the photo and starts the text 8 pixels below it, over the full body
    // width; a wide one sets the text beside it.
    if (!horizontal_) {
      photo.moveLeft(body.center().x() - 35);
      dx = body.left();
      dy = body.top() + 84 + 8;
      dw = body.width();
    }
    QPainterPath frame;
    frame.addRoundedRect(photo, 6, 6);
    p.fillPath(frame, QColor(0xF1, 0xF5, 0xF9));
    if (!photo_.isNull()) {
      p.save();
      p.setClipPath(frame, Qt::IntersectClip);
      // Scaled to cover the 70 × 84 frame, not to fit in it. A 400 × 300 photo becomes 112 × 84,
      // and the clip removes 21 pixels on each side.
      const QImage cover = photo_.scaled(photo.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
      p.drawImage(QPointF(photo.center().x() - cover.width() / 2.0, photo.center().y() - cover.height() / 2.0), cover);
      p.restore();
    } else {
      p.drawPixmap(QPointF(photo.center().x() - 18, photo.center().y() - 18),
                   kvKeyIcon(u"user"_s, QColor(0xCB, 0xD5, 0xE1)).pixmap(36, 36));
    }
    p.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
    p.drawPath(frame);
    const QFont nameFont = passFont(13, 800), relFont = passFont(9.5, 700);
    const double nameH = QFontMetricsF(nameFont).height();
    oneLine(p, QRectF(dx, dy, dw, nameH), pass_.holderName, nameFont, ink);
    dy += nameH;
    const double relH = QFontMetricsF(relFont).height();
    oneLine(p, QRectF(dx, dy, dw, relH), pass_.relation, relFont, accent_);
    dy += relH + 6;
    dy += detail(dx, dy, dw, u"Student"_s, pass_.studentName);
    dy += detail(dx, dy, dw, u"Class / Section"_s, pass_.className + u" - "_s + pass_.sectionName);
    dy += detail(dx, dy, dw, u"Pickup ID"_s, pass_.passNo);
    dy += detail(dx, dy, dw, u"Contact"_s, pass_.phone);
    detail(dx, dy, dw, u"Valid upto"_s, pass_.validUpto);
  } else {
    static const QString rules[] = {u"This pass is valid only for the above parent/guardian."_s,
                                    u"Carry this pass every time you pick up the student."_s,
                                    u"Present this pass for verification at the school gate."_s,
                                    u"School reserves the right to verify identity."_s,
                                    u"In case of loss, inform the school immediately."_s,
                                    u"This pass is non-transferable and non-refundable."_s};
    double y = body.top();
    const QFont rf = passFont(9, 400);
    const QFontMetricsF fm(rf);
    p.setFont(rf);
    p.setPen(ink);
    for (const QString &rule : rules) {
      const QRectF r(body.left(), y, body.width(), 200);
      // Measured with the same rectangle and flags as the drawing, so y moves down by the height
      // the wrapped rule really takes. The 200 is just room to wrap in; the body clip limits what
      // shows.
      const QRectF used = p.boundingRect(r, Qt::TextWordWrap, u"• "_s + rule);
      p.drawText(r, Qt::TextWordWrap, u"• "_s + rule);
      y += used.height() + 3;
    }
    y += 4;
    y += detail(body.left(), y, body.width(), u"Address"_s, pass_.address);
    detail(body.left(), y, body.width(), u"Pass no"_s, pass_.passNo);
  }
  // Drops the body clip, which would hide the strip below. The outline clip remains, so the strip
  // keeps the rounded corners.
  p.restore();
  p.fillRect(QRectF(0, height() - 6, width(), 6), accent_);
  // Clipping goes off before the border, or the outer half of its stroke would be cut away.
  p.setClipping(false);
  QColor border = accent_;
  border.setAlphaF(0.4);
  p.setPen(QPen(border, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(outline);
}

ScaledPassSide::ScaledPassSide(PickupPassCard *card, QWidget *parent) : QWidget(parent), card_(card) {
  // Makes this widget the owner of the card, which is deleted with it; callers must not delete the
  // card or give it to a second side.
  card_->setParent(this);
  card_->hide(); // drawn through render(), scaled
  const QSize full = card_->size();
  const QSize box = full.width() >= full.height() ? QSize(300, 190) : QSize(190, 300);
  // The smaller ratio keeps the proportions. For a wide card 300/420 and 190/266 are both 5/7, so
  // it fills its box.
  const double k = std::min(double(box.width()) / full.width(), double(box.height()) / full.height());
  size_ = QSize(int(full.width() * k), int(full.height() * k));
  setFixedSize(size_);
  setAccessibleName(card_->accessibleName());
}

void ScaledPassSide::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (drawn_.isNull()) {
    // drawn at full size once, at twice the shown density, so the scaled text stays sharp
    const qreal dpr = devicePixelRatioF() * 2;
    drawn_ = QPixmap(card_->size() * dpr);
    drawn_.setDevicePixelRatio(dpr);
    drawn_.fill(Qt::transparent);
    // DrawChildren without the window background leaves the corners outside the rounded outline
    // transparent.
    card_->render(&drawn_, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  p.drawPixmap(rect(), drawn_);
}

} // namespace kavrel
