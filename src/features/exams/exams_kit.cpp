/*
 * Gives exam pages their way to the signed-in services, the datesheet read, a confirmed delete,
 * and small widgets and layout helpers. The session is looked up from a widget through AppScope on
 * each call, so a page needs to hold no API pointer of its own. Coroutines that wait on behalf of
 * a widget guard it with a QPointer and leave it alone once it is gone.
 */
#include "features/exams/exams_kit.h"

#include "features/common/page_wait.h"

#include "core/academic/datesheet_rules.h"
#include "core/academic/exam_choices.h"
#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "features/common/once_writes.h"
#include "features/common/snack.h"
#include "core/net/api_error.h"
#include "core/session/role_key.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>
#include <utility>

namespace kavrel::exams {

KavrelApi *examsApi(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  // The pointer goes into the session that the scope holds, so it must not be kept beyond that
  // session.
  return scope && scope->session ? &scope->session->api : nullptr;
}

bool signedInAsPrincipal(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope && scope->session && actsAsPrincipal(scope->session->role());
}

void openExamPage(QWidget *from, QWidget *page, std::function<void()> closed) {
  pushPage(from, page, std::move(closed));
}

void closeExamPage(QWidget *w) {
  AppScope *scope = AppScope::of(w);
  // Where no navigator can pop the page, as when the widget stands outside one, the widget itself
  // is closed.
  if (scope && scope->navigator && scope->navigator->canPop(w)) scope->navigator->pop(w);
  else w->close();
}

KavrelApi &examsReadApi(const QWidget *w) {
  if (KavrelApi *api = examsApi(w)) return *api;
  throw std::runtime_error("Not signed in.");
}

// `exam` is taken by value so that it lives through the waits; `api` is a reference and must
// outlive the task.
QCoro::Task<Json> readDatesheet(KavrelApi &api, Json exam) {
  const std::vector<Json> papers = co_await api.erp.examPapers(academic::textAt(exam, "id"));
  QStringList keep;
  // The subjects that papers already use are passed on, so that an existing paper still finds its
  // subject among the choices.
  for (const Json &p : papers) keep << academic::textAt(p, "subject_id");
  const Json choices = co_await examSubjects(api, exam, keep);
  // Read again without the kept subjects, because the cap is to follow the class's own subjects
  // and not the papers already there.
  const Json classSubjects = co_await examSubjects(api, exam);
  co_return Json{{"papers", Json(papers)}, {"subjects", choices}, {"cap", datesheetSubjectCap(classSubjects)}};
}

QPushButton *barButton(QWidget *bar, const QString &text, const QString &name, QWidget *lead) {
  // `bar` must come without a layout, since a Qt widget holds just one.
  auto *bl = new QHBoxLayout(bar);
  bl->setContentsMargins(16, 8, 16, 12);
  if (lead) bl->addWidget(lead, 1);
  auto *button = new QPushButton(text, bar);
  button->setObjectName(name);
  button->setProperty("kind", u"filled"_s);
  bl->addWidget(button);
  return button;
}

QString failureText(const std::exception &e) { return QString::fromUtf8(e.what()); }

QString serviceMessage(const std::exception &e) {
  // The cast gives null for any other kind of exception, which then falls back to its what() text.
  if (auto *api = dynamic_cast<const ApiError *>(&e)) return api->message;
  return failureText(e);
}

QLabel *examText(const QString &text, QWidget *parent, const QString &css) {
  auto *l = new QLabel(text, parent);
  // Names and messages come from data; as plain text, a "<b>" in them is shown and not rendered.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  if (!css.isEmpty()) l->setStyleSheet(css);
  return l;
}

QWidget *examField(const QString &label, QWidget *field, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *c = new QVBoxLayout(w);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(4);
  auto *l = examText(label, w, QStringLiteral("color: #6B7690; font-size: 11pt;"));
  l->setBuddy(field);
  c->addWidget(l);
  c->addWidget(field);
  return w;
}

void addSpinner(QLayout *box, const QString &accessibleName) {
  auto *p = new QProgressBar;
  p->setRange(0, 0);
  p->setMaximumWidth(240);
  p->setAccessibleName(accessibleName);
  box->addWidget(p);
  // The alignment is set after adding, because Qt looks the widget up among the layout's items.
  box->setAlignment(p, Qt::AlignHCenter);
}

void clearBox(QLayout *box) {
  // takeAt() hands the item over to the caller, so it is deleted below. Taking index 0 until null
  // also copes with an empty layout.
  while (QLayoutItem *item = box->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide(); // gone from view now, not when the deletion comes round
      // Deleted later, so a widget whose signal led here isn't destroyed while it is still
      // running.
      w->deleteLater();
    } else if (QLayout *inner = item->layout()) {
      clearBox(inner); // a row of controls laid out in the box goes with it
    }
    // Deleting an item leaves its widget alone. For an inner layout the item is the layout itself,
    // already emptied above.
    delete item;
  }
}

SchoolHours SchoolHoursOnce::initial() { return ErpApi::keptSchoolHours().value_or(ErpApi::defaultSchoolHours()); }

QCoro::Task<SchoolHours> SchoolHoursOnce::get(QWidget *owner) {
  if (read) co_return std::as_const(*read); // copies: the task moves from what it is handed
  KavrelApi *api = examsApi(owner);
  // Without a session `read` stays unset, so a later call tries again.
  if (!api) co_return std::as_const(hours);
  QPointer guard(owner);
  const SchoolHours got = co_await api->erp.schoolHours(); // the default hours on failure
  // The owner holds this object, so both are gone together; the answer is returned from a local
  // and no member is written.
  if (!guard) co_return got;
  hours = got;
  read = got;
  co_return got;
}

QCoro::Task<bool> confirmedDelete(QWidget *screen, ConfirmArgs ask, std::function<QCoro::Task<Json>(ErpApi &)> write) {
  QPointer<QWidget> self(screen);
  const bool yes = co_await confirmDialog(screen, std::move(ask));
  if (!self || !yes) co_return false;
  KavrelApi *api = examsApi(screen);
  if (!api) co_return false;
  try {
    // Kept in a named local because the task made from it uses it until the wait ends.
    ErpApi onceApi(once(screen, api->client));
    auto call = write(onceApi);
    co_await std::move(call);
  } catch (const std::exception &e) {
    if (self) showSnack(screen, u"Could not delete: "_s + failureText(e));
    co_return false;
  }
  // A delete that went through after the screen closed gives false, so a caller told true may go
  // on to use its screen.
  co_return bool(self);
}

} // namespace kavrel::exams
