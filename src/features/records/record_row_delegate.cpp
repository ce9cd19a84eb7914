/*
 * Paints record rows as rounded tiles and answers clicks and tooltips on their buttons. The view
 * asks sizeHint for a row's height, then paint reads the title, subtitle and thumbnail through the
 * RecordListModel roles. Drawing, clicks and tooltips all take button positions from buttonRect,
 * so a button reacts exactly where it is drawn. Decoded pictures stay in thumbs_, which paint
 * fills even though it is const.
 */
#include "features/records/record_row_delegate.h"

#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/net_image.h"
#include "features/common/plain_text.h"
#include "features/records/record_rows.h"
#include "features/records/record_values.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace kavrel::records {

namespace {
// Pixels. kGap is the blank strip below a tile and belongs to the row's rect, so sizeHint adds it
// and every tile rect takes it off again.
constexpr int kGap = 8, kPad = 12, kButton = 34, kThumb = 44;
}

RecordRowDelegate::RecordRowDelegate(std::vector<RowButton> buttons, QObject *parent)
    : QStyledItemDelegate(parent), buttons_(std::move(buttons)) {}

// The tallest of text block, thumbnail and button sets the height. With text no taller than 44 the
// row is 44 + 2 * 12 + 8 = 76 pixels, whether or not it has a picture.
QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const QFontMetrics title(kvFont(14.5, 600)), sub(kvFont(12.5));
  const bool hasSub = !index.data(RecordListModel::SubtitleRole).toString().isEmpty();
  const int text = title.height() + (hasSub ? 4 + sub.height() : 0);
  return {option.rect.width(), std::max({text, kThumb, kButton}) + 2 * kPad + kGap};
}

QRect RecordRowDelegate::buttonRect(const QRect &rect, size_t i) const {
  const QRect tile = rect.adjusted(0, 0, 0, -kGap);
  // Buttons are packed against the right padding, the last one outermost. QRect::right() is the
  // last pixel inside, hence the + 1. For a tile from 0 with width 400 and two buttons the edge is
  // 399 - 12 + 1 = 388, so they start at 320 and 354.
  const int right = tile.right() - kPad + 1 - int(buttons_.size() - i) * kButton;
  return {right, tile.center().y() - kButton / 2, kButton, kButton};
}

void RecordRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRect tile = option.rect.adjusted(0, 0, 0, -kGap);
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused = option.state & QStyle::State_HasFocus;
  QPainterPath path;
  // The half-pixel inset puts the one-pixel outline on whole pixels; otherwise antialiasing would
  // smear it over two.
  path.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  p->fillPath(path, kvColor(selected ? Kv::brandTint : Kv::white));
  p->setPen(QPen(kvColor(focused ? Kv::brand : Kv::rim), focused ? 2 : 1));
  p->drawPath(path);

  int left = tile.left() + kPad;
  const QString thumb = index.data(RecordListModel::ThumbnailRole).toString();
  if (!thumb.isEmpty()) {
    const QRect box(left, tile.center().y() - kThumb / 2, kThumb, kThumb);
    auto it = thumbs_.find(thumb);
    // The data URL itself is the cache key, so a picture is decoded on its first paint only. Bytes
    // that do not decode are stored as a null pixmap, which keeps them from being tried again on
    // each repaint.
    if (it == thumbs_.end()) {
      QImage image;
      if (const auto bytes = dataUrlBytes(Json(ss(thumb)))) image.loadFromData(*bytes);
      it = thumbs_.insert(thumb, image.isNull() ? QPixmap() : coverSquare(image, kThumb, 8, p->device()->devicePixelRatioF()));
    }
    if (it->isNull()) kvPaintIcon(*p, kvIconKey(KvIcon::image), QRectF(box).adjusted(10, 10, -10, -10), kvColor(Kv::muted));
    else p->drawPixmap(box, *it);
    left += kThumb + 10;
  }
  // Text ends 6 pixels before the first button, or at the padding when the row has none.
  const int right = buttons_.empty() ? tile.right() - kPad : buttonRect(option.rect, 0).left() - 6;
  const QString title = index.data(RecordListModel::TitleRole).toString();
  const QString sub = index.data(RecordListModel::SubtitleRole).toString();
  const QFont tf = kvFont(14.5, 600), sf = kvFont(12.5);
  const QFontMetrics tm(tf), sm(sf);
  const int textHeight = tm.height() + (sub.isEmpty() ? 0 : 4 + sm.height());
  int y = tile.center().y() - textHeight / 2;
  // A very narrow row can put right before left; the width then becomes 0 instead of negative.
  const int width = std::max(0, right - left);
  p->setFont(tf);
  p->setPen(kvColor(Kv::ink));
  p->drawText(QRect(left, y, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, tm.elidedText(title, Qt::ElideRight, width));
  if (!sub.isEmpty()) {
    y += tm.height() + 4;
    p->setFont(sf);
    p->setPen(kvColor(Kv::secondary));
    p->drawText(QRect(left, y, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, sm.elidedText(sub, Qt::ElideRight, width));
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].code == toggleCode) {
      const bool on = index.data(ToggleRole).toBool();
      // The 34 pixel button shrinks to a pill of 30 by 16, and the knob to 16 - 4 = 12, which
      // leaves 2 pixels around it at either end.
      const QRectF pill = QRectF(buttonRect(option.rect, i)).adjusted(2, 9, -2, -9);
      p->setPen(Qt::NoPen);
      p->setBrush(kvColor(on ? Kv::brand : Kv::rim));
      p->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
      p->setBrush(kvColor(Kv::white));
      const double d = pill.height() - 4;
      p->drawEllipse(QRectF(on ? pill.right() - 2 - d : pill.left() + 2, pill.top() + 2, d, d));
      continue;
    }
    const QRect b = buttonRect(option.rect, i).adjusted(7, 7, -7, -7);
    const QColor color = kvColor(buttons_[i].code == deleteCode ? Kv::danger : buttons_[i].code == quickCode ? Kv::okText : Kv::secondary);
    kvPaintIcon(*p, buttons_[i].icon, b, color);
  }
  p->restore();
}

bool RecordRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) {
  // The press counts on release of the left button. Returning true ends the handling here; a
  // release beside the buttons, or one while enabled is false, goes on to the base class.
  if (event->type() == QEvent::MouseButtonRelease && enabled) {
    const auto *m = static_cast<QMouseEvent *>(event);
    if (m->button() == Qt::LeftButton)
      for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttonRect(option.rect, i).contains(m->position().toPoint())) {
          Q_EMIT pressed(index, buttons_[i].code);
          return true;
        }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool RecordRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttonRect(option.rect, i).contains(event->pos())) {
      QToolTip::showText(event->globalPos(), plainToolTip(buttons_[i].tip), view);
      return true;
    }
  // Away from the buttons the base class shows the model's ToolTipRole text, which is the full
  // title and subtitle that paint may have elided.
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace kavrel::records
