/*
 * Turns paragraphs, gaps, columns, images and wrapping rows into atoms: a height known at layout
 * time and a closure that paints later. A wrapping row asks each child for its widths, picks one
 * and lays the child out at it. The closures own or share what they draw, so they stay valid once
 * the element is gone. A paragraph draws a ready glyph run when its text is plain and fits one
 * line, and goes through QTextLayout otherwise. Paragraphs share static caches that take no lock,
 * so layout has to stay on one thread.
 */
#include "features/print/pdf_element.h"
#include "features/print/pdf_glyphs.h"
#include "features/print/pdf_writer.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace kavrel {

using namespace Qt::StringLiterals;

QFont PdfContext::font(double size, bool bold, bool italic) const {
  // Every paragraph asks for its font, and a document uses a handful: each is made once per
  // family and resolution and shared, which also lets the glyph caches know it at a glance.
  struct Made {
    QString family;
    int dpi;
    double size;
    bool bold, italic;
    QFont font;
  };
  thread_local std::vector<Made> made;
  // Without a device the font is kept under -1, apart from those of a real resolution.
  const int dpi = device ? device->logicalDpiY() : -1;
  for (const Made &m : made)
    if (m.size == size && m.bold == bold && m.italic == italic && m.dpi == dpi && m.family == theme.family) return m.font;
  QFont f(theme.family);
  f.setPointSizeF(size);
  f.setBold(bold);
  f.setItalic(italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  if (device) f = QFont(f, device);
  // The oldest of 32 makes way. Callers hold their own QFont, so fonts in use are not affected.
  if (made.size() >= 32) made.erase(made.begin());
  made.push_back({theme.family, dpi, size, bold, italic, f});
  return f;
}

// Sums the heights now and steps down by the same heights when painting: atoms of 14, 14 and a 6
// point gap make a block of 34, drawn at y and y + 14. The block is painted whole, so the atoms'
// page flags, repeat and close have no effect inside it.
PdfBlock pdfBlock(const PdfContext &ctx, const PdfElement &element, double width) {
  auto atoms = std::make_shared<std::vector<PdfAtom>>(element.layout(ctx, width));
  PdfBlock block;
  for (const auto &a : *atoms) block.height += a.height;
  // Copying a std::function copies its closure; the shared pointer lets the copies use one list.
  block.paint = [atoms](QPainter &p, QPointF at) {
    for (const auto &a : *atoms) {
      if (a.paint) a.paint(p, at);
      at.ry() += a.height;
    }
  };
  return block;
}

namespace {

class Paragraph final : public PdfElement {
public:
  Paragraph(std::vector<PdfSpan> spans, PdfParagraphStyle style) : spans_(std::move(spans)), style_(style) {
    for (const auto &s : spans_) {
      QString t = s.text;
      // The pair goes first so that it gives one break and leaves no stray carriage return.
      // QTextLayout starts a new line at LineSeparator.
      t.replace(u"\r\n"_s, u"\n"_s);
      t.replace(u'\n', QChar::LineSeparator);
      text_ += t;
    }
  }

  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    // Has to come first: shapedLayout reads the key that shape() leaves in shaped_.
    const Shaped &shaped = shape(ctx);
    // The tolerance keeps text on one line when its own width comes back from a parent with a
    // rounding error.
    if (shaped.glyphs && shaped.glyphs->lineWidth <= width + 1e-6) return glyphLayout(*shaped.glyphs, width);
    return shapedLayout(ctx, width);
  }

  PdfWidths widths(const PdfContext &ctx) const override { return shape(ctx).widths; }

private:
  // What one context makes of the text, worked out once: the glyph line of plain text, and
  // the widths either way.
  struct Shaped {
    QString key;
    std::optional<PdfGlyphLine> glyphs;
    PdfWidths widths;
  };

  // Remembers one context at a time, under a key such as Helvetica@72; another family or
  // resolution replaces the result.
  const Shaped &shape(const PdfContext &ctx) const {
    const QString key = ctx.theme.family + u'@' + QString::number(ctx.device ? ctx.device->logicalDpiX() : 0);
    if (shaped_ && shaped_->key == key) return *shaped_;
    Shaped s{key, std::nullopt, {}};
    // A glyph line has one font, one colour and no breaks, so several spans or a line separator
    // rule it out. pdfGlyphLine may still decline the text, which then goes to the shaper.
    if (spans_.size() == 1 && !text_.contains(QChar::LineSeparator)) {
      const PdfSpan &span = spans_.front();
      s.glyphs = pdfGlyphLine(ctx.font(span.size, span.bold, span.italic), ctx.device, text_);
    }
    if (s.glyphs) {
      s.widths = PdfWidths{s.glyphs->minWidth, s.glyphs->width};
    } else {
      auto &known = shapedWidths();
      const QString at = key + u'|' + styleKey();
      if (auto found = known.constFind(at); found != known.constEnd()) {
        s.widths = *found;
      } else {
        // At 0.01 points the text breaks wherever words allow, so the widest line is the widest
        // unbreakable piece. At 1e7 without wrapping only line separators break it.
        s.widths = PdfWidths{measure(ctx, QTextOption::WordWrap, 0.01), measure(ctx, QTextOption::NoWrap, 1e7)};
        if (known.size() > 5'000) known.clear();
        known.insert(at, s.widths);
      }
    }
    shaped_ = std::move(s);
    return *shaped_;
  }

  // Text the shaper lays out (wrapped, or past plain glyphs) repeats across a document's rows
  // and pages just as plain text does: its widths and lines are worked out once per font,
  // style and width. The lines keep only their own text layout.
  // The spans' and style's settings, then the text: what the shaper's work depends on.
  const QString &styleKey() const {
    if (styleKey_.isEmpty()) {
      for (const auto &s : spans_)
        styleKey_ += QString::asprintf("%g/%d%d/%x/%lld;", s.size, int(s.bold), int(s.italic), s.color.rgba(),
                                       qlonglong(s.text.size()));
      styleKey_ += QString::asprintf("%d/%g/%g|", int(style_.align), style_.lineSpacing, style_.spaceAfter) + text_;
    }
    return styleKey_;
  }

  static QHash<QString, PdfWidths> &shapedWidths() {
    static QHash<QString, PdfWidths> known;
    return known;
  }
  static QHash<QString, std::vector<PdfAtom>> &shapedLines() {
    static QHash<QString, std::vector<PdfAtom>> known;
    return known;
  }

  // Aligns by lineWidth, which leaves trailing spaces out: a 150 point line in 200 starts at 50
  // when right aligned and at 25 when centred.
  std::vector<PdfAtom> glyphLayout(const PdfGlyphLine &line, double width) const {
    double x = 0;
    const double free = width - line.lineWidth;
    if (style_.align & Qt::AlignRight) x = free;
    else if (style_.align & Qt::AlignHCenter) x = free / 2;
    PdfAtom a;
    a.height = line.height;
    // Glyph positions lie on the baseline, so the ascent is added to reach it from the atom's top.
    // The tolerance in layout() can make x slightly negative, hence the clamp.
    a.paint = [run = line.run, at = QPointF(std::max(0.0, x), line.ascent), color = spans_.front().color](QPainter &p,
                                                                                                         QPointF to) {
      p.setPen(color);
      pdfDrawGlyphRun(p, to + at, run);
    };
    std::vector<PdfAtom> out{std::move(a)};
    // A separate space atom, so that the page flow can leave it out at the top of a page.
    if (style_.spaceAfter > 0) out.push_back(PdfAtom{style_.spaceAfter, {}, true});
    return out;
  }

  std::vector<PdfAtom> shapedLayout(const PdfContext &ctx, double width) const {
    auto &known = shapedLines();
    // 17 digits give each double its own text, so widths that differ only slightly do not share
    // lines.
    const QString at = shaped_->key + u'|' + QString::number(width, 'g', 17) + u'|' + styleKey();
    if (auto found = known.constFind(at); found != known.constEnd()) return *found;
    if (known.size() > 5'000) known.clear();
    return *known.insert(at, wrapLines(ctx, width));
  }

  std::vector<PdfAtom> wrapLines(const PdfContext &ctx, double width) const {
    std::vector<PdfAtom> out;
    auto tl = make(ctx, QTextOption::WrapAtWordBoundaryOrAnywhere);
    tl->beginLayout();
    std::vector<int> lines;
    for (;;) {
      QTextLine line = tl->createLine();
      if (!line.isValid()) break;
      // Keeps a zero or negative width from reaching the layout.
      line.setLineWidth(std::max(width, 1.0));
      double x = 0;
      const double free = width - line.naturalTextWidth();
      if (style_.align & Qt::AlignRight) x = free;
      else if (style_.align & Qt::AlignHCenter) x = free / 2;
      // Every line sits at y = 0 because each becomes an atom of its own, placed by the page flow.
      line.setPosition(QPointF(std::max(0.0, x), 0));
      lines.push_back(line.lineNumber());
    }
    tl->endLayout();
    for (size_t i = 0; i < lines.size(); ++i) {
      const QTextLine line = tl->lineAt(lines[i]);
      PdfAtom a;
      // The extra spacing goes between lines only: three lines of 14 with spacing 2 become 16, 16
      // and 14.
      a.height = line.height() + (i + 1 < lines.size() ? style_.lineSpacing : 0);
      // A QTextLine is only a handle into its layout, so the closure keeps the layout alive and
      // looks the line up by number.
      a.paint = [tl, n = lines[i]](QPainter &p, QPointF at) { pdfDrawLine(p, *tl, tl->lineAt(n), at); };
      out.push_back(std::move(a));
    }
    if (style_.spaceAfter > 0) out.push_back(PdfAtom{style_.spaceAfter, {}, true});
    return out;
  }

  std::shared_ptr<QTextLayout> make(const PdfContext &ctx, QTextOption::WrapMode wrap) const {
    const PdfSpan base = spans_.empty() ? PdfSpan{} : spans_.front();
    auto tl = std::make_shared<QTextLayout>(text_, ctx.font(base.size, base.bold, base.italic), ctx.device);
    QTextOption opt;
    opt.setWrapMode(wrap);
    // The glyph path measures with design metrics too, so both paths give matching widths.
    opt.setUseDesignMetrics(true);
    tl->setTextOption(opt);
    QList<QTextLayout::FormatRange> ranges;
    int start = 0;
    for (const auto &s : spans_) {
      // Offsets count characters of text_, where a CR LF pair has become one: "a\r\nb" has four
      // characters but covers three, and the next span starts at 3.
      const int len = int(s.text.size()) - int(s.text.count(u"\r\n"_s));
      QTextLayout::FormatRange r;
      r.start = start;
      r.length = len;
      r.format.setFont(ctx.font(s.size, s.bold, s.italic));
      r.format.setForeground(s.color);
      ranges.append(r);
      start += len;
    }
    tl->setFormats(ranges);
    return tl;
  }

  double measure(const PdfContext &ctx, QTextOption::WrapMode wrap, double lineWidth) const {
    auto tl = make(ctx, wrap);
    double widest = 0;
    tl->beginLayout();
    for (QTextLine line = tl->createLine(); line.isValid(); line = tl->createLine()) {
      line.setLineWidth(lineWidth);
      widest = std::max(widest, line.naturalTextWidth());
    }
    tl->endLayout();
    return widest;
  }

  std::vector<PdfSpan> spans_;
  PdfParagraphStyle style_;
  QString text_;
  mutable QString styleKey_;
  mutable std::optional<Shaped> shaped_;
};

class Space final : public PdfElement {
public:
  explicit Space(double h) : h_(h) {}
  std::vector<PdfAtom> layout(const PdfContext &, double) const override { return {PdfAtom{h_, {}, true}}; }
  PdfWidths widths(const PdfContext &) const override { return {}; }

private:
  double h_;
};

// Passes the children's atoms on unmerged, so a page can end inside a child or between two.
class Column final : public PdfElement {
public:
  explicit Column(std::vector<PdfElementPtr> c) : children_(std::move(c)) {}
  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    std::vector<PdfAtom> out;
    for (const auto &c : children_) {
      auto atoms = c->layout(ctx, width);
      std::move(atoms.begin(), atoms.end(), std::back_inserter(out));
    }
    return out;
  }
  PdfWidths widths(const PdfContext &ctx) const override {
    PdfWidths w;
    for (const auto &c : children_) {
      const auto cw = c->widths(ctx);
      w.min = std::max(w.min, cw.min);
      w.max = std::max(w.max, cw.max);
    }
    return w;
  }

private:
  std::vector<PdfElementPtr> children_;
};

// One atom of the box's size, whatever width is offered; a narrower parent does not shrink it.
class Image final : public PdfElement {
public:
  Image(QImage image, QSizeF box, PdfImageStyle style) : image_(std::move(image)), box_(box), style_(style) {}
  std::vector<PdfAtom> layout(const PdfContext &, double) const override {
    PdfAtom a;
    a.height = box_.height();
    // Copies the element, but QImage shares its pixels until one copy is changed.
    a.paint = [this_ = *this](QPainter &p, QPointF at) { this_.paintAt(p, at); };
    return {std::move(a)};
  }
  PdfWidths widths(const PdfContext &) const override { return {box_.width(), box_.width()}; }

private:
  void paintAt(QPainter &p, QPointF at) const {
    const QRectF box(at, box_);
    QRectF target = box;
    if (style_.fit == PdfFit::contain && !image_.isNull()) {
      // A 200 by 200 image in a 100 by 50 box becomes 50 by 50, starting 25 from the left.
      QSizeF s = QSizeF(image_.size()).scaled(box_, Qt::KeepAspectRatio);
      target = QRectF(QPointF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2), s);
    }
    if (!image_.isNull()) p.drawImage(target, image_);
    // The border follows the box, not the fitted image, and is drawn even when the image is null.
    if (style_.borderWidth > 0) {
      p.save();
      p.setPen(QPen(style_.borderColor, style_.borderWidth));
      p.setBrush(Qt::NoBrush);
      p.drawRect(box);
      p.restore();
    }
  }
  QImage image_;
  QSizeF box_;
  PdfImageStyle style_;
};

// Each line becomes one atom as high as its tallest child, with children aligned at the top, so a
// page never breaks inside a line.
class Wrap final : public PdfElement {
public:
  Wrap(std::vector<PdfElementPtr> c, double spacing, double run)
      : children_(std::move(c)), spacing_(spacing), run_(run) {}

  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    struct Placed {
      double x;
      PdfBlock block;
    };
    std::vector<std::vector<Placed>> lines(1);
    double x = 0;
    for (const auto &c : children_) {
      const double w = std::min(c->widths(ctx).max, width);
      // Width 100, spacing 10, children of 40, 40 and 30: the second ends at 90, the third would
      // end at 130 and moves down. An empty line takes any child, so no blank line comes before a
      // wide one.
      if (!lines.back().empty() && x + w > width + 1e-6) {
        lines.emplace_back();
        x = 0;
      }
      lines.back().push_back({x, pdfBlock(ctx, *c, w)});
      x += w + spacing_;
    }
    std::vector<PdfAtom> out;
    for (auto &line : lines) {
      // Only happens without children, when the result is no atoms at all.
      if (line.empty()) continue;
      if (!out.empty()) out.push_back(PdfAtom{run_, {}, true});
      PdfAtom a;
      for (const auto &pl : line) a.height = std::max(a.height, pl.block.height);
      a.paint = [line](QPainter &p, QPointF at) {
        for (const auto &pl : line) pl.block.paint(p, at + QPointF(pl.x, 0));
      };
      out.push_back(std::move(a));
    }
    return out;
  }
  PdfWidths widths(const PdfContext &ctx) const override {
    PdfWidths w;
    for (const auto &c : children_) {
      const auto cw = c->widths(ctx);
      w.min = std::max(w.min, cw.max);
      // The gap is added once something has width: 40, 40 and 30 with spacing 10 give 130.
      w.max += cw.max + (w.max > 0 ? spacing_ : 0);
    }
    return w;
  }

private:
  std::vector<PdfElementPtr> children_;
  double spacing_;
  double run_;
};

} // namespace

PdfElementPtr pdfParagraph(std::vector<PdfSpan> spans, PdfParagraphStyle style) {
  return std::make_shared<Paragraph>(std::move(spans), style);
}
PdfElementPtr pdfSpace(double height) { return std::make_shared<Space>(height); }
PdfElementPtr pdfColumn(std::vector<PdfElementPtr> children) { return std::make_shared<Column>(std::move(children)); }
PdfElementPtr pdfImage(QImage image, QSizeF box, PdfImageStyle style) {
  return std::make_shared<Image>(std::move(image), box, style);
}
PdfElementPtr pdfWrap(std::vector<PdfElementPtr> children, double spacing, double runSpacing) {
  return std::make_shared<Wrap>(std::move(children), spacing, runSpacing);
}

} // namespace kavrel
