/*
 * Turns QPainter drawing straight into a PDF, with fonts cut down to the glyphs used. Drawing
 * calls append operators to the open page, while fonts, images and opacity states are collected
 * for one resource object that the pages share. An object gets its number first and its bytes
 * through a future, so compression can run on worker threads until the document is joined in
 * number order. Whatever cannot be expressed records a reason, and the device then returns an
 * empty document. The free drawing functions use the engine when the painter has it and fall back
 * to Qt otherwise.
 */
#include "features/print/pdf_writer.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QImageWriter>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QThreadPool>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <set>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Numbers as PDF wants them: no exponent, trailing zeros dropped.
// Written into a buffer of its own: a page holds tens of thousands of numbers.
void num(QByteArray &out, double v, int digits = 3) {
  // digits is an index into this table, so it must lie between 0 and 5.
  static constexpr long long tens[] = {1, 10, 100, 1000, 10000, 100000};
  if (!std::isfinite(v)) v = 0;
  // Counting in whole units of the last digit lets rounding carry into the integer part, and turns
  // a tiny negative into 0 instead of -0: with 3 digits, -0.0001 scales to 0.
  long long scaled = std::llround(v * double(tens[digits]));
  char buf[40];
  char *at = buf;
  if (scaled < 0) {
    *at++ = '-';
    scaled = -scaled;
  }
  at = std::to_chars(at, buf + 30, scaled / tens[digits]).ptr;
  long long frac = scaled % tens[digits];
  if (frac != 0) {
    int n = digits;
    while (frac % 10 == 0) {
      frac /= 10;
      --n;
    }
    *at++ = '.';
    // Filled from the right so that zeros after the point survive: 0.05 gives frac 50, cut to 5
    // with n = 2, and is written as 05.
    for (int i = n - 1; i >= 0; --i) {
      at[i] = char('0' + frac % 10);
      frac /= 10;
    }
    at += n;
  }
  out.append(buf, at - buf);
}

// Ends in a space, so an operator or another number can follow directly.
void point(QByteArray &out, QPointF p) {
  num(out, p.x());
  out += ' ';
  num(out, p.y());
  out += ' ';
}

// op is rg for filling or RG for stroking. The colour's alpha is not written here; it goes through
// alphaState().
void colour(QByteArray &out, const QColor &c, const char *op) {
  num(out, c.redF());
  out += ' ';
  num(out, c.greenF());
  out += ' ';
  num(out, c.blueF());
  out += ' ';
  out += op;
  out += '\n';
}

QByteArray deflate(const QByteArray &data) {
  // qCompress puts the length first; the rest is the zlib stream FlateDecode reads.
  return qCompress(data, 6).mid(4);
}

// /Length counts data alone; the line break before endstream is not part of it.
QByteArray streamObject(int id, const QByteArray &dict, const QByteArray &data) {
  QByteArray out = QByteArray::number(id) + " 0 obj\n<< " + dict + " /Length " + QByteArray::number(data.size()) +
                   " >>\nstream\n";
  out += data;
  out += "\nendstream\nendobj\n";
  return out;
}

// Big-endian, as font tables are stored. Past the end of the table it gives 0, so a short table
// reads as zeros.
quint16 u16(const QByteArray &t, qsizetype at) {
  return at + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + at) : 0;
}
quint32 u32(const QByteArray &t, qsizetype at) {
  return at + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + at) : 0;
}

// What a document needs of one TrueType font, read once per process.
struct FontInfo {
  QString reason; // why it cannot be embedded; empty when it can
  QByteArray head, hhea, hmtx, maxp, glyf, cvt, fpgm, prep, os2;
  std::vector<quint32> offsets; // of each glyph in glyf, and the end
  std::vector<int> widths;      // per glyph, in thousandths of the font size
  // From glyph to text, the reverse of the font's cmap. Glyphs missing here can still get a text
  // through PdfEngine::learn().
  QHash<quint32, QString> unicode;
  // The glyph for U+0020, which glyphRun() leaves out. The default lies outside the 16-bit glyph
  // numbers, so a font without a space glyph has nothing left out.
  quint32 space = 0xFFFFFFFF;
  QByteArray name;
  int unitsPerEm = 1000;
  int ascent = 0, descent = 0, capHeight = 0;
  int bbox[4] = {0, 0, 0, 0};
  double italicAngle = 0;
  bool fixedPitch = false;

  // Reads the tables at the offsets the TrueType format fixes. After the early return the metrics
  // and offsets are unset, so reason must be checked before anything else is used, as slotFor()
  // does.
  explicit FontInfo(const QRawFont &raw) {
    glyf = raw.fontTable("glyf");
    const QByteArray loca = raw.fontTable("loca");
    head = raw.fontTable("head");
    hhea = raw.fontTable("hhea");
    hmtx = raw.fontTable("hmtx");
    maxp = raw.fontTable("maxp");
    // The sizes cover the fixed offsets read below: head is read up to the loca format at 50, hhea
    // up to the metric count at 34, maxp up to the glyph count at 4.
    if (glyf.isEmpty() || loca.isEmpty() || head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || hmtx.isEmpty()) {
      reason = u"The font %1 has no TrueType outlines."_s.arg(raw.familyName());
      return;
    }
    cvt = raw.fontTable("cvt ");
    fpgm = raw.fontTable("fpgm");
    prep = raw.fontTable("prep");
    os2 = raw.fontTable("OS/2");
    // The floor of 16 is the lowest value the format allows, and it keeps a zero out of the
    // divisions below.
    unitsPerEm = std::max<int>(16, u16(head, 18));
    // The qint16 cast brings the sign back: -200 is stored as 65336.
    for (int i = 0; i < 4; ++i) bbox[i] = qint16(u16(head, 36 + 2 * i)) * 1000 / unitsPerEm;
    const bool longLoca = qint16(u16(head, 50)) == 1;
    const int glyphs = u16(maxp, 4);
    // One entry more than there are glyphs, so that glyph g runs from offsets[g] to offsets[g +
    // 1]. Short loca entries hold half the offset, which is why they are doubled.
    offsets.resize(size_t(glyphs) + 1);
    for (int g = 0; g <= glyphs; ++g)
      offsets[size_t(g)] = longLoca ? u32(loca, 4 * g) : quint32(u16(loca, 2 * g)) * 2;
    // A loca entry that points beyond glyf is pulled back to its end.
    for (auto &o : offsets) o = std::min<quint32>(o, quint32(glyf.size()));
    const int metrics = std::max<int>(1, u16(hhea, 34));
    widths.resize(size_t(glyphs));
    // Glyphs from `metrics` on share the last advance in the table. An advance of 1229 at 2048
    // units per em becomes 600.
    for (int g = 0; g < glyphs; ++g)
      widths[size_t(g)] = int(std::lround(u16(hmtx, 4 * std::min(g, metrics - 1)) * 1000.0 / unitsPerEm));
    ascent = qint16(u16(hhea, 4)) * 1000 / unitsPerEm;
    descent = qint16(u16(hhea, 6)) * 1000 / unitsPerEm;
    // The capital height exists from version 2 of the OS/2 table on, at offset 88; the ascent
    // stands in for it otherwise.
    capHeight = os2.size() >= 90 && u16(os2, 0) >= 2 ? qint16(u16(os2, 88)) * 1000 / unitsPerEm : ascent;
    const QByteArray post = raw.fontTable("post");
    if (post.size() >= 16) {
      // A 16.16 fixed-point number: 0xFFF40000 is -12 degrees.
      italicAngle = qint32(u32(post, 4)) / 65536.0;
      fixedPitch = u32(post, 12) != 0;
    }
    const QString fullName = raw.familyName() + raw.styleName();
    // ASCII letters and digits can stand in a PDF name without escaping, so other characters are
    // dropped.
    for (QChar c : fullName)
      if (c.isLetterOrNumber() && c.unicode() < 0x80) name += char(c.unicode());
    if (name.isEmpty()) name = "Font";
    readCmap(raw.fontTable("cmap"));
    for (auto it = unicode.cbegin(); it != unicode.cend(); ++it)
      if (*it == u" "_s) space = it.key();
  }

  // Picks one Unicode subtable and reads it backwards, from glyph to character. Format 12 wins
  // over format 4 because it reaches beyond U+FFFF; between two of the same format the first one
  // stays. With neither, the map is left empty.
  void readCmap(const QByteArray &cmap) {
    const int tables = u16(cmap, 2);
    qsizetype best = -1;
    int bestFormat = 0;
    for (int i = 0; i < tables; ++i) {
      const int platform = u16(cmap, 4 + 8 * i), encoding = u16(cmap, 6 + 8 * i);
      const qsizetype at = u32(cmap, 8 + 8 * i);
      const int format = u16(cmap, at);
      const bool unicodeTable = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
      if (!unicodeTable || (format != 4 && format != 12)) continue;
      if (format > bestFormat) {
        best = at;
        bestFormat = format;
      }
    }
    if (best < 0) return;
    // Glyph 0 is the missing-glyph shape and stands for no text. The first character seen for a
    // glyph is kept: in an ascending table, a glyph shared by U+0020 and U+00A0 counts as the
    // plain space, which the search for `space` relies on.
    auto learn = [this](quint32 g, char32_t u) {
      if (g == 0 || unicode.contains(g)) return;
      unicode.insert(g, QString::fromUcs4(&u, 1));
    };
    if (bestFormat == 12) {
      const quint32 groups = u32(cmap, best + 12);
      for (quint32 i = 0; i < groups; ++i) {
        const qsizetype at = best + 16 + 12 * qsizetype(i);
        const quint32 start = u32(cmap, at), end = std::min<quint32>(u32(cmap, at + 4), 0x10FFFF), gid = u32(cmap, at + 8);
        // A group that spans 0x20000 characters or more is skipped whole, which bounds this loop
        // when the table is damaged. If end lies before start, the loop does not run.
        for (quint32 c = start; c <= end && end - start < 0x20000; ++c) learn(gid + (c - start), c);
      }
      return;
    }
    const int segments = u16(cmap, best + 6) / 2;
    // Format 4 keeps four parallel arrays of 16-bit values. The extra 2 steps over a padding word
    // between the ends and the starts.
    const qsizetype ends = best + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                    ranges = deltas + 2 * segments;
    for (int s = 0; s < segments; ++s) {
      const quint32 end = u16(cmap, ends + 2 * s), start = u16(cmap, starts + 2 * s);
      const quint16 delta = u16(cmap, deltas + 2 * s), range = u16(cmap, ranges + 2 * s);
      for (quint32 c = start; c <= end && c < 0xFFFF; ++c) {
        quint32 g;
        if (range == 0) {
          // The sum wraps at 16 bits, as the format intends: character 65 with delta 65507 gives
          // 65572, which is glyph 36.
          g = quint16(c + delta);
        } else {
          // range is a byte offset counted from its own place in the ranges array, so that place
          // is part of the sum. A 0 found there means no glyph and must not get the delta.
          g = u16(cmap, ranges + 2 * s + range + 2 * (c - start));
          if (g) g = quint16(g + delta);
        }
        if (!QChar::isSurrogate(char16_t(c))) learn(g, c);
      }
    }
  }

  int glyphCount() const { return int(widths.size()); }

  // The font with every glyph but `used` (and the parts of used composites) left empty.
  QByteArray subset(std::set<quint32> used) const {
    // Glyph 0 has to exist in a TrueType font. Glyph numbers stay as they were, so the codes
    // already written into the pages still fit the subset.
    used.insert(0);
    std::vector<quint32> todo(used.begin(), used.end());
    while (!todo.empty()) {
      const quint32 g = todo.back();
      todo.pop_back();
      if (g + 1 >= offsets.size()) continue;
      const qsizetype at = offsets[g];
      // An empty glyph has no header to read. A contour count of 0 or more is a plain outline; a
      // negative one marks a composite, whose parts follow the 10-byte header.
      if (offsets[g + 1] <= at || qint16(u16(glyf, at)) >= 0) continue;
      qsizetype p = at + 10;
      for (;;) {
        const quint16 flags = u16(glyf, p);
        const quint32 part = u16(glyf, p + 2);
        // insert() tells whether the part is new, so a shared part is followed once and composites
        // that refer to each other cannot loop forever.
        if (used.insert(part).second) todo.push_back(part);
        // The flags give the length of this part's record: 0x1 means two 16-bit arguments instead
        // of two bytes, while 0x8, 0x40 and 0x80 add one, two or four 16-bit scale values. 0x20
        // announces another part.
        p += 4 + ((flags & 0x1) ? 4 : 2);
        if (flags & 0x8) p += 2;
        else if (flags & 0x40) p += 4;
        else if (flags & 0x80) p += 8;
        if (!(flags & 0x20) || p >= offsets[g + 1]) break;
      }
    }
    QByteArray newGlyf, newLoca;
    const int n = glyphCount();
    newLoca.reserve(4 * (n + 1));
    auto put32 = [](QByteArray &b, quint32 v) {
      char c[4];
      qToBigEndian(v, c);
      b.append(c, 4);
    };
    for (int g = 0; g < n; ++g) {
      // An unused glyph gets an offset but no data. Its start then equals the next one's, which is
      // how loca marks an empty glyph.
      put32(newLoca, quint32(newGlyf.size()));
      if (!used.count(quint32(g))) continue;
      newGlyf += glyf.mid(offsets[size_t(g)], offsets[size_t(g) + 1] - offsets[size_t(g)]);
      while (newGlyf.size() % 4) newGlyf += '\0';
    }
    // The closing entry gives the last glyph its end.
    put32(newLoca, quint32(newGlyf.size()));
    QByteArray newHead = head;
    // The whole-file checksum field counts as 0 while the checksum of head itself is summed.
    qToBigEndian<quint32>(0, newHead.data() + 8);
    // Declares the 32-bit loca written above, whichever form the source font used.
    qToBigEndian<quint16>(1, newHead.data() + 50);

    // Metrics of glyphs left out are zeros, which compress to nothing.
    QByteArray newHmtx(hmtx.size(), '\0');
    const int metrics = std::max<int>(1, u16(hhea, 34));
    for (quint32 g : used) {
      // Behind the full 4-byte metrics come 2-byte side bearings: with 3 metrics, glyph 5 lies at
      // 12 + 4 = 16.
      const qsizetype at = g < quint32(metrics) ? 4 * qsizetype(g) : 4 * qsizetype(metrics) + 2 * (qsizetype(g) - metrics);
      const qsizetype len = g < quint32(metrics) ? 4 : 2;
      if (at + len <= hmtx.size()) std::copy_n(hmtx.constData() + at, len, newHmtx.data() + at);
    }
    // A glyph past the last full metric takes that metric's advance.
    if (metrics >= 1 && 4 * metrics <= hmtx.size())
      std::copy_n(hmtx.constData() + 4 * (metrics - 1), 2, newHmtx.data() + 4 * (metrics - 1));
    // The map keeps the tags in byte order, which the table directory requires.
    std::map<QByteArray, QByteArray> tables{{"head", newHead}, {"hhea", hhea}, {"hmtx", newHmtx},
                                            {"maxp", maxp}, {"loca", newLoca}, {"glyf", newGlyf}};
    if (!cvt.isEmpty()) tables["cvt "] = cvt;
    if (!fpgm.isEmpty()) tables["fpgm"] = fpgm;
    if (!prep.isEmpty()) tables["prep"] = prep;
    if (!os2.isEmpty()) tables["OS/2"] = os2;
    const quint16 count = quint16(tables.size());
    quint16 power = 1, log2 = 0;
    // Finds the largest power of two within count, for the header's search fields: 10 tables give
    // power 8 and log2 3, written as 128, 3 and 32.
    while (power * 2 <= count) {
      power *= 2;
      ++log2;
    }
    QByteArray out;
    auto put16 = [&out](quint16 v) {
      char c[2];
      qToBigEndian(v, c);
      out.append(c, 2);
    };
    put32(out, 0x00010000);
    put16(count);
    put16(quint16(power * 16));
    put16(log2);
    put16(quint16(count * 16 - power * 16));
    // Offsets count from the start of the font file, so the 12-byte header and the 16-byte
    // directory entries come before the first table.
    quint32 offset = 12 + 16 * count;
    QByteArray body;
    for (const auto &[tag, data] : tables) {
      QByteArray padded = data;
      while (padded.size() % 4) padded += '\0';
      // The checksum runs over whole 32-bit words, so it takes the padded data, while the
      // directory records the unpadded length.
      quint32 sum = 0;
      for (qsizetype i = 0; i < padded.size(); i += 4) sum += u32(padded, i);
      out += tag;
      put32(out, sum);
      put32(out, offset + quint32(body.size()));
      put32(out, quint32(data.size()));
      body += padded;
    }
    return out + body;
  }
};

// Shares one parsed font between documents and threads. The lock is held while a font is read, so
// a second caller waits for the result instead of reading it again. Fonts that cannot be embedded
// are remembered too, with their reason.
std::shared_ptr<const FontInfo> fontInfo(const QRawFont &raw) {
  static std::mutex lock;
  static QHash<QString, std::shared_ptr<const FontInfo>> known;
  // Two files of one family (a built-in copy and the system's) may number their glyphs apart.
  const QString key = raw.familyName() + u'|' + raw.styleName() + u'|' + QString::number(raw.weight()) + u'|' +
                      QString::number(int(raw.style())) + u'|' + QString::fromLatin1(raw.fontTable("head").toHex());
  std::lock_guard guard(lock);
  auto &slot = known[key];
  if (!slot) slot = std::make_shared<const FontInfo>(raw);
  return slot;
}

// Lists pairs such as <0024> <0041> that let a reader copy and search the text. The right side is
// UTF-16, so a ligature or a character beyond U+FFFF takes several units.
QByteArray toUnicode(const std::map<quint32, QString> &map) {
  QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  auto it = map.begin();
  while (it != map.end()) {
    QByteArray block;
    int n = 0;
    // A bfchar block may hold at most 100 entries, so a longer map is split over several.
    for (; it != map.end() && n < 100; ++it, ++n) {
      block += '<' + QByteArray::number(it->first, 16).rightJustified(4, '0') + "> <";
      for (QChar c : it->second) block += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
      block += ">\n";
    }
    out += QByteArray::number(n) + " beginbfchar\n" + block + "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

// Scripts whose shaping reorders or joins letters: their glyphs cannot be mapped back to the
// typed text one by one, so such text goes through Qt's writer.
bool reorderedScript(QStringView text) {
  for (QChar c : text) {
    // Characters below U+0370 pass without the script lookup, which keeps the check cheap for
    // plain Latin text.
    if (c.unicode() < 0x370) continue;
    switch (c.script()) {
    case QChar::Script_Common: case QChar::Script_Inherited: case QChar::Script_Latin: case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
      break;
    default: return true;
    }
  }
  return false;
}

} // namespace

// Reads the painter's state at the moment of each drawing and puts that drawing between its own q
// and Q, so clip, transform, colour and opacity do not carry over to the next one.
class PdfEngine final : public QPaintEngine {
public:
  explicit PdfEngine(QPaintDevice *device, QSizeF page) : QPaintEngine(AllFeatures), device_(device), page_(page) {
    // These take the ids 1 to 4, which endPage() and finish() use as literal numbers, so nothing
    // may be reserved before them.
    for (int i = 0; i < 4; ++i) reserve(); // catalog, pages, info, resources
  }

  // Null for a painter on some other device. The type code is compared before the cast, so it has
  // to stay distinct from other engines' codes.
  static PdfEngine *of(QPainter &p) {
    auto *e = p.paintEngine();
    return e && e->type() == Type(User + 71) ? static_cast<PdfEngine *>(e) : nullptr;
  }

  // end() closes the page, so a second painter on the same device starts on a page of its own.
  bool begin(QPaintDevice *) override {
    if (!open_) startPage();
    return true;
  }
  bool end() override {
    endPage();
    return true;
  }
  Type type() const override { return Type(User + 71); }
  // Nothing to track: pen, brush, clip, transform and opacity are asked of the painter when
  // something is drawn.
  void updateState(const QPaintEngineState &) override {}

  void newPage() {
    endPage();
    startPage();
  }

  // The first reason stays. Drawing may go on afterwards, but PdfPaintDevice::finish() then drops
  // the result.
  void fail(const QString &reason) {
    if (reason_.isEmpty()) reason_ = reason;
  }
  const QString &reason() const { return reason_; }

  void drawPath(const QPainterPath &path) override { shape(path, true, true); }
  void drawRects(const QRectF *rects, int count) override {
    QPainterPath path;
    for (int i = 0; i < count; ++i) path.addRect(rects[i]);
    shape(path, true, true);
  }
  void drawRects(const QRect *rects, int count) override {
    for (int i = 0; i < count; ++i) {
      const QRectF r(rects[i]);
      drawRects(&r, 1);
    }
  }
  void drawLines(const QLineF *lines, int count) override {
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
      path.moveTo(lines[i].p1());
      path.lineTo(lines[i].p2());
    }
    shape(path, false, true);
  }
  void drawLines(const QLine *lines, int count) override {
    for (int i = 0; i < count; ++i) {
      const QLineF l(lines[i]);
      drawLines(&l, 1);
    }
  }
  void drawEllipse(const QRectF &r) override {
    QPainterPath path;
    path.addEllipse(r);
    shape(path, true, true);
  }
  void drawEllipse(const QRect &r) override { drawEllipse(QRectF(r)); }
  void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
    if (count < 2) return;
    QPainterPath path;
    path.moveTo(points[0]);
    for (int i = 1; i < count; ++i) path.lineTo(points[i]);
    // A polyline stays open and is not filled. The other modes are closed and differ in their fill
    // rule.
    if (mode == PolylineMode) return shape(path, false, true);
    path.closeSubpath();
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    shape(path, true, true);
  }
  void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override {
    QPolygonF poly;
    for (int i = 0; i < count; ++i) poly << QPointF(points[i]);
    drawPolygon(poly.constData(), count, mode);
  }
  void drawPoints(const QPointF *points, int count) override {
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
      path.moveTo(points[i]);
      path.lineTo(points[i]);
    }
    shape(path, false, true);
  }
  void drawPoints(const QPoint *points, int count) override {
    for (int i = 0; i < count; ++i) {
      const QPointF p(points[i]);
      drawPoints(&p, 1);
    }
  }
  void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override { drawImage(r, pm.toImage(), sr, Qt::AutoColor); }
  void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {
    fail(u"A tiled picture cannot be written."_s);
  }
  void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override;
  void drawTextItem(const QPointF &p, const QTextItem &ti) override;

  // Glyphs of one font, placed from `at`, in `color` (the pen's when invalid).
  void glyphRun(QPointF at, const QGlyphRun &run, QColor color, bool decorate);
  // Text that a run's glyphs stand for, where the font's own table does not tell.
  void learn(const QRawFont &raw, quint32 glyph, const QString &text);
  bool knows(const QRawFont &raw, quint32 glyph);

  QByteArray finish();

private:
  struct FontSlot {
    std::shared_ptr<const FontInfo> info;
    int index = 0;
    std::set<quint32> used;
    std::vector<bool> seen; // `used` at a glance: every glyph drawn passes here
    // Kept per document, because info is constant and shared with other documents.
    QHash<quint32, QString> learnt;
    void use(quint32 g) {
      // Grows to the font's full glyph count at once, so that it is not resized glyph by glyph.
      if (g >= seen.size()) seen.resize(std::max<size_t>(size_t(g) + 1, size_t(info->glyphCount())));
      if (seen[g]) return;
      seen[g] = true;
      used.insert(g);
    }
  };

  // Object ids start at 1, so object `id` sits at objects_[id - 1]. A reserved id must be given
  // its body by put() or later() before finish() asks for it.
  int reserve() {
    objects_.emplace_back();
    return int(objects_.size());
  }
  // For bytes that are ready now; the promise lets them wait in the same list as the work of the
  // threads.
  void put(int id, QByteArray body) {
    std::promise<QByteArray> done;
    objects_[size_t(id - 1)] = done.get_future();
    done.set_value(std::move(body));
  }
  // Encoding and compressing go to worker threads; the file is put together at the end.
  void later(int id, std::function<QByteArray()> work) {
    // A packaged_task can be moved but not copied, while the pool wants a function it can copy,
    // hence the shared pointer. The work runs on another thread after the caller has moved on, so
    // it must capture by value.
    auto task = std::make_shared<std::packaged_task<QByteArray()>>(std::move(work));
    objects_[size_t(id - 1)] = task->get_future();
    QThreadPool::globalInstance()->start([task] { (*task)(); });
  }

  void startPage() {
    open_ = true;
    content_.clear();
    content_.reserve(32 * 1024);
    // Qt counts y down from the top and PDF counts it up from the bottom. On a page 842 high, y =
    // 100 lands at 742.
    content_ += "1 0 0 -1 0 ";
    num(content_, page_.height());
    content_ += " cm\n";
  }
  void endPage() {
    // newPage(), end() and finish() all come here, so a page that is already closed must not be
    // written again.
    if (!open_) return;
    open_ = false;
    const int page = reserve(), contents = reserve();
    pages_.push_back(page);
    QByteArray dict = QByteArray::number(page) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    num(dict, page_.width());
    dict += ' ';
    num(dict, page_.height());
    dict += "] /Resources 4 0 R /Contents " + QByteArray::number(contents) + " 0 R >>\nendobj\n";
    put(page, std::move(dict));
    // The task takes the page's buffer over; content_ is then set to a fresh one.
    later(contents, [contents, data = std::move(content_)] {
      return streamObject(contents, "/Filter /FlateDecode", deflate(data));
    });
    content_ = QByteArray();
  }

  // Finds or adds the document's entry for a font. Different sizes of one face share a slot, since
  // FontInfo holds no size. Null means the font cannot be embedded, and the reason has then been
  // recorded.
  FontSlot *slotFor(const QRawFont &raw) {
    for (const auto &[f, s] : recent_)
      if (f == raw) return s;
    auto info = fontInfo(raw);
    if (!info->reason.isEmpty()) {
      fail(info->reason);
      return nullptr;
    }
    FontSlot *slot = nullptr;
    for (auto &s : fonts_)
      if (s->info == info) slot = s.get();
    if (!slot) {
      // Held through a pointer, so the addresses kept in recent_ stay valid when fonts_ grows.
      fonts_.push_back(std::make_unique<FontSlot>());
      slot = fonts_.back().get();
      slot->info = info;
      slot->index = int(fonts_.size());
    }
    // The list is searched from front to back for each run, so it is kept short. Dropping the
    // oldest entry loses no slot, because fonts_ owns them.
    if (recent_.size() >= 16) recent_.erase(recent_.begin());
    recent_.emplace_back(raw, slot);
    return slot;
  }

  QByteArray alphaState(double fill, double stroke) {
    const int f = int(std::lround(std::clamp(fill, 0.0, 1.0) * 1000)), s = int(std::lround(std::clamp(stroke, 0.0, 1.0) * 1000));
    // Full opacity is what a PDF page starts with, and Q restores it after each drawing, so it
    // needs no state.
    if (f == 1000 && s == 1000) return {};
    // Packs two values from 0 to 1000 into one number: half-opaque fill with full stroke is 500 *
    // 1001 + 1000 = 501500. finish() takes it apart with / and % by 1001, so both places must
    // change together.
    const int key = f * 1001 + s;
    auto it = alphas_.find(key);
    if (it == alphas_.end()) it = alphas_.emplace(key, int(alphas_.size()) + 1).first;
    return "/GS" + QByteArray::number(it->second) + " gs\n";
  }

  void pathOps(QByteArray &c, const QPainterPath &path) {
    const int n = path.elementCount();
    QPointF start;
    for (int i = 0; i < n; ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      switch (e.type) {
      case QPainterPath::MoveToElement:
        start = e;
        point(c, e);
        c += "m\n";
        break;
      case QPainterPath::LineToElement:
        point(c, e);
        c += "l\n";
        // QPainterPath has no element for closing. A subpath whose last line returns to its start
        // gets h, which gives that corner a join instead of two line ends.
        if (QPointF(e) == start && (i + 1 == n || path.elementAt(i + 1).isMoveTo())) c += "h\n";
        break;
      case QPainterPath::CurveToElement:
        // A curve takes three elements: this one is the first control point, the next two are the
        // second control point and the end. The loop steps over those two.
        if (i + 2 >= n) break;
        point(c, e);
        point(c, path.elementAt(i + 1));
        point(c, path.elementAt(i + 2));
        c += "c\n";
        i += 2;
        break;
      default: break;
      }
    }
  }

  // q, the clip, the transform and the opacity of what is drawn next; false when unwritable.
  bool open(double fillAlpha, double strokeAlpha) {
    QPainter *p = painter();
    const QTransform t = p->combinedTransform();
    if (t.type() == QTransform::TxProject) {
      fail(u"A perspective transform cannot be written."_s);
      return false;
    }
    content_ += "q\n";
    if (p->hasClipping()) {
      // The clip goes in ahead of the transform, so its path is mapped to page coordinates here.
      const QPainterPath clip = t.map(p->clipPath());
      pathOps(content_, clip);
      content_ += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
    }
    if (!t.isIdentity()) {
      // These factors multiply coordinates and get 5 digits instead of 3: an error of 0.0005 would
      // shift a point at 800 by 0.4.
      num(content_, t.m11(), 5);
      content_ += ' ';
      num(content_, t.m12(), 5);
      content_ += ' ';
      num(content_, t.m21(), 5);
      content_ += ' ';
      num(content_, t.m22(), 5);
      content_ += ' ';
      num(content_, t.dx());
      content_ += ' ';
      num(content_, t.dy());
      content_ += " cm\n";
    }
    const double opacity = p->opacity();
    content_ += alphaState(fillAlpha * opacity, strokeAlpha * opacity);
    return true;
  }

  // Refuses gradients, patterns and textures, which fails the whole document rather than drawing
  // them in a wrong colour.
  bool solid(const QBrush &b) {
    if (b.style() == Qt::NoBrush || b.style() == Qt::SolidPattern) return true;
    fail(u"Only solid colours can be written."_s);
    return false;
  }

  void shape(const QPainterPath &path, bool mayFill, bool mayStroke) {
    if (!open_ || path.isEmpty()) return;
    QPainter *p = painter();
    const QPen pen = p->pen();
    const QBrush brush = p->brush();
    const bool fill = mayFill && brush.style() != Qt::NoBrush && brush.color().alpha() > 0;
    const bool stroke = mayStroke && pen.style() != Qt::NoPen && pen.brush().style() != Qt::NoBrush &&
                        pen.color().alpha() > 0;
    // Leaves before the brushes are examined, so a shape that would not show cannot fail the
    // document.
    if (!fill && !stroke) return;
    if ((fill && !solid(brush)) || (stroke && !solid(pen.brush()))) return;
    if (fill && !brush.transform().isIdentity() && brush.style() != Qt::SolidPattern) return;
    // A missing fill or stroke counts as opaque and thus asks for no opacity state of its own.
    if (!open(fill ? brush.color().alphaF() : 1, stroke ? pen.color().alphaF() : 1)) return;
    if (fill) colour(content_, brush.color(), "rg");
    if (stroke) {
      colour(content_, pen.color(), "RG");
      const double w = pen.widthF();
      num(content_, w);
      content_ += " w\n";
      content_ += pen.capStyle() == Qt::RoundCap ? "1 J " : pen.capStyle() == Qt::SquareCap ? "2 J " : "0 J ";
      content_ += pen.joinStyle() == Qt::RoundJoin ? "1 j\n" : pen.joinStyle() == Qt::BevelJoin ? "2 j\n" : "0 j\n";
      if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin) {
        // PDF accepts no miter limit below 1.
        num(content_, std::max(1.0, pen.miterLimit()));
        content_ += " M\n";
      }
      if (pen.style() != Qt::SolidLine) {
        // Qt measures dashes in pen widths, PDF in units of the page: {4, 2} at width 2 becomes [8
        // 4]. A pen of width 0 is treated as 1, or its dashes would vanish.
        const double unit = w > 0 ? w : 1;
        content_ += '[';
        for (double d : pen.dashPattern()) {
          num(content_, d * unit);
          content_ += ' ';
        }
        content_ += "] ";
        num(content_, pen.dashOffset() * unit);
        content_ += " d\n";
      }
    }
    pathOps(content_, path);
    const bool oddEven = path.fillRule() == Qt::OddEvenFill;
    // The star selects the even-odd rule; without it the nonzero winding rule applies.
    if (fill && stroke) content_ += oddEven ? "B*\n" : "B\n";
    else if (fill) content_ += oddEven ? "f*\n" : "f\n";
    else content_ += "S\n";
    content_ += "Q\n";
  }

  // cacheKey() stands for the picture's contents, so the same part of the same picture drawn again
  // refers to the object already made.
  struct ImageKey {
    qint64 key;
    QRect crop;
    bool operator<(const ImageKey &o) const {
      return std::make_tuple(key, crop.x(), crop.y(), crop.width(), crop.height()) <
             std::make_tuple(o.key, o.crop.x(), o.crop.y(), o.crop.width(), o.crop.height());
    }
  };
  int imageObject(const QImage &image, QRect crop);

  QPaintDevice *device_;
  QSizeF page_;
  bool open_ = false;
  QByteArray content_;
  QString reason_;
  std::vector<std::future<QByteArray>> objects_;
  std::vector<int> pages_;
  std::vector<std::unique_ptr<FontSlot>> fonts_;
  std::vector<std::pair<QRawFont, FontSlot *>> recent_;
  std::map<int, int> alphas_;
  std::map<ImageKey, int> images_;
};

// Returns the object's id at once and leaves the encoding to the workers. An opaque picture
// becomes a JPEG; one with an alpha channel is stored without loss, as colours and a separate grey
// mask.
int PdfEngine::imageObject(const QImage &image, QRect crop) {
  const ImageKey key{image.cacheKey(), crop};
  if (auto it = images_.find(key); it != images_.end()) return it->second;
  const int id = reserve();
  images_.emplace(key, id);
  const bool alpha = image.hasAlphaChannel();
  const int mask = alpha ? reserve() : 0;
  QImage part = crop == image.rect() ? image : image.copy(crop);
  const QByteArray size = "/Width " + QByteArray::number(part.width()) + " /Height " + QByteArray::number(part.height());
  if (!alpha) {
    later(id, [id, part, size] {
      // Even a grey picture becomes RGB32 first, so the JPEG has the three channels that
      // /DeviceRGB declares.
      const QImage rgb = part.format() == QImage::Format_RGB32 ? part : part.convertToFormat(QImage::Format_RGB32);
      QByteArray jpeg;
      QBuffer buffer(&jpeg);
      buffer.open(QIODevice::WriteOnly);
      QImageWriter writer(&buffer, "jpeg");
      writer.setQuality(94);
      writer.write(rgb);
      return streamObject(id, "/Type /XObject /Subtype /Image " + size +
                                  " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                          jpeg);
    });
    return id;
  }
  later(id, [id, mask, part, size] {
    // ARGB32 holds colours not multiplied by alpha, which is right here because the reader applies
    // the mask itself.
    const QImage argb = part.convertToFormat(QImage::Format_ARGB32);
    QByteArray rgb;
    rgb.reserve(qsizetype(argb.width()) * argb.height() * 3);
    for (int y = 0; y < argb.height(); ++y) {
      const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
      for (int x = 0; x < argb.width(); ++x) {
        rgb += char(qRed(line[x]));
        rgb += char(qGreen(line[x]));
        rgb += char(qBlue(line[x]));
      }
    }
    return streamObject(id, "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask " +
                                QByteArray::number(mask) + " 0 R /Filter /FlateDecode",
                        deflate(rgb));
  });
  later(mask, [mask, part, size] {
    const QImage argb = part.convertToFormat(QImage::Format_ARGB32);
    QByteArray a;
    a.reserve(qsizetype(argb.width()) * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
      const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
      for (int x = 0; x < argb.width(); ++x) a += char(qAlpha(line[x]));
    }
    return streamObject(mask, "/Type /XObject /Subtype /Image " + size +
                                  " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                        deflate(a));
  });
  return id;
}

void PdfEngine::drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) {
  if (!open_ || image.isNull() || r.isEmpty() || sr.isEmpty()) return;
  // Widened to whole pixels, since a PDF image cannot start in the middle of one, and kept inside
  // the picture.
  const QRect crop = sr.toAlignedRect().intersected(image.rect());
  if (crop.isEmpty()) return;
  const int id = imageObject(image, crop);
  if (!open(1, 1)) return;
  // The whole pixels around the source go in; a clip keeps to the target.
  const double sx = r.width() / sr.width(), sy = r.height() / sr.height();
  // Example: a source 2 wide from x = 0.5 and a target 40 wide at 100 make sx 20. The crop is
  // pixels 0 to 2, so it is placed at 90 and 60 wide, and the clip below cuts it to 100 to 140.
  const QRectF placed(r.x() + (crop.x() - sr.x()) * sx, r.y() + (crop.y() - sr.y()) * sy, crop.width() * sx,
                      crop.height() * sy);
  if (QRectF(crop) != sr) {
    point(content_, r.topLeft());
    num(content_, r.width());
    content_ += ' ';
    num(content_, r.height());
    content_ += " re W n\n";
  }
  // A PDF image fills the unit square with its top edge at 1. The negative height undoes the
  // page's flip, and the offset puts the bottom edge at y + height.
  num(content_, placed.width());
  content_ += " 0 0 ";
  num(content_, -placed.height());
  content_ += ' ';
  point(content_, QPointF(placed.x(), placed.y() + placed.height()));
  content_ += "cm /Im" + QByteArray::number(id) + " Do\nQ\n";
}

// Keeps in x the place a reader's pen has reached after the glyphs so far, and writes a correction
// only where the next glyph belongs somewhere else. Most text then becomes long hex strings with
// few numbers between them.
void PdfEngine::glyphRun(QPointF at, const QGlyphRun &run, QColor color, bool decorate) {
  if (!open_) return;
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  if (glyphs.isEmpty() || positions.size() != glyphs.size()) return;
  const QRawFont raw = run.rawFont();
  FontSlot *slot = slotFor(raw);
  if (!slot) return;
  if (!color.isValid()) {
    const QPen pen = painter()->pen();
    if (pen.style() == Qt::NoPen) return;
    if (!solid(pen.brush())) return;
    color = pen.color();
  }
  const double size = raw.pixelSize();
  if (size <= 0) return;
  if (!open(color.alphaF(), 1)) return;
  colour(content_, color, "rg");
  content_ += "BT /F" + QByteArray::number(slot->index) + ' ';
  num(content_, size);
  content_ += " Tf\n";
  const auto &widths = slot->info->widths;
  double x = 0, y = 0;
  bool inArray = false, inHex = false;
  static const char hex[] = "0123456789ABCDEF";
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const quint32 g = glyphs[i];
    // Qt keeps glyph positions in 64ths of a unit: the same places as its own writer.
    const QPointF exact = at + positions[i];
    const QPointF p(std::trunc(exact.x() * 64) / 64, std::trunc(exact.y() * 64) / 64);
    if (slot->info->space == g) continue; // a gap tells readers of a space, as with Qt's writer
    if (!inArray || std::abs(p.y() - y) > 1e-3) {
      if (inArray) content_ += inHex ? ">] TJ\n" : "] TJ\n";
      // The page is mirrored, so the text matrix mirrors y once more to keep the glyphs upright. A
      // change of y needs a new matrix because the numbers inside TJ move along the line alone.
      content_ += "1 0 0 -1 ";
      point(content_, p);
      content_ += "Tm [";
      inArray = true;
      inHex = false;
      x = p.x();
      y = p.y();
    } else if (std::abs(p.x() - x) > 1e-3) {
      if (inHex) content_ += '>';
      content_ += ' ';
      // TJ numbers are thousandths of the font size and are subtracted: at size 10, a glyph due at
      // 105.5 with the pen at 106 gets 50, which moves it left by 0.5.
      num(content_, (x - p.x()) * 1000 / size, 2);
      content_ += ' ';
      inHex = false;
      x = p.x();
    }
    if (!inHex) content_ += '<';
    inHex = true;
    // Identity-H reads two bytes per glyph, so glyph 36 is written as 0024.
    const char code[4] = {hex[(g >> 12) & 15], hex[(g >> 8) & 15], hex[(g >> 4) & 15], hex[g & 15]};
    content_.append(code, 4);
    slot->use(g);
    // Uses the rounded widths that finish() also writes into /W. Should the two differ, the
    // corrections would be worked out from the wrong pen position.
    x += (g < widths.size() ? widths[g] : 0) * size / 1000;
  }
  content_ += inHex ? ">] TJ\nET\nQ\n" : "] TJ\nET\nQ\n";

  if (!decorate || !(run.underline() || run.strikeOut() || run.overline())) return;
  // positions holds where the last glyph starts, so its advance is needed to find where the line
  // under it ends.
  const QList<QPointF> last = raw.advancesForGlyphIndexes({glyphs.back()}, QRawFont::UseDesignMetrics);
  const double left = at.x() + positions.front().x();
  const double right = at.x() + positions.back().x() + (last.isEmpty() ? 0 : last.front().x());
  const double base = at.y() + positions.front().y();
  const double thick = std::max(0.5, raw.lineThickness());
  QPainterPath lines;
  if (run.underline()) lines.addRect(QRectF(left, base + raw.underlinePosition(), right - left, thick));
  if (run.strikeOut()) lines.addRect(QRectF(left, base - raw.ascent() / 3, right - left, thick));
  if (run.overline()) lines.addRect(QRectF(left, base - raw.ascent(), right - left, thick));
  // The text's Q has already dropped clip, transform and colour, so the lines set them again.
  if (!open(color.alphaF(), 1)) return;
  colour(content_, color, "rg");
  pathOps(content_, lines);
  content_ += "f\nQ\n";
}

// Also true when the font cannot be written, which spares the caller a search for text that would
// not be used.
bool PdfEngine::knows(const QRawFont &raw, quint32 glyph) {
  FontSlot *slot = slotFor(raw);
  return !slot || slot->info->unicode.contains(glyph) || slot->learnt.contains(glyph);
}

void PdfEngine::learn(const QRawFont &raw, quint32 glyph, const QString &text) {
  if (FontSlot *slot = slotFor(raw); slot && !slot->learnt.contains(glyph)) slot->learnt.insert(glyph, text);
}

// QTextItem offers its text and font but no glyph numbers, so the text is laid out again to obtain
// them. p lies on the baseline while the new line is placed from its top, hence the ascent that is
// taken off.
void PdfEngine::drawTextItem(const QPointF &p, const QTextItem &ti) {
  const QString text = ti.text();
  if (text.isEmpty()) {
    fail(u"Glyphs came without their text."_s);
    return;
  }
  if (reorderedScript(text)) {
    fail(u"Text in a complex script goes through Qt's writer."_s);
    return;
  }
  QTextLayout layout(text, ti.font(), device_);
  QTextOption option;
  // The single createLine() below has to take in the whole text.
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return;
  // The painter draws the item's underline and strike-out itself.
  for (const QGlyphRun &run : line.glyphRuns()) glyphRun(p - QPointF(0, line.ascent()), run, QColor(), false);
}

// Writes the objects whose contents are known only now, then waits for the workers and joins
// everything. The futures can be read just once, so a document can be finished only once.
QByteArray PdfEngine::finish() {
  endPage();
  // Fonts: the used glyphs, their widths and the text they stand for.
  QByteArray fontNames;
  for (const auto &slot : fonts_) {
    const FontInfo &info = *slot->info;
    const int type0 = reserve(), cid = reserve(), descriptor = reserve(), file = reserve(), cmap = reserve();
    fontNames += "/F" + QByteArray::number(slot->index) + ' ' + QByteArray::number(type0) + " 0 R ";
    QByteArray tag;
    // A subset's name starts with six capitals and a plus sign. Font 1 with 10 glyphs gives v =
    // 7929 and the tag ZSLAAA; the index keeps the fonts of one document apart.
    for (int i = 0, v = slot->index * 7919 + int(slot->used.size()); i < 6; ++i, v /= 26) tag += char('A' + v % 26);
    const QByteArray name = tag + '+' + info.name;
    put(type0, QByteArray::number(type0) + " 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                   " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid) + " 0 R] /ToUnicode " +
                   QByteArray::number(cmap) + " 0 R >>\nendobj\n");
    QByteArray w = "[";
    quint32 prev = 0;
    bool any = false;
    // Neighbouring glyphs share one list: glyphs 3, 4 and 7 with widths 250, 600 and 500 give [3
    // [250 600] 7 [500]]. This relies on `used` being in ascending order.
    for (quint32 g : slot->used) {
      if (g >= info.widths.size()) continue;
      if (!any || g != prev + 1) {
        if (any) w += "] ";
        w += QByteArray::number(g) + " [";
      } else {
        w += ' ';
      }
      w += QByteArray::number(info.widths[g]);
      prev = g;
      any = true;
    }
    w += any ? "]]" : "]";
    put(cid, QByteArray::number(cid) + " 0 obj\n<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                 QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /DW 1000 /W " + w + " >>\nendobj\n");
    // The flags add up from 4 for symbolic, 1 for fixed pitch and 64 for italic, so a proportional
    // italic font has 68.
    QByteArray d = QByteArray::number(descriptor) + " 0 obj\n<< /Type /FontDescriptor /FontName /" + name +
                   " /Flags " + QByteArray::number(4 | (info.fixedPitch ? 1 : 0) | (info.italicAngle != 0 ? 64 : 0)) +
                   " /FontBBox [" + QByteArray::number(info.bbox[0]) + ' ' + QByteArray::number(info.bbox[1]) + ' ' +
                   QByteArray::number(info.bbox[2]) + ' ' + QByteArray::number(info.bbox[3]) + "] /ItalicAngle ";
    num(d, info.italicAngle);
    d += " /Ascent " + QByteArray::number(info.ascent) + " /Descent " + QByteArray::number(info.descent) +
         " /CapHeight " + QByteArray::number(info.capHeight) + " /StemV 80 /FontFile2 " + QByteArray::number(file) +
         " 0 R >>\nendobj\n";
    put(descriptor, std::move(d));
    std::map<quint32, QString> text;
    for (quint32 g : slot->used) {
      // Text learnt in this document goes before the font's own table. A glyph with neither is
      // drawn but has no text to copy.
      if (auto it = slot->learnt.constFind(g); it != slot->learnt.constEnd()) text.emplace(g, *it);
      else if (auto u = info.unicode.constFind(g); u != info.unicode.constEnd()) text.emplace(g, *u);
    }
    put(cmap, streamObject(cmap, "/Filter /FlateDecode", deflate(toUnicode(text))));
    // The task shares ownership of the font data and copies the glyph set, so it does not depend
    // on the slot.
    later(file, [file, info = slot->info, used = slot->used] {
      const QByteArray sfnt = info->subset(used);
      // /Length1 is the size of the font before compression.
      return streamObject(file, "/Length1 " + QByteArray::number(sfnt.size()) + " /Filter /FlateDecode", deflate(sfnt));
    });
  }

  // The pages already point to object 4, which can be written only now that the fonts, images and
  // opacities in use are known.
  QByteArray resources = "4 0 obj\n<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << " + fontNames + ">> /XObject << ";
  for (const auto &[key, id] : images_) resources += "/Im" + QByteArray::number(id) + ' ' + QByteArray::number(id) + " 0 R ";
  resources += ">> /ExtGState << ";
  for (const auto &[key, n] : alphas_) {
    resources += "/GS" + QByteArray::number(n) + " << /ca ";
    num(resources, (key / 1001) / 1000.0);
    resources += " /CA ";
    num(resources, (key % 1001) / 1000.0);
    resources += " >> ";
  }
  resources += ">> >>\nendobj\n";
  put(4, std::move(resources));
  QByteArray kids;
  for (int p : pages_) kids += QByteArray::number(p) + " 0 R ";
  put(2, "2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(pages_.size())) +
             " >>\nendobj\n");
  put(1, "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  put(3, "3 0 obj\n<< /Creator (Kavrel Bot) /CreationDate (D:" +
             QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss"_s).toLatin1() + "Z) >>\nendobj\n");

  QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<qsizetype> offsets;
  offsets.reserve(objects_.size());
  for (auto &o : objects_) {
    // The position is noted before the body is added. objects_ is in id order, so the offsets fall
    // in the order the cross-reference table needs; get() waits where a worker is still busy.
    offsets.push_back(out.size());
    out += o.get();
  }
  const qsizetype xref = out.size();
  out += "xref\n0 " + QByteArray::number(qsizetype(objects_.size()) + 1) + "\n0000000000 65535 f \n";
  // A cross-reference entry must be exactly 20 bytes: 10 digits and the 10 characters after them,
  // including the space before the line break.
  for (qsizetype o : offsets) out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  // /Size also counts the free entry 0, hence the + 1.
  out += "trailer\n<< /Size " + QByteArray::number(qsizetype(objects_.size()) + 1) +
         " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  objects_.clear();
  return out;
}

namespace {
QSizeF pageSize(bool landscape) {
  const QSizeF a4 = QPageSize(QPageSize::A4).sizePoints();
  return landscape ? a4.transposed() : a4;
}
} // namespace

PdfPaintDevice::PdfPaintDevice(bool landscape)
    : landscape_(landscape), engine_(std::make_unique<PdfEngine>(this, pageSize(landscape))) {}

// Defined here because PdfEngine must be a complete type where engine_ is destroyed.
PdfPaintDevice::~PdfPaintDevice() = default;

QPaintEngine *PdfPaintDevice::paintEngine() const { return engine_.get(); }

void PdfPaintDevice::newPage() { engine_->newPage(); }

// An empty result means that something could not be written; unsupportedReason() then says what.
QByteArray PdfPaintDevice::finish() {
  QByteArray out = engine_->finish();
  return unsupported() ? QByteArray() : out;
}

bool PdfPaintDevice::unsupported() const { return !engine_->reason().isEmpty(); }

QString PdfPaintDevice::unsupportedReason() const { return engine_->reason(); }

int PdfPaintDevice::metric(PaintDeviceMetric m) const {
  // As Qt's own writer at 72 dpi, so every layout comes out the same. Each font and line asks
  // for the resolution: the page's sizes are worked out once.
  struct Sizes {
    QSize points, mm;
  };
  static const Sizes a4 = [] {
    const QPageSize size(QPageSize::A4);
    return Sizes{size.sizePixels(72), size.size(QPageSize::Millimeter).toSize()};
  }();
  // Kept upright; a landscape page swaps width and height in the cases below.
  const QSize points = a4.points, mm = a4.mm;
  const bool wide = landscape_;
  switch (m) {
  case PdmWidth: return wide ? points.height() : points.width();
  case PdmHeight: return wide ? points.width() : points.height();
  case PdmWidthMM: return wide ? mm.height() : mm.width();
  case PdmHeightMM: return wide ? mm.width() : mm.height();
  case PdmDpiX: case PdmDpiY: return 72;
  case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1200;
  case PdmNumColors: return INT_MAX;
  case PdmDepth: return 32;
  case PdmDevicePixelRatio: return 1;
  case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
  default: return QPaintDevice::metric(m);
  }
}

// On a device without this engine, Qt draws the run itself.
void pdfDrawGlyphRun(QPainter &p, QPointF at, const QGlyphRun &run) {
  PdfEngine *e = PdfEngine::of(p);
  if (!e) return p.drawGlyphRun(at, run);
  e->glyphRun(at, run, QColor(), true);
}

void pdfDrawLine(QPainter &p, const QTextLayout &layout, const QTextLine &line, QPointF at) {
  PdfEngine *e = PdfEngine::of(p);
  if (!e) return line.draw(&p, at);
  const int from = line.textStart(), to = from + line.textLength();
  // Each format's stretch of the line in its own colour; what no format covers in the pen's.
  std::vector<std::tuple<int, int, QColor>> parts;
  // Marks how far the line has been handed out. For a line from 0 to 10 with one format from 3 to
  // 7, the parts are 0 to 3 in the pen's colour, 3 to 7 in the format's and 7 to 10 in the pen's.
  int covered = from;
  for (const auto &r : layout.formats()) {
    const int a = std::max(from, r.start), b = std::min(to, r.start + r.length);
    if (a >= b) continue;
    if (a > covered) parts.emplace_back(covered, a, QColor());
    const QBrush fg = r.format.foreground();
    parts.emplace_back(a, b, fg.style() == Qt::NoBrush ? QColor() : fg.color());
    covered = std::max(covered, b);
  }
  if (covered < to) parts.emplace_back(covered, to, QColor());
  const QString &text = layout.text();
  // Looks at this line alone, so another script elsewhere in the paragraph does not matter here.
  if (reorderedScript(QStringView(text).mid(from, to - from))) {
    e->fail(u"Text in a complex script goes through Qt's writer."_s);
    return;
  }
  for (const auto &[a, b, color] : parts) {
    for (const QGlyphRun &run : line.glyphRuns(a, b - a)) {
      // A glyph the font's table does not name (a ligature) learns its text from its letters.
      for (quint32 g : run.glyphIndexes()) {
        if (e->knows(run.rawFont(), g)) continue;
        QString letters;
        // Gathers neighbouring letters whose own glyph run contains g, so a ligature for ffi
        // learns all three letters. The search ends at the first letter without the glyph once
        // some have been found.
        for (int i = a; i < b; ++i) {
          const auto one = line.glyphRuns(i, 1);
          if (!one.isEmpty() && one.front().glyphIndexes().contains(g)) letters += text[i];
          else if (!letters.isEmpty()) break;
        }
        if (!letters.isEmpty()) e->learn(run.rawFont(), g, letters);
      }
      e->glyphRun(at, run, color, true);
    }
  }
}

} // namespace kavrel
