/*
 * Lists staff loans of one status as cards and carries out the decision taken on a card. fetch
 * reads the pages for status_, present stores them in rows_, and draw rebuilds the cards from
 * rows_. A card's button starts decide, which asks for confirmation, sends the new status and
 * reloads the list. acting_ ties the two together: decide sets it around the write, and draw
 * disables the buttons while it is set.
 */
#include "features/hr/loans_screen.h"

#include "core/values/rupee_text.h"
#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/hr/hr_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hr {

namespace {

// A missing or empty figure reads as "0", so a card's facts and the confirmation text are never
// left blank.
QString shown(const Json &row, const char *key) {
  const QString t = fieldText(row, key);
  return t.isEmpty() ? u"0"_s : t;
}

QWidget *fact(const QString &caption, const QString &value) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  col->addWidget(plainLine(caption, nullptr, Kv::muted, 11.5, 500));
  col->addWidget(plainLine(value, nullptr, Kv::ink, 14, 700));
  return w;
}

} // namespace

LoansScreen::LoansScreen(QString title, QString subtitle, QString status, QWidget *parent)
    : LoadingScreen(parent), status_(std::move(status)) {
  setObjectName(u"loansScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = title, .actions = {refreshButton()}}, this));
  if (!subtitle.isEmpty()) {
    auto *band = new QWidget;
    auto *l = new QVBoxLayout(band);
    l->setContentsMargins(16, 8, 16, 0);
    l->addWidget(plainLine(subtitle, nullptr, Kv::muted, 12.5, 400));
    setToolbar(readableBand(band, 880));
  }
  setRetry(u"Retry"_s);
  // list_ is null until this call; draw needs the layout that it puts there.
  setContent(listPage(list_));
}

QCoro::Task<Json> LoansScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  // With no session client the result is an empty array, which present can read and draw turns
  // into the empty message.
  if (!client) co_return Json::array();
  ErpApi erp(freshRead() ? client->fresh() : *client);
  QString path = u"/api/erp/hr/loans"_s;
  // An empty status_ leaves the filter out of the request altogether; any other value is encoded
  // before it joins the query.
  if (!status_.isEmpty()) path += u"?status_filter="_s + encodeComponent(status_);
  co_return Json(co_await erp.allPages(path));
}

void LoansScreen::present(const Json &data) {
  // The conversion throws unless data is an array, so fetch has to return one on each of its
  // paths.
  rows_ = data.get<std::vector<Json>>();
  draw();
}

void LoansScreen::draw() {
  // draw also runs before and after a decision, so the old cards must go first or the loans would
  // be listed twice.
  clearLayout(list_);
  if (rows_.empty()) {
    showEmpty({.text = status_ == u"pending" ? u"No loan is waiting on you."_s
                                             : u"No loan has been approved yet."_s,
               .icon = KvIcon::wallet});
    return;
  }
  // Becomes null when the screen is destroyed. The click handlers below test it and hold their own
  // copy of the row, so a reload that replaces rows_ cannot change which loan a button decides.
  QPointer<LoansScreen> self(this);
  for (const Json &row : rows_) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(
        plainLine(fieldText(row, "staff_name").isEmpty() ? u"Employee"_s : fieldText(row, "staff_name"),
                  nullptr, Kv::ink, 14, 700));
    QStringList sub;
    if (!fieldText(row, "employee_no").isEmpty()) sub << fieldText(row, "employee_no");
    // Shows the part of the id before the first hyphen: "7f3a-91c2" gives "Loan 7f3a".
    sub << u"Loan "_s + fieldText(row, "id").section(u'-', 0, 0);
    who->addWidget(plainLine(sub.join(u" · "_s), nullptr, Kv::muted, 12, 400));
    top->addLayout(who, 1);
    const QString status = fieldText(row, "status");
    top->addWidget(new KvChip(status, status == u"pending" ? KvTone::warn : KvTone::ok), 0, Qt::AlignTop);
    col->addLayout(top);
    auto *facts = new QHBoxLayout;
    facts->addWidget(fact(u"Amount"_s, inrFigure(shown(row, "amount"))), 1);
    facts->addWidget(fact(u"Instalments"_s, shown(row, "installments")), 1);
    facts->addWidget(fact(u"Monthly EMI"_s, inrFigure(shown(row, "monthly_emi"))), 1);
    col->addLayout(facts);
    if (!fieldText(row, "reason").isEmpty())
      col->addWidget(plainLine(fieldText(row, "reason"), nullptr, Kv::secondary, 13, 400));
    // The buttons follow the row's own status, not the screen's filter: pending offers Reject and
    // Approve, approved offers Mark closed, and any other status has no button.
    if (status == u"pending") {
      auto *buttons = new QHBoxLayout;
      buttons->setSpacing(10);
      auto *reject = hrDangerButton(u"Reject"_s, u"rejectLoan"_s);
      auto *approve = new QPushButton(u"Approve"_s);
      approve->setObjectName(u"approveLoan"_s);
      approve->setProperty("kind", u"filled"_s);
      for (QPushButton *b : {reject, approve})
        b->setEnabled(!acting_), buttons->addWidget(b, 1);
      connect(reject, &QPushButton::clicked, this, [self, row] {
        if (self) self->decide(row, u"rejected"_s);
      });
      connect(approve, &QPushButton::clicked, this, [self, row] {
        if (self) self->decide(row, u"approved"_s);
      });
      col->addLayout(buttons);
    } else if (status == u"approved") {
      auto *close = hrButton(u"Mark closed"_s, u"lock"_s, u"closeLoan"_s, false);
      close->setEnabled(!acting_);
      connect(close, &QPushButton::clicked, this, [self, row] {
        if (self) self->decide(row, u"closed"_s);
      });
      col->addWidget(close);
    }
    auto *card = new KvCard(w);
    card->setObjectName(u"loanCard"_s);
    list_->addWidget(card);
  }
}

// Both arguments are taken by value because the coroutine is suspended while the dialog and the
// write run. A reference into a click handler could dangle once draw clears the cards.
QCoro::Task<void> LoansScreen::decide(Json row, QString state) {
  ApiClient *client = sessionClientOf(this);
  // Does nothing while another decision is being written or when there is no session.
  if (acting_ || !client) co_return;
  const QString action = state == u"approved" ? u"Approve"_s : state == u"closed" ? u"Close"_s : u"Reject"_s;
  const QString name = fieldText(row, "staff_name");
  QString text;
  if (state == u"closed")
    text = u"Mark "_s + (name.isEmpty() ? u"this employee"_s : name) + u"’s loan of "_s +
           inrFigure(shown(row, "amount")) + u" as closed — fully recovered. It leaves the approved list."_s;
  else
    text = (name.isEmpty() ? u"This employee"_s : name) + u" asked for "_s + inrFigure(shown(row, "amount")) +
           u" over "_s + shown(row, "installments") + u" instalments."_s;
  QPointer<LoansScreen> self(this);
  // a named argument: GCC 12 destroys a braced temporary in a co_await expression twice
  ConfirmArgs ask{.title = action + u" this loan?"_s, .text = text, .confirm = action};
  const bool go = co_await confirmDialog(this, std::move(ask));
  // The screen may have been closed while the dialog was open, so self is tested before any member
  // is touched.
  if (!self || !go) co_return;
  // Set before the redraw so that the new cards come up with their buttons disabled for the length
  // of the write.
  acting_ = true;
  draw();
  try {
    Json body = Json::object();
    body["status"] = ss(state);
    co_await ErpApi(once(this, *client)).updateStaffLoan(fieldText(row, "id"), body);
    if (!self) co_return;
    showSnack(this, state == u"approved" ? u"Loan approved"_s
                    : state == u"closed" ? u"Loan marked closed"_s
                                         : u"Loan rejected"_s);
    // acting_ is still set here, so cards drawn during the reload keep their buttons disabled
    // until the last draw below.
    co_await reload();
  } catch (const ApiError &e) {
    if (self) showSnack(this, u"Could not save that: "_s + e.message);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not save that: "_s + QString::fromUtf8(e.what()));
  }
  // Success and a reported failure both arrive here. Without this reset and redraw the buttons
  // would stay disabled after a failed write.
  if (!self) co_return;
  acting_ = false;
  draw();
}

} // namespace kavrel::hr
