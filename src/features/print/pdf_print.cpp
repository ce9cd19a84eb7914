/*
 * Builds a PDF from sections, a table or HTML, hands it to the platform's printing plugin and
 * tells the user about a saved file or a failure in a snack bar. printTable wraps its table in a
 * section and goes through printPages, while printHtml has the plugin convert the HTML. Exceptions
 * are caught in both coroutines and turned into messages.
 */
#include "features/print/pdf_print.h"

#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "platform/plugins.h"

#include <QPointer>
#include <QWidget>

namespace kavrel {

namespace {
// Rethrows to pick the text by type; handlers are tried in order, so ApiError stays ahead of the
// general one.
QString failureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiError &e) {
    return e.message;
  } catch (const std::exception &e) {
    return u"Could not print: "_s + QString::fromUtf8(e.what());
  } catch (...) {
    return u"Could not print: an unknown error."_s;
  }
}

// Throws instead of returning null, so the user reads "Could not print: printing is not available
// on this device."
Printing &printer() {
  Printing *p = Plugins::printing();
  if (!p) throw std::runtime_error("printing is not available on this device.");
  return *p;
}
} // namespace

QCoro::Task<void> printPages(QWidget *screen, ApiClient *client, QString title, std::vector<PdfSection> sections,
                             PrintOptions options) {
  // The window may be closed while the coroutine waits; QPointer then turns null instead of
  // dangling.
  QPointer<QWidget> snackHost(screen ? screen->window() : nullptr);
  std::exception_ptr error;
  try {
    std::optional<Letterhead> letterhead;
    if (options.letterhead && client) letterhead = co_await loadLetterhead(*client);
    const QByteArray pdf = co_await buildPrintPdf(std::move(sections), std::move(letterhead), options.landscape);
    co_await printer().printPdf(pdf, title);
    // printed into a file: say where it went
    if (const QString file = printer().printedToFile(); !file.isEmpty()) tellSaved(snackHost, savedAt(file));
  } catch (...) {
    error = std::current_exception();
  }
  if (error) showSnack(snackHost, failureText(error));
}

// Six headers stay upright, seven turn the page.
bool printTableLandscape(size_t headerCount, bool landscape) { return landscape || headerCount > 6; }

QCoro::Task<void> printTable(QWidget *screen, ApiClient *client, std::vector<PdfValue> headers,
                             std::vector<std::vector<PdfValue>> rows, QString title, QString subtitle,
                             bool landscape) {
  const bool wide = printTableLandscape(headers.size(), landscape);
  std::vector<PdfSection> sections{{pdfTitle(title, subtitle), pdfTable(headers, rows)}};
  // In the order of the fields: landscape, then letterhead.
  const PrintOptions options{wide, true};
  co_await printPages(screen, client, title, std::move(sections), options);
}

QCoro::Task<bool> printHtml(QWidget *screen, QString html, QString jobName) {
  QPointer<QWidget> snackHost(screen ? screen->window() : nullptr);
  Printing *p = Plugins::printing();
  if (!p) co_return false;
  std::optional<QByteArray> pdf;
  std::exception_ptr error;
  try {
    pdf = co_await p->htmlToPdf(html);
    if (pdf) co_await p->printPdf(*pdf, jobName);
    if (const QString file = p->printedToFile(); pdf && !file.isEmpty()) tellSaved(snackHost, savedAt(file));
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception &e) {
      showSnack(snackHost, u"Could not print: "_s + QString::fromUtf8(e.what()));
    } catch (...) {
      showSnack(snackHost, u"Could not print: an unknown error."_s);
    }
    // True although printing failed: the user has already been told, and false is kept for HTML
    // that was not converted.
    co_return true;
  }
  co_return pdf.has_value();
}

} // namespace kavrel
