#pragma once
// Plain text of one style on one line, taken straight from a raw font's glyphs: measured once
// and drawn as a glyph run, without a text layout. Anything the shaper must see goes there.
#include <QGlyphRun>
#include <QString>
#include <optional>

class QFont;
class QPaintDevice;

namespace kavrel {

struct PdfGlyphLine {
  QGlyphRun run;       // positions along the baseline, from x = 0
  double width = 0;     // on one line that never wraps, trailing spaces included
  double lineWidth = 0; // on a line that may wrap: trailing spaces hang past its end
  double minWidth = 0; // the widest piece between two line-break opportunities
  double ascent = 0;   // as a shaped line of the same font
  double height = 0;
};

// Nothing when the text needs shaping: a line break, tab or soft hyphen, a character outside
// the Latin, Greek and Cyrillic scripts and their common signs (Devanagari, combining marks),
// a space other than U+0020, a glyph the font lacks, or two letters the font joins or moves.
std::optional<PdfGlyphLine> pdfGlyphLine(const QFont &font, QPaintDevice *device, const QString &text);

} // namespace kavrel
