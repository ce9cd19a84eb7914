/*
 * Draws two pages about online classes and opens or shares their links. LiveClassesScreen lists
 * the scheduled classes, and its Join button goes through joinClass(), which picks the in-app page
 * or an outside link. VirtualClassroomScreen lists the sections with a built-in room and a stored
 * Zoom link for each; editLink() asks for the link and saveLink() writes it. On both pages fetch()
 * returns JSON, present() copies it into members, and redraw() rebuilds the column from those, so
 * a redraw needs no new request.
 */
#include "features/ai_assist/live_classes_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/online_class_rules.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/class_order.h"
#include "core/values/clock.h"
#include "features/ai_assist/online_kit.h"
#include "features/auth/ask_text_dialog.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/shell/portal_web_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::ai_assist {

using namespace academic;

namespace {

Session *sessionOfLiveClasses(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

// Returns the scroll area and hands back the layout through column, which the screens keep:
// redraw() empties and refills it, and takes its parent widget as the host for new cards.
QScrollArea *readableColumn(QWidget *, QVBoxLayout *&column) {
  auto *inner = new QWidget;
  column = new QVBoxLayout(inner);
  column->setContentsMargins(16, 12, 16, 24);
  column->setSpacing(10);
  return readableScroll(inner, 960);
}

// Ongoing gets the ok tone and completed a muted one; other statuses keep the brand tone set
// first.
KvChip *statusChip(ClassStatus status, QWidget *parent) {
  KvToneColors c = Kv::tone(KvTone::brand);
  if (status == ClassStatus::ongoing) c = Kv::tone(KvTone::ok);
  else if (status == ClassStatus::completed) c = {Kv::page, Kv::muted};
  auto *chip = new KvChip(classStatusLabel(status), c, parent);
  chip->setObjectName(u"classStatus"_s);
  chip->setType(11);
  return chip;
}

// The status is worked out from the clock when the card is built, so a card left standing can go
// out of date until the class ticker redraws the page. The action buttons arrive without a parent
// and become children of the inner widget.
QWidget *classCard(const Json &row, const QString &subtitle, const QList<QWidget *> &actions, QWidget *host) {
  auto *inner = new QWidget(host);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  const ClassStatus status = classStatus(row, Clock::now());
  auto *head = new QHBoxLayout;
  head->addWidget(new PlatformIconBox(u"video"_s, 22, inner));
  const QString title = textAt(row, "title", u"Online class"_s);
  auto *name = plainLine(title, inner, Kv::ink, 15, 700);
  name->setObjectName(u"classTitle"_s);
  head->addWidget(name, 1);
  head->addWidget(statusChip(status, inner), 0, Qt::AlignTop);
  col->addLayout(head);
  if (!subtitle.isEmpty()) col->addWidget(plainLine(subtitle, inner, Kv::secondary, 13));
  col->addWidget(plainLine(classWhen(row), inner, Kv::secondary, 13, 500));
  auto *note = plainLine(linkNote(row), inner, Kv::muted, 11.5);
  note->setObjectName(u"linkNote"_s);
  col->addWidget(note);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QWidget *a : actions) {
    a->setParent(inner);
    buttons->addWidget(a);
  }
  col->addLayout(buttons);
  auto *card = new KvCard(inner, QString(), {14, 14, 14, 14}, host);
  card->setObjectName(u"classCard"_s);
  card->setAccessibleName(title);
  return card;
}

} // namespace

// A class whose platform is "classroom" opens inside the app as a portal page under /live-classes/
// with its encoded id; others hand their meeting link to openExternal(). The row is taken by
// value, so it does not depend on the caller's copy across the await.
QCoro::Task<void> joinClass(QWidget *context, Json row) {
  QPointer guard(context);
  if (textAt(row, "platform") == u"classroom") {
    AppScope *scope = AppScope::of(context);
    Session *session = scope ? scope->session : nullptr;
    PortalWebViewArgs args{.path = u"/live-classes/"_s + encodeComponent(textAt(row, "id")),
                           .title = textAt(row, "title", u"Live class"_s),
                           .token = session ? session->client.token() : std::nullopt,
                           .role = session ? session->role().value_or(QString()) : QString(),
                           .session = session ? session->portalSession() : QMap<QString, QString>{}};
    auto *page = new PortalWebView(std::move(args));
    page->setObjectName(u"liveClassPage"_s);
    if (scope && scope->navigator) scope->navigator->push(page);
    co_return;
  }
  co_await openExternal(context, meetingLink(row));
}

LiveClassesScreen::LiveClassesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"liveClassesScreen"_s);
  // A tick redraws from rows_ without asking the server, so order and status chips follow the
  // clock. A page that is not filled, or is out of sight, is left alone.
  ticker_ = new ClassTicker(this, [this] {
    if (state() == State::filled && isVisible()) redraw();
  });
  setFailureSentence(u"Couldn't load your live classes. Please try again."_s);
  setRetry(u"Try again"_s);
  setHeader(new KvAppBar({.title = u"Online Classes"_s, .actions = {refreshButton()}}, this));
  setContent(readableColumn(this, column_));
}

QCoro::Task<Json> LiveClassesScreen::fetch() {
  Session *session = sessionOfLiveClasses(this);
  // An error, not an empty list, which present() would show as no classes scheduled.
  if (!session) throw ApiError(0, ApiError::noAnswer);
  ErpApi erp(freshRead() ? session->api.client.fresh() : session->api.client);
  const std::vector<Json> rows = co_await erp.onlineClasses();
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  co_return out;
}

void LiveClassesScreen::present(const Json &data) {
  rows_.clear();
  for (const Json &r : listOr(data)) rows_.push_back(r);
  if (rows_.empty()) {
    showEmpty({.text = u"No live classes scheduled — when your teacher schedules an online class, it will appear here."_s,
               .icon = KvIcon::camera});
    return;
  }
  redraw();
}

void LiveClassesScreen::redraw() {
  clearLayout(column_);
  QWidget *host = column_->parentWidget();
  column_->addWidget(plainLine(u"Join the online classes scheduled for your class."_s, host));
  QPointer self(this);
  // Sorted anew against the current time, so a redraw can move a class as its status changes.
  for (const Json &row : sortClasses(rows_, Clock::now())) {
    QStringList sub{textAt(row, "subject_name"), textAt(row, "teacher_name")};
    // Missing names drop out before joining: a subject "Physics" without a teacher gives
    // "Physics", with no dangling separator.
    sub.removeAll(QString());
    auto *join = new QPushButton(u"Join"_s);
    join->setObjectName(u"joinClass"_s);
    join->setProperty("kind", u"filled"_s);
    join->setIcon(kvKeyIcon(u"video"_s, Qt::white));
    join->setAccessibleName(u"Join "_s + textAt(row, "title", u"Online class"_s));
    // The lambda keeps its own copy of the row, since the sorted list of this loop is gone by the
    // time of the click.
    connect(join, &QPushButton::clicked, this, [self, row] {
      if (self) joinClass(self, row);
    });
    column_->addWidget(classCard(row, sub.join(u" · "_s), {join}, host));
  }
  column_->addStretch(1);
}

VirtualClassroomScreen::VirtualClassroomScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"virtualClassroomScreen"_s);
  setFailureSentence(u"Couldn’t load classes. Please try again."_s);
  setRetry(u"Try again"_s);
  setRefreshable(false);
  setHeader(new KvAppBar({.title = u"Virtual Classroom"_s}, this));
  setContent(readableColumn(this, column_));
}

// The classes, the sections and the link document go out together.
QCoro::Task<Json> VirtualClassroomScreen::fetch() {
  Session *session = sessionOfLiveClasses(this);
  if (!session) throw ApiError(0, ApiError::noAnswer);
  ErpApi erp(session->api.client);
  // A QCoro task starts when it is called, so the three requests overlap although they are awaited
  // in turn. A failure in the classes or sections passes out of fetch(), unlike one in the
  // setting.
  auto classesCall = erp.classes();
  auto sectionsCall = erp.sections();
  auto settingCall = erp.setting(u"virtual_zoom_links"_s);
  const std::vector<Json> classes = co_await std::move(classesCall);
  const std::vector<Json> sections = co_await std::move(sectionsCall);
  std::optional<Json> setting;
  try {
    setting = co_await std::move(settingCall); // no link document is no links
  } catch (...) {
  }
  QHash<QString, QString> names;
  for (const Json &c : classes) names.insert(textAt(c, "id"), textAt(c, "name"));
  Json rows = Json::array();
  // Sections follow inClassOrder(), and the label joins class and section: class "7" and section
  // "A" give "7 · A". A class_id that matches no class falls back to "Class".
  for (const Json &s : inClassOrder(sections, classes)) {
    const QString cls = names.value(textAt(s, "class_id"), u"Class"_s);
    rows.push_back(Json{{"id", ss(textAt(s, "id"))}, {"label", ss(cls + u" · "_s + textAt(s, "name"))}, {"capacity", ss(textAt(s, "capacity"))}});
  }
  Json links = Json::object();
  // Anything but an object with an object under "value" leaves links empty, and the sections still
  // show.
  if (setting && setting->is_object() && member(*setting, "value").is_object())
    for (auto it = (*setting)["value"].begin(); it != (*setting)["value"].end(); ++it) links[it.key()] = ss(textOf(it.value()));
  co_return Json{{"sections", rows}, {"links", links}};
}

void VirtualClassroomScreen::present(const Json &data) {
  sections_.clear();
  // Filled by position, so the order capacity, label, id has to match RoomSection; the values are
  // all strings, so a swap could go unnoticed by the compiler.
  for (const Json &s : listOr(member(data, "sections"))) sections_.push_back({textAt(s, "capacity"), textAt(s, "label"), textAt(s, "id")});
  links_.clear();
  if (const Json &l = member(data, "links"); l.is_object())
    for (auto it = l.begin(); it != l.end(); ++it) links_.insert(qs(it.key()), textOf(it.value()));
  if (sections_.empty()) {
    showEmpty({.text = u"No sections yet — add classes & sections in Academics to host live classes."_s, .icon = KvIcon::school});
    return;
  }
  redraw();
}

void VirtualClassroomScreen::redraw() {
  clearLayout(column_);
  QWidget *host = column_->parentWidget();
  column_->addWidget(plainLine(u"Start a built-in live class, or add a Zoom link students can join from their portal."_s, host));
  for (const RoomSection &s : sections_) column_->addWidget(sectionCard(s, host));
  column_->addStretch(1);
}

// Builds one section's card from its data and links_. The click handlers capture room, link and
// section by value, because these are gone or replaced by the time a button is pressed.
QWidget *VirtualClassroomScreen::sectionCard(const RoomSection &s, QWidget *host) {
  auto *inner = new QWidget(host);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  head->addWidget(new PlatformIconBox(u"video"_s, 22, inner));
  head->addWidget(plainLine(s.label, inner, Kv::ink, 15, 700), 1);
  if (!s.capacity.isEmpty()) head->addWidget(plainLine(u"Capacity "_s + s.capacity, inner, Kv::muted, 12));
  col->addLayout(head);
  const QString link = links_.value(s.id);
  auto *zoom = new QLabel(inner);
  zoom->setObjectName(u"zoomLine"_s);
  zoom->setTextFormat(Qt::PlainText);
  const QString line = link.isEmpty() ? u"Zoom link: not set"_s : u"Zoom: "_s + link;
  zoom->setText(line);
  zoom->setToolTip(plainToolTip(line));
  zoom->setMinimumWidth(40);
  // Ignoring the text's own width stops a long link from stretching the card; the tooltip carries
  // the line in full.
  zoom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  col->addWidget(zoom);
  auto *buttonBox = new QWidget(inner);
  auto *buttons = new FlowLayout(buttonBox, 6);
  buttons->setContentsMargins(0, 0, 0, 0);
  QPointer self(this);
  const QString room = builtInRoom(s.id, s.id);
  const auto button = [&](const QString &label, const QString &icon, const QString &name, bool filled) {
    auto *b = new QPushButton(label, buttonBox);
    b->setObjectName(name);
    b->setIcon(kvKeyIcon(icon, filled ? QColor(Qt::white) : kvColor(Kv::brand)));
    if (filled) b->setProperty("kind", u"filled"_s);
    b->setAccessibleName(label + u" · "_s + s.label);
    buttons->addWidget(b);
    return b;
  };
  connect(button(u"Start live"_s, u"play"_s, u"startLive"_s, true), &QPushButton::clicked, this, [self, room] {
    if (self) openExternal(self, room);
  });
  connect(button(u"Copy room link"_s, u"copy"_s, u"copyRoom"_s, false), &QPushButton::clicked, this, [self, room] {
    if (self) copyLink(self, room, u"Class room link copied — share it with the class"_s);
  });
  connect(button(link.isEmpty() ? u"Add Zoom"_s : u"Edit Zoom"_s, u"attach"_s, u"editZoom"_s, false), &QPushButton::clicked, this,
          [self, s] {
            if (self) self->editLink(s);
          });
  if (!link.isEmpty())
    connect(button(u"Copy Zoom link"_s, u"open-in-new"_s, u"copyZoom"_s, false), &QPushButton::clicked, this, [self, link] {
      if (self) copyLink(self, link, u"Zoom link copied"_s);
    });
  col->addWidget(buttonBox);
  auto *card = new KvCard(inner, QString(), {14, 14, 14, 14}, host);
  card->setObjectName(u"sectionRoom"_s);
  card->setAccessibleName(s.label);
  return card;
}

QCoro::Task<void> VirtualClassroomScreen::editLink(RoomSection section) {
  QPointer self(this);
  auth::AskText ask{.title = u"Zoom link · "_s + section.label,
                    .text = u"Leave empty to remove the link."_s,
                    .label = u"Zoom link"_s,
                    .hint = u"https://zoom.us/j/…"_s,
                    .initial = links_.value(section.id),
                    .confirm = u"Save"_s,
                    .fieldName = u"zoomLink"_s};
  const std::optional<QString> text = co_await auth::askText(this, std::move(ask));
  // A dismissed dialog gives no value and changes nothing, whereas an empty text goes on to
  // saveLink() and removes the link, so the two cases must stay apart.
  if (!self || !text) co_return;
  co_await saveLink(std::move(section), *text);
}

// Reads the stored links, changes one entry and writes the whole map back, because the setting is
// one document for the sections together. If it holds links for A and B and B is edited, A has to
// be in the written value too. The page's own links_ change after the write has succeeded.
QCoro::Task<void> VirtualClassroomScreen::saveLink(RoomSection section, QString link) {
  Session *session = sessionOfLiveClasses(this);
  if (!session) co_return;
  QPointer self(this);
  // the links as stored now, so a link another desk saved meanwhile is kept
  std::optional<QMap<QString, QString>> stored;
  try {
    const std::optional<Json> doc = co_await ErpApi(session->api.client.fresh()).setting(u"virtual_zoom_links"_s);
    // Reached after the read has succeeded: no document gives an empty map that may be saved,
    // while a failed read leaves stored unset.
    stored.emplace();
    if (doc && doc->is_object() && member(*doc, "value").is_object())
      for (auto it = (*doc)["value"].begin(); it != (*doc)["value"].end(); ++it) stored->insert(qs(it.key()), textOf(it.value()));
  } catch (...) {
  }
  if (!self) co_return;
  // Stopping here protects the other sections: a save built on a failed read would replace their
  // links with a single entry.
  if (!stored) {
    showSnack(this, u"Could not save the link."_s);
    co_return;
  }
  QMap<QString, QString> copy = *stored;
  // Spaces count as empty, so a link made of them removes the entry; otherwise the trimmed text is
  // kept.
  const bool set = !link.trimmed().isEmpty();
  if (set) copy.insert(section.id, link.trimmed());
  else copy.remove(section.id);
  Json value = Json::object();
  for (auto it = copy.begin(); it != copy.end(); ++it) value[ss(it.key())] = ss(it.value());
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, session->api.client)).putSetting(u"virtual_zoom_links"_s, value);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Could not save the link."_s;
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, *failure);
    co_return;
  }
  // Taking the whole copy, not one entry, also shows links saved elsewhere since this page loaded.
  links_ = copy;
  redraw();
  showSnack(this, set ? u"Zoom link saved ✓"_s : u"Zoom link removed"_s);
}

} // namespace kavrel::ai_assist
