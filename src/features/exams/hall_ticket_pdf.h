#pragma once
// The printed hall tickets (admit cards): one framed block per candidate, in the branded or the
// classic template, stacked down A4 pages and broken between its parts when a page runs out.
#include "core/values/json.h"
#include "features/print/pdf_element.h"

#include <QHash>
#include <QImage>
#include <optional>

namespace kavrel::exams {

// One ticket; `photo` is the candidate's photo or nothing.
PdfElementPtr hallTicketPdf(const Json &ticket, bool branded, std::optional<QImage> photo, const QString &schoolName,
                            bool includeDateSheet);

struct HallTicketDocument {
  double gapMm = 10;
  bool branded = true;
  QHash<QString, QImage> photos; // by the tickets' photo_url texts
  QString schoolName;
  bool includeDateSheet = true;
};

// The tickets one after another with the gap between two, never before the first.
PdfSection hallTicketSection(const std::vector<Json> &tickets, const HallTicketDocument &doc);

// The photo cut to the box's shape around its centre and brought down to a print size; a
// photo read for ticketPhotoPixels() is already both and is kept as it is.
QImage ticketPhoto(const QImage &photo);
QSize ticketPhotoPixels();

} // namespace kavrel::exams
