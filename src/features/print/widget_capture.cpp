/*
 * Renders a widget off screen into PNG bytes and lays such images out as cards for printing. Both
 * capture functions fill in a Setting and hand it to paint, which moves the widget onto a
 * temporary stage, draws it there and puts it back under its old parent. The stage's palette and
 * font reach the widget by inheritance. printCardImages starts from finished PNGs: it wraps them
 * into one section and passes that to printPages.
 */
#include "features/print/widget_capture.h"

#include "features/print/pdf_print.h"

#include <QBuffer>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace kavrel {

namespace {
struct Setting {
  QPalette palette;
  QFont font;
  QStyle *style = nullptr;
};

QByteArray paint(QWidget *element, QSize size, const Setting &setting) {
  if (!element) throw std::invalid_argument("nothing to capture");
  // Parent and hidden state are read first, because setParent below changes the one and hides the
  // widget.
  QWidget *const oldParent = element->parentWidget();
  const bool wasHidden = element->isHidden();
  {
    // A private stage of exactly the given size, never shown on a screen.
    QWidget stage;
    stage.setAttribute(Qt::WA_DontShowOnScreen);
    stage.setAttribute(Qt::WA_TranslucentBackground);
    stage.setAutoFillBackground(false);
    stage.setLayoutDirection(Qt::LeftToRight);
    if (setting.style) stage.setStyle(setting.style);
    stage.setPalette(setting.palette);
    stage.setFont(setting.font);
    stage.setFixedSize(size);
    auto *layout = new QVBoxLayout(&stage);
    layout->setContentsMargins(0, 0, 0, 0);
    element->setParent(&stage);
    layout->addWidget(element, 0, Qt::AlignCenter);
    element->show();
    stage.show();
    // Lays the stage out at once; the event loop that would otherwise do it gets no turn before
    // render.
    layout->activate();

    QImage image(size * captureScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(captureScale);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the stage's own background, so uncovered areas stay
    // transparent.
    stage.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    stage.hide();
    layout->removeWidget(element);
    // Has to happen before stage goes out of scope, since a QWidget deletes its children. Encoding
    // comes later, so a throw there finds the widget already returned.
    element->setParent(oldParent);
    // Back where it was; a widget without a parent must not pop up as a window.
    if (oldParent && !wasHidden) element->show();
    else element->hide();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.setDevicePixelRatio(1);
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("the image could not be encoded.");
    return png;
  }
}
} // namespace

// Uses a look that depends on no screen: the default palette with dark ink and the default font at
// 12 pixels.
QByteArray captureWidget(QWidget *element, QSize size) {
  Setting setting;
  setting.palette = QPalette();
  const QColor ink(0x11, 0x11, 0x11);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) setting.palette.setColor(role, ink);
  setting.font = QFont();
  setting.font.setPixelSize(12);
  return paint(element, size, setting);
}

QByteArray widgetToPng(QWidget *screen, QWidget *element, QSize size) {
  Setting setting;
  setting.palette = screen ? screen->palette() : QPalette();
  setting.palette.setColor(QPalette::Window, Qt::transparent);
  setting.font = screen ? screen->font() : QFont();
  setting.style = screen ? screen->style() : nullptr;
  return paint(element, size, setting);
}

PdfElementPtr cardImages(const std::vector<QByteArray> &images, bool upright) {
  // Points per millimetre, about 2.835, so the long side of 85.6 mm becomes about 242.6 points.
  constexpr double mm = 72 / 25.4;
  const QSizeF card = upright ? QSizeF(54 * mm, 85.6 * mm) : QSizeF(85.6 * mm, 54 * mm);
  std::vector<PdfElementPtr> cards;
  for (const auto &png : images)
    cards.push_back(pdfImage(QImage::fromData(png), card, {PdfFit::fill, 0.5, QColor(0xE0, 0xE0, 0xE0)}));
  return pdfWrap(std::move(cards), 8, 8);
}

QCoro::Task<void> printCardImages(QWidget *screen, std::vector<QByteArray> images, bool upright) {
  std::vector<PdfSection> sections{{cardImages(images, upright)}};
  const PrintOptions noLetterhead{false, false};
  co_await printPages(screen, nullptr, u"Pickup Cards"_s, std::move(sections), noLetterhead);
}

} // namespace kavrel
