#pragma once
// Every network reply the client starts is counted while it lives, so a reply of ours that is
// never freed shows (the tests check the count when they end; the leak checker cannot tell our
// replies from Qt Network's own state at exit).
class QNetworkReply;

namespace kavrel {

// Counts `reply` until it is destroyed; returns it.
QNetworkReply *countedReply(QNetworkReply *reply);
int liveReplies();

} // namespace kavrel
