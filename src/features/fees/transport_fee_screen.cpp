/*
 * Shows the transport fees of one session and lets the user search, add, edit and delete them.
 * fetch fills the shared fetched_, present copies it into the screen's own fields, and redraw
 * rebuilds the cards from the rows that match the session and search. edit hands over to
 * TransportFeeSheet, while remove does its own server calls; both reload after a change. acting_
 * is set while a delete runs, and it blocks further edits and deletes.
 */
#include "features/fees/transport_fee_screen.h"
#include "features/common/screen_kit.h"
#include "features/fees/sheet_column.h"

#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "core/api/payments_api.h"
#include "core/forms/form_problem.h"
#include "core/records/options.h"
#include "core/values/field_read.h"
#include "core/finance/money_values.h"
#include "features/common/confirm_dialog.h"
#include "features/common/floating_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/fees/fee_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees {

namespace {

// TransportFeeSheet spells out the same path for adding and editing, so a change here must be made
// there too.
const QString recordsPath = u"/api/erp/records/fee-transport-fee"_s;

// Awaits a read and keeps its failure, so all reads are waited for before one failure counts.
template <typename T> QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::exception_ptr &failure) {
  // The first failure to arrive wins and later ones are dropped. An empty result therefore means
  // that failure is set. The reference points into the caller's coroutine, which must await each
  // settled read before it ends.
  try {
    co_return co_await std::move(task);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  co_return std::nullopt;
}

} // namespace

TransportFeeScreen::TransportFeeScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"transportFeeScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Manage Transport Fee"_s, .actions = {refreshButton()}}, this));
  auto *choices = new QWidget;
  auto *box = new QVBoxLayout(choices);
  box->setContentsMargins(0, 0, 0, 0);
  sessionPick_ = choiceBox(u"transportFeeSession"_s, u"Session"_s, choices);
  sessionPick_->setPlaceholderText(u"Select…"_s);
  addLabelled(box, u"Session"_s, sessionPick_);
  auto *search = new PlatformSearch(u"Search route, stop or fee type"_s, [this](const QString &t) { setSearch(t); }, choices);
  search->setObjectName(u"transportFeeSearch"_s);
  box->addWidget(search);
  setContent(feeListPage(choices, list_));
  add_ = addFloatingButton(this, u"plus"_s, u"Add Transport Fee"_s, u"addTransportFee"_s);
  connect(add_, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
  connect(sessionPick_, &QComboBox::activated, this, [this] { chooseSession(sessionPick_->currentText()); });
}

// fetch already words its failures as full sentences, so the message passes through unchanged.
QString TransportFeeScreen::failureText(const QString &message) const { return message; }

QCoro::Task<Json> TransportFeeScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = freshRead() ? base->fresh() : *base;
  // Holding a share of fetched_ keeps the results' home alive while the reads are pending, and
  // nothing after the first co_await touches the screen itself.
  auto out = fetched_;
  KavrelApi api(c);
  ErpApi erp(c); // outlives the read it starts
  std::exception_ptr failure;
  auto rowsRead = settle(finance::moduleRows(c, u"fee-transport-fee"_s), failure);
  auto typesRead = settle(finance::moduleRows(c, u"fee-transport-fee-type"_s), failure);
  auto routesRead = settle(erp.transportRoutes(), failure);
  // This read is not wrapped in settle, so it is awaited last: if it throws, the other three have
  // already finished with the local failure they refer to.
  auto sessionsRead = Options::instance().resolve(api, u"sessions"_s);
  std::optional<std::vector<Json>> rows = co_await std::move(rowsRead);
  std::optional<std::vector<Json>> types = co_await std::move(typesRead);
  std::optional<std::vector<Json>> routes = co_await std::move(routesRead);
  QStringList sessions = co_await std::move(sessionsRead);
  // Thrown before anything is moved, so a failed read leaves the earlier results whole. Past this
  // line the three optionals are known to hold values.
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not load transport fees"_s));
  out->rows = std::move(*rows);
  out->types = std::move(*types);
  out->routes = std::move(*routes);
  out->sessions = std::move(sessions);
  // Only a marker is returned; the data itself travels through fetched_, which is why present
  // ignores its argument.
  co_return Json{{"read", true}};
}

void TransportFeeScreen::present(const Json &) {
  rows_ = fetched_->rows;
  feeTypes_ = transportFeeTypes(fetched_->types);
  routes_ = fetched_->routes;
  sessions_ = fetched_->sessions;
  // The first session is only a default: one chosen earlier survives a reload.
  if (session_.isEmpty() && !sessions_.isEmpty()) session_ = sessions_.front();
  sessionPick_->clear();
  sessionPick_->addItems(sessions_);
  // A session that is not in the list gives index -1, which leaves the box with nothing selected.
  // Refilling the box doesn't call chooseSession, because activated fires only on a user's choice.
  sessionPick_->setCurrentIndex(static_cast<int>(sessions_.indexOf(session_)));
  redraw();
}

void TransportFeeScreen::chooseSession(const QString &session) {
  session_ = session;
  sessionPick_->setCurrentIndex(static_cast<int>(sessions_.indexOf(session_)));
  redraw();
}

void TransportFeeScreen::setSearch(const QString &text) {
  if (search_ == text) return;
  search_ = text;
  redraw();
}

// Rebuilds the whole list, so any change to acting_, session_, search_ or rows_ needs a call to
// this before it shows.
void TransportFeeScreen::redraw() {
  clearLayout(list_);
  QWidget *holder = list_->parentWidget();
  add_->setEnabled(!acting_);
  if (acting_) addWorkingBar(list_, u"Working"_s);
  const std::vector<Json> rows = shown();
  if (rows.empty()) {
    list_->addWidget(new Note(u"No transport fees for this session."_s, KvIcon::layers, holder));
    return;
  }
  int i = 0;
  for (const Json &row : rows) {
    const Json data = transportFeeData(row);
    auto *body = new QWidget(holder);
    auto *line = new QHBoxLayout(body);
    line->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    const QString title = fieldText(data, "route") + u" · "_s + fieldText(data, "stoppage");
    const QString detail = transportFeeDetail(data);
    texts->addWidget(plainLine(title, body, 15, 700));
    texts->addWidget(plainLine(detail, body, 13, 400, Kv::muted));
    line->addLayout(texts, 1);
    auto *editButton = rowIconButton(u"edit"_s, u"Edit"_s, u"editTransportFee"_s + QString::number(i), body);
    editButton->setAccessibleName(u"Edit "_s + title);
    auto *del = rowIconButton(u"trash"_s, u"Delete"_s, u"deleteTransportFee"_s + QString::number(i), body);
    del->setAccessibleName(u"Delete "_s + title);
    editButton->setEnabled(!acting_);
    del->setEnabled(!acting_);
    line->addWidget(editButton, 0, Qt::AlignTop);
    line->addWidget(del, 0, Qt::AlignTop);
    // The handlers hold their own copy of the row, so they don't depend on rows_, which present
    // replaces.
    connect(editButton, &QToolButton::clicked, this, [this, row] { edit(row); });
    connect(del, &QToolButton::clicked, this, [this, row] { remove(row); });
    body->setAccessibleName(title + u", "_s + detail);
    list_->addWidget(new KvCard(body, {}, {14, 12, 10, 12}, holder));
    ++i;
  }
}

// No row means adding. The sheet takes the session selected at this moment, and a sheet that
// closes without a sentence leaves the list as it is.
QCoro::Task<void> TransportFeeScreen::edit(std::optional<Json> row) {
  if (acting_) co_return;
  auto *sheet = new TransportFeeSheet(row, session_, feeTypes_, routes_, this);
  const std::optional<QString> said = co_await sheetSentence(this, sheet);
  if (!said) co_return;
  showSnack(this, *said);
  co_await reload();
}

QCoro::Task<void> TransportFeeScreen::remove(Json row) {
  if (acting_) co_return;
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  // The screen can be destroyed while a co_await is pending; self then turns null, and it is
  // checked before members are used again.
  QPointer<TransportFeeScreen> self(this);
  ConfirmArgs ask{.title = u"Delete this transport fee?"_s,
                  .text = u"Its fee item is removed too."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  // Set before redraw, so the rebuilt buttons come out disabled.
  acting_ = true;
  redraw();
  const QString feeItemId = fieldText(transportFeeData(row), "feeItemId");
  bool itemGone = false;
  std::optional<QString> failure;
  try {
    // The fee item goes first because the row holds the only link to it used here: if the row went
    // first and the item's delete then failed, a second try could no longer find the item.
    if (!feeItemId.isEmpty()) {
      try {
        co_await PaymentsApi(once(this, *base)).deleteFeeItem(feeItemId);
      } catch (const ApiError &e) {
        // removed by an earlier try whose row delete failed: carry on with the row
        if (e.status != 404) throw;
      }
      itemGone = true;
    }
    if (!self) co_return;
    // Encoding keeps the id a single path segment, so "a/b" is sent as "a%2Fb".
    co_await once(this, *base).del(recordsPath + u'/' + QString::fromUtf8(QUrl::toPercentEncoding(fieldText(row, "id"))));
  } catch (...) {
    failure = failureMessage(std::current_exception(), u"Could not delete the transport fee."_s);
  }
  if (!self) co_return;
  // Cleared before either way of refreshing below, since redraw reads it to enable the buttons
  // again.
  acting_ = false;
  if (failure) {
    // half done is said as such, so nobody takes the fee item for still there
    showSnack(this, itemGone ? u"Its fee item was removed, but the transport fee was not: "_s + *failure : *failure);
    // With the item gone the server's data has changed and is read again; otherwise redrawing the
    // rows at hand is enough.
    if (itemGone) co_await reload();
    else redraw();
    co_return;
  }
  showSnack(this, u"Transport fee deleted"_s);
  co_await reload();
}

} // namespace kavrel::fees
