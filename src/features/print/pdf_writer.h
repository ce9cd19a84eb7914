#pragma once
// Our own PDF writer for printed documents: a paint device at 72 dpi whose engine writes text
// as embedded TrueType subsets, paths, and images, compressing pages and encoding images on
// worker threads while painting goes on. What it cannot write (a font without TrueType
// outlines, a gradient or texture brush) it reports, and the caller paints through Qt's writer.
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPointF>
#include <QString>
#include <memory>

class QPainter;
class QTextLayout;
class QTextLine;

namespace kavrel {

class PdfEngine;

class PdfPaintDevice final : public QPaintDevice {
public:
  explicit PdfPaintDevice(bool landscape = false);
  ~PdfPaintDevice() override;
  QPaintEngine *paintEngine() const override;
  void newPage();
  // The whole file, once painting has ended; empty when something could not be written.
  QByteArray finish();
  bool unsupported() const;
  QString unsupportedReason() const;

protected:
  int metric(PaintDeviceMetric m) const override;

private:
  bool landscape_;
  std::unique_ptr<PdfEngine> engine_;
};

// Hands the run to our writer as it is (its glyphs, not text to shape again); other devices
// get `QPainter::drawGlyphRun`.
void pdfDrawGlyphRun(QPainter &p, QPointF at, const QGlyphRun &run);
// `line.draw(&p, at)`, with the line's glyph runs in the colours of the layout's formats.
void pdfDrawLine(QPainter &p, const QTextLayout &layout, const QTextLine &line, QPointF at);

} // namespace kavrel
