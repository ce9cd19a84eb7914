#pragma once
// Event streams held open. A reply that names a channel stays open after its first bytes; what
// is said on that channel later goes out at once, until the channel ends or the reader hangs up.
#include <QByteArray>
#include <QString>

class QHttpServerResponder;

namespace kavrel::standin::streams {

// Whether a reader holds `channel` open now.
bool open(const QString &channel);
// Sends `bytes` to every reader of `channel`; false when none took them.
bool send(const QString &channel, const QByteArray &bytes);
// Closes every reader of `channel`.
void end(const QString &channel);
// The server's side: answers with `type` and `first`, and keeps the connection as a reader.
void hold(const QString &channel, QHttpServerResponder &&responder, const QByteArray &type, const QByteArray &first);

} // namespace kavrel::standin::streams
