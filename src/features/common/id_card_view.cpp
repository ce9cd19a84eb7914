#include "features/common/id_card_view.h"

#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
const QList<QPair<QString, bool>> defaultFields{{u"photo"_s, true}, {u"name"_s, true},  {u"classDesig"_s, true},
                                                {u"idNo"_s, true},  {u"blood"_s, true}, {u"phone"_s, true},
                                                {u"validTill"_s, true}, {u"address"_s, false}};

QString fieldLabel(const QString &key, bool staff) {
  if (key == u"classDesig") return staff ? u"Designation"_s : u"Class"_s;
  if (key == u"idNo") return staff ? u"Employee No."_s : u"Adm. No."_s;
  if (key == u"blood") return u"Blood group"_s;
  if (key == u"phone") return u"Phone"_s;
  if (key == u"address") return u"Address"_s;
  if (key == u"validTill") return u"Valid till"_s;
  return key;
}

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
  if (QColor c(hex); !hex.isEmpty() && c.isValid()) {
    t.accent = opaque(c.rgb() & 0xFFFFFFu);
    t.accentDeep = opaque(c.darker(160).rgb() & 0xFFFFFFu);
  }
  return t;
}

bool IdCardTemplate::shows(const QString &field) const {
  for (const auto &f : fields)
    if (f.first == field) return f.second;
  return false;
}

IdCardView::IdCardView(IdCardTemplate tmpl, IdCardData data, IdCardSide side, QWidget *parent)
    : QWidget(parent), tmpl_(std::move(tmpl)), data_(std::move(data)), side_(side) {
  setFixedSize(cardSize);
  setAccessibleName((side_ == IdCardSide::front ? u"ID card front, "_s : u"ID card back, "_s) + data_.holderName);
}

void IdCardView::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(card, 12, 12);
  p.fillPath(shape, kvColor(Kv::white));
  p.setClipPath(shape);
  const double w = card.width();
  // the band across the top carries the school
  QLinearGradient band(0, 0, w, 0);
  band.setColorAt(0, kvColor(tmpl_.accentDeep));
  band.setColorAt(1, kvColor(tmpl_.accent));
  p.fillRect(QRectF(0, 0, w, 62), band);
  line(p, QRectF(10, 8, w - 20, 22), data_.schoolName, kvFont(11.5, 800), Kv::white, Qt::AlignHCenter);
  line(p, QRectF(10, 30, w - 20, 16), data_.brandLine, kvFont(8, 600), withAlpha(0xFFFFFF, 0xD0), Qt::AlignHCenter);
  if (side_ == IdCardSide::front) {
    double y = 72;
    if (tmpl_.shows(u"photo"_s)) {
      const QRectF photo((w - 72) / 2, y, 72, 72);
      p.setPen(QPen(kvColor(tmpl_.accent), 2));
      p.setBrush(kvColor(Kv::brandTint));
      p.drawEllipse(photo);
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
      if (!f.second || f.first == u"photo" || f.first == u"name") continue;
      const QString value = f.first == u"validTill" ? data_.validTill : data_.fields.value(f.first);
      if (value.isEmpty()) continue;
      if (y > card.height() - 40) break;
      line(p, QRectF(14, y, 70, 15), fieldLabel(f.first, data_.staffCard), kvFont(7.5, 600), Kv::muted);
      line(p, QRectF(86, y, w - 100, 15), value, kvFont(8, 700), Kv::ink);
      y += 16;
    }
  } else {
    double y = 72;
    const auto pair = [&](const QString &label, const QString &value) {
      if (y > card.height() - 44) return;
      line(p, QRectF(14, y, w - 28, 12), label.toUpper(), kvFont(6.5, 700), Kv::muted);
      line(p, QRectF(14, y + 12, w - 28, 15), value.isEmpty() ? u"\u2014"_s : value, kvFont(8.5, 600), Kv::ink);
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
  line(p, QRectF(10, card.height() - 30, w - 20, data_.website.isEmpty() ? 30 : 16), data_.tagline, kvFont(7.5, 700), tmpl_.accentDeep,
       Qt::AlignHCenter);
  if (!data_.website.isEmpty())
    line(p, QRectF(10, card.height() - 15, w - 20, 13), data_.website, kvFont(7, 500), Kv::secondary, Qt::AlignHCenter);
  p.setClipping(false);
  p.setPen(QPen(kvColor(Kv::rim), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

} // namespace kavrel
