#pragma once
// Printing saved notices from their record module in the plain layout, and choosing a published
// announcement to print through the composer.
#include "core/values/json.h"
#include "features/print/pdf_element.h"

#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {
class KavrelApi;
}

namespace kavrel::messages {

// The copies of a saved notice: its per-page value as a whole number, 1 when it is none.
int noticeCopies(const Json &perPage);
// The plain page: `copies` (held to 1–4) of the title and body, a rule between them.
PdfSection noticePrintPage(const QString &title, const QString &body, int copies);
QCoro::Task<void> printNotice(QWidget *context, QString body, int copies, QString title);
QCoro::Task<void> printNoticeRecord(QWidget *context, KavrelApi &api, Json row);
QCoro::Task<void> printPublishedNotice(QWidget *context, KavrelApi &api, Json rows);

} // namespace kavrel::messages
