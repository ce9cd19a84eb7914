#pragma once
// A4 documents from sections of elements: each section a run of pages of its own, every page
// with the letterhead as header and footer when there is one.
#include "features/print/letterhead.h"
#include "features/print/pdf_element.h"

#include <QByteArray>

namespace kavrel {

constexpr double pdfPageWidth = 595.28;  // A4, points
constexpr double pdfPageHeight = 841.89;
constexpr double pdfMargin = 28;

// Lays out and writes the document now, with the theme and logo already at hand.
QByteArray renderPrintPdf(const std::vector<PdfSection> &sections, const std::optional<Letterhead> &letterhead,
                          const std::optional<QImage> &logo, bool landscape, const PdfTheme &theme);

// Our writer, falling back to Qt's when the document holds what ours cannot write; or Qt's.
enum class PdfWriterChoice { own, qt };
QByteArray renderPrintPdfWith(PdfWriterChoice choice, const std::vector<PdfSection> &sections,
                              const std::optional<Letterhead> &letterhead, const std::optional<QImage> &logo,
                              bool landscape, const PdfTheme &theme);

// Gets the theme and the letterhead's logo, then builds the document. Passes failures on.
QCoro::Task<QByteArray> buildPrintPdf(std::vector<PdfSection> sections,
                                      std::optional<Letterhead> letterhead = std::nullopt, bool landscape = false);

} // namespace kavrel
