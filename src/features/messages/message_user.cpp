/*
 * Asks the service for a conversation with one user and pushes its thread on the navigator.
 * Without an app scope or session it ends silently; a failed request or a reply without an id ends
 * in the snack bar.
 */
#include "features/messages/message_user.h"

#include "core/api/kavrel_api.h"
#include "core/academic/json_read.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/messages/thread_screen.h"

#include <QPointer>
#include <QWidget>

namespace kavrel::messages {

using namespace Qt::StringLiterals;

QCoro::Task<void> messageUser(QWidget *context, QString name, QString line, QString userId, QString draft) {
  // The widget can be destroyed while the request is waiting, so it is checked through this
  // pointer before each later use.
  QPointer<QWidget> ctx(context);
  AppScope *app = context ? AppScope::of(context) : nullptr;
  if (!app || !app->session) co_return;
  QString why;
  try {
    Json conversation = co_await CommApi(once(&app->session->api.client, app->session->api.client)).startConversation(userId);
    if (!ctx) co_return;
    const QString id = academic::textAt(conversation, "id");
    // Thrown inside the try, so it takes the same path to the snack bar as a failed request.
    if (id.isEmpty()) throw ApiError(0, u"the service gave no conversation"_s);
    // The scope is looked up again because the one found before the wait may have gone.
    AppScope *now = AppScope::of(ctx);
    if (now && now->navigator)
      {
      const QString seen = academic::textAt(conversation, "other_last_seen");
      now->navigator->push(new ThreadScreen(id, name, line, ThreadFlags::fromJson(conversation),
                                            seen.isEmpty() ? std::nullopt : std::optional(seen), draft));
    }
    co_return;
  } catch (const ApiError &e) {
    why = e.message;
  } catch (const std::exception &e) {
    why = QString::fromUtf8(e.what());
  }
  if (ctx) showSnack(ctx, u"Could not start that conversation: "_s + why);
}

} // namespace kavrel::messages
