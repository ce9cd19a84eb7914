#pragma once
// A loading screen whose failure page shows the service's sentence as it came, with no
// "Could not load: " before it: the screens that read one thing and name it themselves.
#include "features/common/loading_screen.h"

namespace kavrel {

class FailureAsSaidScreen : public LoadingScreen {
public:
  using LoadingScreen::LoadingScreen;

protected:
  QString failureText(const QString &message) const override { return message; }
};

} // namespace kavrel
