/*
 * Gives the college screens their common ground: tolerant reading of server JSON, display texts,
 * request helpers, small widgets and the CollegeScreen frame. A screen reads through reader with
 * readOr or readRows, takes the reply apart with at, mapOf and rowsOf, and fills the layouts the
 * frame provides. Writes go through sendWrite or, from a sheet, saveSheetRow. BatchSemesterPicker
 * reads its batches when first shown, chooses one, reports it and then emits settled; a load that
 * depends on the choice waits for that through batchesSettled.
 */
#include "features/college/college_kit.h"

#include "core/finance/money_text.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/kv_rules.h"
#include "core/values/month_names.h"
#include "features/common/date_pick.h"
#include "features/common/flow_layout.h"
#include "features/common/form_sheet.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/once_writes.h"
#include "features/common/snack.h"
#include "features/common/bottom_sheet.h"
#include "platform/dialog_wait.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "core/values/field_read.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <QCoroSignal>
#include <cmath>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

// The result refers into row or to one shared null, so nested lookups need no checks on the way.
// Keep row alive as long as the reference is used: binding the result of a lookup in a temporary
// leaves it dangling.
const Json &at(const Json &row, const char *key) {
  static const Json none;
  if (!row.is_object()) return none;
  auto it = row.find(key);
  return it == row.end() ? none : *it;
}

Json mapOf(const Json &v) { return v.is_object() ? v : Json::object(); }

std::vector<Json> rowsOf(const Json &v) { return objectsIn(v); }

// Hexadecimal is tried first: "0x1F" gives 31 and "-0x10" gives -16. Other texts go to readNumber.
std::optional<double> numberFromText(const QString &raw) {
  const QString text = raw.trimmed();
  // the service writes some codes and counts in hexadecimal ("0x1F")
  static const QRegularExpression hex(u"^([+-]?)0[xX]([0-9A-Fa-f]+)$"_s);
  if (const QRegularExpressionMatch m = hex.match(text); m.hasMatch()) {
    bool ok = false;
    const qulonglong n = m.captured(2).toULongLong(&ok, 16);
    // Digits beyond 64 bits leave ok false, and the text falls through to readNumber.
    if (ok) return m.captured(1) == u"-"_s ? -double(n) : double(n);
  }
  return readNumber(text);
}

// Null, unreadable text and a number that is not finite give 0. A caller that must tell a missing
// value from a real 0 has to test for null first, as plain and gpa do.
double numOf(const Json &v) {
  if (v.is_number()) {
    const double d = v.get<double>();
    return std::isfinite(d) ? d : 0;
  }
  if (v.is_null()) return 0;
  return numberFromText(v.is_string() ? qs(v.get<std::string>()) : textOf(v)).value_or(0);
}

qint64 intOf(const Json &v) { return wholeNumber(numOf(v)).value_or(0); }

// Null gives an empty text, so callers can test a missing key and an empty string with the same
// isEmpty.
QString str(const Json &v) {
  if (v.is_null()) return {};
  if (v.is_string()) return qs(v.get<std::string>());
  return textOf(v);
}

QString plain(const Json &v) {
  if (v.is_null()) return u"—"_s;
  const double n = numOf(v);
  // The comparison back to double lets only exact whole numbers print as integers: 4.0 becomes
  // "4", while 3.5 goes on to realText.
  if (const auto w = wholeNumber(n); w && double(*w) == n) return QString::number(*w);
  return realText(n);
}

// A null amount is formatted as 0, not shown as a dash.
QString money(const Json &v) { return inrExact(numOf(v)); }

QString gpa(const Json &v) { return v.is_null() ? u"—"_s : fixedText(numOf(v), 2); }

QString fmtDay(const Json &v) {
  const QDate day = utcDateOf(str(v));
  return day.isValid() ? dayMonthYear(day, false) : u"—"_s;
}

QString isoDay(const QDate &d) { return isoDate(d); }

QString regNo(const Json &student) {
  const QString uni = str(at(student, "university_reg_no"));
  return uni.isEmpty() ? str(at(student, "admission_no")) : uni;
}

// Unlike plain, null gives an empty text here instead of a dash.
QString bareNumber(const Json &v) { return v.is_null() ? QString() : plain(v); }

QCoro::Task<std::optional<Json>> readChoices(ApiClient &api, QString path) {
  ApiClient *client = &api;
  // The lambda coroutine reads client and path from its closure object, so that object must live
  // until the read ends. Holding it in a local of this frame ensures that across the await.
  std::function<QCoro::Task<Json>()> read = [client, path]() -> QCoro::Task<Json> { co_return co_await client->get(path); };
  co_return co_await tryLoad<Json>(read);
}

// Returns the reply or throws an ApiError, whatever type the request threw, so the screens have
// one kind of failure to show.
QCoro::Task<Json> readOr(ApiClient &api, QString path, QString fallback) {
  std::exception_ptr failure;
  Json reply;
  try {
    reply = co_await api.get(path);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return reply;
  // the service's status and details stay; a blank message gives way to the screen's sentence
  ApiError refused(0, failureMessage(failure, fallback));
  // Rethrown to learn its type: an ApiError hands on its status and details, anything else leaves
  // the status at 0.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError &e) {
    refused.status = e.status;
    refused.details = e.details;
  } catch (...) {
  }
  throw refused;
}

// Turns a failure into a value, so a caller can finish other reads first and decide later, through
// valueOr, whether this one matters.
QCoro::Task<ReadOutcome> attempt(ApiClient &api, QString path) {
  ReadOutcome out;
  try {
    out.value = co_await api.get(path);
  } catch (...) {
    out.failure = std::current_exception();
  }
  co_return out;
}

// The counterpart of attempt. The error thrown here has status 0 and no details from the first
// failure, so use readOr where a caller looks at the status.
Json valueOr(const ReadOutcome &outcome, const QString &fallback) {
  if (outcome.failure) throw ApiError(0, failureMessage(outcome.failure, fallback));
  return outcome.value;
}

QLabel *lede(const QString &text, QWidget *parent) {
  QLabel *l = plainLine(text, parent, Kv::muted, 12.5);
  l->setObjectName(u"lede"_s);
  return l;
}

QLabel *formError(QWidget *parent) {
  auto *l = plainLabel({}, parent);
  l->setObjectName(u"formError"_s);
  l->setWordWrap(true);
  l->setFont(kvFont(13));
  l->setStyleSheet(u"color:#E11D48;background:#FFF1F2;border-radius:8px;padding:8px 10px;"_s);
  l->hide();
  return l;
}

// An empty text hides the line, so clearing an error and showing one are the same call.
void setFormError(QLabel *line, const QString &text) {
  line->setText(text);
  line->setVisible(!text.isEmpty());
}

QWidget *studentHead(const Json &student, const QString &extra, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(1);
  const QString name = str(at(student, "name"));
  QLabel *top = plainLine(name, w, Kv::ink, 14, 700);
  top->setObjectName(u"studentName"_s);
  col->addWidget(top);
  QStringList parts;
  if (const QString r = regNo(student); !r.isEmpty()) parts << r;
  if (!extra.isEmpty()) parts << extra;
  QLabel *sub = plainLine(parts.join(u" · "_s), w, Kv::muted, 12);
  sub->setObjectName(u"studentSub"_s);
  col->addWidget(sub);
  // The spoken name joins the parts with commas instead of the dots on screen, and is the bare
  // name when there is neither a number nor an extra text.
  w->setAccessibleName(parts.isEmpty() ? name : QString(name + u", "_s + parts.join(u", "_s)));
  return w;
}

// --- Pill

KvChip *collegePill(const QString &label, Argb text, Argb fill, QWidget *parent) {
  // The order flips here: this function takes text before fill, KvToneColors takes fill before
  // text.
  auto *chip = new KvChip(label, KvToneColors{fill, text}, parent);
  chip->setObjectName(u"pill"_s);
  chip->setElided(true);
  return chip;
}

// --- Toggle

Toggle::Toggle(const QString &label, Argb color, const QString &tooltip, QWidget *parent)
    : QToolButton(parent), color_(color) {
  setText(label);
  setToolTip(plainToolTip(tooltip));
  setAccessibleName(tooltip);
  setCheckable(true);
  setMinimumSize(40, 40);
  setFont(kvFont(13, QFont::ExtraBold));
  setFocusPolicy(Qt::StrongFocus);
  restyle();
}

// A click toggles the checked state that Qt keeps but not selected_, which the colours follow. The
// owner has to call this after a click to bring the two together.
void Toggle::setSelected(bool on) {
  selected_ = on;
  setChecked(on);
  restyle();
}

void Toggle::restyle() {
  const QString c = kvColor(color_).name();
  setStyleSheet(selected_ ? u"QToolButton{background:%1;color:white;border:1px solid %1;border-radius:10px;}"_s.arg(c)
                          : u"QToolButton{background:white;color:#4B5A75;border:1px solid #E3EAF8;border-radius:10px;}"
                            u"QToolButton:focus{border:1px solid #0A55EB;}"_s);
}

// --- attendance

StatusLook attendanceStatus(const QString &status) {
  if (status == u"ok") return {u"Eligible"_s, opaque(0x047857), opaque(0xECFDF5)};
  if (status == u"condoned") return {u"Condoned"_s, opaque(0x0891B2), opaque(0xE0F2FE)};
  if (status == u"condonable") return {u"Short"_s, opaque(0xB45309), opaque(0xFFFBEB)};
  if (status == u"detained") return {u"Detained"_s, opaque(0xE11D48), opaque(0xFFF1F2)};
  if (status == u"exempt") return {u"Backlog"_s, opaque(0x6B7690), opaque(0xF5F8FF)};
  // Any other status lands here, an empty one included, so a status added on the server needs its
  // own line above or it reads as no classes.
  return {u"No classes yet"_s, opaque(0x6B7690), opaque(0xF5F8FF)};
}

// With percent 72 and status "condonable" the text is "72% · Short", or "72%" when compact.
// Without a percent the label stands alone, and compact shows a dash.
QString attendanceBadgeText(const Json &summary, bool compact) {
  if (!summary.is_object()) return u"—"_s;
  const StatusLook look = attendanceStatus(str(at(summary, "status")));
  const Json &percent = at(summary, "percent");
  if (!percent.is_null()) return plain(percent) + u"%"_s + (compact ? QString() : QString(u" · "_s + look.label));
  return compact ? u"—"_s : look.label;
}

// A summary that is no object gives a plain dash without tooltip. Both forms carry the same object
// name, so a lookup must not expect a pill.
QWidget *attendanceBadge(const Json &summary, bool compact, QWidget *parent) {
  if (!summary.is_object()) {
    QLabel *dash = plainLine(u"—"_s, parent, Kv::muted, 12);
    dash->setObjectName(u"attendanceBadge"_s);
    return dash;
  }
  const StatusLook look = attendanceStatus(str(at(summary, "status")));
  auto *pill = collegePill(attendanceBadgeText(summary, compact), look.text, look.fill, parent);
  pill->setObjectName(u"attendanceBadge"_s);
  QString tip = plain(at(summary, "attended")) + u" of "_s + plain(at(summary, "held")) + u" hours"_s;
  if (const QString why = str(at(summary, "condoned_reason")); !why.isEmpty()) tip += u" · condoned: "_s + why;
  pill->setToolTip(plainToolTip(tip));
  return pill;
}

// --- day box

DateControl *dayBox(const QString &label, const QString &value, std::function<void(QString)> changed, std::optional<QDate> latest,
                    bool clearable, QWidget *parent) {
  auto *box = new DateControl({.label = label,
                               .caption = DateCaption::line,
                               .last = latest.value_or(QDate(2100, 1, 1)),
                               .clearable = clearable,
                               .heading = label,
                               .onIsoChanged = std::move(changed),
                               .faceName = u"dateBox"_s},
                              parent);
  // Goes through setBoxDay so that the first value and later ones are parsed and captioned in the
  // same way.
  setBoxDay(box, value);
  return box;
}

// An empty value clears the caption, while a text that is no valid date is captioned with a dash,
// so the two remain distinguishable.
void setBoxDay(DateControl *box, const QString &value) {
  box->setValue(utcDateOf(value), value.isEmpty() ? QString() : fmtDay(Json(ss(value))));
}

// --- BatchSemesterPicker

BatchSemesterPicker::BatchSemesterPicker(Changed changed, QWidget *parent) : QWidget(parent), changed_(std::move(changed)) {
  setObjectName(u"batchSemesterPicker"_s);
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(8);
  redraw();
}

void BatchSemesterPicker::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Without this flag, showing the picker again would repeat the read, and takeBatches would
  // replace the user's choice with the first batch.
  if (started_) return;
  started_ = true;
  // The task is dropped on purpose: a QCoro task starts at once and runs on without an owner. That
  // is why load checks a QPointer before it touches the picker.
  load();
}

QCoro::Task<void> BatchSemesterPicker::load() {
  QPointer<BatchSemesterPicker> self(this);
  ApiClient *api = sessionClientOf(this);
  std::optional<Json> reply;
  if (api) reply = co_await readChoices(*api, u"/api/erp/college/batches"_s);
  if (!self) co_return;
  // Also reached without a client or after a failed read, so that settled is emitted and waiting
  // loads go on.
  takeBatches(reply);
}

// The order matters. loading_ falls first, so the redraw shows the right hint and batchesRead
// stops waiting; then the first batch is chosen and reported; settled comes last, so whoever waits
// finds the choice made. With no batches the changed callback is not called.
void BatchSemesterPicker::takeBatches(const std::optional<Json> &reply) {
  batches_ = reply ? rowsOf(*reply) : std::vector<Json>{};
  loading_ = false;
  if (!batches_.empty()) chooseBatch(str(at(batches_.front(), "id")));
  else redraw();
  Q_EMIT settled();
}

// Static and given a pointer, because the picker may be deleted during the wait. The result is
// false when it is gone, and the caller must not use it then.
QCoro::Task<bool> BatchSemesterPicker::settledFor(BatchSemesterPicker *picker) {
  QPointer<BatchSemesterPicker> alive(picker);
  if (alive && alive->loading()) co_await alive->batchesRead();
  co_return !alive.isNull();
}

QCoro::Task<void> BatchSemesterPicker::batchesRead() {
  // settled is emitted when a load ends, so waiting for it after that would leave the caller
  // hanging.
  if (!loading_) co_return;
  co_await qCoro(this, &BatchSemesterPicker::settled);
}

// Returns a copy, which stays valid when batches_ is replaced, or null when no row has the chosen
// id.
Json BatchSemesterPicker::chosenRow() const {
  for (const Json &b : batches_)
    if (str(at(b, "id")) == batchId_) return b;
  return Json();
}

// A change of batch moves the semester to that batch's current one and drops a semester picked by
// hand. An id that matches no row leaves no semester and reports a null row.
void BatchSemesterPicker::chooseBatch(const QString &id) {
  batchId_ = id;
  const Json row = chosenRow();
  semester_ = row.is_null() ? std::nullopt : std::optional<int>(int(intOf(at(row, "current_semester"))));
  redraw();
  if (changed_) changed_(batchId_, semester_, row);
}

void BatchSemesterPicker::chooseSemester(std::optional<int> semester) {
  semester_ = semester;
  redraw();
  // The batch and its row are sent again, so the callback gets the full choice whichever picker
  // changed.
  if (changed_) changed_(batchId_, semester_, chosenRow());
}

std::vector<Choice> batchChoices(const std::vector<Json> &batches) {
  std::vector<Choice> out;
  for (const Json &b : batches) out.push_back({str(at(b, "id")), str(at(b, "name")) + u" · "_s + str(at(b, "programme"))});
  return out;
}

std::vector<Choice> semesterChoices(qint64 count) {
  // The clamp keeps a negative or absurd count from the server from building a useless list. A
  // count of 3 gives "Semester 1", "Semester 2" and "Semester 3 (current)"; 0 gives no choices.
  const qint64 n = std::clamp<qint64>(count, 0, 40);
  std::vector<Choice> out;
  for (qint64 k = 1; k <= n; ++k)
    out.push_back({QString::number(k), u"Semester "_s + QString::number(k) + (k == n ? u" (current)"_s : QString())});
  return out;
}

// Builds both pickers anew from the members, so batch_ and sem_ change with each call and a
// pointer to an earlier picker must not be kept.
void BatchSemesterPicker::redraw() {
  clearLayout(box_);
  const std::vector<Choice> batches = batchChoices(batches_);
  QPointer<BatchSemesterPicker> self(this);
  batch_ = new KvPicker({.label = u"Batch"_s,
                         .value = batchId_.isEmpty() ? std::nullopt : std::optional<QString>(batchId_),
                         .choices = batches,
                         .onChanged = [self](QString id) {
                           // redrawn after the picker's own signal has returned
                           if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseBatch(id); }, Qt::QueuedConnection);
                         },
                         .emptyHint = loading_ ? u"Loading…"_s : u"No batches yet"_s},
                        this);
  batch_->setObjectName(u"batchPicker"_s);
  box_->addWidget(batch_);
  // With no batch chosen the row is null, the count reads as 0 and the semester picker is drawn
  // disabled.
  const std::vector<Choice> sems = semesterChoices(intOf(at(chosenRow(), "current_semester")));
  const bool any = !sems.empty();
  sem_ = new KvPicker({.label = u"Semester"_s,
                       .value = semester_ ? std::optional<QString>(QString::number(*semester_)) : std::nullopt,
                       .choices = sems,
                       .onChanged = [self](QString id) {
                         bool ok = false;
                         const int k = id.toInt(&ok);
                         const std::optional<int> sem = ok ? std::optional<int>(k) : std::nullopt;
                         // Queued like the batch choice: chooseSemester redraws, which clears away
                         // the picker whose callback is still running.
                         if (self) QMetaObject::invokeMethod(self, [self, sem] { if (self) self->chooseSemester(sem); }, Qt::QueuedConnection);
                       },
                       .enabled = any},
                      this);
  sem_->setObjectName(u"semesterPicker"_s);
  box_->addWidget(sem_);
}

// --- CollegeScreen

CollegeScreen::CollegeScreen(const QString &title, QWidget *parent) : LoadingScreen(parent) {
  setRetry(u"Try again"_s);
  refreshButton()->show();
  auto *actionBox = new QWidget(this);
  actions_ = new QHBoxLayout(actionBox);
  actions_->setContentsMargins(0, 0, 0, 0);
  actions_->addWidget(refreshButton());
  setHeader(new KvAppBar({.title = title, .actions = {actionBox}}, this));

  // The choices sit in a widget apart from the page, so a screen can clear body() on every load
  // and keep its pickers and their state.
  auto *band = new QWidget;
  choices_ = new QVBoxLayout(band);
  choices_->setContentsMargins(16, 8, 16, 0);
  choices_->setSpacing(8);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 4, 16, 16);
  // A layout inside the page's own: clearing it leaves the stretch below in place, which holds
  // short content at the top.
  body_ = new QVBoxLayout;
  body_->setSpacing(10);
  col->addLayout(body_);
  col->addStretch(1);
  auto *bar = new QWidget;
  bar->setObjectName(u"bottomBar"_s);
  bottom_ = new QHBoxLayout(bar);
  bottom_->setContentsMargins(16, 8, 16, 12);
  bottom_->setSpacing(10);
  setContent(listPageContent(this, band, page, 960, readableBand(bar, 960)));
}

// Inserting at the front keeps the refresh button last; of several added actions, the latest
// stands first.
void CollegeScreen::addAction(QWidget *action) { actions_->insertWidget(0, action); }

ApiClient *CollegeScreen::client() const { return sessionClientOf(this); }

// Uses the client's fresh() side while the screen is in a fresh read. Null means there is no
// session client, and callers must test for it.
ApiClient *CollegeScreen::reader() {
  ApiClient *c = client();
  if (!c) return nullptr;
  return freshRead() ? &c->fresh() : c;
}

// An empty result means no client, a failure already shown to the user, or a screen that is gone.
// The caller therefore checks its own QPointer before using members. The arguments are values
// because they must outlast the await.
QCoro::Task<std::optional<Json>> CollegeScreen::sendWrite(QByteArray method, QString path, Json body, QString fallback) {
  ApiClient *api = client();
  if (!api) co_return std::nullopt;
  ApiClient &writes = once(this, *api);
  QPointer<CollegeScreen> self(this);
  std::exception_ptr failure;
  Json reply;
  try {
    if (method == "PUT") reply = co_await writes.put(path, body);
    else if (method == "DELETE") reply = co_await writes.del(path);
    else if (method == "PATCH") reply = co_await writes.patch(path, body);
    else reply = co_await writes.post(path, body);
  } catch (...) {
    failure = std::current_exception();
  }
  // Comes before the failure is handled, since showSnack needs a living screen.
  if (!self) co_return std::nullopt;
  if (failure) {
    showSnack(this, failureMessage(failure, fallback));
    co_return std::nullopt;
  }
  co_return reply;
}

// Opens the sheet, waits for it to close, then shows its value as a message and reloads. A dialog
// that is no BottomSheet is neither opened nor deleted here.
QCoro::Task<void> CollegeScreen::runSheet(QDialog *dialog) {
  QPointer<BottomSheet> sheet = qobject_cast<BottomSheet *>(dialog);
  if (!sheet) co_return;
  QPointer<CollegeScreen> self(this);
  co_await openAndWait(sheet);
  if (!self || !sheet) co_return;
  // Read before the sheet is given up for deletion. No value means there is no message and no
  // reload.
  const auto value = sheet->value();
  sheet->deleteLater();
  if (!value) co_return;
  showSnack(this, value->toString());
  co_await reload();
}

QCoro::Task<bool> CollegeScreen::batchesSettled(BatchSemesterPicker *picker, std::function<bool()> current) {
  // Taken before the wait, so it speaks for the load that asked. Taken afterwards, it could
  // describe a newer load and let the older one continue.
  if (!current) current = loadIsCurrent();
  const bool settled = co_await BatchSemesterPicker::settledFor(picker);
  // The picker is tested first; when it is gone, current is not called.
  co_return settled && current();
}

// Pass below to get the card's column and add more widgets under the picker; null is allowed when
// nothing follows.
BatchSemesterPicker *CollegeScreen::addPickerCard(BatchSemesterPicker::Changed changed, QVBoxLayout **below) {
  QVBoxLayout *box = nullptr;
  QWidget *c = card({}, &box);
  auto *picker = new BatchSemesterPicker(std::move(changed));
  box->addWidget(picker);
  if (below) *below = box;
  choices()->addWidget(c);
  return picker;
}

// Gives an array in either case: without a client it is empty, while a failed read throws through
// readOr.
QCoro::Task<Json> CollegeScreen::readRows(QString path, QString fallback) {
  ApiClient *api = reader();
  if (!api) co_return Json::array();
  co_return Json(rowsOf(co_await readOr(*api, path, fallback)));
}

QPushButton *CollegeScreen::bottomAction(const QString &icon, const QString &label, const QString &name, std::function<void()> run) {
  QPushButton *b = filledButton(label, name);
  if (!icon.isEmpty()) b->setIcon(kvKeyIcon(icon, kvColor(Kv::white)));
  if (run) connect(b, &QPushButton::clicked, this, run);
  else b->setEnabled(false);
  bottom()->addWidget(b);
  return b;
}

QToolButton *CollegeScreen::addExportAction(const QString &name, const QString &tooltip, std::function<void()> run) {
  auto *b = new QToolButton(this);
  b->setObjectName(name);
  b->setIcon(kvKeyIcon(u"grid"_s, kvColor(Kv::ink)));
  b->setToolTip(tooltip);
  b->setAccessibleName(tooltip);
  b->setAutoRaise(true);
  // Starts hidden; the screen shows it once there is something to export.
  b->hide();
  // run must hold a function: calling an empty std::function throws, and unlike bottomAction there
  // is no test for it.
  connect(b, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
  addAction(b);
  return b;
}

QCoro::Task<std::vector<Json>> semesterCourses(ApiClient &api, QString programmeId, int semester) {
  const QString path = u"/api/erp/college/courses?programme_id="_s + encodeComponent(programmeId) + u"&semester_no="_s + QString::number(semester);
  const std::optional<Json> reply = co_await readChoices(api, path);
  // A failed read gives the same empty list as a semester without courses, so callers cannot tell
  // them apart.
  co_return reply ? rowsOf(*reply) : std::vector<Json>{};
}

// The first text of each entry is the key stored as a mark. markCountsText compares with the same
// three words, so change both together.
const AttendanceMark kAttendanceMarks[3] = {{u"present", u"P", u"Present", opaque(0x047857)},
                                            {u"absent", u"A", u"Absent", opaque(0xE11D48)},
                                            {u"duty", u"D", u"Duty leave (counts as present)", opaque(0x0891B2)}};

QHBoxLayout *slotAndHours(int slot, int hours, std::function<void(int)> onSlot, std::function<void(int)> onHours) {
  const auto numberOf = [](const QString &text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // A text that is no number falls back to 1, the lowest choice in both pickers.
    return ok ? v : 1;
  };
  auto *pair = new QHBoxLayout;
  pair->setSpacing(8);
  std::vector<Choice> slots, hourChoices;
  for (int k = 1; k <= 6; ++k) slots.push_back({QString::number(k), QString::number(k)});
  for (int k = 1; k <= 4; ++k) hourChoices.push_back({QString::number(k), QString::number(k)});
  auto *slotPicker = new KvPicker({.label = u"Class of the day"_s,
                                   .value = QString::number(slot),
                                   .choices = slots,
                                   .onChanged = [numberOf, onSlot](QString v) { onSlot(numberOf(v)); }});
  slotPicker->setObjectName(u"slotPicker"_s);
  auto *hourPicker = new KvPicker({.label = u"Hours"_s,
                                   .value = QString::number(hours),
                                   .choices = hourChoices,
                                   .onChanged = [numberOf, onHours](QString v) { onHours(numberOf(v)); }});
  hourPicker->setObjectName(u"hoursPicker"_s);
  pair->addWidget(slotPicker, 1);
  pair->addWidget(hourPicker, 1);
  return pair;
}

// Counts over order, not over marks: a mark for an id outside the list is ignored, and a student
// without a mark is in none of the counts. With a, b and c listed and marks a present, b duty and
// x absent, the text is "1 present · 0 absent · 1 duty".
QString markCountsText(const QStringList &order, const QHash<QString, QString> &marks) {
  const auto count = [&](QStringView key) {
    int n = 0;
    for (const QString &id : order)
      if (marks.value(id) == key) ++n;
    return n;
  };
  return QString::number(count(u"present")) + u" present · "_s + QString::number(count(u"absent")) + u" absent · "_s +
         QString::number(count(u"duty")) + u" duty"_s;
}

QPushButton *allPresentButton() {
  auto *all = new QPushButton(u"All present"_s);
  all->setObjectName(u"allPresent"_s);
  all->setProperty("kind", u"text"_s);
  all->setIcon(kvKeyIcon(u"check"_s, kvColor(Kv::brand)));
  return all;
}

QWidget *toggleChips(const std::vector<Json> &rows, const QString &prefix, const QStringList &on,
                     std::function<void(QString, bool)> toggled) {
  auto *holder = new QWidget;
  auto *flow = new FlowLayout(holder, 6);
  for (const Json &row : rows) {
    const QString id = str(at(row, "id"));
    auto *chip = new QPushButton(str(at(row, "name")));
    chip->setObjectName(prefix + id);
    chip->setProperty("kind", u"chip"_s);
    chip->setCheckable(true);
    chip->setChecked(on.contains(id));
    // Connected after setChecked, so chips that start switched on do not report a change while
    // they are being drawn.
    QObject::connect(chip, &QPushButton::toggled, holder, [toggled, id](bool checked) { toggled(id, checked); });
    flow->addWidget(chip);
  }
  return holder;
}

// The course list and its key are left alone; readCourses compares the key to decide whether the
// list still fits. A row that is no object keeps the old programme, which does no harm when the
// batch is empty, as readCourses then stops early.
void CourseChoice::pick(const QString &batch, std::optional<int> sem, const Json &row) {
  batchId = batch;
  semester = sem;
  if (row.is_object()) programmeId = str(at(row, "programme_id"));
}

// Takes in the three keys written by readCourses. If it stopped early and wrote none, the list,
// its key and the chosen course all become empty.
void CourseChoice::take(const Json &data) {
  coursesFor = str(at(data, "courses_for"));
  courses = rowsOf(at(data, "courses"));
  courseId = str(at(data, "course_id"));
}

// choice is a copy, so a pick made during the await cannot mix into this read. out is a reference
// and must live until the task ends. An incomplete choice returns an empty id and leaves out
// untouched.
QCoro::Task<QString> readCourses(ApiClient *api, CourseChoice choice, Json &out) {
  if (!api || choice.batchId.isEmpty() || !choice.semester || choice.programmeId.isEmpty()) co_return QString();
  const QString key = choice.programmeId + u"|"_s + QString::number(*choice.semester);
  QString course = choice.courseId;
  std::vector<Json> courses = std::move(choice.courses);
  // Programme "p1" in semester 3 has the key "p1|3". While the key stays the same, the list and
  // the chosen course are reused without a request, even after switching to another batch of that
  // programme; a new key reads the list and chooses its first course.
  if (key != choice.coursesFor) {
    courses = co_await semesterCourses(*api, choice.programmeId, *choice.semester);
    course = courses.empty() ? QString() : str(at(courses.front(), "id"));
  }
  out["courses_for"] = ss(key);
  out["courses"] = Json(courses);
  out["course_id"] = ss(course);
  co_return course;
}

// An empty id adds a row with POST, any other id replaces that row with PUT. The id is appended
// directly, so rowPath has to end in a slash. Failures are thrown for the sheet to show, and the
// sheet must stay alive until the task ends.
QCoro::Task<void> saveSheetRow(FormSheet &sheet, QString addPath, QString rowPath, QString id, Json body) {
  ApiClient *base = sessionClientOf(sheet.parentWidget());
  if (!base) throw ApiError(0, u"Could not save"_s);
  std::exception_ptr failure;
  try {
    if (id.isEmpty()) co_await sheet.sheetWrites(*base).post(addPath, body);
    else co_await sheet.sheetWrites(*base).put(rowPath + encodeComponent(id), body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not save"_s));
}

KvPicker *coursePicker(const std::vector<Json> &courses, const QString &chosen, std::function<void(QString)> picked) {
  std::vector<Choice> choices;
  for (const Json &c : courses) choices.push_back({str(at(c, "id")), str(at(c, "code")) + u" "_s + str(at(c, "title"))});
  auto *p = new KvPicker({.label = u"Course"_s,
                          .value = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen),
                          .choices = choices,
                          .onChanged = std::move(picked),
                          .emptyHint = u"No courses this semester"_s});
  p->setObjectName(u"coursePicker"_s);
  return p;
}

// Writes the inner column to into without a test, so it must not be null. The caller fills that
// column and places the returned card in a layout.
QWidget *card(const QString &title, QVBoxLayout **into, QWidget *parent) {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  *into = col;
  auto *k = new KvCard(inner, title, {14, 14, 14, 14}, parent);
  // titles carry server texts of any length: they wrap in a narrow window
  if (k->titleLabel()) k->titleLabel()->setWordWrap(true);
  return k;
}

QPushButton *filledButton(const QString &text, const QString &name, QWidget *parent) {
  auto *b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setProperty("kind", u"filled"_s);
  b->setAccessibleName(text);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return b;
}

} // namespace kavrel::college_core
