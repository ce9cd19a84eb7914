/*
 * Builds the printed admit card of each candidate as a framed element that is measured first and
 * painted later. The part builders, such as headerRow and dateSheet, wrap their text to a width
 * and return a block with a settled height and a paint closure. HallTicket::layout turns those
 * blocks into atoms, one per part, each painting its own stretch of the frame, and
 * hallTicketSection adds the photos and the gaps between tickets. The closures hold copies of what
 * they paint, because they run after their builder has returned.
 */
#include "features/exams/hall_ticket_pdf.h"

#include "core/academic/hall_tickets.h"
#include "core/academic/json_read.h"
#include "features/print/pdf_table.h"
#include "features/print/print_fetch.h"

#include <QPainter>

namespace kavrel::exams {

using namespace academic;

namespace {

const QColor navy(0x13, 0x2A, 0x5E);
const QColor red(0xD3, 0x2F, 0x2F);
const QColor grey757(0x75, 0x75, 0x75);
const QColor grey616(0x61, 0x61, 0x61);
const QColor grey9e(0x9E, 0x9E, 0x9E);
const QColor greyBd(0xBD, 0xBD, 0xBD);
const QColor greyE0(0xE0, 0xE0, 0xE0);

// In points: border and padding take 1.5 + 8 = 9.5 from each side, so a ticket 540 wide leaves 521
// for its parts.
constexpr double kBorder = 1.5;
constexpr double kPad = 8;
constexpr double kPhotoW = 70, kPhotoH = 84;

PdfElementPtr text(const QString &t, double size, bool bold, QColor color, Qt::Alignment align = Qt::AlignLeft) {
  return pdfParagraph({PdfSpan{t, size, bold, false, color}}, {align});
}

PdfBlock block(const PdfContext &ctx, const PdfElementPtr &e, double width) { return pdfBlock(ctx, *e, width); }

// Blocks one under another, each at its own x offset and width.
struct Stack {
  double height = 0;
  std::vector<std::pair<QPointF, PdfBlock>> parts;
  // The gap counts toward the height before the part is placed: after a 10-point part, a gap of 6
  // puts the next one at y = 16.
  void add(PdfBlock b, double x = 0, double gapBefore = 0) {
    height += gapBefore;
    parts.emplace_back(QPointF(x, height), b);
    height += b.height;
  }
  void space(double h) { height += h; }
  // Callable only on an rvalue, as it moves the parts into the closure and leaves the stack spent;
  // hence the std::move at each call.
  PdfBlock done() && {
    PdfBlock out;
    out.height = height;
    out.paint = [parts = std::move(parts)](QPainter &p, QPointF at) {
      for (const auto &[offset, b] : parts)
        if (b.paint) b.paint(p, at + offset);
    };
    return out;
  }
};

// Title on the left, number box on the right, the shorter of the two centred against the taller.
// The branded form sets the school large above the title, the classic form small and in capitals
// below it.
PdfBlock headerRow(const PdfContext &ctx, const Json &ticket, bool branded, const QString &school, double width) {
  constexpr double boxW = 130;
  const double leftW = std::max(10.0, width - boxW - 8);
  Stack left;
  if (branded) left.add(block(ctx, text(school, 13, true, navy), leftW));
  left.add(block(ctx, text(u"EXAM HALL TICKET"_s, 16, true, navy), leftW));
  left.add(block(ctx, text(u"(ADMIT CARD)"_s, 9, true, navy), leftW));
  if (!branded) left.add(block(ctx, text(school.toUpper(), 8, false, grey616), leftW));
  const PdfBlock l = std::move(left).done();

  const PdfBlock caption = block(ctx, text(u"HALL TICKET NO."_s, 7.5, true, Qt::white, Qt::AlignHCenter), boxW - 2);
  QString no = ticketText(ticket, "hall_ticket_no");
  if (no.isEmpty()) no = u"—"_s;
  const PdfBlock number = block(ctx, text(no, 10, true, red, Qt::AlignHCenter), boxW - 8);
  const double bandH = caption.height + 4;
  // One point of outline at top and bottom, the navy band, then the number with 4 points above and
  // below: a caption of 9 and a number of 12 give 1 + 13 + 12 + 8 + 1 = 35.
  const double boxH = 1 + bandH + number.height + 8 + 1;
  const double h = std::max(l.height, boxH);
  PdfBlock out;
  out.height = h;
  out.paint = [l, caption, number, bandH, boxH, h, width](QPainter &p, QPointF at) {
    l.paint(p, at + QPointF(0, (h - l.height) / 2));
    const QPointF box = at + QPointF(width - boxW, (h - boxH) / 2);
    p.fillRect(QRectF(box + QPointF(1, 1), QSizeF(boxW - 2, bandH)), navy);
    caption.paint(p, box + QPointF(1, 1 + 2));
    number.paint(p, box + QPointF(4, 1 + bandH + 4));
    p.setPen(QPen(navy, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(box + QPointF(0.5, 0.5), QSizeF(boxW - 1, boxH - 1)));
  };
  return out;
}

// The height is the same with or without a photo, so a missing one doesn't shift the rest. No
// photo and a null image are treated alike: the word PHOTO is centred in the box.
PdfBlock photoColumn(const PdfContext &ctx, const std::optional<QImage> &photo) {
  const PdfBlock word = block(ctx, text(u"PHOTO"_s, 8, false, grey757, Qt::AlignHCenter), kPhotoW);
  const PdfBlock caption = block(ctx, text(u"(Passport Size)"_s, 6.5, false, grey757, Qt::AlignHCenter), kPhotoW);
  PdfBlock out;
  out.height = kPhotoH + caption.height;
  out.paint = [word, caption, photo](QPainter &p, QPointF at) {
    const QRectF box(at, QSizeF(kPhotoW, kPhotoH));
    if (photo && !photo->isNull()) {
      // cover the box: the longer side is cut around the centre, never stretched
      const QSizeF src = QSizeF(photo->size());
      // Gives the largest rectangle of the box's 5:6 shape that fits in the photo. For 1200 x 1200
      // it is 1000 x 1200, so the source starts at x = 100 and loses 100 on each side.
      QSizeF cut = QSizeF(kPhotoW, kPhotoH).scaled(src, Qt::KeepAspectRatio);
      const QRectF source(QPointF((src.width() - cut.width()) / 2, (src.height() - cut.height()) / 2), cut);
      p.drawImage(box, *photo, source);
    } else {
      word.paint(p, at + QPointF(0, (kPhotoH - word.height) / 2));
    }
    p.setPen(QPen(grey9e, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    caption.paint(p, at + QPointF(0, kPhotoH));
  };
  return out;
}

PdfBlock identityRow(const PdfContext &ctx, const Json &ticket, const std::optional<QImage> &photo, double width) {
  constexpr double labelW = 130;
  // Room for the photo and an 8-point gap is taken off first: 521 gives 443. The floor of 170
  // leaves the value column some width even when the page is narrow.
  const double leftW = std::max(labelW + 40, width - 8 - kPhotoW);
  const auto colon = text(u":  "_s, 8, false, Qt::black);
  const double colonW = colon->widths(ctx).max;
  Stack left;
  for (const auto &[label, value] : ticketIdentity(ticket)) {
    const PdfBlock l = block(ctx, text(label.toUpper(), 8, true, navy), labelW);
    const PdfBlock c = block(ctx, colon, colonW);
    const PdfBlock v = block(ctx, text(value.isEmpty() ? u"—"_s : value, 9, false, Qt::black), leftW - labelW - colonW);
    const double inner = std::max({l.height, c.height, v.height});
    PdfBlock line;
    // Two points above, two below and the half-point rule: cells 11 high make a line of 15.5. The
    // colon sits at the foot of the tallest cell, while label and value start at the top.
    line.height = inner + 4 + 0.5;
    line.paint = [l, c, v, inner, labelW, colonW, leftW](QPainter &p, QPointF at) {
      l.paint(p, at + QPointF(0, 2));
      c.paint(p, at + QPointF(labelW, 2 + (inner - c.height)));
      v.paint(p, at + QPointF(labelW + colonW, 2));
      p.fillRect(QRectF(at + QPointF(0, inner + 4), QSizeF(leftW, 0.5)), greyE0);
    };
    left.add(line);
  }
  const PdfBlock l = std::move(left).done();
  const PdfBlock r = photoColumn(ctx, photo);
  PdfBlock out;
  out.height = std::max(l.height, r.height);
  out.paint = [l, r, width](QPainter &p, QPointF at) {
    l.paint(p, at);
    r.paint(p, at + QPointF(width - kPhotoW, 0));
  };
  return out;
}

// With no papers the part is a sentence, not an empty grid. Otherwise header and rows meet by
// position alone, so ticketPaperRow must give its cells in the order of ticketPaperColumns.
PdfBlock dateSheet(const PdfContext &ctx, const Json &ticket, const QString &school, double width) {
  const Json &papers = listOr(member(ticket, "papers"));
  if (papers.empty()) return block(ctx, text(u"No datesheet published for this exam."_s, 8, false, grey757), width);
  std::vector<PdfRow> rows;
  PdfRow head;
  for (const QString &c : ticketPaperColumns()) head.push_back(text(c, 7.5, true, navy, Qt::AlignHCenter));
  rows.push_back(std::move(head));
  for (const Json &paper : papers) {
    PdfRow row;
    for (const QString &cell : ticketPaperRow(paper, ticket, school)) row.push_back(text(cell, 7.5, false, Qt::black));
    rows.push_back(std::move(row));
  }
  const auto table = pdfTableOf(std::move(rows), PdfTableStyle{.header = true,
                                                               .headerFill = QColor(0xF5, 0xF5, 0xF5),
                                                               .lineWidth = 0.5,
                                                               .lineColor = greyBd,
                                                               .padX = 3,
                                                               .padY = 2});
  return block(ctx, table, width);
}

PdfBlock instructionsRow(const PdfContext &ctx, const Json &ticket, bool branded, double width) {
  const double leftW = (width - 8) * 3 / 5, rightW = (width - 8) * 2 / 5;
  Stack left;
  left.add(block(ctx,
                 text(branded ? u"IMPORTANT INSTRUCTIONS FOR CANDIDATES"_s : u"INSTRUCTIONS FOR CANDIDATES"_s, 8, true, navy),
                 leftW));
  int n = 0;
  for (const QString &line : ticketInstructions(ticket))
    left.add(block(ctx, text(QString::number(++n) + u". "_s + line, 7, false, Qt::black), leftW));
  const PdfBlock l = std::move(left).done();

  // Five points of padding on each side. The same 10 is added to the height below and the contents
  // are painted at (5, 5), so the three must change together.
  const double innerW = rightW - 10;
  Stack office;
  office.add(block(ctx, text(u"FOR OFFICE USE ONLY"_s, 8, true, navy, Qt::AlignHCenter), innerW));
  const QString blank = QString(12, u'_');
  office.add(block(ctx, text(u"Verified By : "_s + blank, 7.5, false, Qt::black, Qt::AlignHCenter), innerW), 0, 6);
  office.add(block(ctx, text(u"Date : "_s + blank, 7.5, false, Qt::black, Qt::AlignHCenter), innerW), 0, 4);
  office.add(block(ctx,
                   text(branded ? u"Authorized Signature & Seal"_s : u"Authorized Signature"_s, 8, true, navy,
                        Qt::AlignHCenter),
                   innerW),
             0, 10);
  const PdfBlock o = std::move(office).done();
  PdfBlock out;
  out.height = std::max(l.height, o.height + 10);
  out.paint = [l, o, leftW, rightW](QPainter &p, QPointF at) {
    l.paint(p, at);
    const QPointF box = at + QPointF(leftW + 8, 0);
    o.paint(p, box + QPointF(5, 5));
    p.setPen(QPen(grey9e, 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(box + QPointF(0.25, 0.25), QSizeF(rightW - 0.5, o.height + 10 - 0.5)));
  };
  return out;
}

// Each signature is a rule with its caption centred below, in a column 120 wide. The first stands
// at the left edge, the last at the right, one between them in the middle: at 521 the branded row
// starts at 0, 200.5 and 401.
PdfBlock signingRow(const PdfContext &ctx, bool branded, double width) {
  constexpr double w = 120;
  const QStringList captions = branded ? QStringList{u"Candidate's Signature"_s, u"Invigilator's Signature"_s,
                                                     u"Controller of Examinations"_s}
                                       : QStringList{u"Candidate's Signature"_s, u"Controller of Examinations"_s};
  std::vector<std::pair<double, PdfBlock>> parts;
  double h = 0;
  for (int i = 0; i < captions.size(); ++i) {
    const double x = i == 0 ? 0 : i == captions.size() - 1 ? width - w : (width - w) / 2;
    PdfBlock b = block(ctx, text(captions[i], 7.5, true, navy, Qt::AlignHCenter), w);
    h = std::max(h, 1 + 2 + b.height);
    parts.emplace_back(x, std::move(b));
  }
  PdfBlock out;
  out.height = h;
  out.paint = [parts](QPainter &p, QPointF at) {
    for (const auto &[x, b] : parts) {
      p.fillRect(QRectF(at + QPointF(x, 0), QSizeF(w, 1)), grey757);
      b.paint(p, at + QPointF(x, 3));
    }
  };
  return out;
}

PdfBlock noticeBand(const PdfContext &ctx, double width) {
  const PdfBlock t = block(ctx,
                           text(u"PLEASE CHECK ALL DETAILS CAREFULLY. IN CASE OF ANY DISCREPANCY, CONTACT THE EXAMINATION "
                                u"CELL IMMEDIATELY."_s,
                                6.5, true, Qt::white),
                           width - 12);
  PdfBlock out;
  out.height = t.height + 6;
  out.paint = [t, width](QPainter &p, QPointF at) {
    p.fillRect(QRectF(at, QSizeF(width, t.height + 6)), navy);
    t.paint(p, at + QPointF(6, 3));
  };
  return out;
}

// The frame's sides over one part; its top when the part opens the ticket, its bottom when it ends it.
void paintFrame(QPainter &p, QPointF at, double width, double height, bool top, bool bottom) {
  p.save();
  p.setPen(QPen(navy, kBorder, Qt::SolidLine, Qt::SquareCap));
  // Lines run along the middle of the border, 0.75 in from the edge. The square cap lengthens each
  // by another 0.75, which carries the horizontal ones to the outer edge and fills the corners.
  const double l = at.x() + kBorder / 2, r = at.x() + width - kBorder / 2;
  const double t = at.y() + (top ? kBorder / 2 : 0), b = at.y() + height - (bottom ? kBorder / 2 : 0);
  p.drawLine(QPointF(l, at.y()), QPointF(l, at.y() + height));
  p.drawLine(QPointF(r, at.y()), QPointF(r, at.y() + height));
  if (top) p.drawLine(QPointF(l, t), QPointF(r, t));
  if (bottom) p.drawLine(QPointF(l, b), QPointF(r, b));
  p.restore();
}

class HallTicket final : public PdfElement {
public:
  HallTicket(Json ticket, bool branded, std::optional<QImage> photo, QString school, bool dates)
      : ticket_(std::move(ticket)), branded_(branded), photo_(std::move(photo)), school_(std::move(school)), dates_(dates) {}

  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    const double inner = width - 2 * (kBorder + kPad);
    std::vector<std::pair<double, PdfBlock>> items; // gap before, block
    items.emplace_back(0, headerRow(ctx, ticket_, branded_, school_, inner));
    items.emplace_back(6, identityRow(ctx, ticket_, photo_, inner));
    if (dates_) items.emplace_back(6, dateSheet(ctx, ticket_, school_, inner));
    items.emplace_back(6, instructionsRow(ctx, ticket_, branded_, inner));
    items.emplace_back(14, signingRow(ctx, branded_, inner));
    if (branded_) items.emplace_back(6, noticeBand(ctx, inner));

    constexpr double edge = kBorder + kPad;
    // These strips hold only the frame's top or bottom edge with its padding, for a ticket broken
    // over pages, where the frame has to be closed on one and opened again on the next.
    auto opening = std::make_shared<PdfAtom>();
    opening->height = edge;
    opening->paint = [width](QPainter &p, QPointF at) { paintFrame(p, at, width, edge, true, false); };
    auto closing = std::make_shared<PdfAtom>();
    closing->height = edge;
    closing->paint = [width](QPainter &p, QPointF at) { paintFrame(p, at, width, edge, false, true); };

    std::vector<PdfAtom> out;
    for (size_t i = 0; i < items.size(); ++i) {
      const bool first = i == 0, last = i + 1 == items.size();
      // The gap belongs to the atom below it, so the side lines run on through it unbroken. A
      // header 40 high has no gap but gets the 9.5 of border and padding, which makes 49.5; the
      // last part adds 9.5 at its foot.
      const double top = (first ? edge : 0) + items[i].first;
      PdfAtom a;
      a.height = top + items[i].second.height + (last ? edge : 0);
      a.paint = [b = items[i].second, top, width, first, last, h = a.height](QPainter &p, QPointF at) {
        paintFrame(p, at, width, h, first, last);
        b.paint(p, at + QPointF(edge, top));
      };
      // The first part paints the top edge itself and the last part the bottom edge, so those two
      // ends get no strip.
      if (!first) a.repeat = opening;
      if (!last) a.close = closing;
      out.push_back(std::move(a));
    }
    return out;
  }

  PdfWidths widths(const PdfContext &) const override { return {300, 540}; }

private:
  Json ticket_;
  bool branded_;
  std::optional<QImage> photo_;
  QString school_;
  bool dates_;
};

} // namespace

PdfElementPtr hallTicketPdf(const Json &ticket, bool branded, std::optional<QImage> photo, const QString &schoolName,
                            bool includeDateSheet) {
  return std::make_shared<HallTicket>(ticket, branded, std::move(photo), schoolName, includeDateSheet);
}

// three pixels a point is sharp on paper and keeps 500 photos small
QSize ticketPhotoPixels() { return QSize(int(kPhotoW * 3), int(kPhotoH * 3)); }

// Beyond the fit to 210 x 252 pixels this settles a 32-bit format, with alpha only where the
// picture has it. A null image is handed back as it is, and one already in the right format skips
// the conversion.
QImage ticketPhoto(const QImage &photo) {
  const QImage out = fitPicture(photo, ticketPhotoPixels());
  const QImage::Format format = out.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  return out.isNull() || out.format() == format ? out : out.convertToFormat(format);
}

PdfSection hallTicketSection(const std::vector<Json> &tickets, const HallTicketDocument &doc) {
  PdfSection out;
  const double gap = ticketGapPoints(doc.gapMm);
  // Keyed by photo_url, so tickets that share a photo share one prepared image and it is scaled
  // once.
  QHash<QString, QImage> prepared;
  for (const Json &t : tickets) {
    if (!out.empty() && gap > 0) out.push_back(pdfSpace(gap));
    const QString key = textAt(t, "photo_url");
    std::optional<QImage> photo;
    // A photo that is absent from the map or null leaves the ticket with the placeholder, so one
    // failed picture doesn't stop the run.
    if (auto it = doc.photos.constFind(key); it != doc.photos.constEnd() && !it->isNull()) {
      auto done = prepared.constFind(key);
      if (done == prepared.constEnd()) done = prepared.insert(key, ticketPhoto(*it));
      photo = *done;
    }
    out.push_back(hallTicketPdf(t, doc.branded, std::move(photo), doc.schoolName, doc.includeDateSheet));
  }
  return out;
}

} // namespace kavrel::exams
