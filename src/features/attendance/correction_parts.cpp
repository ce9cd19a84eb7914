/*
 * Shared parts of the pages that change one person's mark for a day: small form pieces, the reads
 * of mark and log, the two-step save and the page's base class. Choosing a person or day stores it
 * and calls refreshCurrent(), which the subclass supplies, and readyToSave() holds a save back
 * until that mark is read. saveMarkAndLog() answers with a sentence or nothing, the form
 * keptAfter() takes to tell a failed save from a finished one. EntryLog keeps its last good rows
 * through failed reads.
 */
#include "features/attendance/correction_parts.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/net/outbox.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/snack.h"
#include "features/common/date_control.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/length_limit.h"
#include "features/common/readable_scroll.h"
#include "features/common/once_writes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::attendance {

namespace {

// The match is exact: an empty status, an unknown one or "Present" with a capital is neutral.
KvTone toneOfStatus(const QString &status) {
  if (status == u"present") return KvTone::ok;
  if (status == u"late") return KvTone::warn;
  if (status == u"absent") return KvTone::danger;
  return KvTone::neutral;
}

} // namespace

namespace corrections {

QLabel *errorLine(QWidget *parent, const QString &name) {
  QLabel *l = plainLabel({}, 12, 500, Kv::danger, parent);
  l->setObjectName(name);
  l->hide();
  return l;
}

QPushButton *outlinedButton(const QString &icon, const QString &name, QWidget *parent) {
  auto *b = new QPushButton(parent);
  b->setObjectName(name);
  b->setProperty("kind", u"outlined"_s);
  b->setIcon(kvKeyIcon(icon, kvColor(Kv::brand)));
  b->setMinimumHeight(40);
  return b;
}

QLabel *fieldCaption(const QString &text, QWidget *parent) { return plainLabel(text, 13, 600, Kv::secondary, parent); }

// Only the direct child widgets go, and their own children with them; the layout stays for the
// next rows. deleteLater() lets a widget whose signal led here finish its handler first.
void clearColumn(QWidget *box) {
  for (QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) w->deleteLater();
}

// "2025-03-04T10:15:00" -> "2025-03-04 10:15"; nothing when shorter than a minute's stamp.
QString stampMinute(const QString &createdAt) {
  // Sixteen is ten for the date, one for the separator and five for "10:15"; a bare "2025-03-04"
  // has ten and gives nothing.
  if (createdAt.size() < 16) return {};
  QString minute = createdAt.left(16);
  if (const qsizetype t = minute.indexOf(u'T'); t >= 0) minute[t] = u' ';
  return minute;
}

// Goes through the labels, not the errors, so the line of a field since put right is emptied and
// hidden. An error whose key has no label is not shown.
void putErrors(const std::map<QString, QString> &errors, const std::map<QString, QLabel *> &labels) {
  for (const auto &[key, label] : labels) {
    auto it = errors.find(key);
    label->setText(it == errors.end() ? QString() : it->second);
    label->setVisible(it != errors.end());
  }
}

// The "Currently marked" line: a prompt, a reading, a badge, or a read that failed.
void putCurrent(MarkRead state, bool chosen, const QString &prompt, const QString &current, QLabel *text,
                QBoxLayout *slot, QWidget *&badge, QPushButton *retry) {
  // The old badge goes on every call, and the caller's pointer is reset with it, so it never
  // points at a deleted widget.
  if (badge) {
    badge->deleteLater();
    badge = nullptr;
  }
  retry->setVisible(chosen && state == MarkRead::failed);
  // No person chosen outranks the state: the prompt shows even if an earlier read failed.
  if (!chosen) {
    text->setText(u"Currently marked  "_s + prompt);
  } else if (state == MarkRead::loading || state == MarkRead::none) {
    text->setText(u"Currently marked  …"_s);
  } else if (state == MarkRead::failed) {
    text->setText(u"Currently marked  — couldn't read the current mark."_s);
  } else {
    text->setText(u"Currently marked  "_s);
    badge = markBadge(current, {}, text->parentWidget());
    badge->setObjectName(u"currentBadge"_s);
    // Place 1 is just after the text, so the row built by currentRow() reads text, badge, retry.
    slot->insertWidget(1, badge);
  }
}

CurrentRow currentRow(QWidget *parent, std::function<void()> onRetry) {
  auto *row = new QWidget(parent);
  auto *slot = new QHBoxLayout(row);
  slot->setContentsMargins(0, 4, 0, 4);
  slot->setSpacing(6);
  QLabel *text = plainLabel({}, 13.5, 500, Kv::ink, row);
  text->setObjectName(u"currentMark"_s);
  text->setWordWrap(false);
  slot->addWidget(text);
  auto *retry = new QPushButton(u"Try again"_s, row);
  retry->setObjectName(u"retryMark"_s);
  retry->setProperty("kind", u"text"_s);
  retry->hide();
  // With `row` as context the connection ends with the row; what `onRetry` captures must live as
  // long.
  QObject::connect(retry, &QPushButton::clicked, row, std::move(onRetry));
  slot->addWidget(retry);
  slot->addStretch(1);
  return {row, text, slot, retry};
}

// A card over an empty column the log fills; its title label is handed back.
KvCard *logCard(const QString &title, const QString &name, QWidget *&box, QWidget *parent) {
  auto *pane = new QWidget(parent);
  auto *col = new QVBoxLayout(pane);
  col->setContentsMargins(0, 0, 0, 0);
  box = new QWidget(pane);
  box->setObjectName(name);
  (new QVBoxLayout(box))->setContentsMargins(0, 0, 0, 0);
  col->addWidget(box);
  return new KvCard(pane, title, {14, 14, 14, 14}, parent);
}

QVBoxLayout *restartLog(QWidget *box, QLabel *title, const QString &titleText, qsizetype rows, bool loading,
                        const QString &none) {
  title->setText(titleText + u" · "_s + QString::number(rows));
  clearColumn(box);
  // The cast holds because logCard() gives the box a QVBoxLayout; a box made elsewhere needs one
  // too.
  auto *col = static_cast<QVBoxLayout *>(box->layout());
  // Rows outrank `loading`, so the old entries stay in view during a new read. On nullptr the
  // caller must add no rows.
  if (rows > 0) return col;
  QLabel *said = plainLabel(loading ? u"Loading…"_s : none, 13, 400, Kv::muted, box);
  said->setObjectName(u"logEmpty"_s);
  col->addWidget(said);
  return nullptr;
}

QLineEdit *reasonEdit(const QString &hint, QWidget *parent) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(u"reason"_s);
  e->setAccessibleName(u"Reason"_s);
  e->setPlaceholderText(hint);
  limitLength(e, 500);
  return e;
}

const QString unreadSentence = u"The current mark couldn't be read — try again before saving."_s;

} // namespace corrections

// A missing, null or non-object `data` all give the empty object, so fields can be looked up
// without a check.
Json recordData(const Json &row) {
  if (row.is_object() && row.contains("data") && row["data"].is_object()) return row["data"];
  return Json::object();
}

// Loading ends on a failed read too. The rows are put in order before they replace the old ones.
void EntryLog::take(std::optional<std::vector<Json>> rows) {
  loading_ = false;
  if (!rows) return;
  order_(*rows);
  rows_ = std::move(*rows);
}

// `path` must carry no query of its own, as "?limit=100" is appended. It is taken by value because
// the caller's string may be gone before the task ends.
QCoro::Task<std::optional<std::vector<Json>>> readLog(Session &session, QString path) {
  try {
    const Json reply = co_await session.client.fresh().get(path + u"?limit=100"_s);
    co_return ApiClient::items(reply);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<QString>> currentMark(Session &session, QString personType, QString personId, QString date) {
  std::vector<Json> rows;
  try {
    ErpApi erp(session.client.fresh());
    rows = co_await erp.attendanceOn(date, personType);
  } catch (...) {
    co_return std::nullopt;
  }
  // The read brings everyone of that type for the day; the first row of this person decides.
  for (const Json &row : rows) {
    if (fieldText(row, "person_id") != personId) continue;
    co_return fieldText(row, "status");
  }
  co_return QString();
}

// Without a session nothing happens: the loading flag stays as it was and `shown` is not called.
QCoro::Task<void> EntryLog::reload(QWidget *page, QString path, std::function<void()> shown) {
  Session *session = sessionOf(page);
  if (!session) co_return;
  QPointer guard(page);
  start();
  std::optional<std::vector<Json>> rows = co_await readLog(*session, path);
  // The log is a member of its page and goes with it, so the guard is tested before any member is
  // touched.
  if (!guard) co_return;
  take(std::move(rows));
  shown();
}

std::optional<QString> skippedMark(const Json &reply, const QString &day) {
  const std::optional<Outbox::LeftOut> out = Outbox::leftOut(reply);
  if (!out) return std::nullopt;
  // With whom() "Pupil A", no reason and day 2025-03-04: "Nothing was changed: Pupil A is off the
  // register, so the mark for 2025-03-04 was not saved."
  return u"Nothing was changed: "_s + out->whom() + u" "_s + (out->reason.isEmpty() ? u"is off the register"_s : out->reason) +
         u", so the mark for "_s + day + u" was not saved."_s;
}

QCoro::Task<std::optional<QString>> saveMarkAndLog(QObject *page, Session &session, Json record, QString logPath,
                                                   Json data, QString failed) {
  QPointer guard(page);
  try {
    ErpApi erp(onceParts(page, session.client));
    // Read before `record` is moved into the array below.
    const QString day = fieldText(record, "date");
    Json records = Json::array();
    records.push_back(std::move(record));
    const Json reply = co_await erp.markAttendanceBulk(records);
    // A page closed during the first write ends the save here, with no log line. The result is
    // then the same as for success, so a caller must check that its page still exists.
    if (!guard) co_return std::nullopt;
    // a mark the service left out (a pupil who has left) changed nothing: said so, and not logged
    if (const std::optional<QString> leftOut = skippedMark(reply, day)) {
      // A mark left out still completes the press, so the next one starts afresh. The catch
      // branches skip onceDone(), which leaves the press open for a retry.
      onceDone(page);
      co_return *leftOut;
    }
    Json body = Json::object();
    body["data"] = std::move(data);
    co_await onceParts(page, session.client).post(logPath, body);
    if (guard) onceDone(page);
  } catch (const ApiError &e) {
    co_return e.message;
  } catch (...) {
    // Only an ApiError brings its own message; any other exception gives the caller's sentence.
    co_return failed;
  }
  co_return std::nullopt;
}

MarkLogScreen::MarkLogScreen(QString logPath, EntryLog::Order order, QWidget *parent)
    : LoadingScreen(parent), logPath_(std::move(logPath)), date_(today()), log_(order) {}

// An empty id leaves the earlier person chosen; the same id again reads the mark anew.
void MarkLogScreen::choosePerson(const QString &id) {
  if (id.isEmpty()) return;
  person_ = id;
  refreshCurrent();
}

// Needs dateButton_, so the form must be built before the day is changed.
void MarkLogScreen::setDate(const QDate &day) {
  if (day == date_) return;
  date_ = day;
  dateButton_->setValue(date_);
  refreshCurrent();
}

QCoro::Task<void> MarkLogScreen::loadLog() {
  return log_.reload(this, logPath_, [this] { showLog(); });
}

void MarkLogScreen::showErrors() { corrections::putErrors(errors_, errorLabels_); }

// errors_ must be filled before the call. An unread mark alone gives false without a sentence,
// unless the caller has put one under "mark".
bool MarkLogScreen::readyToSave() {
  showErrors();
  return errors_.empty() && markRead_ == MarkRead::read;
}

void MarkLogScreen::addCurrentRow(QWidget *form, QVBoxLayout *col) {
  const corrections::CurrentRow current = corrections::currentRow(form, [this] { refreshCurrent(); });
  currentText_ = current.text;
  badgeSlot_ = current.slot;
  retryMark_ = current.retry;
  col->addWidget(current.row);
}

bool MarkLogScreen::keptAfter(const std::optional<QString> &problem) {
  if (!problem) return false;
  showSnack(this, *problem);
  showCurrent();
  return true;
}

// The stored state is drawn at once; the mark and log reads are then started without being waited
// for, and each may finish first.
void MarkLogScreen::redrawAfterSave() {
  rebuildPickers();
  showCurrent();
  refreshCurrent();
  loadLog();
}

void MarkLogScreen::addSave(QWidget *form, QVBoxLayout *col, const QString &text, const QString &name) {
  // Filed under "mark", so showErrors() puts that key's sentence right above the save button.
  errorLabels_[u"mark"_s] = corrections::errorLine(form, u"markError"_s);
  col->addWidget(errorLabels_[u"mark"_s]);
  save_ = filledButton(text, name, form);
  connect(save_, &QPushButton::clicked, this, [this] { submit(); });
  col->addWidget(save_);
}

// Call it last, after addCurrentRow() and addSave(): the three draws at the end use the widgets
// those made, and showLog() the log box and title set here.
void MarkLogScreen::closePage(QWidget *content, QVBoxLayout *page, QWidget *form, const QString &formTitle,
                              const QString &logTitle, const QString &logName) {
  page->addWidget(new KvCard(form, formTitle, {14, 14, 14, 14}, content));
  KvCard *log = corrections::logCard(logTitle, logName, logBox_, content);
  logTitle_ = log->titleLabel();
  page->addWidget(log);
  page->addStretch(1);
  setContent(readableScroll(content, 760));
  rebuildPickers();
  showCurrent();
  showLog();
}

// A label replaces only the words; status "late" with label "Late In" reads "Late In" in the
// warning tone.
KvChip *markBadge(const QString &status, const QString &label, QWidget *parent) {
  return new KvChip(label.isEmpty() ? capMark(status) : label, toneOfStatus(status), parent);
}

} // namespace kavrel::attendance
