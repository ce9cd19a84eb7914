#pragma once
// Previews of the templates kept in settings documents: a notification template as stored,
// and a certificate template drawn as a certificate with sample values in its placeholders.
// Nothing here reads or writes the server.
#include "core/values/json.h"

#include <QWidget>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::grading {

QCoro::Task<void> previewNotificationTemplate(QWidget *context, Json templateRow);
QCoro::Task<void> previewCertificateTemplate(QWidget *context, Json templateRow);

// The body with each known "{placeholder}" replaced by its sample value.
QString certificateSampleBody(const QString &body);
// "Transfer Certificate" and "Transfer" both give "TRANSFER CERTIFICATE".
QString certificateSubtitle(const Json &templateRow);

// One certificate template drawn for `schoolName`.
class CertificatePreview : public QWidget {
  Q_OBJECT
public:
  CertificatePreview(const Json &templateRow, const QString &schoolName, QWidget *parent = nullptr);
};

} // namespace kavrel::grading
