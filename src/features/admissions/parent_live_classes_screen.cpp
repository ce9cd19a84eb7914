/*
 * Lists the online classes of a parent's children, live ones first, and opens each by its
 * classroom or its link. A timer reads the list again every 30 seconds beside the ordinary load.
 * When a list or the empty notice is showing, the quiet read goes straight to present; otherwise
 * it is parked in polled_ and reload lets fetch hand it over. roomState decides the wording, rank
 * and joinability that the sorting and the cards both rely on.
 */
#include "features/admissions/parent_live_classes_screen.h"

#include "core/academic/online_class_rules.h"
#include "core/net/api_client.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/ai_assist/live_classes_screen.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/platform_glue.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::admissions_records {

namespace {

const QString kFailed = u"Couldn't load the live classes. Please try again."_s;

qint64 startOf(const Json &c) {
  const auto w = academic::classWindow(c);
  // A class without a readable time counts as 0, so it sorts first among live or scheduled classes
  // and last among ended or cancelled ones.
  return w ? w->first.toMSecsSinceEpoch() : 0;
}

bool inClassroom(const Json &c) { return fieldText(c, "platform") == u"classroom"_s; }

} // namespace

// The rank sets the list order: live 0, scheduled 1, ended 2, cancelled 3. A missing or unknown
// status falls through to the scheduled row, so such a class is still listed and can be opened.
RoomState roomState(const Json &c) {
  const QString status = fieldText(c, "status");
  if (status == u"live"_s) return {u"Join"_s, true, u"Live now"_s, 0, KvTone::danger};
  if (status == u"ended"_s) {
    const bool ready = fieldText(c, "recording_status") == u"ready"_s;
    return {ready ? u"Watch recording"_s : u"Details"_s, false, u"Ended"_s, 2, KvTone::neutral};
  }
  if (status == u"cancelled"_s) return {u"Details"_s, false, u"Cancelled"_s, 3, KvTone::neutral};
  return {u"Open"_s, false, u"Scheduled"_s, 1, KvTone::brand};
}

std::vector<Json> sortedLiveClasses(const std::vector<Json> &classes) {
  std::vector<Json> out = classes;
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) {
    const int ra = roomState(a).rank, rb = roomState(b).rank;
    if (ra != rb) return ra < rb;
    // The ranks are equal here, so ra speaks for both. Live and scheduled classes run soonest
    // first, ended and cancelled ones latest first: today's 10:00 comes before 15:00, but
    // yesterday's ended class comes before last week's.
    return ra <= 1 ? startOf(a) < startOf(b) : startOf(a) > startOf(b);
  });
  return out;
}

// Class and section read as one group and empty names are skipped, so no stray dot appears: "5",
// "A" and "Maths" give "5 A · Maths — " and then the date and times. With no names at all the time
// stands alone.
QString liveClassSubtitle(const Json &c) {
  QStringList group;
  for (const char *key : {"class_name", "section_name"})
    if (!fieldText(c, key).isEmpty()) group << fieldText(c, key);
  QStringList who;
  if (!group.isEmpty()) who << group.join(u' ');
  for (const char *key : {"subject_name", "teacher_name"})
    if (!fieldText(c, key).isEmpty()) who << fieldText(c, key);
  const QString time = academic::fmtClassDate(fieldText(c, "class_date")) + u", "_s +
                       academic::fmtClassTime(fieldText(c, "start_time")) + u" – "_s + academic::fmtClassTime(fieldText(c, "end_time"));
  return who.isEmpty() ? time : who.join(u" · "_s) + u" — "_s + time;
}

ParentLiveClassesScreen::ParentLiveClassesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"parentLiveClassesScreen"_s);
  setRetry(u"Try again"_s);
  setFailureSentence(kFailed);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Online Classes"_s, .actions = {refreshButton()}}, this));
  auto *intro = new QWidget;
  auto *introBox = new QVBoxLayout(intro);
  introBox->setContentsMargins(16, 12, 16, 0);
  introBox->addWidget(plainLine(u"Your children's online classes. Join to watch and listen alongside them."_s, intro));
  auto *page = new QWidget;
  list_ = new QVBoxLayout(page);
  list_->setContentsMargins(16, 8, 16, 24);
  setContent(listPageContent(this, intro, page, 960));
  // Owned by the screen, so the polling ends when the screen is destroyed.
  poll_ = new QTimer(this);
  poll_->setInterval(30'000);
  connect(poll_, &QTimer::timeout, this, [this] { poll(); });
  poll_->start();
}

// The server's own message is ignored, so parents see the same sentence for every failure.
QString ParentLiveClassesScreen::failureText(const QString &) const { return kFailed; }

QCoro::Task<Json> ParentLiveClassesScreen::fetch() {
  if (polled_) {
    // a quiet read brought the list back after a failed one: show it without asking again
    Json data = std::move(*polled_);
    // Moving out of an optional leaves it engaged, so without the reset the next refresh would
    // return the emptied value instead of asking the server.
    polled_.reset();
    co_return data;
  }
  ApiClient &client = officeClient(this, freshRead());
  const QString path = u"/api/erp/online-classes"_s;
  Json reply = co_await client.get(path);
  co_return reply;
}

QCoro::Task<void> ParentLiveClassesScreen::poll() {
  ApiClient *base = sessionClientOf(this);
  if (!base) co_return;
  QPointer self(this);
  // Declared outside the try because it is used after the block.
  Json reply;
  try {
    const QString path = u"/api/erp/online-classes"_s;
    reply = co_await base->fresh().get(path);
  } catch (const std::exception &) {
    co_return; // a quiet read that fails leaves the list as it is
  }
  if (!self) co_return;
  // Presenting directly swaps the cards without going through a reload, so the parent does not see
  // the list vanish every half minute.
  if (state() == State::filled || state() == State::empty) {
    present(reply);
    co_return;
  }
  polled_ = std::move(reply);
  reload();
}

// Called by both the load and the poll, so it rebuilds everything from scratch. Entries that are
// not objects are dropped, and a reply with nothing else shows the empty notice.
void ParentLiveClassesScreen::present(const Json &data) {
  classes_.clear();
  for (const Json &c : ApiClient::items(data))
    if (c.is_object()) classes_.push_back(c);
  clearLayout(list_);
  if (classes_.empty()) {
    showEmpty({.text = u"No online classes yet. When a teacher schedules one for your child's class, it appears here."_s,
               .icon = KvIcon::camera});
    return;
  }
  // Needed on each call, since a poll may bring the first class while the empty notice is showing.
  showContent();
  for (const Json &c : sortedLiveClasses(classes_)) list_->addWidget(card(c));
  list_->addStretch(1);
}

QWidget *ParentLiveClassesScreen::card(const Json &c) {
  const RoomState room = roomState(c);
  const bool classroom = inClassroom(c);
  // The red tile marks only a live class held in the classroom; a live class on another platform
  // keeps the blue one.
  const bool hot = classroom && room.canJoin;
  auto *body = new QWidget;
  auto *row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto *tile = new QLabel(body);
  tile->setFixedSize(40, 40);
  tile->setAlignment(Qt::AlignCenter);
  tile->setStyleSheet(hot ? u"background:#FFE4E6; border-radius:10px;"_s : u"background:#E0F2FE; border-radius:10px;"_s);
  tile->setPixmap(kvKeyPixmap(u"video"_s, hot ? QColor(0xE1, 0x1D, 0x48) : QColor(0x02, 0x84, 0xC7), 22, devicePixelRatioF()));
  row->addWidget(tile, 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto *top = new QHBoxLayout;
  top->setSpacing(8);
  QString title = fieldText(c, "title");
  if (title.isEmpty()) title = u"Online class"_s;
  top->addWidget(plainLine(title, body, Kv::ink, 15, 700), 1);
  if (classroom) {
    auto *chip = new KvChip(room.label, room.tone, body);
    chip->setObjectName(u"roomState"_s);
    top->addWidget(chip, 0, Qt::AlignTop);
  }
  texts->addLayout(top);
  texts->addWidget(plainLine(liveClassSubtitle(c), body, Kv::muted, 12));
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  QPointer self(this);
  QPushButton *button = nullptr;
  // A class held elsewhere offers its link whatever its status, and has no state chip.
  if (!classroom) {
    button = new QPushButton(u"Open link"_s, body);
    button->setObjectName(u"openLink"_s);
    button->setProperty("kind", u"outlined"_s);
    button->setIcon(kvIcon(KvIcon::openInNew, Kv::brand, 18));
    const QString link = academic::meetingLink(c);
    connect(button, &QPushButton::clicked, this, [self, link] {
      if (self) openExternal(self, link);
    });
  } else {
    button = new QPushButton(room.action, body);
    button->setObjectName(room.canJoin ? u"joinClass"_s : u"openClass"_s);
    button->setProperty("kind", room.canJoin ? u"filled"_s : u"outlined"_s);
    if (room.canJoin) button->setIcon(kvKeyIcon(u"video"_s, Qt::white));
    // The class is captured by value because the sorted list that present loops over is a
    // temporary, gone before the button can be pressed.
    connect(button, &QPushButton::clicked, this, [self, c] {
      if (self) ai_assist::joinClass(self, c);
    });
  }
  // Read after the button has its text, so it becomes, for example, "Join: Maths" and tells apart
  // buttons that look alike.
  button->setAccessibleName(button->text() + u": "_s + title);
  actions->addWidget(button);
  texts->addLayout(actions);
  row->addLayout(texts, 1);
  return new KvCard(body);
}

} // namespace kavrel::admissions_records
