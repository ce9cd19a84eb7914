#pragma once
// Every printed document goes through here: the sections are built into an A4 PDF on the
// school's letterhead and handed to the print dialog. Failures show a snack bar; nothing
// is passed to the caller.
#include "features/print/letterhead.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_document.h"

class QWidget;

namespace kavrel {

struct PrintOptions {
  bool landscape = false;
  bool letterhead = true;
};

// `client` reads the letterhead; without one the document has none.
QCoro::Task<void> printPages(QWidget *screen, ApiClient *client, QString title, std::vector<PdfSection> sections,
                             PrintOptions options = {});

// Landscape when asked or with more than six headers.
QCoro::Task<void> printTable(QWidget *screen, ApiClient *client, std::vector<PdfValue> headers,
                             std::vector<std::vector<PdfValue>> rows, QString title, QString subtitle = {},
                             bool landscape = false);
bool printTableLandscape(size_t headerCount, bool landscape);

// False at once, with no message, when the HTML cannot be converted.
QCoro::Task<bool> printHtml(QWidget *screen, QString html, QString jobName);

} // namespace kavrel
