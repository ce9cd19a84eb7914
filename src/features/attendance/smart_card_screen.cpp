/*
 * Marks students present from card numbers that are typed or sent by a reader. Each number joins a
 * queue that a single drain loop empties, one card at a time: look the student up, send the mark,
 * then show the result and add it to the recent list. The network steps are coroutines, so cards
 * can arrive, and the screen can be destroyed, while one is waiting. The queue, the busy flag and
 * the shown result are shared by these steps and are touched after a wait only once the screen is
 * known to exist.
 */
#include "features/attendance/smart_card_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/net/outbox.h"
#include "core/session/session.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel::attendance {

namespace {
constexpr size_t maxRecent = 20;

QString nowText() { return clockSecondsText(QTime::currentTime()); }

// The device's calendar day, whatever the school's time zone.
QString deviceDay() { return isoDay(QDate::currentDate()); }
} // namespace

std::optional<StudentRecord> studentForCard(const std::vector<StudentRecord> &students, const QString &code) {
  const QString key = code.trimmed().toLower();
  // Without this, a blank code would match the first student whose stored card number is blank.
  if (key.isEmpty()) return std::nullopt;
  // Both sides are trimmed and lowercased, so " AB12" finds "ab12"; if two students share a
  // number, the first in the list wins.
  for (const StudentRecord &s : students)
    if (s.prof("smartCard").trimmed().toLower() == key) return s;
  return std::nullopt;
}

// Builds the whole page once, in the switched-off state. The result and recent-list widgets must
// exist before the closing showResult and showRecent calls, which use them without a null check.
SmartCardAttendanceScreen::SmartCardAttendanceScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"smartCardAttendanceScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new KvAppBar({.title = u"RFID Card Attendance"_s}, this));

  auto *content = new QWidget;
  auto *page = new QVBoxLayout(content);
  page->setContentsMargins(16, 12, 16, 16);
  page->setSpacing(12);

  auto *card = new QWidget(content);
  auto *cc = new QVBoxLayout(card);
  cc->setContentsMargins(0, 0, 0, 0);
  cc->setSpacing(10);
  auto *toggle = new QCheckBox(u"Scanner"_s, card);
  // setScanner finds the checkbox by this name, so the two must change together.
  toggle->setObjectName(u"scannerSwitch"_s);
  toggle->setAccessibleName(u"Scanner"_s);
  connect(toggle, &QCheckBox::toggled, this, [this](bool on) { setScanner(on); });
  cc->addWidget(toggle);
  cc->addWidget(plainLabel(u"Preview closes itself after 2 seconds"_s, 12, 400, Kv::muted, card));
  offLine_ = plainLabel(u"Turn the scanner on, then tap a card on the reader or type its number."_s, 13, 400, Kv::muted, card);
  cc->addWidget(offLine_);

  onPane_ = new QWidget(card);
  auto *oc = new QVBoxLayout(onPane_);
  oc->setContentsMargins(0, 0, 0, 0);
  oc->setSpacing(8);
  auto *fieldRow = new QHBoxLayout;
  field_ = new QLineEdit(onPane_);
  field_->setObjectName(u"cardField"_s);
  field_->setAccessibleName(u"Card number"_s);
  field_->setPlaceholderText(u"Tap / swipe a smart card, or type a card no"_s);
  limitLength(field_, 64);
  field_->setMinimumHeight(40);
  connect(field_, &QLineEdit::returnPressed, this, [this] { record(); });
  fieldRow->addWidget(field_, 1);
  enter_ = new QPushButton(onPane_);
  enter_->setObjectName(u"cardEnter"_s);
  enter_->setAccessibleName(u"Mark this card"_s);
  enter_->setProperty("kind", u"tonal"_s);
  enter_->setIcon(kvKeyIcon(u"check"_s, kvColor(Kv::brand)));
  enter_->setMinimumSize(44, 40);
  connect(enter_, &QPushButton::clicked, this, [this] { record(); });
  fieldRow->addWidget(enter_);
  oc->addLayout(fieldRow);

  resultBox_ = new QWidget(onPane_);
  // showResult colours the box through a "#cardResult" style rule, so a different name here would
  // lose the background.
  resultBox_->setObjectName(u"cardResult"_s);
  resultBox_->setAttribute(Qt::WA_StyledBackground);
  auto *rb = new QHBoxLayout(resultBox_);
  rb->setContentsMargins(12, 10, 12, 10);
  rb->setSpacing(10);
  resultIcon_ = new QLabel(resultBox_);
  rb->addWidget(resultIcon_, 0, Qt::AlignTop);
  resultText_ = plainLabel({}, 13.5, 500, Kv::ink, resultBox_);
  resultText_->setObjectName(u"cardResultText"_s);
  rb->addWidget(resultText_, 1);
  retry_ = new QPushButton(u"Try again"_s, resultBox_);
  retry_->setObjectName(u"cardRetry"_s);
  retry_->setProperty("kind", u"text"_s);
  connect(retry_, &QPushButton::clicked, this, [this] {
    // Checked again at the click, since the shown result may have been cleared or replaced; only a
    // failed card is sent again.
    if (shown_ && shown_->result == CardScan::Result::failed) retry(shown_->code);
  });
  rb->addWidget(retry_, 0, Qt::AlignVCenter);
  oc->addWidget(resultBox_);
  cc->addWidget(onPane_);
  page->addWidget(new KvCard(card, {}, {14, 14, 14, 14}, content));

  recentTitle_ = plainLabel(u"Recent scans"_s, 15, 700, Kv::ink, content);
  page->addWidget(recentTitle_);
  auto *recentBox = new QWidget(content);
  recentBox->setObjectName(u"recentScans"_s);
  recentList_ = new QVBoxLayout(recentBox);
  recentList_->setContentsMargins(0, 0, 0, 0);
  recentList_->setSpacing(6);
  page->addWidget(recentBox);
  page->addStretch(1);
  column->addWidget(readableScroll(content, 760), 1);

  timer_ = new QTimer(this);
  // Single shot, restarted by drain after each card, so a new result gets its own full two
  // seconds.
  timer_->setSingleShot(true);
  timer_->setInterval(2000);
  connect(timer_, &QTimer::timeout, this, [this] {
    // a card that could not be marked stays in view with its Try again
    if (shown_ && shown_->result == CardScan::Result::failed) return;
    shown_.reset();
    showResult();
  });
  offLine_->show();
  onPane_->hide();
  showResult();
  showRecent();
}

// Clears the preview and the typed text in both directions. Cards already queued are still
// processed after switching off, because drain does not look at on_ in its loop.
void SmartCardAttendanceScreen::setScanner(bool on) {
  on_ = on;
  shown_.reset();
  field_->clear();
  offLine_->setVisible(!on);
  onPane_->setVisible(on);
  if (auto *t = findChild<QCheckBox *>(u"scannerSwitch"_s); t && t->isChecked() != on) {
    // Setting the checkbox from code would emit toggled and call setScanner a second time; the
    // blocker stops that. When the user clicked it, the state already matches and this block is
    // skipped.
    const QSignalBlocker quiet(t);
    t->setChecked(on);
  }
  showResult();
  if (on) field_->setFocus();
}

void SmartCardAttendanceScreen::record() {
  // The text is copied before the field is cleared, and the field is cleared even when it held
  // only spaces.
  const QString code = field_->text().trimmed();
  field_->clear(); // the next card's digits may follow at once
  if (code.isEmpty()) return;
  queue_.push_back(code);
  // While a drain is running the card just waits in the queue, and that loop picks it up after the
  // current one.
  if (!busy_) drain();
}

void SmartCardAttendanceScreen::retry(const QString &code) {
  if (code.isEmpty()) return;
  // A failed number may have been put back in the field; left there, the next Enter would send the
  // same card a second time. Other text, such as a new card being typed, stays.
  if (field_->text().trimmed() == code) field_->clear(); // the kept number is on its way
  // The queue takes its own copy before drain runs, which matters because the argument may refer
  // into shown_, and drain overwrites that.
  queue_.push_back(code);
  if (!busy_) drain();
}

// Handles one card from look-up to saved mark and reports failures in the returned CardScan
// instead of throwing, so one bad card does not end the drain loop. The code is taken by value
// because the coroutine outlives the call that started it, and a reference could dangle across a
// wait.
QCoro::Task<CardScan> SmartCardAttendanceScreen::scan(QString code) {
  QPointer self(this);
  CardScan out;
  out.code = code;
  out.time = nowText();
  Session *session = sessionOf(this);
  if (!session) {
    out.result = CardScan::Result::failed;
    out.problem = u"the app is not signed in"_s;
    co_return out;
  }
  std::optional<StudentRecord> found;
  try {
    // Encoding keeps the whole code inside the q value: "12&4" is sent as "12%264" instead of
    // starting a new parameter.
    const Json reply = co_await session->client.get(u"/api/erp/students?limit=10&q="_s +
                                                    QString::fromUtf8(QUrl::toPercentEncoding(code)));
    std::vector<StudentRecord> students;
    for (const Json &row : ApiClient::items(reply)) students.push_back(StudentRecord::fromJson(row));
    // The search may return rows that match in some other way, so only an exact card number
    // counts.
    found = studentForCard(students, code);
  } catch (...) {
    out.result = CardScan::Result::failed;
    out.problem = u"the card could not be looked up ("_s + failureMessage(std::current_exception()) + u")"_s;
    co_return out;
  }
  // Past this point the screen is used again to send the mark, so a screen closed during the
  // look-up means no mark is sent.
  if (!self) co_return out; // the screen went during the look-up
  // No student holds the card: the result keeps the value CardScan starts with, and nothing is
  // sent.
  if (!found) co_return out;
  out.admission = found->admissionNo;
  out.student = found->name();
  Json record = Json::object();
  record["person_type"] = "student";
  record["person_id"] = ss(found->id);
  record["date"] = ss(deviceDay());
  // A card tap is recorded as present whatever the time; this path never writes late.
  record["status"] = "present";
  record["section_id"] = found->sectionId ? Json(ss(*found->sectionId)) : Json(nullptr);
  try {
    ErpApi erp(once(this, session->client));
    Json records = Json::array();
    records.push_back(record);
    const Json reply = co_await erp.markAttendanceBulk(records);
    // A reply can succeed and still have skipped the student, so it is inspected before the card
    // is shown as marked.
    out.result = Outbox::leftOut(reply) ? CardScan::Result::left : CardScan::Result::marked;
  } catch (...) {
    out.result = CardScan::Result::failed;
    out.problem = u"the mark could not be saved ("_s + failureMessage(std::current_exception()) + u")"_s;
  }
  // Only locals are used after the second wait, so no check of the screen is needed here; drain
  // makes its own.
  co_return out;
}

QCoro::Task<void> SmartCardAttendanceScreen::drain() {
  // One loop at a time keeps cards in the order they were read and stops two loops from sharing
  // the queue.
  if (busy_) co_return;
  busy_ = true;
  QPointer self(this);
  while (self && !queue_.empty()) {
    const QString code = queue_.front();
    queue_.pop_front();
    CardScan result = co_await scan(code);
    // If the screen went during the scan, its members are gone too, busy_ included, so nothing may
    // be reset or shown.
    if (!self) co_return;
    shown_ = result;
    recent_.insert(recent_.begin(), result);
    // Newest first, so the cut drops the oldest: the 21st scan pushes out the first.
    if (recent_.size() > maxRecent) recent_.resize(maxRecent);
    // a card that could not be marked keeps its number for another try
    if (result.result == CardScan::Result::failed && queue_.empty() && field_->text().isEmpty()) field_->setText(code);
    showResult();
    if (queue_.empty()) showRecent(); // a fast reader's batch is listed once it has been read
    timer_->start();
  }
  if (!self) co_return;
  // There is no wait between the loop's last look at the queue and this line, so no card can slip
  // in and be left behind.
  busy_ = false;
  // Puts the cursor back so the next card's digits land in the field without a click.
  if (on_) field_->setFocus();
}

void SmartCardAttendanceScreen::showResult() {
  // Both visibilities are set before the early return, so an empty shown_ hides the box and the
  // button.
  resultBox_->setVisible(bool(shown_));
  retry_->setVisible(shown_ && shown_->result == CardScan::Result::failed);
  if (!shown_) return;
  const CardScan &s = *shown_;
  QString text;
  // The red colours and the cross are the starting values; the unknown case sets only its text and
  // relies on them.
  Argb fill = Kv::dangerFill;
  QString icon = u"close"_s;
  Argb ink = Kv::danger;
  switch (s.result) {
  case CardScan::Result::marked:
    text = s.student.value_or(QString()) + u" ("_s + s.admission.value_or(QString()) + u") — attendance marked\nCard "_s +
           s.code + u" · "_s + s.time;
    fill = Kv::okFill;
    icon = u"check-circle"_s;
    ink = Kv::okText;
    break;
  case CardScan::Result::unknown:
    text = u"Card "_s + s.code + u" not recognised — no student has this Smart Card Number."_s;
    break;
  case CardScan::Result::left:
    text = s.student.value_or(QString()) + u" ("_s + s.admission.value_or(QString()) +
           u") has left the school — not marked\nCard "_s + s.code + u" · "_s + s.time;
    fill = Kv::warnFill;
    icon = u"triangle-alert"_s;
    ink = Kv::warnText;
    break;
  case CardScan::Result::failed:
    // The name is added only if the look-up had succeeded, which tells a failed save from a failed
    // look-up.
    text = u"Card "_s + s.code + (s.student ? u" ("_s + *s.student + u")"_s : QString()) + u" was not marked: "_s + s.problem +
           u". The number is kept — press Enter or Try again."_s;
    fill = Kv::warnFill;
    icon = u"triangle-alert"_s;
    ink = Kv::warnText;
    break;
  }
  resultText_->setText(text);
  resultIcon_->setPixmap(kvKeyPixmap(icon, kvColor(ink), 22, devicePixelRatioF()));
  resultBox_->setStyleSheet(u"#cardResult { background: %1; border-radius: 12px; }"_s.arg(kvCss(fill)));
}

void SmartCardAttendanceScreen::showRecent() {
  // Rebuilds the list from nothing. takeAt hands over the layout item but not its widget, so both
  // are released here. The widget goes through deleteLater because a tap on a row can lead back to
  // this method while that row is still handling the tap.
  while (QLayoutItem *item = recentList_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  recentTitle_->setVisible(!recent_.empty());
  for (const CardScan &s : recent_) {
    PlatformRowArgs args;
    switch (s.result) {
    case CardScan::Result::marked:
      args.title = s.student.value_or(QString());
      args.subtitle = s.admission.value_or(QString()) + u" · card "_s + s.code + u" · "_s + s.time;
      args.leading = new PlatformIconBox(u"check-circle"_s, 20);
      break;
    case CardScan::Result::left:
      args.title = s.student.value_or(QString());
      args.subtitle = s.admission.value_or(QString()) + u" · has left the school, not marked · "_s + s.time;
      args.leading = new PlatformIconBox(u"triangle-alert"_s, 20);
      break;
    case CardScan::Result::unknown:
      args.title = u"Card "_s + s.code;
      args.subtitle = u"Not recognised · "_s + s.time;
      args.leading = new PlatformIconBox(u"error"_s, 20);
      break;
    case CardScan::Result::failed:
      args.title = u"Card "_s + s.code + (s.student ? u" · "_s + *s.student : QString());
      args.subtitle = u"Not marked — tap to try again · "_s + s.time;
      args.leading = new PlatformIconBox(u"triangle-alert"_s, 20);
      // The code is copied into the handler because s refers to an entry of recent_, which later
      // scans shift and cut.
      args.onTap = [this, code = s.code] { retry(code); };
      break;
    }
    auto *row = new PlatformRow(args);
    row->setObjectName(u"scanRow"_s);
    recentList_->addWidget(row);
  }
}

} // namespace kavrel::attendance
