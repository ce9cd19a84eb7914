#pragma once
// What the certificate screens share: the signed-in facades of the window a widget is in, and
// the page a certificate is previewed on.
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"

class QVBoxLayout;

namespace kavrel {

// The certificate in a preview sheet: a frameless scroll taking the rest of `sheetColumn`, and
// the column inside it that the certificate's lines go in, `spacing` apart.
QVBoxLayout *certificatePage(QVBoxLayout *sheetColumn, int spacing);

inline KavrelApi *certificatesApiOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope && scope->session ? &scope->session->api : nullptr;
}

} // namespace kavrel
