/*
 * Shows both sides of one identity card and turns them into a single A4 PDF for printing. The two
 * IdCardView widgets are both the picture on screen and the source of the print: ScaledSide paints
 * them small, while png() renders the same widgets at three times their size. print() ties the
 * steps together, from png() for each side through cardsPdf() to the platform's printer, and holds
 * printing_ for that time so that a second run cannot start.
 */
#include "features/id_cards/id_card_print_screen.h"

#include "features/common/table_export.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "platform/plugins.h"

#include <QBuffer>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {
// Used for the sides on screen and again in cardsPdf(), where 72 dots per inch make it a length in
// points.
constexpr double sideWidth = 200;

// A side drawn at its own layout size and shown scaled to 200 points wide.
class ScaledSide : public QWidget {
public:
  explicit ScaledSide(IdCardView *side) : side_(side) {
    side_->setParent(this);
    side_->move(0, 0);
    side_->hide(); // drawn through paintEvent at the scaled size; still held for capture
    const double k = sideWidth / IdCardView::cardSize.width();
    setFixedSize(int(sideWidth), int(IdCardView::cardSize.height() * k));
    setAccessibleName(side_->accessibleName());
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    const double k = width() / double(IdCardView::cardSize.width());
    p.scale(k, k);
    // DrawChildren without DrawWindowBackground leaves the view's own window background out, here
    // and in png(), so whatever the card does not paint stays see-through.
    side_->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }

private:
  IdCardView *side_;
};
} // namespace

IdCardPrintScreen::IdCardPrintScreen(IdCardData data, std::optional<IdCardTemplate> tmpl, QWidget *parent)
    : QWidget(parent), data_(std::move(data)), tmpl_(tmpl.value_or(IdCardTemplate::resolve())) {
  setObjectName(u"idCardPrint"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new KvAppBar({.title = u"ID card"_s, .showAi = false}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 20, 16, 24);
  col->setSpacing(16);
  // The views are built from the members, because the parameters have already been moved from by
  // the initialiser list.
  front_ = new IdCardView(tmpl_, data_, IdCardSide::front);
  back_ = new IdCardView(tmpl_, data_, IdCardSide::back);
  auto *sides = new QWidget;
  auto *flow = new FlowLayout(sides, 16);
  flow->addWidget(new ScaledSide(front_));
  flow->addWidget(new ScaledSide(back_));
  auto *centre = new QHBoxLayout;
  centre->addStretch(1);
  centre->addWidget(sides);
  centre->addStretch(1);
  sides->setMaximumWidth(int(sideWidth * 2 + 16));
  col->addLayout(centre);
  print_ = new QPushButton(QIcon(kvKeyPixmap(u"download"_s, kvColor(Kv::white), 18, 2.0)), u"Print / save as PDF"_s);
  print_->setObjectName(u"printIdCard"_s);
  print_->setProperty("kind", u"filled"_s);
  connect(print_, &QPushButton::clicked, this, [this] { (void)print(); });
  col->addWidget(print_, 0, Qt::AlignHCenter);
  col->addStretch(1);
  column->addWidget(readableScroll(page, 760), 1);
}

std::optional<QByteArray> IdCardPrintScreen::png(IdCardView *side) const {
  if (!side) return std::nullopt;
  // The pixel ratio set below lets render() go on working in the view's own units: a view 100 wide
  // fills an image 300 pixels wide instead of its left third.
  QImage image(side->size() * 3, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(3);
  image.fill(Qt::transparent);
  side->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG") || bytes.isEmpty()) return std::nullopt;
  return bytes;
}

QByteArray IdCardPrintScreen::cardsPdf(const std::optional<QByteArray> &front, const std::optional<QByteArray> &back) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(56.69, 56.69, 56.69, 56.69), QPageLayout::Point);
  // At 72 dots per inch one painter unit is one point, so the point sizes below can be used as
  // they are. The painter's origin is the corner inside the margins, which is why only the size of
  // the paint rectangle is taken.
  writer.setResolution(72);
  QPainter p(&writer);
  const QRectF area(QPointF(0, 0), writer.pageLayout().paintRect(QPageLayout::Point).size());
  const double gap = 20, total = sideWidth * 2 + gap;
  // About 482 points remain between the margins, so the 420 for both sides and the gap start near
  // 31 and the back starts near 251.
  double x = area.left() + (area.width() - total) / 2;
  const auto place = [&](const std::optional<QByteArray> &png) {
    QImage image;
    if (png && image.loadFromData(*png, "PNG")) {
      // The huge height leaves the width as the only limit, so a side comes out 200 wide and as
      // tall as its proportions ask.
      const QSizeF size = QSizeF(image.size()).scaled(sideWidth, 1e6, Qt::KeepAspectRatio);
      p.drawImage(QRectF(x + (sideWidth - size.width()) / 2, area.top() + (area.height() - size.height()) / 2, size.width(), size.height()),
                  image);
    }
    // Moves on even when a picture is missing or unreadable, so the back keeps its place on the
    // right without a front.
    x += sideWidth + gap;
  };
  place(front);
  place(back);
  // Ending the painter writes the close of the PDF into the buffer; returning `out` before that
  // would hand over an incomplete document.
  p.end();
  return out;
}

QCoro::Task<void> IdCardPrintScreen::print() {
  if (printing_) co_return;
  QPointer<IdCardPrintScreen> self(this);
  printing_ = true;
  print_->setEnabled(false);
  print_->setText(u"Preparing…"_s);
  QString failure;
  try {
    const std::optional<QByteArray> front = png(front_), back = png(back_);
    const QByteArray pdf = cardsPdf(front, back);
    Printing *printer = Plugins::printing();
    // Thrown so that a platform without printing takes the same way out as a failed job: the
    // message below, then the button enabled again.
    if (!printer) throw std::runtime_error("printing is not available here");
    const QString job = u"ID card \u00B7 "_s + data_.name;
    co_await printer->printPdf(pdf, job);
    if (const QString file = printer->printedToFile(); self && !file.isEmpty()) tellSaved(self, savedAt(file));
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  // The screen may have been closed during the wait, so no member is touched before this test.
  if (!self) co_return;
  if (!failure.isEmpty()) showSnack(self, u"Could not print: "_s + failure);
  printing_ = false;
  print_->setEnabled(true);
  print_->setText(u"Print / save as PDF"_s);
}

} // namespace kavrel::portals
