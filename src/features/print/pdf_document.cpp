/*
 * Turns sections of elements into the bytes of a PDF. Every element is laid out into atoms, flow
 * assigns the atoms to pages, and only then does painting start, since each footer shows the total
 * page count. The same routine runs against the project's own paint device first and against
 * QPdfWriter when that device reports something unsupported. buildPrintPdf is the asynchronous
 * entry that gets the theme and logo before rendering.
 */
#include "features/print/pdf_document.h"

#include "features/print/page_frame.h"
#include "features/print/pdf_writer.h"
#include "features/print/print_fetch.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <functional>

namespace kavrel {

namespace {
// Borrows its atom, so the atom vectors must outlive the pages built from them.
struct Placed {
  const PdfAtom *atom;
  double y;
};
using FlowPage = std::vector<Placed>;

// Stacks atoms between `top` and `bottom`, starting a new page when the next does not fit.
void flow(const std::vector<PdfAtom> &atoms, double top, double bottom, std::vector<FlowPage> &pages) {
  // Each call opens a page, so every section starts on a new one, even a section without atoms.
  pages.emplace_back();
  double y = top;
  bool fresh = true;
  constexpr double slack = 0.01;
  for (size_t i = 0; i < atoms.size(); ++i) {
    const PdfAtom &a = atoms[i];
    // Spacing at the top of a page is dropped.
    if (fresh && a.space) continue;
    // Counts what must fit along with this atom: the next one if they are to stay together, and
    // its closing piece. With bottom 800 and y 770, an atom 20 high that keeps a following 20
    // needs 810 and moves to the next page.
    const double need = a.height + (a.keepWithNext && i + 1 < atoms.size() ? atoms[i + 1].height : 0) +
                        (a.close ? a.close->height : 0);
    // An atom taller than the page is still placed when the page is fresh, as breaking again would
    // gain no room. The slack absorbs rounding in the summed heights.
    if (!fresh && y + need > bottom + slack) {
      // The page being left ends with the closing piece of its last atom, whose height was counted
      // when that atom was placed.
      if (const PdfAtom *last = pages.back().back().atom; last->close) pages.back().push_back({last->close.get(), y});
      pages.emplace_back();
      y = top;
      fresh = true;
      if (a.space) continue;
      // Content that continues on a new page gets its repeated piece first, such as a heading, and
      // then moves down by that height.
      if (a.repeat) {
        pages.back().push_back({a.repeat.get(), y});
        y += a.repeat->height;
      }
    }
    pages.back().push_back({&a, y});
    y += a.height;
    fresh = false;
  }
}
} // namespace

namespace {
// Lays the document out on `device` and paints it, `newPage` between pages.
void paintDocument(QPaintDevice *device, const std::function<void()> &newPage, const std::vector<PdfSection> &sections,
                   const std::optional<Letterhead> &letterhead, const std::optional<QImage> &logo, bool landscape,
                   const PdfTheme &theme) {
  const double pageW = landscape ? pdfPageHeight : pdfPageWidth;
  const double pageH = landscape ? pdfPageWidth : pdfPageHeight;
  const double width = pageW - 2 * pdfMargin;

  PdfContext ctx{device, theme};
  std::optional<PageFrame> frame;
  if (letterhead) frame.emplace(ctx, *letterhead, logo, width);
  const double top = pdfMargin + (frame ? frame->headerHeight() : 0);
  const double bottom = pageH - pdfMargin - (frame ? frame->footerHeight() : 0);

  std::vector<std::vector<PdfAtom>> runs;
  std::vector<FlowPage> pages;
  runs.reserve(sections.size());
  for (const auto &section : sections) {
    std::vector<PdfAtom> atoms;
    for (const auto &element : section) {
      if (!element) continue;
      auto part = element->layout(ctx, width);
      std::move(part.begin(), part.end(), std::back_inserter(atoms));
    }
    // The pages keep pointers into these atoms, so runs must stay unchanged until painting is
    // done.
    runs.push_back(std::move(atoms));
    flow(runs.back(), top, bottom, pages);
  }
  // A document without sections still yields one page, with the letterhead if there is one.
  if (pages.empty()) pages.emplace_back();

  QPainter painter;
  if (!painter.begin(device)) throw std::runtime_error("The PDF document could not be started.");
  painter.setRenderHint(QPainter::Antialiasing);
  const int count = int(pages.size());
  for (int i = 0; i < count; ++i) {
    if (i > 0) newPage();
    if (frame) {
      frame->paintHeader(painter, QPointF(pdfMargin, pdfMargin));
      frame->paintFooter(painter, QPointF(pdfMargin, pageH - pdfMargin - frame->footerHeight()), i + 1, count);
    }
    for (const auto &[atom, y] : pages[i])
      if (atom->paint) atom->paint(painter, QPointF(pdfMargin, y));
  }
  painter.end();
}
} // namespace

QByteArray renderPrintPdfWith(PdfWriterChoice choice, const std::vector<PdfSection> &sections,
                              const std::optional<Letterhead> &letterhead, const std::optional<QImage> &logo,
                              bool landscape, const PdfTheme &theme) {
  if (choice == PdfWriterChoice::own) {
    PdfPaintDevice device(landscape);
    paintDocument(&device, [&] { device.newPage(); }, sections, letterhead, logo, landscape, theme);
    QByteArray bytes = device.finish();
    // Asked only after finish. If something was unsupported, these bytes are dropped and the whole
    // document is laid out again for QPdfWriter, whose text measurements may differ.
    if (!device.unsupported()) return bytes;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dots per inch one device unit is one point, which lets the same layout numbers serve
  // here.
  writer.setResolution(72);
  writer.setCreator(u"Kavrel Bot"_s);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                   landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
  paintDocument(&writer, [&] { writer.newPage(); }, sections, letterhead, logo, landscape, theme);
  return bytes;
}

QByteArray renderPrintPdf(const std::vector<PdfSection> &sections, const std::optional<Letterhead> &letterhead,
                          const std::optional<QImage> &logo, bool landscape, const PdfTheme &theme) {
  return renderPrintPdfWith(PdfWriterChoice::own, sections, letterhead, logo, landscape, theme);
}

// The arguments are taken by value so that they live in the coroutine across its awaits.
QCoro::Task<QByteArray> buildPrintPdf(std::vector<PdfSection> sections, std::optional<Letterhead> letterhead,
                                      bool landscape) {
  const PdfTheme theme = co_await documentTheme();
  std::optional<QImage> logo;
  if (letterhead) logo = co_await resolveLogo(letterhead->logoUrl());
  co_return renderPrintPdf(sections, letterhead, logo, landscape, theme);
}

} // namespace kavrel
