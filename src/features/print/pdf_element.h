#pragma once
// A small flow layout for printed documents. An element is cut into unbreakable atoms at a
// given width; the page flow stacks atoms from the top and starts a new page when the next one
// does not fit. All lengths are PDF points.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

namespace kavrel {

// Fonts of one document: Noto Sans (fetched or built in), or the PDF's own Helvetica.
struct PdfTheme {
  QString family = QStringLiteral("Helvetica");
  bool fetched = false;
  bool builtIn = false;
};

struct PdfContext {
  QPaintDevice *device = nullptr; // 72 dpi: one device unit is one point
  PdfTheme theme;
  QFont font(double size, bool bold = false, bool italic = false) const;
};

struct PdfAtom {
  double height = 0;
  std::function<void(QPainter &, QPointF)> paint; // empty for plain space
  bool space = false;        // left out at the top of a page
  bool keepWithNext = false; // never the last atom on a page
  std::shared_ptr<const PdfAtom> repeat; // drawn first when this atom opens a page
  // drawn under this atom when the page ends after it; its height is kept free below the atom
  std::shared_ptr<const PdfAtom> close;
};

struct PdfWidths {
  double min = 0; // the widest piece that cannot be broken
  double max = 0; // everything on one line
};

class PdfElement {
public:
  virtual ~PdfElement() = default;
  virtual std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const = 0;
  virtual PdfWidths widths(const PdfContext &ctx) const = 0;
};

using PdfElementPtr = std::shared_ptr<const PdfElement>;
using PdfSection = std::vector<PdfElementPtr>;

// Atoms of `element` stacked into one block: its height and a painter for the whole.
struct PdfBlock {
  double height = 0;
  std::function<void(QPainter &, QPointF)> paint;
};
PdfBlock pdfBlock(const PdfContext &ctx, const PdfElement &element, double width);

struct PdfSpan {
  QString text;
  double size = 12; // the theme's base size
  bool bold = false;
  bool italic = false;
  QColor color = Qt::black;
};

struct PdfParagraphStyle {
  Qt::Alignment align = Qt::AlignLeft;
  double lineSpacing = 0; // extra space between wrapped lines
  double spaceAfter = 0;
};

// Wrapped text made of differently styled runs.
PdfElementPtr pdfParagraph(std::vector<PdfSpan> spans, PdfParagraphStyle style = {});
PdfElementPtr pdfSpace(double height);
// Elements one under another.
PdfElementPtr pdfColumn(std::vector<PdfElementPtr> children);

enum class PdfFit { contain, fill };
struct PdfImageStyle {
  PdfFit fit = PdfFit::contain; // contain keeps the aspect and centres the image in the box
  double borderWidth = 0;
  QColor borderColor = Qt::transparent;
};
PdfElementPtr pdfImage(QImage image, QSizeF box, PdfImageStyle style = {});

// Children at their own widths, left to right, wrapping to the next line.
PdfElementPtr pdfWrap(std::vector<PdfElementPtr> children, double spacing, double runSpacing);

} // namespace kavrel
