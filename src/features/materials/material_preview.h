#pragma once
// In-app previews of a fetched material: a picture that fits and can be zoomed and panned, and
// a text shown as UTF-8 (malformed bytes replaced, never refused).
#include <QByteArray>
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::materials {

// Completes when the dialog is closed; a picture that does not decode says so.
QCoro::Task<void> showImagePreview(QWidget *context, QString name, QByteArray bytes);
QCoro::Task<void> showTextPreview(QWidget *context, QString name, QByteArray bytes);

} // namespace kavrel::materials
