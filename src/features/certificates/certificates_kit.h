#pragma once
// What the certificate screens share: the signed-in facades of the window a widget is in.
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"

namespace kavrel {

inline KavrelApi *certificatesApiOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope && scope->session ? &scope->session->api : nullptr;
}

} // namespace kavrel
