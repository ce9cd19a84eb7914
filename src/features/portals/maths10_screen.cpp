/*
 * Builds the web-portal view for the maths page from the session found through the given widget.
 */
#include "features/portals/maths10_screen.h"

#include "core/content/maths10_url.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/shell/portal_web_view.h"

namespace kavrel::portals {

using namespace Qt::StringLiterals;

QWidget *makeMaths10Screen(QWidget *context) {
  AppScope *app = context ? AppScope::of(context) : nullptr;
  const Session *session = app ? app->session : nullptr;
  // Without a context, scope or session the view is still built, with no token and an empty
  // session map. It has no parent, so the caller must place or delete it.
  PortalWebViewArgs args{.path = u"/"_s,
                         .url = maths10Url(),
                         .title = u"Maths 10"_s,
                         .token = session ? session->client.token() : std::nullopt,
                         .role = u"student"_s,
                         .session = session ? session->portalSession() : QMap<QString, QString>{}};
  auto *view = new PortalWebView(std::move(args));
  view->setObjectName(u"maths10Screen"_s);
  return view;
}

} // namespace kavrel::portals
