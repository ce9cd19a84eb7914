#pragma once
// The client a screen's load reads through.
class QWidget;

namespace kavrel {

class ApiClient;

// The session's client of the window `screen` is in; with `fresh` (a load the user asked for)
// its reads skip the GET cache. Outside a session it throws "Not signed in.".
ApiClient &loadClient(const QWidget *screen, bool fresh);

} // namespace kavrel
