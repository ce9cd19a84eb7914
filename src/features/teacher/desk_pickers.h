#pragma once
// Date and time pickers of the teacher desk's sheets, opened without a nested event loop.
#include <QDate>
#include <QTime>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::teacher {

// Nothing when cancelled. `initial` is held within first..last.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last,
                                           QString title = {});
QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial, QString title = {});

} // namespace kavrel::teacher
