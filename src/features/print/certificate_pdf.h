#pragma once
// The printed page of one certificate: the school, the heading, the number when there is one,
// the lead sentence, one band per row and the principal's place to sign.
#include "core/academic/certificates.h"
#include "features/print/pdf_element.h"

namespace kavrel {

PdfSection certificatePage(const QString &number, const QString &heading, const QString &name,
                           const std::vector<CertRow> &rows, const QString &schoolName, bool student);

} // namespace kavrel
