/*
 * Opens the account menu and registers the routes and the shell hook that lead to the account
 * pages. showAccountMenu takes its heading from the session, then waits on the platform's action
 * list. A tapped action builds its page and hands it to pushFrom, which gives it to the navigator.
 */
#include "features/account/account_menu.h"

#include "core/session/session.h"
#include "features/account/profile_screen.h"
#include "features/account/school_settings_screen.h"
#include "features/common/app_scope.h"
#include "features/common/platform_widgets.h"
#include "features/shell/app_shell.h"
#include "features/shell/route_table.h"

#include <QPointer>

namespace kavrel::account {

namespace {
void pushFrom(const QPointer<QWidget> &context, QWidget *page) {
  AppScope *scope = context ? AppScope::of(context) : nullptr;
  if (scope && scope->navigator) {
    scope->navigator->push(page);
  } else {
    // The page was built without a parent, so with the context gone or no navigator it has no
    // owner to free it.
    delete page;
  }
}
} // namespace

QCoro::Task<void> showAccountMenu(QWidget *context) {
  AppScope *scope = AppScope::of(context);
  const Session *session = scope ? scope->session : nullptr;
  QString title = u"Account"_s;
  QString subtitle;
  if (session && session->user() && session->user()->fullName && !session->user()->fullName->trimmed().isEmpty())
    title = *session->user()->fullName;
  if (session && session->membership()) subtitle = session->membership()->schoolName;
  // An action may run after the context is destroyed; the guarded pointer then reads null.
  QPointer<QWidget> at(context);
  QList<PlatformAction> actions{
      {.icon = KvIcon::person, .label = u"Profile"_s, .onTap = [at] { pushFrom(at, new ProfileScreen); }},
      {.icon = KvIcon::settings,
       .label = u"Settings & password"_s,
       .onTap = [at] { pushFrom(at, new SchoolSettingsScreen); }},
  };
  co_await showPlatformActions(context, actions, title, subtitle);
}

void registerAccountScreens() {
  const ScreenBuilder profile = [](QWidget *) -> QWidget * { return new ProfileScreen; };
  registerRoute(u"principal"_s, u"/profile"_s, profile);
  registerRoute(u"student"_s, u"/profile"_s, profile);
  registerRoute(u"principal"_s, u"/settings"_s, [](QWidget *) -> QWidget * { return new SchoolSettingsScreen; });
  // A QCoro task starts at once and runs on when dropped, so the hook need not wait for it.
  AppShell::hooks().accountMenu = [](QWidget *context) { showAccountMenu(context); };
}

} // namespace kavrel::account
