/*
 * Paints a clickable tile by hand: an icon box, a title on up to two lines and one detail line,
 * each cut to the tile's width. The title and detail also feed the accessible texts and the
 * tooltip, so what is cut can still be read in full. Clicks come from QAbstractButton, and the key
 * handler adds Return and Enter.
 */
#include "features/materials/material_tile.h"
#include "features/common/plain_text.h"

#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace kavrel::materials {

using namespace Qt::StringLiterals;

MaterialTile::MaterialTile(QString icon, QString title, QString line, QWidget *parent)
    : QAbstractButton(parent), icon_(std::move(icon)), title_(std::move(title)), line_(std::move(line)) {
  setObjectName(u"materialTile"_s);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(title_);
  setAccessibleDescription(line_);
  setToolTip(plainToolTip(title_ + u"\n"_s + line_));
}

void MaterialTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the one-pixel border on whole pixels, so antialiasing does not
  // blur it.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(kvColor(hasFocus() ? Kv::brand : Kv::rim), hasFocus() ? 2 : 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(box, 14, 14);
  const QRectF square(12, 12, 40, 40);
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(Kv::neutralFill));
  p.drawRoundedRect(square, 10, 10);
  kvPaintIcon(p, icon_, square.adjusted(9, 9, -9, -9), kvColor(Kv::secondary));
  const QRectF text(12, 60, width() - 24, height() - 72);
  QFont tf = kvFont(13, 700);
  p.setFont(tf);
  p.setPen(kvColor(Kv::ink));
  const QFontMetricsF tm(tf);
  const qreal lineH = tm.lineSpacing();
  // two lines at most, the second cut with "…"
  QString rest = title_;
  QStringList lines;
  for (int i = 0; i < 2 && !rest.isEmpty(); ++i) {
    if (i == 1 || tm.horizontalAdvance(rest) <= text.width()) {
      lines << tm.elidedText(rest, Qt::ElideRight, text.width());
      break;
    }
    // Shortens the line until it fits, keeping at least one character so that the loop moves on in
    // a very narrow tile, then goes back to the last space. With room for "Cell divis" of "Cell
    // division notes", the space at 4 makes the first line "Cell" and leaves "division notes".
    int cut = int(rest.size());
    while (cut > 1 && tm.horizontalAdvance(rest.left(cut)) > text.width()) --cut;
    const qsizetype space = rest.left(cut).lastIndexOf(u' ');
    if (space > 0) cut = int(space);
    lines << rest.left(cut);
    rest = rest.mid(cut).trimmed();
  }
  for (int i = 0; i < lines.size(); ++i) p.drawText(QPointF(text.left(), text.top() + tm.ascent() + i * lineH), lines[i]);
  QFont lf = kvFont(11.5);
  p.setFont(lf);
  p.setPen(kvColor(Kv::muted));
  const QFontMetricsF lm(lf);
  // Placed below two title lines even when the title takes one, so the details of neighbouring
  // tiles line up.
  p.drawText(QPointF(text.left(), text.top() + 2 * lineH + 6 + lm.ascent()),
             lm.elidedText(line_, Qt::ElideRight, text.width()));
}

void MaterialTile::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(e);
}

} // namespace kavrel::materials
