/*
 * Builds the objects that live as long as the app and wires them together. Identity and session
 * are built on the shared client and one storage; module access uses the session's api, and the
 * queue uses the shared client. start() loads the queue, then restores identity and session; from
 * there the session's changed signal drives access loading and queue replay.
 */
#include "core/app_state.h"

#include "core/content/board_store.h"
#include "core/records/callbacks.h"

namespace kavrel {

AppState::AppState(Options options, QObject *parent) : QObject(parent) {
#ifndef NDEBUG
  // Every callback a configuration table names must have something behind it.
  Q_ASSERT_X(unresolvedCallbacks().isEmpty(), "AppState", qPrintable(unresolvedCallbacks().join(u", "_s)));
#endif
  SecureStorage &storage = options.storage ? *options.storage : secureStorage();
  client_ = std::make_unique<ApiClient>(options.transport);
  identity_ = std::make_unique<Identity>(*client_, storage);
  session_ = std::make_unique<Session>(*client_, storage);
  if (options.transport) {
    auto transport = options.transport;
    session_->clientFactory = [transport] { return std::make_unique<ApiClient>(transport); };
  }
  access_ = std::make_unique<ModuleAccess>(session_->api);
  loadAccess = [this](const QString &role) { access_->load(role); };
  const QString dir = options.outboxDirectory.isEmpty() ? Outbox::defaultDirectory() : options.outboxDirectory;
  // The raw pointer captured below holds because outbox_ is declared after session_ and is
  // therefore destroyed first.
  Session *session = session_.get();
  outbox_ = std::make_unique<Outbox>(*client_, dir, [session]() {
    OutboxScope scope;
    if (session->stage() != SessionStage::ready || !session->user()) return scope;
    scope.userId = session->user()->id;
    scope.schoolId = session->enteredSchool()   ? session->enteredSchool()->id
                     : session->membership() ? session->membership()->schoolId
                                             : QString();
    scope.role = session->role().value_or(QString());
    return scope;
  });
  connect(session_.get(), &Session::changed, this, &AppState::onSessionChanged);
  connect(session_.get(), &Session::signedOut, identity_.get(), &Identity::forget);
  // the boards are the signed-out person's: never opened by whoever signs in next
  connect(session_.get(), &Session::signedOut, this, [] {
    boardStore().clear();
    aiTeacherBoardStore().clear();
  });
}

void AppState::start() {
  outbox_->load();
  [](AppState *self) -> QCoro::Task<void> {
    QPointer<AppState> guard(self);
    // A failed identity restore is swallowed so that the session is still restored; guard turns
    // null if this object is destroyed during the wait.
    try {
      co_await self->identity_->boot();
    } catch (...) {
    }
    if (guard) co_await self->session_->boot();
  }(this);
}

void AppState::onSessionChanged() {
  if (session_->stage() != SessionStage::ready) {
    // Forgetting the role makes the next ready session load access again, even when the role is
    // the same.
    lastRole_.reset();
    return;
  }
  const auto role = session_->role();
  if (!role || role == lastRole_) return;
  lastRole_ = role;
  if (loadAccess) loadAccess(*role);
  outbox_->flush(); // runs on; its own notifications tell the banner
}

} // namespace kavrel
