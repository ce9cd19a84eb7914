/*
 * Lists a school's announcements by phase and opens sheets to write, edit, pin or delete them. A
 * read passes through fetch() and present() into all_; the search text and the chosen phase then
 * only filter that list again in showRows(). A successful write ends in load(), so the rows are
 * redrawn from a new read and not patched in place. The coroutines that wait on a dialog or a
 * write hold a QPointer to their widget and check it before touching members again. ComposeSheet
 * keeps its own draft, and the screen learns of a save only through the dialog result.
 */
#include "features/superadmin/announcements_screen.h"
#include "features/superadmin/platform_kit.h"

#include "core/api/comm_api.h"
#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "core/values/json.h"
#include "core/values/platform_format.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/bottom_sheet.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

// Taken from Clock, as the limits of the sheet's date pickers are, so the phases and the pickers
// agree on which day it is.
QString todayText() { return isoDate(Clock::today()); }


// Only the first ten characters are parsed, so a stamp with a time such as 2025-03-04T09:00:00
// gives 4 March 2025. No text gives no day, which the sheet words as "Send now" or "Shows until
// removed".
std::optional<QDate> readDay(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  return parseIsoDate(text->left(10));
}

// The sent case breaks out to the last return, so a value outside the enumerators also ends as
// "Sent" and the function returns on each path. With no default, a compiler can warn when a new
// phase isn't handled here.
QWidget *phaseChip(AnnouncementPhase phase) {
  switch (phase) {
  case AnnouncementPhase::scheduled: return new KvChip(u"Queued"_s, KvTone::warn);
  case AnnouncementPhase::ended: return new KvChip(u"Ended"_s, KvTone::neutral);
  case AnnouncementPhase::sent: break;
  }
  return new KvChip(u"Sent"_s, KvTone::ok);
}

// Travels as an int inside the detail sheet's QVariant result, and openDetail() casts it back.
// Starting at 1 keeps the actions apart from 0, which QVariant::toInt() gives for a value it can't
// convert.
enum class Act { edit = 1, pin, remove };

} // namespace

AnnouncementsScreen::AnnouncementsScreen(QString title, QWidget *parent) : ConsoleScreen(parent) {
  setObjectName(u"announcementsScreen"_s);
  makePanel(u"Loading the announcements"_s);
  // a failed read is said as such, never shown as a school with nothing announced
  panel_->setFailureText([](const QString &m) -> QString {
    const QString sentence = u"Couldn't load the announcements."_s;
    // A blank message leaves the sentence alone, with no empty paragraph under it.
    return m.trimmed().isEmpty() ? sentence : sentence + u"\n\n"_s + m;
  });

  auto *top = new QWidget;
  auto *tl = new QVBoxLayout(top);
  tl->setContentsMargins(16, 10, 16, 4);
  tl->setSpacing(8);
  // An empty layout that keeps the strip's place above the search, so showFigures() can throw the
  // strip away and build it again without disturbing its neighbours.
  figures_ = new QVBoxLayout;
  figures_->setContentsMargins(0, 0, 0, 0);
  tl->addLayout(figures_);
  // Weak pointer shared by the callbacks below: each does nothing once the screen is gone.
  QPointer<AnnouncementsScreen> self(this);
  search_ = new PlatformSearch(u"Search announcements"_s, [self](const QString &q) {
    if (!self) return;
    self->query_ = q;
    self->showRows();
  });
  search_->setObjectName(u"announcementSearch"_s);
  search_->setAccessibleName(u"Search announcements"_s);
  tl->addWidget(search_);
  segments_ = new PlatformSegments({u"Sent"_s, u"Scheduled"_s, u"Ended"_s}, 0, [self](int i) {
    if (!self) return;
    // The index is cast unchecked, so the labels above must stand in the order of the enumerators;
    // a new phase or a new order has to be made in both places.
    self->phase_ = static_cast<AnnouncementPhase>(i);
    self->showRows();
  });
  segments_->setObjectName(u"announcementPhases"_s);
  segments_->setAccessibleName(u"Phase"_s);
  tl->addWidget(segments_);

  QWidget *page = consoleRowsPage(rows_, {16, 4, 16, 88}, 6);
  panel_->setContent(listPageContent(panel_, top, page, 880));
  scaffold_ = new PlatformScaffold(
      title, panel_,
      [self] {
        // QCoro tasks start at once and run on without their Task object, so the returned task can
        // be dropped here.
        if (self) self->compose(std::nullopt);
      },
      u"Add"_s);
  placeScaffold(this, scaffold_);
  // Draws the strip before the first read. loaded_ is still false, so the three figures are dashes
  // and not zeros.
  showFigures();
}

// Either sign is enough: reading_ belongs to reloads that go through load(), the panel answers for
// itself.
bool AnnouncementsScreen::busy() const { return reading_ || panel_->busy(); }

// fetch() takes no arguments, so the wish for a fresh read waits for it in fresh_.
// reloadWithFigures() gets reading_ along with the callback because the strip shows dashes while
// that flag is set.
QCoro::Task<void> AnnouncementsScreen::load(bool fresh) {
  fresh_ = fresh;
  co_await reloadWithFigures(this, panel_, reading_, [this] { showFigures(); });
}

// Turns the typed announcements back into Json, the form present() takes. The keys written here
// must be the ones Announcement::fromJson() reads; a field left out is lost to the rows and also
// to the edit sheet, which starts from the same records.
QCoro::Task<Json> AnnouncementsScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  // Returning an empty array here would be drawn as a school with nothing announced, so a lost
  // session has to throw.
  if (!client) throw std::runtime_error("Not signed in.");
  // The exchange stands first so that it runs each time: the flag is used up by this read and
  // doesn't force the next one, even when the panel asks for a fresh read as well.
  const bool fresh = std::exchange(fresh_, false) || panel_->freshRead();
  CommApi comm(fresh ? client->fresh() : *client);
  // the reply's own rows, so the list keeps what the reader read
  const std::vector<Announcement> list = co_await comm.announcements();
  Json out = Json::array();
  for (const Announcement &a : list) {
    Json j = Json::object();
    j["id"] = a.id.toStdString();
    j["title"] = a.title.toStdString();
    j["body"] = a.body.toStdString();
    j["created_at"] = a.createdAt.toStdString();
    j["is_pinned"] = a.isPinned;
    j["audience_type"] = a.audienceType.toStdString();
    // An unset optional leaves its key out altogether; it isn't written as null or as empty text.
    if (a.audienceValue) j["audience_value"] = a.audienceValue->toStdString();
    if (a.startsOn) j["starts_on"] = a.startsOn->toStdString();
    if (a.endsOn) j["ends_on"] = a.endsOn->toStdString();
    out.push_back(std::move(j));
  }
  co_return out;
}

// The flags go before the drawing: showFigures() would still show dashes with reading_ set, and
// showRows() returns at once while loaded_ is false.
void AnnouncementsScreen::present(const Json &data) {
  all_.clear();
  for (const Json &j : data) all_.push_back(Announcement::fromJson(j));
  loaded_ = true;
  reading_ = false;
  showFigures();
  showRows();
}

// Counts the whole of all_, whatever the search and phase are. Until a first read, during a reload
// and in the error state the figures are dashes, so a 0 on screen is a real count.
void AnnouncementsScreen::showFigures() {
  clearLayout(figures_);
  const bool known = loaded_ && !reading_ && panel_->state() != LoadingScreen::State::error;
  QSet<QString> audiences;
  int pinned = 0;
  for (const Announcement &a : all_) {
    // A set of audience labels, so three announcements for two different audiences give 2.
    audiences.insert(announcementAudience(a));
    pinned += a.isPinned;
  }
  auto shown = [known](qsizetype n) { return known ? QString::number(n) : u"—"_s; };
  auto *strip = new PlatformStatStrip({{opaque(0x0A55EB), u"Announcements"_s, shown(all_.size())},
                                       {opaque(0x047857), u"Audiences used"_s, shown(audiences.size())},
                                       {opaque(0xB45309), u"Pinned"_s, shown(pinned)}});
  strip->setObjectName(u"announcementFigures"_s);
  figures_->addWidget(strip);
}

// Rebuilds the rows from all_ for the current phase and search. It stops before the first read and
// in the error state, so typing in the search can't cover the loading or failure view with
// "Nothing has been announced yet."
void AnnouncementsScreen::showRows() {
  if (!loaded_ || panel_->state() == LoadingScreen::State::error) return;
  clearLayout(rows_);
  // Read once, so the rows of one pass are judged by the same day even if midnight falls in
  // between.
  const QString today = todayText();
  QPointer<AnnouncementsScreen> self(this);
  int shown = 0;
  for (const Announcement &a : searchAnnouncements(all_, query_)) {
    // The phase is worked out from the announcement and today's date at each draw, so a row can
    // move to another segment on a later redraw without any edit.
    const AnnouncementPhase phase = announcementPhase(a, today);
    if (phase != phase_) continue;
    PlatformRowArgs args;
    args.leading = new PlatformIconBox(a.isPinned ? u"pin"_s : u"bell"_s, 36);
    args.title = a.title;
    args.subtitle = announcementSubtitle(a, today);
    args.trailing = phaseChip(phase);
    // Holds a copy of the announcement, since the filtered list is gone by the time of a tap and a
    // reload clears all_.
    args.onTap = [self, a] {
      if (self) self->openDetail(a);
    };
    auto *row = new PlatformRow(std::move(args));
    row->setObjectName(u"announcementRow"_s);
    row->setAccessibleName(a.title);
    rows_->addWidget(row);
    ++shown;
  }
  // The search is tested first: with text typed, an empty list says nothing about whether the
  // phase itself has announcements. Text of blanks alone counts as no search here.
  if (shown == 0) {
    QString text;
    if (!query_.trimmed().isEmpty()) text = u"Nothing matches that search."_s;
    else if (phase_ == AnnouncementPhase::sent) text = u"Nothing has been announced yet."_s;
    else if (phase_ == AnnouncementPhase::scheduled) text = u"Nothing is scheduled to go out."_s;
    else text = u"No announcement has ended yet."_s;
    panel_->showEmpty({.text = text, .icon = KvIcon::bell});
    return;
  }
  // Brings the list back after an earlier showEmpty(), as when a search without matches is
  // cleared.
  panel_->showContent();
}

// Shows the sheet, waits for a choice and then runs it. The announcement is taken by value because
// a coroutine keeps its value parameters across co_await, while a reference could dangle after a
// reload.
QCoro::Task<void> AnnouncementsScreen::openDetail(Announcement a) {
  auto *sheet = new QWidget;
  sheet->setObjectName(u"announcementDetail"_s);
  auto *col = new QVBoxLayout(sheet);
  col->setContentsMargins(20, 8, 20, 20);
  col->setSpacing(8);
  col->addWidget(plainLine(a.title, sheet, Kv::ink, 17, 700));
  col->addWidget(plainLine(announcementSubtitle(a, todayText()), sheet, Kv::muted, 12.5));
  auto *body = plainLine(a.body, sheet, Kv::secondary, 13.5);
  body->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(body);
  auto *pair = new QHBoxLayout;
  auto button = [sheet](const QString &text, const QString &name, Act act, bool danger) {
    auto *b = new QPushButton(text, sheet);
    b->setObjectName(name);
    b->setProperty("kind", danger ? u"filled"_s : u"outlined"_s);
    if (danger)
      b->setStyleSheet(u"QPushButton { background: %1; color: white; border-radius: 10px; padding: 8px 16px; }"_s.arg(
          kvCss(Kv::danger)));
    b->setMinimumHeight(44);
    // A button doesn't act by itself: it ends the sheet with its Act, and openDetail() goes on
    // from there, so no second dialog opens from inside the sheet. The host is looked up at the
    // click because the sheet isn't shown in one yet when the buttons are made.
    QObject::connect(b, &QPushButton::clicked, sheet, [sheet, act] {
      if (BottomSheet *host = BottomSheet::of(sheet)) host->finishWith(int(act));
    });
    return b;
  };
  pair->addWidget(button(u"Edit"_s, u"detailEdit"_s, Act::edit, false), 1);
  pair->addWidget(button(a.isPinned ? u"Unpin"_s : u"Pin"_s, u"detailPin"_s, Act::pin, false), 1);
  col->addLayout(pair);
  col->addWidget(button(u"Delete"_s, u"detailDelete"_s, Act::remove, true));
  QPointer<AnnouncementsScreen> self(this);
  const std::optional<QVariant> chosen = co_await showCpSheet(this, sheet);
  // No value means the sheet ended without a choice, so nothing is changed.
  if (!self || !chosen) co_return;
  switch (static_cast<Act>(chosen->toInt())) {
  case Act::edit: {
    auto editing = compose(a);
    co_await std::move(editing);
    break;
  }
  case Act::pin: {
    auto pinning = togglePin(a);
    co_await std::move(pinning);
    break;
  }
  case Act::remove: {
    auto removing = remove(a);
    co_await std::move(removing);
    break;
  }
  }
}

// The sheet has the screen as its parent and may be destroyed with it during the wait, hence the
// QPointer around it as well. Anything but Accepted leaves the list as it stands, without a read.
QCoro::Task<void> AnnouncementsScreen::compose(std::optional<Announcement> editing) {
  QPointer<ComposeSheet> sheet = new ComposeSheet(std::move(editing), this);
  QPointer<AnnouncementsScreen> self(this);
  const int result = co_await openAndWait(sheet);
  if (sheet) sheet->deleteLater();
  if (!self || result != QDialog::Accepted) co_return;
  co_await load();
}

// Sends is_pinned alone, as the opposite of the copy passed in, so the other fields aren't
// written. all_ isn't touched; the row's icon changes with the reload.
QCoro::Task<void> AnnouncementsScreen::togglePin(Announcement a) {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<AnnouncementsScreen> self(this);
  const bool pinned = !a.isPinned;
  try {
    CommApi comm(once(this, *client));
    Json body = Json::object();
    body["is_pinned"] = pinned;
    auto saving = comm.updateAnnouncement(a.id, std::move(body));
    co_await std::move(saving);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Couldn't save that change: "_s + cpErrorText(e));
    co_return;
  }
  if (!self) co_return;
  // Said before the reload, so it reports the write itself, whatever becomes of the read that
  // follows.
  showSnack(this, pinned ? u"Pinned to the top"_s : u"Unpinned"_s);
  co_await load();
}

// Nothing is sent until the question is answered with a yes. A failure is told in a snack and
// leaves the list alone; success has no message, the reloaded list being the sign of it.
QCoro::Task<void> AnnouncementsScreen::remove(Announcement a) {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<AnnouncementsScreen> self(this);
  ConfirmArgs question{.title = u"Delete \""_s + a.title + u"\"?"_s,
                       .text = u"It disappears for everyone it was sent to."_s,
                       .confirm = u"Delete"_s,
                       .danger = true};
  auto asking = confirmDialog(this, std::move(question));
  const bool go = co_await std::move(asking);
  if (!self || !go) co_return;
  try {
    CommApi comm(once(this, *client));
    auto deleting = comm.deleteAnnouncement(a.id);
    co_await std::move(deleting);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not delete: "_s + cpErrorText(e));
    co_return;
  }
  if (!self) co_return;
  co_await load();
}

// One sheet for both cases, told apart by editing_. The base class is built before the members, so
// the captions can still test the parameter; after the move only editing_ may be used.
ComposeSheet::ComposeSheet(std::optional<Announcement> editing, QWidget *parent)
    : FormSheet(editing ? u"Edit announcement"_s : u"New announcement"_s, editing ? u"Save"_s : u"Post announcement"_s,
                parent),
      editing_(std::move(editing)) {
  setObjectName(u"composeSheet"_s);
  setFailureInSheet(true);
  title_ = new QLineEdit(editing_ ? editing_->title : QString());
  title_->setObjectName(u"announcementTitle"_s);
  title_->setAccessibleName(u"Title"_s);
  addWidget(new CpField({.label = u"Title"_s, .controller = title_}));
  addWidget(plainLine(u"Body"_s, nullptr, Kv::secondary, 12.5, 600));
  body_ = new QPlainTextEdit(editing_ ? editing_->body : QString());
  body_->setObjectName(u"announcementBody"_s);
  body_->setAccessibleName(u"Body"_s);
  // Without this the Tab key would type a tab into the text and keyboard users couldn't move on to
  // the audience.
  body_->setTabChangesFocus(true);
  const int line = body_->fontMetrics().lineSpacing();
  // Room for three to six lines, following the font: with a line spacing of 20 the box is between
  // 76 and 136 high.
  body_->setMinimumHeight(line * 3 + 16);
  body_->setMaximumHeight(line * 6 + 16);
  addWidget(body_);
  QStringList labels;
  for (const AudienceChoice &c : audienceChoices()) labels << c.label;
  // Only the label is kept. submit() finds the type and value by it, so the labels of
  // audienceChoices() have to differ from one another.
  audience_ = editing_ ? audienceChoiceOf(*editing_).label : labels.front();
  QPointer<ComposeSheet> self(this);
  audienceChoice_ = new KvChoice({.label = u"Audience"_s,
                                  .value = audience_,
                                  .options = labels,
                                  .onChanged = [self](QString v) {
                                    if (self) self->audience_ = std::move(v);
                                  },
                                  .labelAbove = true});
  audienceChoice_->setObjectName(u"audience"_s);
  addWidget(audienceChoice_);
  if (editing_) {
    start_ = readDay(editing_->startsOn);
    end_ = readDay(editing_->endsOn);
  }

  // Builds one date row and hands its three buttons back through the reference parameters. The
  // members are unset until it has run, so the connections must stay below both calls.
  auto dayLine = [this](const QString &name, QPushButton *&main, QPushButton *&action, QToolButton *&clear,
                        const QString &clearTip) {
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    main = new QPushButton;
    main->setObjectName(name);
    main->setProperty("kind", u"text"_s);
    main->setIcon(kvIcon(KvIcon::bell, Kv::brand));
    main->setMinimumHeight(44);
    main->setStyleSheet(u"text-align: left;"_s);
    h->addWidget(main, 1);
    action = new QPushButton;
    action->setObjectName(name + u"Action"_s);
    action->setProperty("kind", u"text"_s);
    h->addWidget(action);
    clear = new QToolButton;
    clear->setObjectName(name + u"Clear"_s);
    clear->setIcon(kvIcon(KvIcon::close, Kv::muted));
    clear->setAutoRaise(true);
    clear->setToolTip(plainToolTip(clearTip));
    clear->setAccessibleName(clearTip);
    h->addWidget(clear);
    addWidget(row);
  };
  dayLine(u"startLine"_s, startLine_, startAction_, startClear_, u"Send now instead"_s);
  dayLine(u"endLine"_s, endLine_, endAction_, endClear_, u"No end date"_s);
  startLine_->setIcon(kvKeyIcon(u"clock"_s, Kv::brand));
  endLine_->setIcon(kvKeyIcon(u"calendar"_s, Kv::brand));
  // The line opens the same picker as its action button. Once a date is set the action button is
  // hidden, and the line is then the way to change the date.
  for (QPushButton *b : {startLine_, startAction_})
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->pickStart();
    });
  for (QPushButton *b : {endLine_, endAction_})
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->pickEnd();
    });
  connect(startClear_, &QToolButton::clicked, this, [self] {
    if (self) self->clearStart();
  });
  connect(endClear_, &QToolButton::clicked, this, [self] {
    if (self) self->clearEnd();
  });
  // Only a new announcement gets the box; an existing one is pinned from its detail sheet. On an
  // edit pin_ stays null.
  if (!editing_) {
    pin_ = new QCheckBox(u"Pin to the top"_s);
    pin_->setObjectName(u"pinToTop"_s);
    addWidget(pin_);
  }
  showDays();
}

// Sets the label itself before moving the combo, so the two agree whether or not the combo reports
// a change made from code.
void ComposeSheet::setAudience(const QString &label) {
  audience_ = label;
  audienceChoice_->combo()->setCurrentText(label);
}

// Brings texts and buttons in line with start_ and end_, and has to follow each change to them. On
// either row the action button and the clear button take turns: one offers a date while there is
// none, the other removes it.
void ComposeSheet::showDays() {
  startLine_->setText(start_ ? u"Send on "_s + platformShortDate(isoDate(*start_)) : u"Send now"_s);
  startLine_->setAccessibleName(startLine_->text());
  startAction_->setText(u"Schedule"_s);
  startAction_->setVisible(!start_);
  startClear_->setVisible(start_.has_value());
  endLine_->setText(end_ ? u"Shows until "_s + platformShortDate(isoDate(*end_)) : u"Shows until removed"_s);
  endLine_->setAccessibleName(endLine_->text());
  endAction_->setText(u"Set end"_s);
  endAction_->setVisible(!end_);
  endClear_->setVisible(end_.has_value());
}

// Offers days from today on, yet keeps an earlier start within range so the picker can open on it.
// With today 10 March and no start it opens on 11 March; with a start of 3 March it opens there
// and 3 March is the first day offered.
QCoro::Task<void> ComposeSheet::pickStart() {
  const QDate now = Clock::today();
  const QDate first = start_ && *start_ < now ? *start_ : now;
  const QDate shown = start_ ? *start_ : now.addDays(1);
  QPointer<ComposeSheet> self(this);
  auto picking = pickDate(this, dateArgs(shown, first, now.addDays(365)));
  const std::optional<QDate> picked = co_await std::move(picking);
  // Cancelling keeps the date as it was; removing it is left to clearStart().
  if (!self || !picked) co_return;
  start_ = picked;
  showDays();
}

// Counts from the start day, or from today when there is none. With a start of 10 March and no end
// it opens on 17 March and offers 10 March onwards. An end of 5 March, before that start, becomes
// the first day offered, and an end of 1 June moves the last one to 365 days after 1 June, so the
// current end is in range.
QCoro::Task<void> ComposeSheet::pickEnd() {
  const QDate base = start_ ? *start_ : Clock::today();
  const QDate first = end_ && *end_ < base ? *end_ : base;
  const QDate shown = end_ ? *end_ : base.addDays(7);
  const QDate later = end_ && *end_ > base ? *end_ : base;
  QPointer<ComposeSheet> self(this);
  auto picking = pickDate(this, dateArgs(shown, first, later.addDays(365)));
  const std::optional<QDate> picked = co_await std::move(picking);
  if (!self || !picked) co_return;
  end_ = picked;
  showDays();
}

// Without a start the sheet reads "Send now"; an end date already chosen is kept.
void ComposeSheet::clearStart() {
  start_.reset();
  showDays();
}

void ComposeSheet::clearEnd() {
  end_.reset();
  showDays();
}

// The two cases have different rules. A new announcement needs a title and a body that aren't
// blank, so "A" will do as a title; an edit needs two characters in the title and doesn't look at
// the body. The Json goes unused, as the sheet reads its own fields.
std::optional<QString> ComposeSheet::firstProblem(const Json &) const {
  const QString title = title_->text().trimmed();
  if (editing_) {
    if (title.size() < 2) return u"Give it a title."_s;
    return std::nullopt;
  }
  if (title.isEmpty() || body_->toPlainText().trimmed().isEmpty()) return u"An announcement needs a title and a body."_s;
  return std::nullopt;
}

// Sends what the fields hold, as an update or as a new post. Failures are thrown on to the caller,
// which keeps a failed save from passing as a finished one.
QCoro::Task<void> ComposeSheet::submit(Json) {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Sign in again to post.");
  // Starts from the first choice, so there is an audience to send even if no label matches
  // audience_.
  AudienceChoice audience = audienceChoices().front();
  for (const AudienceChoice &c : audienceChoices())
    if (c.label == audience_) audience = c;
  const std::optional<QString> starts = start_ ? std::optional<QString>(isoDate(*start_)) : std::nullopt;
  const std::optional<QString> ends = end_ ? std::optional<QString>(isoDate(*end_)) : std::nullopt;
  // The same words as the caption given to FormSheet in the constructor. Change both together, or
  // the button reads differently after a failed save.
  const QString idle = editing_ ? u"Save"_s : u"Post announcement"_s;
  submitButton()->setText(editing_ ? u"Saving…"_s : u"Posting…"_s);
  QPointer<ComposeSheet> self(this);
  try {
    CommApi comm(sheetWrites(*client));
    if (editing_) {
      // Both dates are passed even when unset, so announcementEditBody() can see that a date was
      // cleared.
      Json body = announcementEditBody(audience.type, audience.value, body_->toPlainText(), ends, starts, title_->text());
      auto saving = comm.updateAnnouncement(editing_->id, std::move(body));
      co_await std::move(saving);
    } else {
      AnnouncementDraft draft{.title = title_->text().trimmed(),
                              .body = body_->toPlainText().trimmed(),
                              .audienceType = audience.type,
                              .audienceValue = audience.value,
                              .startsOn = starts,
                              .endsOn = ends,
                              .isPinned = pin_ && pin_->isChecked()};
      auto posting = comm.createAnnouncement(std::move(draft));
      co_await std::move(posting);
    }
  } catch (...) {
    // The sheet may be gone by now, so only the caption depends on self; the exception goes on
    // either way.
    if (self) submitButton()->setText(idle);
    throw;
  }
  if (self) submitButton()->setText(idle);
}

} // namespace kavrel::superadmin
