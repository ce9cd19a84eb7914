/*
 * Shows a family's diary rows as cards under a short intro line. fetch() wraps the rows of
 * myDiary() in an object, present() copies them into entries_, and drawTop() and drawList()
 * rebuild their own column from that state. For a parent, a ChildScope decides which rows shown()
 * lets through, so a change of child needs no new read. Outside present(), the list is redrawn
 * just in the filled or empty state.
 */
#include "features/messages/diary_feed_screen.h"

#include "core/academic/json_read.h"
#include "core/messaging/daily_diary.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include <QScrollArea>
#include <QToolButton>
#include "features/portals/child_scope.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::messages {

using namespace Qt::StringLiterals;
using academic::textAt;

DiaryFeedScreen::DiaryFeedScreen(bool forParent, QWidget *parent) : LoadingScreen(parent), forParent_(forParent) {
  setObjectName(u"diaryFeedScreen"_s);
  setHeader(new KvAppBar({.title = u"Daily Diary"_s, .actions = {refreshButton()}}, this));
  setFailureSentence(u"Couldn't load the diary."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  if (forParent_) {
    // a change of child only redraws: the reply holds every child's rows
    scope_ = new portals::ChildScope(this, [this]() { return childChanged(); });
    // This handler redraws under the same state check as childChanged(), because drawList() ends
    // in showEmpty() or showContent() and would otherwise replace a loading or failed page.
    connect(scope_, &portals::ChildScope::changed, this, [this] {
      drawTop();
      if (state() == State::filled || state() == State::empty) drawList();
    });
  }
  auto *top = new QWidget;
  top_ = new QVBoxLayout(top);
  top_->setContentsMargins(16, 16, 16, 0);
  top_->setSpacing(8);
  setToolbar(readableBand(top, 880));
  // The first draw of the list needs column_, which has no other place where it is set up, so this
  // call must come before present() can run.
  setContent(teacher::deskScroll(column_, 880));
  drawTop();
}

QCoro::Task<Json> DiaryFeedScreen::fetch() {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) throw ApiError(0, u"you are not signed in"_s);
  QPointer self(this);
  ApiClient &client = app->session->client;
  // the children and the diary go out together; a failed children read leaves every row shown
  std::optional<QCoro::Task<void>> kids;
  // A QCoro task starts when it is called, so creating this one before the diary is awaited lets
  // the two reads overlap. Once the children are loaded the optional stays empty and a refresh
  // reads the diary alone.
  if (scope_ && !scope_->kidsLoaded()) kids.emplace(scope_->readKids());
  auto diary = myDiary(client);
  Json out = Json::object();
  std::vector<Json> rows = co_await std::move(diary);
  out["entries"] = Json(rows);
  // Waited for before returning, so that present() draws with the children known and drawTop() can
  // decide whether to offer the switcher.
  if (kids) co_await std::move(*kids);
  co_return out;
}

QCoro::Task<void> DiaryFeedScreen::childChanged() {
  drawTop();
  if (state() == State::filled || state() == State::empty) drawList();
  co_return;
}

void DiaryFeedScreen::present(const Json &data) {
  entries_.clear();
  for (const Json &e : academic::listOr(academic::member(data, "entries"))) entries_.push_back(e);
  drawTop();
  drawList();
}

std::vector<Json> DiaryFeedScreen::shown() const {
  if (!forParent_) return entries_;
  return diaryForChild(entries_, scope_ ? scope_->activeId() : std::nullopt);
}

// Runs from the constructor, after each reply and on a change of child, so it empties the column
// first. The first run comes before any children are read and therefore draws the intro line
// alone.
void DiaryFeedScreen::drawTop() {
  teacher::clearColumn(top_);
  QWidget *host = top_->parentWidget();
  QLabel *line = teacher::deskText(forParent_ ? u"What your child's class did each day, from the school."_s
                                             : u"What your class did each day, from your teachers."_s,
                                   14, 500, Kv::secondary, host);
  line->setObjectName(u"diaryIntro"_s);
  line->setWordWrap(true);
  top_->addWidget(line);
  // One child leaves nothing to choose, so the switcher needs at least two.
  if (scope_ && scope_->kidsLoaded() && scope_->kids().size() > 1) top_->addWidget(scope_->childSwitcher(host));
}

void DiaryFeedScreen::drawList() {
  teacher::clearColumn(column_);
  const std::vector<Json> rows = shown();
  if (rows.empty()) {
    showEmpty({.text = u"No diary entries yet."_s, .icon = KvIcon::document});
    return;
  }
  showContent();
  QWidget *host = column_->parentWidget();
  for (const Json &e : rows) {
    auto *card = new QWidget(host);
    card->setObjectName(u"diaryEntry"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(u"#diaryEntry { background: white; border: 1px solid %1; border-radius: 16px; }"_s.arg(kvCss(Kv::rim)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(kvPixmap(KvIcon::document, Kv::brand, 22));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    QLabel *heading = teacher::deskText(fmtDiaryDate(textAt(e, "date")), 15, 700, Kv::ink);
    heading->setObjectName(u"diaryDate"_s);
    col->addWidget(heading);
    // Class "6" and section "B" give "6 - Section B"; for a parent the student's name follows
    // after a dot when the row has one.
    QString where = textAt(e, "class_name") + u" - Section "_s + textAt(e, "section_name");
    if (forParent_ && !textAt(e, "student_name").isEmpty()) where += u" · "_s + textAt(e, "student_name");
    QLabel *place = teacher::deskText(where, 12.5, 500, Kv::secondary);
    place->setWordWrap(true);
    col->addWidget(place);
    QLabel *text = teacher::deskText(textAt(e, "diary"), 14, 400, Kv::ink);
    text->setObjectName(u"diaryText"_s);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(text);
    const QString by = diaryByline(e);
    if (!by.isEmpty()) col->addWidget(teacher::deskText(by, 12, 400, Kv::muted));
    row->addLayout(col, 1);
    card->setAccessibleName(fmtDiaryDate(textAt(e, "date")) + u", "_s + where);
    card->setAccessibleDescription(textAt(e, "diary"));
    column_->addWidget(card);
  }
  // The stretch takes the spare height, so a few short cards stay together at the top.
  column_->addStretch(1);
}

} // namespace kavrel::messages
