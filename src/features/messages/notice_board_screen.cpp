/*
 * Reads up to a hundred announcements and lays them out as count tiles, pinned cards and the
 * remaining cards. present rebuilds the whole column from each reply: it fills notices_ first,
 * then sorts pointers into it by the pinned flag, and has card draw each one. The age helpers
 * above the class feed both the "This week" count and the label on a card, so the two follow the
 * same day arithmetic.
 */
#include "features/messages/notice_board_screen.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/family_bits.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::messages {

using namespace Qt::StringLiterals;

namespace {

constexpr Argb amberNoticeBoard = opaque(0xD97706);
constexpr Argb blueNoticeBoard = opaque(0x2563EB);
constexpr Argb greenNoticeBoard = opaque(0x16A34A);

// Ten characters are tried as a bare date such as 2024-03-05 and taken as local midnight; if that
// fails, or for any other length, the text must parse as a full date and time, else the result is
// nullopt.
std::optional<QDateTime> createdOf(const QString &text) {
  if (text.size() == 10) {
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (d.isValid()) return QDateTime(d, QTime(0, 0));
  }
  const std::optional<QDateTime> at = parseIsoDateTime(text);
  if (at && at->isValid()) return at;
  return std::nullopt;
}

QLabel *iconLabel(const QString &key, Argb color, QWidget *parent) {
  auto *l = new QLabel(parent);
  l->setPixmap(kvKeyPixmap(key, kvColor(color), 22, parent ? parent->devicePixelRatioF() : 1.0));
  l->setFixedSize(24, 24);
  return l;
}

} // namespace

// Counts full spans of 24 hours and not calendar dates: 20:00 to 08:00 the next morning is 12
// hours and gives 0, and 36 hours give 1. A time up to a day ahead of now also gives 0, because
// the division cuts towards zero.
qint64 noticeAgeDays(const QString &createdAt, const QDateTime &now) {
  const QDateTime at = createdOf(createdAt).value_or(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  const qint64 micros = at.msecsTo(now) * 1000;
  return micros / 86'400'000'000LL;
}

QString noticeAge(const QString &createdAt, const QDateTime &now) {
  // This has to be asked first: noticeAgeDays would count an unreadable time from 2000 and the
  // label would be chosen from that huge age.
  if (!createdOf(createdAt)) return {};
  const qint64 days = noticeAgeDays(createdAt, now);
  // A notice dated in the future has a negative age and is labelled as today's.
  if (days <= 0) return u"Today"_s;
  if (days == 1) return u"Yesterday"_s;
  if (days < 7) return QString::number(days) + u"d ago"_s;
  return platformShortDate(createdAt);
}

NoticeBoardScreen::NoticeBoardScreen(bool forParents, QWidget *parent) : LoadingScreen(parent), forParents_(forParents) {
  setObjectName(u"noticeBoardScreen"_s);
  setHeader(new KvAppBar({.title = u"Announcements"_s, .actions = {refreshButton()}}, this));
  setFailureSentence(u"Couldn't load announcements."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  auto *top = new QWidget;
  auto *tl = new QVBoxLayout(top);
  tl->setContentsMargins(16, 16, 16, 0);
  QLabel *line = teacher::deskText(forParents ? u"School notices and updates for parents."_s : u"Everything published to you."_s,
                                   13, 400, Kv::muted, top);
  line->setObjectName(u"noticeBoardIntro"_s);
  tl->addWidget(line);
  setToolbar(readableBand(top, 880));
  setContent(teacher::deskScroll(column_, 880));
}

QCoro::Task<Json> NoticeBoardScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw ApiError(0, u"you are not signed in"_s);
  // When the base class asks for a fresh read, the request goes through client->fresh() instead of
  // the ordinary client.
  ApiClient &reader = freshRead() ? client->fresh() : *client;
  co_return co_await reader.get(u"/api/comm/announcements?limit=100"_s);
}

void NoticeBoardScreen::present(const Json &data) {
  notices_.clear();
  for (const Json &row : ApiClient::items(data)) {
    // a row the reader cannot take (no id) is left out, not the page
    try {
      notices_.push_back(Announcement::fromJson(row));
    } catch (...) {
    }
  }
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  const QDateTime now = Clock::now();
  // These point into notices_, which is why the vector is completely filled above and must not
  // change again before the cards are built.
  std::vector<const Announcement *> pinned, latest;
  qint64 thisWeek = 0;
  for (const Announcement &a : notices_) {
    (a.isPinned ? pinned : latest).push_back(&a);
    // Pinned notices count here too, and so do those dated ahead of now, as a negative age is
    // below 7. An unreadable time is counted from 2000 and stays out.
    if (noticeAgeDays(a.createdAt, now) < 7) ++thisWeek;
  }
  column_->addWidget(new CountTiles({{u"Total"_s, Json(notices_.size()), KvIcon::bell, blueNoticeBoard},
                                     {u"Pinned"_s, Json(pinned.size()), KvIcon::layers, amberNoticeBoard},
                                     {u"This week"_s, Json(thisWeek), KvIcon::checkCircle, greenNoticeBoard}},
                                    std::nullopt, {}, host));
  if (!pinned.empty()) {
    column_->addWidget(new PlatformSection(u"Pinned notices"_s, {}, {}, host));
    for (const Announcement *a : pinned) column_->addWidget(card(*a, true, host));
  }
  // Unlike the pinned section this heading is shown even with nothing beneath it; the placeholder
  // row then appears although there may be pinned notices above.
  column_->addWidget(new PlatformSection(u"Latest announcements"_s, {}, {}, host));
  if (latest.empty())
    column_->addWidget(new PlatformRow({.icon = KvIcon::bell, .title = u"No announcements yet"_s}, host));
  for (const Announcement *a : latest) column_->addWidget(card(*a, false, host));
  column_->addStretch(1);
}

QWidget *NoticeBoardScreen::card(const Announcement &a, bool pinned, QWidget *host) const {
  auto *box = new QWidget(host);
  box->setObjectName(u"noticeCard"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the border and background on the box itself; a bare rule would be
  // inherited by the labels inside it.
  box->setStyleSheet(u"#noticeCard { background: white; border: 1px solid %1; border-radius: 18px; }"_s.arg(kvCss(Kv::rim)));
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  row->addWidget(pinned ? iconLabel(u"pin"_s, amberNoticeBoard, box) : iconLabel(kvIconKey(KvIcon::bell), blueNoticeBoard, box), 0, Qt::AlignTop);
  auto *col = new QVBoxLayout;
  col->setSpacing(4);
  auto *head = new QHBoxLayout;
  QLabel *title = teacher::deskText(a.title, 14.5, 600, Kv::ink, box);
  head->addWidget(title, 1);
  const QString age = noticeAge(a.createdAt, Clock::now());
  if (!age.isEmpty()) {
    QLabel *when = teacher::deskText(age, 11.5, 400, Kv::muted, box);
    when->setWordWrap(false);
    when->setObjectName(u"noticeAge"_s);
    head->addWidget(when, 0, Qt::AlignTop);
  }
  col->addLayout(head);
  if (!a.body.isEmpty()) col->addWidget(plainLine(a.body, box, Kv::secondary, 13));
  // Only a notice aimed at a role gets the chip, made by adding an s to the value: "parent" reads
  // "For parents".
  if (a.audienceType == u"role" && a.audienceValue && !a.audienceValue->isEmpty()) {
    auto *chip = new KvChip(u"For "_s + *a.audienceValue + u"s"_s, KvTone::neutral, box);
    auto *chipRow = new QHBoxLayout;
    chipRow->addWidget(chip);
    chipRow->addStretch(1);
    col->addLayout(chipRow);
  }
  row->addLayout(col, 1);
  // A screen reader hears the title and the age together, as in "Sports day, Yesterday", or the
  // title alone when the age is unreadable.
  box->setAccessibleName(a.title + (age.isEmpty() ? QString() : u", "_s + age));
  return box;
}

} // namespace kavrel::messages
