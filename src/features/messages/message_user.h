#pragma once
// Starting (or reopening) a conversation with one person and opening its thread.
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::messages {

// Opens the thread titled `name` with `line` under it; a failure shows a snack bar.
QCoro::Task<void> messageUser(QWidget *context, QString name, QString line, QString userId, QString draft = {});

} // namespace kavrel::messages
