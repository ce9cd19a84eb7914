#pragma once
// Widgets that are not on screen rendered to PNG at print quality (three pixels to the
// logical pixel), and card images printed at the real size of a plastic card.
#include "features/print/pdf_element.h"

#include <QByteArray>
#include <QSize>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {

inline constexpr qreal captureScale = 3;

// In a plain setting: 12-pixel #111111 text, left to right, the widget centred in `size`.
// Throws when the image cannot be encoded.
QByteArray captureWidget(QWidget *element, QSize size);
// With the look of `screen`: its palette, font and style, on a transparent surface.
QByteArray widgetToPng(QWidget *screen, QWidget *element, QSize size);

// ID-1 cards (85.6 × 54 mm, or 54 × 85.6 upright) flowing over A4, 8 points apart.
PdfElementPtr cardImages(const std::vector<QByteArray> &images, bool upright);
QCoro::Task<void> printCardImages(QWidget *screen, std::vector<QByteArray> images, bool upright);

} // namespace kavrel
