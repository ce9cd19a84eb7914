/*
 * Lists the academic year's holidays and sends additions, edits and deletions to the server. A
 * load runs from fetch(), which gets the raw rows, through present(), which turns them into
 * holidays_, to redraw(), which rebuilds the count and tiles from that vector. The user actions
 * ask through a sheet or dialog first, then pass a request and a success message to write();
 * holidays_ is not patched locally but changes through the reload that follows. The screen may be
 * destroyed during a wait, so these coroutines test a QPointer before touching it again.
 */
#include "features/setup/holidays_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/swr.h"
#include "core/records/record_module.h"
#include "core/session/session.h"
#include "core/finance/money_values.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/tap_frame.h"
#include "features/records/record_form_sheet.h"
#include "features/setup/setup_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::setup {

namespace {

// The last segment is the record kind, which holidayForm() and fetch() spell out again; keep them
// equal, or the screen would list one kind and write another.
const QString kPath = u"/api/erp/records/academic-holiday"_s;

} // namespace

RecordModuleConfig HolidaysScreen::holidayForm() {
  RecordModuleConfig c;
  c.kind = u"academic-holiday"_s;
  c.href = u"/setup/academic-year#holiday"_s;
  c.title = u"Holiday"_s;
  c.addLabel = u"Add Holiday"_s;
  RecordField name;
  name.key = u"name"_s;
  name.label = u"Holiday Name"_s;
  name.required = true;
  name.hint = u"e.g. Diwali Break"_s;
  RecordField type;
  type.key = u"type"_s;
  type.label = u"Type"_s;
  type.type = u"select"_s;
  type.options = {u"National Holiday"_s, u"School Holiday"_s, u"Exam Break"_s};
  // Preselects one of the options above, so a change to that option's text belongs here too.
  type.initial = Json("National Holiday");
  // No field type is set, and a range such as the one in the hint travels as a single value under
  // "date".
  RecordField date;
  date.key = u"date"_s;
  date.label = u"Date / Range"_s;
  date.required = true;
  date.hint = u"e.g. 20 Oct 2025 – 24 Oct 2025"_s;
  c.fields = {name, type, date};
  return c;
}

// redraw() writes to count_ and list_, so both must be built before the call that ends this
// constructor.
HolidaysScreen::HolidaysScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"holidaysScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Configure Holidays"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  QVBoxLayout *col = pageColumn(page, 10);
  auto *top = new QHBoxLayout;
  count_ = textLine({}, page);
  count_->setObjectName(u"holidayCount"_s);
  top->addWidget(count_, 1);
  auto *add = kitButton(u"addHoliday"_s, u"Add Holiday"_s, u"filled"_s, u"plus"_s, page);
  connect(add, &QPushButton::clicked, this, [this] { this->add(); });
  top->addWidget(add, 0, Qt::AlignTop);
  col->addLayout(top);
  list_ = addListBox(col, 0);
  setContent(readableScroll(page, 960));
  redraw();
}

QCoro::Task<Json> HolidaysScreen::fetch() {
  ApiClient *base = sessionClient(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  // The first load uses the session client as it is, later ones its fresh() variant, which
  // includes the reload after a write. The flag is set before the wait, so a retry after a failed
  // first load goes through fresh() as well.
  ApiClient &client = loadedOnce_ ? base->fresh() : *base;
  loadedOnce_ = true;
  co_return Json(co_await finance::moduleRows(client, u"academic-holiday"_s));
}

// Replaces the whole vector, which ends the life of references into the old one. The get() throws
// if the payload is not an array.
void HolidaysScreen::present(const Json &data) {
  holidays_ = ayHolidays(data.get<std::vector<Json>>());
  redraw();
}

void HolidaysScreen::redraw() {
  count_->setText(QString::number(holidays_.size()) + u" holidays & exam breaks in this academic year."_s);
  clearBox(list_);
  auto *box = list_->layout();
  if (holidays_.empty()) {
    auto *note = new Note(u"No holidays yet. Add your first one."_s);
    note->setObjectName(u"noHolidays"_s);
    box->addWidget(note);
    return;
  }
  for (const AyHoliday &h : holidays_) {
    // The handlers copy h: the loop reference points into holidays_, which a later present()
    // replaces.
    auto *tile = new TapFrame([this, h] { edit(h); });
    tile->setObjectName(u"holidayTile"_s);
    tile->setAccessibleName(h.name());
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(12, 10, 8, 10);
    auto *icon = new QLabel;
    icon->setPixmap(kvKeyPixmap(u"holiday"_s, kvColor(Kv::brand), 22));
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->addWidget(textLine(h.name(), tile, Kv::ink, 14, 700));
    // Empty parts are left out before joining, so the separator appears just between two values:
    // "20 Oct 2025 · Exam Break" with both, "Exam Break" without a date.
    QStringList second;
    if (!h.date().isEmpty()) second << h.date();
    if (!h.type().isEmpty()) second << h.type();
    auto *sub = textLine(second.join(u" · "_s), tile, Kv::muted, 12);
    sub->setObjectName(u"holidayLine"_s);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    auto *editButton = new QToolButton(tile);
    editButton->setObjectName(u"editHoliday"_s);
    editButton->setIcon(kvKeyIcon(u"file-text"_s, kvColor(Kv::brand)));
    editButton->setToolTip(u"Edit holiday"_s);
    editButton->setAccessibleName(u"Edit holiday "_s + h.name());
    editButton->setAutoRaise(true);
    connect(editButton, &QToolButton::clicked, this, [this, h] { edit(h); });
    line->addWidget(editButton);
    auto *del = new QToolButton(tile);
    del->setObjectName(u"deleteHoliday"_s);
    del->setIcon(kvKeyIcon(u"trash"_s, kvColor(Kv::danger)));
    del->setToolTip(u"Delete holiday"_s);
    del->setAccessibleName(u"Delete holiday "_s + h.name());
    del->setAutoRaise(true);
    connect(del, &QToolButton::clicked, this, [this, h] { remove(h); });
    line->addWidget(del);
    box->addWidget(new KvTile(tile));
  }
}

// Shared tail of add(), edit() and remove(). Both parameters are taken by value so that they live
// in the coroutine frame across the waits. Without a session client it ends silently; on failure
// it shows the error and leaves the cache and the list as they were.
QCoro::Task<void> HolidaysScreen::write(std::function<QCoro::Task<Json>(ApiClient &)> request, QString success) {
  ApiClient *client = sessionClient(this);
  if (!client) co_return;
  QPointer self(this);
  try {
    co_await request(once(this, *client));
  } catch (const std::exception &e) {
    if (self) showSnack(self, setup::failureText(e));
    co_return;
  }
  // Comes before the check of self on purpose of order: the server's data has changed even if the
  // screen is gone, so the cached rows must be dropped either way, and before reload() reads them
  // again.
  Swr::invalidate(kPath);
  if (!self) co_return;
  showSnack(self, success);
  co_await self->reload();
}

// A dismissed form yields no values and nothing is sent. The body is built before write() and
// copied into the lambda, so the request does not depend on this screen's state.
QCoro::Task<void> HolidaysScreen::add() {
  QPointer self(this);
  const auto values = co_await records::RecordFormSheet::ask(this, holidayForm(), std::nullopt);
  if (!self || !values) co_return;
  const Json body{{"data", ayHolidayCreate(*values)}};
  std::function<QCoro::Task<Json>(ApiClient &)> call = [body](ApiClient &c) { return c.post(kPath, body); };
  const QString note = u"Holiday added"_s;
  co_await write(std::move(call), note);
}

// Takes the holiday by value because the sheet may stay open while a reload destroys the tile
// whose handler supplied it. The form starts from the record's data, and the update is built from
// the old holiday and the new values together.
QCoro::Task<void> HolidaysScreen::edit(AyHoliday holiday) {
  QPointer self(this);
  const auto values = co_await records::RecordFormSheet::ask(this, holidayForm(), holiday.data);
  if (!self || !values) co_return;
  const Json body{{"data", ayHolidayUpdate(holiday, *values)}};
  // The id is encoded because it has to stay one path segment.
  const QString path = kPath + u"/"_s + encodeComponent(holiday.id);
  std::function<QCoro::Task<Json>(ApiClient &)> call = [path, body](ApiClient &c) { return c.patch(path, body); };
  const QString note = u"Holiday updated"_s;
  co_await write(std::move(call), note);
}

// Nothing is sent unless the user confirms. The holiday is a copy for the same reason as in
// edit(), since its id is needed after the dialog closes.
QCoro::Task<void> HolidaysScreen::remove(AyHoliday holiday) {
  QPointer self(this);
  const ConfirmArgs ask{u"Delete holiday"_s, u"Delete "_s + holiday.name() + u" from the calendar?"_s,
                        u"Delete"_s, true};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  const QString path = kPath + u"/"_s + encodeComponent(holiday.id);
  std::function<QCoro::Task<Json>(ApiClient &)> call = [path](ApiClient &c) { return c.del(path); };
  const QString note = u"Holiday removed"_s;
  co_await write(std::move(call), note);
}

} // namespace kavrel::setup
