/*
 * Shows a list of exam duties as cards and sends an accept or decline for each. fetch reads the
 * list, present rebuilds the cards from it, and a click runs respond, which posts the answer and
 * reloads so the cards show the new status. answering_ ties these together: it allows one answer
 * at a time over all cards and makes cards drawn meanwhile start with disabled buttons.
 */
#include "features/college/exam_duties_screen.h"

#include "core/finance/money_text.h"
#include "core/net/api_client.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

// The label is the status with a capital first letter, so "invited" reads "Invited" in amber. A
// status not listed here still gets its label, in grey.
DutyLook dutyLook(const QString &status) {
  const QString label = status.isEmpty() ? status : status.left(1).toUpper() + status.mid(1);
  if (status == u"invited") return {label, tone::amber};
  if (status == u"accepted") return {label, tone::green};
  if (status == u"completed") return {label, tone::blue};
  return {label, tone::grey};
}

// Brings its own separator and returns nothing for a missing, invalid, zero or negative fee, so
// dutyLine can append it unconditionally. A fee of 750.4 is shown as 750.
QString dutyFee(const Json &fee) {
  const std::optional<double> n = numberOf(fee);
  if (!n || !isMoneyAmount(*n) || *n <= 0) return {};
  return u" · fee "_s + inrExact(std::round(*n));
}

QString dutyLine(const Json &d) {
  return str(at(d, "session")) + u" · "_s + str(at(d, "programme")) + u", semester "_s + str(at(d, "semester_no")) + dutyFee(at(d, "fee"));
}

ExamDutiesScreen::ExamDutiesScreen(QWidget *parent) : CollegePage(u"Exam Duties"_s, parent) {
  setObjectName(u"examDutiesScreen"_s);
  setLoadingText(u"Loading your duties"_s);
  choices()->addWidget(lede(u"Papers to set, exams to conduct or evaluate. Accept or decline each one so the office can plan."_s));
}

QCoro::Task<Json> ExamDutiesScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json::array();
  const QString path = u"/api/erp/college/examiners/mine"_s;
  const QString fallback = u"Your duties could not be loaded."_s;
  const Json reply = co_await readOr(*api, path, fallback);
  co_return Json(rowsOf(reply));
}

void ExamDutiesScreen::present(const Json &data) {
  // Runs again after each answer through reload, so the old cards are removed first.
  clearLayout(body());
  showContent();
  const std::vector<Json> duties = rowsOf(data);
  if (duties.empty()) {
    QVBoxLayout *box = nullptr;
    QWidget *c = card({}, &box);
    box->addWidget(new Note(u"No exam duties yet. The principal appoints examiners in College, Examiners."_s, KvIcon::document));
    body()->addWidget(c);
    return;
  }
  for (const Json &d : duties) body()->addWidget(dutyCard(d));
}

QWidget *ExamDutiesScreen::dutyCard(const Json &d) {
  QVBoxLayout *box = nullptr;
  QWidget *c = card({}, &box);
  c->setObjectName(u"dutyCard"_s);
  const QString id = str(at(d, "id"));
  const QString status = str(at(d, "status"));
  const QString course = str(at(d, "code")) + u" "_s + str(at(d, "title"));
  auto *top = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(plainLine(str(at(d, "role_label")), nullptr, opaque(0x0A55EB), 12.5, 700));
  left->addWidget(strong(course, nullptr, 15));
  left->addWidget(faint(dutyLine(d)));
  top->addLayout(left, 1);
  const DutyLook look = dutyLook(status);
  top->addWidget(tonePill(look.label, look.tone), 0, Qt::AlignTop);
  box->addLayout(top);
  // A completed duty can no longer be answered, so its card ends here without buttons.
  if (status == u"completed") return c;
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  QPointer<ExamDutiesScreen> self(this);
  // Capturing by reference is fine because the lambda is used only inside this call. The click
  // handler outlives it and so copies the id.
  const auto answer = [&](bool accept) {
    const QString label = accept ? u"Accept"_s : u"Decline"_s;
    auto *b = new QPushButton(kvKeyIcon(accept ? u"check"_s : u"close"_s, kvColor(accept ? Kv::white : Kv::ink)), label);
    b->setObjectName((accept ? u"accept_"_s : u"decline_"_s) + id);
    b->setIconSize({18, 18});
    b->setProperty("kind", accept ? u"filled"_s : u"outlined"_s);
    b->setAccessibleName(label + u" "_s + str(at(d, "role_label")) + u" for "_s + course);
    b->setEnabled(!answering_);
    connect(b, &QPushButton::clicked, this, [self, id, accept] {
      if (self) self->respond(id, accept);
    });
    buttons->addWidget(b);
  };
  // An invited duty gets both buttons, an accepted one only Decline and a declined one only
  // Accept, so an answer can still be changed.
  if (status != u"accepted") answer(true);
  if (status != u"declined") answer(false);
  buttons->addStretch(1);
  box->addLayout(buttons);
  return c;
}

// The id is taken by value because reload removes the clicked button, and its handler's copy with
// it, while this coroutine is still running.
QCoro::Task<void> ExamDutiesScreen::respond(QString id, bool accept) {
  if (answering_) co_return;
  QPointer<ExamDutiesScreen> self(this);
  answering_ = true;
  // Disables the buttons of every card, found by the name prefixes that dutyCard gives them.
  for (QPushButton *b : findChildren<QPushButton *>())
    if (b->objectName().startsWith(u"accept_"_s) || b->objectName().startsWith(u"decline_"_s)) b->setEnabled(false);
  const QString path = u"/api/erp/college/examiners/"_s + encodeComponent(id) + u"/respond"_s;
  const Json body{{"accept", accept}};
  const QString fallback = u"Could not answer"_s;
  const std::optional<Json> reply = co_await sendWrite("POST", path, body, fallback);
  if (!self) co_return;
  if (reply) {
    const Json r = mapOf(*reply);
    showSnack(this, str(at(r, "role_label")) + u" for "_s + str(at(r, "code")) + u": "_s + str(at(r, "status")));
    co_await reload();
    // The screen may also have closed during the reload, so the pointer is checked again before
    // members are used.
    if (!self) co_return;
  }
  // Cleared only after the reload, whose new buttons were built disabled; the loop below enables
  // them. After a failed answer the same loop revives the old buttons.
  answering_ = false;
  for (QPushButton *b : findChildren<QPushButton *>())
    if (b->objectName().startsWith(u"accept_"_s) || b->objectName().startsWith(u"decline_"_s)) b->setEnabled(true);
}

} // namespace kavrel::college_extras
