#include "features/print/pdf_glyphs.h"

#include <QFont>
#include <QHash>
#include <QPaintDevice>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVarLengthArray>
#include <cmath>
#include <memory>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

bool isSimple(char16_t u) {
  if (u >= 0x20 && u < 0x7F) return true;
  if (u < 0xA0 || u == 0xAD || QChar::isSurrogate(u)) return false;
  switch (QChar::category(u)) {
  case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
  case QChar::Other_Control: case QChar::Other_Format: case QChar::Other_Surrogate:
  case QChar::Other_PrivateUse: case QChar::Other_NotAssigned: case QChar::Separator_Space:
  case QChar::Separator_Line: case QChar::Separator_Paragraph:
    return false;
  default: break;
  }
  switch (QChar::script(u)) {
  case QChar::Script_Common: case QChar::Script_Latin: case QChar::Script_Greek: case QChar::Script_Cyrillic:
    return true;
  default: return false;
  }
}

std::unique_ptr<QTextLayout> shapedLine(const QString &text, const QFont &font, QPaintDevice *device) {
  auto tl = std::make_unique<QTextLayout>(text, font, device);
  QTextOption opt;
  opt.setWrapMode(QTextOption::NoWrap);
  opt.setUseDesignMetrics(true);
  tl->setTextOption(opt);
  tl->beginLayout();
  tl->createLine().setLineWidth(1e7);
  tl->endLayout();
  return tl;
}

constexpr float kShaperPair = std::numeric_limits<float>::quiet_NaN();

// One font at one resolution: its raw glyphs, its line metrics and what the shaper does to
// each pair of characters seen so far (a kerning shift, or NaN when it joins or moves them).
struct FontGlyphs {
  QRawFont raw;
  double ascent = 0;
  double height = 0;
  QHash<quint32, float> pairs;
  QHash<char16_t, double> overhangs;
  // Every document repeats its labels on each page and row: each text is measured once.
  QHash<QString, std::optional<PdfGlyphLine>> lines;

  FontGlyphs(const QFont &font, QPaintDevice *device) : raw(QRawFont::fromFont(font)) {
    const auto probe = shapedLine(u"x"_s, font, device);
    ascent = probe->lineAt(0).ascent();
    height = probe->lineAt(0).height();
  }

  // How far a line ending in `u` reaches past its advance (a letter that leans out).
  double overhangOf(const QFont &font, QPaintDevice *device, char16_t u, double advance) {
    if (auto found = overhangs.constFind(u); found != overhangs.constEnd()) return *found;
    const double extra = u == u' ' ? 0.0 : shapedLine(QString(QChar(u)), font, device)->lineAt(0).naturalTextWidth() - advance;
    overhangs.insert(u, extra);
    return extra;
  }

  // A font may also move the second letter of a pair, and then leaves that letter out of the
  // next pair: such pairs go to the shaper, which knows the whole line.
  float pair(const QFont &font, QPaintDevice *device, const QString &text, qsizetype i, const quint32 *glyphs,
             double advance, double nextAdvance) {
    const quint32 key = (quint32(text[i].unicode()) << 16) | text[i + 1].unicode();
    if (auto found = pairs.constFind(key); found != pairs.constEnd()) return *found;
    if (pairs.size() > 50'000) pairs.clear();
    const auto tl = shapedLine(text.mid(i, 2), font, device);
    const QTextLine line = tl->lineAt(0);
    const double second = line.cursorToX(1);
    float shift = float(second - advance);
    const double overhang = overhangOf(font, device, text[i + 1].unicode(), nextAdvance);
    if (std::abs(line.naturalTextWidth() - overhang - second - nextAdvance) > 1e-6) shift = kShaperPair;
    const bool spaced = text[i] == u' ' || text[i + 1] == u' '; // a layout leaves spaces out of its runs
    if (!spaced) {
      const auto runs = tl->glyphRuns();
      const bool asWritten = runs.size() == 1 && runs[0].glyphIndexes() == QList<quint32>{glyphs[i], glyphs[i + 1]} &&
                             runs[0].positions()[0].x() == 0 &&
                             runs[0].positions()[1].y() == runs[0].positions()[0].y();
      if (!asWritten) shift = kShaperPair;
    }
    pairs.insert(key, shift);
    return shift;
  }
};

FontGlyphs &glyphsOf(const QFont &font, QPaintDevice *device) {
  static QHash<QString, std::shared_ptr<FontGlyphs>> fonts;
  // A document asks for its few fonts over and over: the last ones found are compared first,
  // which is cheaper than spelling out a font's key.
  struct Recent {
    QFont font;
    int dpi;
    FontGlyphs *glyphs;
  };
  static std::vector<Recent> recent;
  const int dpi = device ? device->logicalDpiX() : 0;
  for (const Recent &r : recent)
    if (r.dpi == dpi && r.font == font) return *r.glyphs;
  auto &slot = fonts[font.key() + u'@' + QString::number(dpi)];
  if (!slot) slot = std::make_shared<FontGlyphs>(font, device);
  if (recent.size() >= 8) recent.erase(recent.begin());
  recent.push_back({font, dpi, slot.get()});
  return *slot;
}

} // namespace

namespace {
std::optional<PdfGlyphLine> measure(FontGlyphs &f, const QFont &font, QPaintDevice *device, const QString &text) {
  if (!f.raw.isValid()) return std::nullopt;
  const qsizetype n = text.size();
  QList<quint32> glyphs = f.raw.glyphIndexesForString(text);
  if (glyphs.size() != n) return std::nullopt;
  for (quint32 g : glyphs)
    if (g == 0) return std::nullopt;
  const QList<QPointF> advances = f.raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
  if (advances.size() != n) return std::nullopt;

  // x of each glyph, and of the end of the last.
  QList<QPointF> positions(n);
  QVarLengthArray<double, 64> x(n + 1);
  x[0] = 0;
  for (qsizetype i = 0; i < n; ++i) {
    double step = advances[i].x();
    if (i + 1 < n) {
      const float shift = f.pair(font, device, text, i, glyphs.constData(), step, advances[i + 1].x());
      if (std::isnan(shift)) return std::nullopt;
      step += shift;
    }
    positions[i] = QPointF(x[i], 0);
    x[i + 1] = x[i] + step;
  }
  // A layout lets only the paragraph's last glyph lean past the line's end.
  auto reach = [&](qsizetype from, qsizetype to) {
    if (to <= from) return 0.0;
    if (to < n) return x[to] - x[from];
    return x[to] - x[from] + f.overhangOf(font, device, text[to - 1].unicode(), advances[to - 1].x());
  };
  auto widthOf = [&](qsizetype from, qsizetype to) { // trailing spaces hang past the end
    while (to > from && text[to - 1] == u' ') --to;
    return reach(from, to);
  };

  PdfGlyphLine line;
  line.width = reach(0, n);
  line.lineWidth = widthOf(0, n);
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  for (qsizetype from = 0, to = breaks.toNextBoundary(); to > 0 && from < n; from = to, to = breaks.toNextBoundary())
    line.minWidth = std::max(line.minWidth, widthOf(from, to));
  line.ascent = f.ascent;
  line.height = f.height;
  line.run.setRawFont(f.raw);
  line.run.setGlyphIndexes(glyphs);
  line.run.setPositions(positions);
  return line;
}
} // namespace

std::optional<PdfGlyphLine> pdfGlyphLine(const QFont &font, QPaintDevice *device, const QString &text) {
  for (QChar c : text)
    if (!isSimple(c.unicode())) return std::nullopt;
  FontGlyphs &f = glyphsOf(font, device);
  if (auto found = f.lines.constFind(text); found != f.lines.constEnd()) return *found;
  if (f.lines.size() > 20'000) f.lines.clear();
  return *f.lines.insert(text, measure(f, font, device, text));
}

} // namespace kavrel
