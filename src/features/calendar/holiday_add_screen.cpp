/*
 * Shows the school's holidays as rows and lets the user add, edit or delete one. Data loads
 * through fetch, which sorts the reply, and then present, which rebuilds the rows. Tapping a row
 * opens an action sheet leading to openForm or remove, and both reload the list after a successful
 * write. HolidayForm keeps its dates as text, with an empty end standing for the same day, and
 * reports success through its message. Code that touches a widget after an await checks a QPointer
 * first, as the widget may have been destroyed meanwhile.
 */
#include "features/calendar/holiday_add_screen.h"

#include "core/academic/json_read.h"
#include "core/api/ops_api.h"
#include "core/api/erp_api.h"
#include "core/forms/form_problem.h"
#include "core/net/api_error.h"
#include "core/values/clock.h"
#include "features/calendar/calendar_items.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pick.h"
#include "features/common/floating_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/save_failure.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::calendar {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {

QString formTitle(const std::optional<Json> &holiday) {
  return holiday ? u"Edit \u201C"_s + textAt(*holiday, "name") + u"\u201D"_s : u"Add a Holiday"_s;
}

QString subtitleOf(const Json &h) {
  // Without an end the start is shown twice, as in "26 Jan 2025 – 26 Jan 2025", followed by the
  // type and description when they are present.
  const Json end = h.contains("end_date") && !textAt(h, "end_date").isEmpty() ? h["end_date"] : h.value("date", Json());
  QString out = holidayDateText(h.value("date", Json())) + u" \u2013 "_s + holidayDateText(end);
  if (const QString type = textAt(h, "type"); !type.isEmpty()) out += u" \u00B7 "_s + type;
  if (const QString desc = textAt(h, "description"); !desc.isEmpty()) out += u" \u00B7 "_s + desc;
  return out;
}

} // namespace

// ---- the form ----

HolidayForm::HolidayForm(std::optional<Json> holiday, QWidget *parent)
    : FormSheet(formTitle(holiday), holiday ? u"Save Changes"_s : u"Add Holiday"_s, parent), holiday_(std::move(holiday)) {
  // The base class is initialised before holiday_, so the title and button text are read from the
  // argument before it is moved away.
  setObjectName(u"holidayForm"_s);
  setFailureInSheet(true);
  const Json h = holiday_.value_or(Json::object());
  date_ = textAt(h, "date");
  const QString end = textAt(h, "end_date");
  // An end equal to the start is held as empty, so the field reads "Same day" and the clear button
  // stays hidden; holidayBody puts the start date back in when saving.
  end_ = end == date_ ? QString() : end;
  // This keeps type_ within holidayTypes, so the indexOf below cannot give -1.
  type_ = holidayTypes.contains(textAt(h, "type")) ? textAt(h, "type") : holidayTypes.front();

  name_ = addTextField(u"holidayName"_s, u"Holiday Name *"_s, textAt(h, "name"));
  name_->setPlaceholderText(u"e.g. Diwali"_s);

  auto *dates = new QWidget;
  auto *line = new QHBoxLayout(dates);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  QPointer<HolidayForm> self(this);
  // pick is a coroutine that starts at once and carries on after the handler returns, so its task
  // can be discarded.
  startField_ = new PlatformTapField({}, [self] { if (self) (void)self->pick(false); }, KvIcon::dropDown);
  startField_->setObjectName(u"holidayStart"_s);
  endField_ = new PlatformTapField({}, [self] { if (self) (void)self->pick(true); }, KvIcon::dropDown);
  endField_->setObjectName(u"holidayEnd"_s);
  for (PlatformTapField *f : {startField_, endField_}) f->setMinimumWidth(120);
  line->addWidget(new FieldLabel(u"Start Date *"_s, startField_), 1);
  line->addWidget(new FieldLabel(u"End Date"_s, endField_), 1);
  addWidget(dates);
  clearEnd_ = new QPushButton(u"Clear end date"_s);
  clearEnd_->setObjectName(u"holidayClearEnd"_s);
  clearEnd_->setProperty("kind", u"text"_s);
  connect(clearEnd_, &QPushButton::clicked, this, [this] { clearEnd(); });
  auto *clearRow = new QWidget;
  auto *clearLine = new QHBoxLayout(clearRow);
  clearLine->setContentsMargins(0, 0, 0, 0);
  clearLine->addStretch(1);
  clearLine->addWidget(clearEnd_);
  addWidget(clearRow);

  const int selected = int(holidayTypes.indexOf(type_));
  auto *typeSelect = new PlatformSelect(type_, holidayTypes, selected, [this](int i) {
    if (i >= 0 && i < holidayTypes.size()) chooseType(holidayTypes[i]);
  });
  typeSelect->setObjectName(u"holidayType"_s);
  addWidget(new FieldLabel(u"Type"_s, typeSelect));

  desc_ = addTextField(u"holidayDescription"_s, u"Description"_s, textAt(h, "description"));
  desc_->setPlaceholderText(u"Optional note"_s);
  // Must come after both date fields and the clear button exist, since it writes to all three.
  redrawDates();
}

// Brings the captions, accessible names and clear button in line with date_ and end_; call it
// after changing either.
void HolidayForm::redrawDates() {
  startField_->setText(date_.isEmpty() ? u"Pick a date"_s : date_);
  startField_->setAccessibleName(u"Start Date, "_s + startField_->text());
  endField_->setText(end_.isEmpty() ? u"Same day"_s : end_);
  endField_->setAccessibleName(u"End Date, "_s + endField_->text());
  clearEnd_->setVisible(!end_.isEmpty());
}

void HolidayForm::clearEnd() {
  end_.clear();
  redrawDates();
}

void HolidayForm::chooseType(const QString &type) {
  if (!holidayTypes.contains(type)) return;
  type_ = type;
  // the select shows what it was built with: rebuild its caption from the choice
  if (auto *select = findChild<PlatformSelect *>(u"holidayType"_s)) {
    // The new select gets the same callback and object name, so the next choice arrives here again
    // and findChild can still find it.
    auto *next = new PlatformSelect(type_, holidayTypes, int(holidayTypes.indexOf(type_)), [this](int i) {
      if (i >= 0 && i < holidayTypes.size()) chooseType(holidayTypes[i]);
    });
    next->setObjectName(u"holidayType"_s);
    if (auto *label = qobject_cast<FieldLabel *>(select->parentWidget())) {
      if (QLayout *l = label->layout()) {
        // replaceWidget hands back the old layout item, which the caller has to delete; the widget
        // itself is not freed by that.
        delete l->replaceWidget(select, next);
        select->hide();
        // This may be running inside the old select's own callback, so deleting it outright would
        // destroy an object still in use.
        select->deleteLater();
        next->setAccessibleName(u"Type"_s);
      }
    }
  }
}

QCoro::Task<void> HolidayForm::pick(bool endDate) {
  QPointer<HolidayForm> self(this);
  // The picker opens on the date being changed. An end not yet chosen starts from the start date,
  // and an empty or unreadable date from today.
  const QString from = endDate && !end_.isEmpty() ? end_ : date_;
  const QDate initial = parseIsoDate(from).value_or(Clock::today());
  const DatePickArgs args = dateArgs(initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
  const std::optional<QDate> day = co_await pickDate(this, args);
  // Dismissing the picker leaves both dates as they were.
  if (!self || !day) co_return;
  (endDate ? end_ : date_) = dayKey(*day);
  // A problem shown earlier may concern the old dates, so it is hidden until the next check.
  if (problemLabel()) problemLabel()->hide();
  redrawDates();
}

std::optional<QString> HolidayForm::firstProblem(const Json &) const {
  // Takes the values from the form's own members and name field; the Json argument is not used.
  return holidayFormProblem(date_, end_, name_->text());
}

QCoro::Task<void> HolidayForm::submit(Json) {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw FormProblem(u"Couldn't save the holiday."_s);
  QPointer<HolidayForm> self(this);
  const QString label = submitButton()->text();
  submitButton()->setText(u"Saving…"_s);
  // The body is built before the first await, so it holds the values as they stood when saving
  // began.
  const Json body = holidayBody(date_, desc_->text(), end_, name_->text(), type_);
  OpsApi ops(sheetWrites(*client));
  // The exception is kept and rethrown further down, so that the button gets its label back on
  // failure too. An ApiError passes on unchanged, while anything else becomes the general
  // sentence.
  std::exception_ptr failure;
  try {
    if (holiday_) co_await ops.updateHoliday(textAt(*holiday_, "id"), body);
    else co_await ops.createHoliday(body);
  } catch (const ApiError &) {
    failure = std::current_exception();
  } catch (...) {
    failure = std::make_exception_ptr(FormProblem(u"Couldn't save the holiday."_s));
  }
  if (!self) co_return;
  submitButton()->setText(label);
  if (failure) std::rethrow_exception(failure);
  // Reached only on success. openForm takes an empty message to mean that nothing was saved.
  message_ = holiday_ ? u"Holiday updated ✓"_s : u"Holiday added ✓"_s;
}

// ---- the list ----

HolidayAddScreen::HolidayAddScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"holidayAddScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Add Event & Holiday"_s, .actions = {refreshButton()}}, this));
  setFailureSentence(u"Couldn't load the holiday list."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  auto *top = new QWidget;
  auto *topBox = new QVBoxLayout(top);
  topBox->setContentsMargins(16, 12, 16, 0);
  topBox->setSpacing(8);
  topBox->addWidget(plainLine(u"Days the school is closed. Everything here shows on the Holiday Calendar and the Planner."_s, top,
                              Kv::muted, 13));
  topBox->addWidget(new PlatformSection(u"All Holidays"_s));
  auto *page = new QWidget;
  list_ = new QVBoxLayout(page);
  list_->setContentsMargins(16, 4, 16, 88);
  list_->setSpacing(6);
  setContent(listPageContent(this, top, page, 880));
  QPushButton *add = addFloatingButton(this, u"plus"_s, u"Add"_s, u"addHoliday"_s);
  connect(add, &QPushButton::clicked, this, [this] { (void)openForm(std::nullopt); });
}

QCoro::Task<Json> HolidayAddScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw ApiError(0, u"Not signed in."_s);
  ErpApi erp(freshRead() ? client->fresh() : *client);
  std::vector<Json> rows = co_await erp.holidays();
  Json out = Json::array();
  // Sorting happens here, so present can show the rows in the order they arrive.
  for (Json &h : sortedHolidays(std::move(rows))) out.push_back(std::move(h));
  co_return out;
}

void HolidayAddScreen::present(const Json &data) {
  // Entries that are not objects are dropped, and data that is not an array ends up as the empty
  // list message.
  holidays_.clear();
  if (data.is_array())
    for (const Json &h : data)
      if (h.is_object()) holidays_.push_back(h);
  clearLayout(list_);
  if (holidays_.empty()) {
    showEmpty({.text = u"No holidays yet."_s, .icon = KvIcon::layers});
    return;
  }
  for (const Json &h : holidays_) {
    const QString name = textAt(h, "name");
    // The handler captures its own copy of the holiday, so it does not depend on holidays_, which
    // the next load clears.
    auto *row = new PlatformRow({.title = name, .subtitle = subtitleOf(h), .onTap = [this, h] { (void)actions(h); },
                                 .leading = new PlatformIconBox(u"calendar"_s, 36)});
    row->setObjectName(u"holidayRow"_s);
    row->setAccessibleName(name + u", "_s + subtitleOf(h));
    list_->addWidget(row);
  }
  list_->addStretch(1);
}

// The holiday is passed by value because a coroutine outlives the call that started it; a
// reference could dangle after the first suspension.
QCoro::Task<void> HolidayAddScreen::actions(Json holiday) {
  QPointer<HolidayAddScreen> self(this);
  QList<PlatformAction> list{
      {.icon = KvIcon::document, .label = u"Edit holiday"_s, .onTap = [self, holiday] {
         if (self) (void)self->openForm(holiday);
       }},
      {.danger = true, .icon = KvIcon::trash, .label = u"Delete holiday"_s, .onTap = [self, holiday] {
         if (self) (void)self->remove(holiday);
       }}};
  co_await showPlatformActions(this, list, textAt(holiday, "name"));
}

QCoro::Task<void> HolidayAddScreen::openForm(std::optional<Json> holiday) {
  QPointer<HolidayAddScreen> self(this);
  // With no holiday the form opens blank for adding; with one it edits that entry.
  QPointer<HolidayForm> sheet = new HolidayForm(std::move(holiday), this);
  co_await openAndWait(sheet);
  if (!self || !sheet) co_return;
  // Read the result and message before deleteLater. A cancelled form gives an empty message, which
  // ends here without a snack or a reload.
  const QString message = sheet->result() == QDialog::Accepted ? sheet->message() : QString();
  sheet->deleteLater();
  if (message.isEmpty()) co_return;
  showSnack(this, message);
  co_await reload();
}

QCoro::Task<void> HolidayAddScreen::remove(Json holiday) {
  QPointer<HolidayAddScreen> self(this);
  const ConfirmArgs ask{.title = u"Delete this holiday?"_s,
                        .text = u"\u201C"_s + textAt(holiday, "name") +
                                u"\u201D will be removed from the calendar and the school will count those days as working days again."_s,
                        .confirm = u"Delete"_s,
                        .danger = true};
  const bool sure = co_await confirmDialog(this, ask);
  if (!self || !sure) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  // A co_await is not allowed inside a catch block, and this screen may be gone by then, so the
  // failure is kept as text and shown after the check below.
  std::optional<QString> failure;
  try {
    OpsApi ops(once(this, *client));
    co_await ops.deleteHoliday(textAt(holiday, "id"));
  } catch (...) {
    failure = failureMessage(std::current_exception());
  }
  if (!self) co_return;
  // A failed delete leaves the list as it is; the reload happens only once the server has accepted
  // the change.
  if (failure) {
    showSnack(this, *failure);
    co_return;
  }
  showSnack(this, u"Holiday deleted ✓"_s);
  co_await reload();
}

} // namespace kavrel::calendar
