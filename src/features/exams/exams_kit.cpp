#include "features/exams/exams_kit.h"

#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"

#include <QPointer>
#include <QWidget>

namespace kavrel::exams {

KavrelApi *examsApi(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope && scope->session ? &scope->session->api : nullptr;
}

void openExamPage(QWidget *from, QWidget *page, std::function<void()> closed) {
  if (closed) QObject::connect(page, &QObject::destroyed, from, [closed = std::move(closed)] { closed(); });
  AppScope *scope = AppScope::of(from);
  if (scope && scope->navigator) {
    scope->navigator->push(page);
  } else {
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
  }
}

void closeExamPage(QWidget *w) {
  AppScope *scope = AppScope::of(w);
  if (scope && scope->navigator && scope->navigator->canPop(w)) scope->navigator->pop(w);
  else w->close();
}

QString failureText(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace kavrel::exams
