/*
 * Shows the class structure as cards and keeps the user's edits in draft_ until they are saved.
 * fetch() gathers its reads in one JSON object, present() turns that into counts_, names_, groups_
 * and a new draft_, and redraw() rebuilds list_ from them; handlers change draft_ and then redraw
 * instead of touching single widgets. save() sets saving_, which locks the controls, runs
 * applyClassesDraft() on a copy of the draft, adopts what it returns and reloads. The edit and
 * save coroutines hold a QPointer to the screen and test it after each wait before using members
 * again.
 */
#include "features/setup/classes_setup_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/models.h"
#include "features/common/app_scope.h"
#include "features/common/share_track.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/tap_frame.h"
#include "features/setup/class_dialogs.h"
#include "features/setup/setup_kit.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel::setup {

namespace {

// A capacity of 0 or less gives 0, which avoids the division. An overfull section stops at 100: 45
// students for 40 places come to 112.5 and are cut to 100.
int fillPercent(int count, int capacity) {
  if (capacity <= 0) return 0;
  return std::clamp(int(std::round(double(count) / capacity * 100.0)), 0, 100);
}

// Takes the rounded percentage, and the limits belong to the higher band: 36 of 40 is 90 and gives
// red, 28 of 40 is 70 and gives amber.
Argb fillColour(int pct) {
  if (pct >= 90) return opaque(0xE11D48);
  if (pct >= 70) return opaque(0xF59E0B);
  return opaque(0x10B981);
}

KvChip *newTag(QWidget *parent) {
  auto *tag = new KvChip(u"New"_s, KvToneColors{opaque(0xFEF3C7), opaque(0xB45309)}, parent);
  tag->setObjectName(u"newTag"_s);
  tag->setType(10);
  tag->setCornerRadius(6);
  return tag;
}

// The size decides font and corner: 40 for a class gives font size 13 and radius 10, 28 for a
// section gives 11 and 7. Plain text format matters because the badge shows names people type,
// which QLabel could otherwise take for markup.
QLabel *squareBadge(const QString &text, int size, QWidget *parent) {
  auto *b = new QLabel(text, parent);
  b->setTextFormat(Qt::PlainText);
  b->setAlignment(Qt::AlignCenter);
  b->setFixedSize(size, size);
  b->setFont(kvFont(size > 30 ? 13 : 11, 700));
  b->setStyleSheet(u"QLabel { color: #0A55EB; background: #E7EEFE; border-radius: %1px; }"_s.arg(size / 4));
  return b;
}

// The button shows just an icon, so the tip doubles as the name a screen reader speaks.
QToolButton *iconButton(const QString &name, const QString &icon, Argb colour, const QString &tip, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(kvKeyIcon(icon, kvColor(colour)));
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  return b;
}

} // namespace

// The header, the intro line and the add button are built once; what depends on data goes into
// list_, which redraw() empties and refills. The closing redraw() uses add_ and list_, so it must
// stay after both are set.
ClassesSetupScreen::ClassesSetupScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"classesSetupScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Classes & Sections"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(12);
  auto *top = new QHBoxLayout;
  top->addWidget(textLine(u"Define the class and section structure of your school."_s, page), 1);
  add_ = kitButton(u"addClass"_s, u"Add Class"_s, u"filled"_s, u"plus"_s, page);
  // The task addClass() returns is dropped here. A QCoro task starts at once and runs on without
  // its handle, which is why the coroutine checks for itself that the screen still exists.
  connect(add_, &QPushButton::clicked, this, [this] { addClass(); });
  top->addWidget(add_, 0, Qt::AlignTop);
  col->addLayout(top);
  list_ = new QWidget(page);
  auto *lb = new QVBoxLayout(list_);
  lb->setContentsMargins(0, 0, 0, 0);
  lb->setSpacing(12);
  col->addWidget(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 960));
  redraw();
}

// A section not yet saved has no students, and one without a count from the server reads as 0 too.
int ClassesSetupScreen::countFor(const QString &sectionId) const {
  return isTempId(sectionId) ? 0 : counts_.value(sectionId, 0);
}

// A hash has no fixed order, so the choices are sorted by label. The id settles equal names, which
// keeps two teachers of the same name in the same order each time the dialog opens.
std::vector<Choice> ClassesSetupScreen::teacherOptions() const {
  std::vector<Choice> out;
  for (auto it = names_.begin(); it != names_.end(); ++it) out.push_back({it.key(), it.value()});
  std::stable_sort(out.begin(), out.end(), [](const Choice &a, const Choice &b) {
    return a.label != b.label ? a.label < b.label : a.id < b.id;
  });
  return out;
}

// the screen's own title over the failure's text
QString ClassesSetupScreen::failureText(const QString &message) const {
  return u"Couldn’t load the class structure\n"_s + message;
}

// Classes and sections are required, and a failure of either fails the load. Student counts and
// staff go through tryLoad(), so without them the screen still opens, with counts of 0 or without
// teacher names.
QCoro::Task<Json> ClassesSetupScreen::fetch() {
  ApiClient *base = sessionClient(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  // The first load uses the session's client as it is and later ones go through fresh(). The flag
  // is set before the reads, so a first load that fails counts as well.
  ApiClient &client = loadedOnce_ ? base->fresh() : *base;
  loadedOnce_ = true;
  ErpApi erp(client);
  // The four reads are set up before the first is awaited, so they need not wait for one another.
  auto classes = client.get(u"/api/erp/classes?limit=100"_s);
  auto sections = erp.sections();
  auto counts = tryLoad<Json>([&client] { return client.get(u"/api/erp/sections/student-counts"_s); });
  auto staff = tryLoad<std::vector<StaffRecord>>([erp]() mutable { return erp.allStaff(); });
  Json out = Json::object();
  // every read is awaited, so none outlives the load
  std::optional<ApiError> failure;
  try {
    out["classes"] = ApiClient::items(co_await classes);
  } catch (const ApiError &e) {
    failure = e;
  }
  try {
    out["sections"] = co_await sections;
  } catch (const ApiError &e) {
    // The first error is kept, so when both reads fail the one from classes is reported.
    if (!failure) failure = e;
  }
  const auto countReply = co_await counts;
  const auto staffRows = co_await staff;
  // Thrown after the other two reads have been awaited; moving it up would leave them running.
  if (failure) throw *failure;
  // A failed or odd reply becomes an empty array, because present() converts this entry to a
  // vector and that conversion throws on other types.
  out["counts"] = countReply && countReply->is_array() ? *countReply : Json::array();
  Json names = Json::object();
  if (staffRows)
    for (const StaffRecord &s : *staffRows) names[ss(s.id)] = ss(s.name());
  out["names"] = names;
  co_return out;
}

// The draft is built anew from the rows, so edits still unsaved when a load arrives are replaced.
// groups_ is kept as well, since discard() returns to it.
void ClassesSetupScreen::present(const Json &data) {
  counts_ = sectionCounts(data["counts"].get<std::vector<Json>>());
  names_.clear();
  for (auto it = data["names"].begin(); it != data["names"].end(); ++it)
    names_.insert(qs(it.key()), qs(it.value().get<std::string>()));
  groups_ = groupClasses(data["classes"].get<std::vector<Json>>(), data["sections"].get<std::vector<Json>>());
  draft_ = ClassesDraft(groups_);
  redraw();
}

// Clears and rebuilds the whole list from draft_, so it is called after each change to the draft
// or to saving_. Only the add button outlives it, which is why its state is set here while the
// other controls get theirs when created.
void ClassesSetupScreen::redraw() {
  add_->setEnabled(!saving_);
  clearBox(list_);
  auto *box = static_cast<QVBoxLayout *>(list_->layout());
  int sections = 0, capacity = 0, students = 0;
  for (const DraftClass &c : draft_.classes) {
    sections += int(c.sections.size());
    for (const DraftSection &s : c.sections) capacity += s.capacity;
  }
  // Adds up the counts the server sent, so this figure stays the same when a section is removed in
  // the draft. Sections and capacity do follow the draft.
  for (int n : counts_) students += n;
  auto *kpis = new KpiRow({new KpiTile(u"Classes"_s, QString::number(draft_.classes.size())),
                           new KpiTile(u"Sections"_s, QString::number(sections)),
                           new KpiTile(u"Students"_s, QString::number(students)),
                           new KpiTile(u"Total Capacity"_s, QString::number(capacity))});
  kpis->setObjectName(u"classKpis"_s);
  box->addWidget(kpis);
  const QStringList lines = draft_.pending(names_);
  // During a save the card is shown even without lines, as it carries the notice that saving is
  // under way.
  if (!lines.isEmpty() || saving_) box->addWidget(pendingCard(lines));
  if (draft_.classes.empty()) {
    auto *none = new KvCard(new Note(u"No classes defined yet."_s, KvIcon::layers));
    none->setObjectName(u"noClasses"_s);
    box->addWidget(none);
  }
  for (const DraftClass &c : draft_.classes) box->addWidget(classCard(c));
}

// The lines come from pending(), and their number is the count in the heading: one line reads "1
// unsaved change", two read "2 unsaved changes".
QWidget *ClassesSetupScreen::pendingCard(const QStringList &lines) {
  auto *card = new QWidget;
  card->setObjectName(u"pendingCard"_s);
  // The #pendingCard selector ties the border and background to this widget; a rule without it
  // would pass to the labels and buttons inside.
  card->setStyleSheet(u"#pendingCard { background: #FFFBEB; border: 1px solid #F59E0B; border-radius: 14px; }"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(14, 12, 14, 12);
  const int n = int(lines.size());
  auto *head = textLine(saving_ ? u"Saving the class structure…"_s
                                : u"You have "_s + QString::number(n) + u" unsaved change"_s + (n == 1 ? u""_s : u"s"_s) +
                                      u" to the class structure. Save to apply them."_s,
                        card, opaque(0x92400E), 13, 700);
  head->setObjectName(u"pendingHead"_s);
  col->addWidget(head);
  for (const QString &l : lines) {
    auto *line = textLine(u"• "_s + l, card, Kv::ink, 13);
    line->setObjectName(u"pendingLine"_s);
    col->addWidget(line);
  }
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *discardButton = kitButton(u"discard"_s, u"Discard"_s, u"text"_s, {}, card);
  auto *saveButton = kitButton(u"save"_s, saving_ ? u"Saving…"_s : u"Save"_s, u"filled"_s, {}, card);
  discardButton->setEnabled(!saving_);
  saveButton->setEnabled(!saving_);
  connect(discardButton, &QPushButton::clicked, this, &ClassesSetupScreen::discard);
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  row->addWidget(discardButton);
  row->addWidget(saveButton);
  col->addLayout(row);
  return card;
}

// Builds the card from the draft as it is now. c refers into draft_.classes and dies with the next
// change to that list, so the handlers below capture a copy of the id and look the class up again.
QWidget *ClassesSetupScreen::classCard(const DraftClass &c) {
  auto *inner = new QWidget;
  inner->setObjectName(u"classCard"_s);
  inner->setProperty("classId", c.id);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  const QString full = classFullLabel(c.name);
  int students = 0;
  // Sums this class's sections in the draft, so removing one lowers the figure at once.
  for (const DraftSection &s : c.sections) students += countFor(s.id);
  auto *head = new QHBoxLayout;
  head->addWidget(squareBadge(classShortLabel(c.name), 40, inner));
  auto *texts = new QVBoxLayout;
  auto *titleLine = new QHBoxLayout;
  auto *title = textLine(full, inner, Kv::ink, 15, 700);
  title->setObjectName(u"classTitle"_s);
  title->setAccessibleName(full + u", "_s + QString::number(c.sections.size()) + u" sections, "_s +
                           QString::number(students) + u" students"_s + (c.isNew() ? u", new"_s : u""_s));
  titleLine->addWidget(title);
  if (c.isNew()) titleLine->addWidget(newTag(inner));
  titleLine->addStretch(1);
  texts->addLayout(titleLine);
  texts->addWidget(textLine(QString::number(c.sections.size()) + u" sections · "_s + QString::number(students) +
                            u" students"_s, inner, Kv::muted, 12));
  head->addLayout(texts, 1);
  const QString id = c.id;
  auto *pencil = iconButton(u"renameClass"_s, u"file-text"_s, Kv::brand, u"Rename "_s + full, inner);
  auto *bin = iconButton(u"removeClass"_s, u"trash"_s, Kv::danger, u"Remove "_s + full, inner);
  pencil->setEnabled(!saving_);
  bin->setEnabled(!saving_);
  connect(pencil, &QToolButton::clicked, this, [this, id] { rename(id); });
  connect(bin, &QToolButton::clicked, this, [this, id] {
    draft_.removeClass(id);
    // redraw() clears the list this button sits in, so it is queued to run after the click has
    // been handled. With the screen as receiver, Qt drops the call if the screen is destroyed
    // first.
    QMetaObject::invokeMethod(this, &ClassesSetupScreen::redraw, Qt::QueuedConnection);
  });
  head->addWidget(pencil, 0, Qt::AlignTop);
  head->addWidget(bin, 0, Qt::AlignTop);
  col->addLayout(head);
  col->addWidget(hairline(inner));
  if (c.sections.empty()) col->addWidget(textLine(u"No sections yet."_s, inner, Kv::muted));
  for (const DraftSection &s : c.sections) col->addWidget(sectionTile(c, s));
  // Matches the six letters addSection() can give out. The button goes with the sixth section and
  // returns when one is removed.
  if (c.sections.size() < 6) {
    auto *addSection = kitButton(u"addSection"_s, u"Add Section"_s, u"text"_s, u"plus"_s, inner);
    addSection->setAccessibleName(u"Add Section to "_s + full);
    addSection->setEnabled(!saving_);
    connect(addSection, &QPushButton::clicked, this, [this, id] {
      if (draft_.addSection(id)) QMetaObject::invokeMethod(this, &ClassesSetupScreen::redraw, Qt::QueuedConnection);
    });
    col->addWidget(addSection, 0, Qt::AlignLeft);
  }
  return new KvCard(inner);
}

// The whole tile opens the edit dialog, while the close button removes the section from the draft.
// Both handlers hold ids instead of references, for the tile can outlast the draft rows it was
// built from.
QWidget *ClassesSetupScreen::sectionTile(const DraftClass &c, const DraftSection &s) {
  const QString classId = c.id, sectionId = s.id;
  auto *tile = new TapFrame([this, classId, sectionId] { editSection(classId, sectionId); });
  tile->setObjectName(u"sectionTile"_s);
  tile->setProperty("sectionId", s.id);
  if (saving_) tile->setOnTap({}); // no edits while the classes are saved
  const QString full = classFullLabel(c.name);
  tile->setAccessibleName(full + u" Section "_s + s.name);
  auto *col = new QVBoxLayout(tile);
  col->setContentsMargins(12, 8, 8, 10);
  col->setSpacing(6);
  auto *line = new QHBoxLayout;
  line->addWidget(squareBadge(s.name, 28, tile));
  auto *texts = new QVBoxLayout;
  auto *titleLine = new QHBoxLayout;
  titleLine->addWidget(textLine(u"Section "_s + s.name, tile, Kv::ink, 14, 700));
  if (s.isNew()) titleLine->addWidget(newTag(tile));
  titleLine->addStretch(1);
  texts->addLayout(titleLine);
  const QString teacher = names_.value(s.teacherId);
  auto *who = textLine(!s.teacherId.isEmpty() && !teacher.isEmpty() ? u"Class teacher · "_s + teacher
                                                                     : u"No class teacher"_s,
                       tile, Kv::muted, 12);
  who->setObjectName(u"teacherLine"_s);
  texts->addWidget(who);
  line->addLayout(texts, 1);
  // A picture and no button: the tap on the tile does the work.
  auto *pencil = new QLabel(tile);
  pencil->setPixmap(kvKeyPixmap(u"file-text"_s, kvColor(Kv::muted), 18));
  line->addWidget(pencil);
  auto *close = iconButton(u"removeSection"_s, u"close"_s, Kv::secondary,
                           u"Remove "_s + full + u" Section "_s + s.name, tile);
  close->setEnabled(!saving_);
  connect(close, &QToolButton::clicked, this, [this, classId, sectionId] {
    draft_.removeSection(classId, sectionId);
    // Queued for the same reason as on the class card: the redraw clears the tile holding this
    // button.
    QMetaObject::invokeMethod(this, &ClassesSetupScreen::redraw, Qt::QueuedConnection);
  });
  line->addWidget(close);
  col->addLayout(line);
  const int count = countFor(s.id);
  // The bar stops at full while the figures beside it show the true numbers, so an overfull
  // section reads "45 / 40" next to a full bar.
  auto *fill = new QHBoxLayout;
  const int pct = fillPercent(count, s.capacity);
  QWidget *bar = fillBar(pct / 100.0, fillColour(pct), 6, Kv::rim, tile);
  bar->setObjectName(u"fillBar"_s);
  bar->setProperty("pct", pct);
  fill->addWidget(bar, 1);
  auto *figures = textLine(QString::number(count) + u" / "_s + QString::number(s.capacity), tile, Kv::secondary, 12, 600);
  figures->setObjectName(u"fillText"_s);
  figures->setWordWrap(false);
  fill->addWidget(figures);
  col->addLayout(fill);
  return new KvTile(tile, {0, 0, 0, 6});
}

// Goes back to the groups of the last load presented, without a request.
void ClassesSetupScreen::discard() {
  draft_ = ClassesDraft(groups_);
  redraw();
}

// The draft is changed by the callback while the dialog is still open, so that a refusal can be
// shown there. After the wait just the redraw is left to do.
QCoro::Task<void> ClassesSetupScreen::addClass() {
  if (saving_) co_return;
  // The dialog may outlast the screen, so the callback tests this pointer before it reaches
  // draft_.
  QPointer self(this);
  AddClassFn tryAdd = [self](QString name, int cap, int n, QString t) {
    if (!self) return std::optional<QString>(u"The screen has closed."_s);
    return self->draft_.addClass(name, cap, n, t);
  };
  const bool added = co_await addClassDialog(this, teacherOptions(), std::move(tryAdd));
  if (self && added) self->redraw();
}

// The name is copied before the wait. Afterwards the class is found again by its id, so if it has
// left the draft meanwhile, nothing is renamed.
QCoro::Task<void> ClassesSetupScreen::rename(QString classId) {
  QString name;
  for (const DraftClass &c : draft_.classes)
    if (c.id == classId) name = c.name;
  QPointer self(this);
  const auto next = co_await renameClassDialog(this, classFullLabel(name), name);
  if (!self || !next) co_return;
  draft_.renameClass(classId, *next);
  redraw();
}

QCoro::Task<void> ClassesSetupScreen::editSection(QString classId, QString sectionId) {
  const DraftClass *cls = nullptr;
  for (const DraftClass &c : draft_.classes)
    if (c.id == classId) cls = &c;
  // cls and sec point into draft_ and must not be used after the wait, when the lists may have
  // changed. What the dialog needs is read from them before, and the edit is applied through the
  // ids.
  const DraftSection *sec = cls ? cls->section(sectionId) : nullptr;
  if (!sec || saving_) co_return;
  const QString title = classFullLabel(cls->name) + u" · Section "_s + sec->name;
  QPointer self(this);
  const auto edit = co_await editSectionDialog(this, title, sec->capacity, sec->teacherId, teacherOptions());
  if (!self || !edit) co_return;
  draft_.editSection(classId, sectionId, edit->capacity, edit->teacher);
  redraw();
}

// Does nothing while another save runs or without a signed-in client. The flag is set before the
// first wait, so a second click finds it, and the redraw that follows disables the controls.
QCoro::Task<void> ClassesSetupScreen::save() {
  ApiClient *client = sessionClient(this);
  if (!client || saving_) co_return;
  saving_ = true;
  redraw();
  QPointer self(this);
  ApiClient &onceWrites = once(this, *client);
  // Writes go through the once() client and anything else, such as the lookup of a new section, is
  // a plain read. The lambda awaits nothing itself and just hands on the client's task, so no
  // coroutine frame depends on its captures.
  const ClassesSend send = [client, &onceWrites](QByteArray method, QString path, std::optional<Json> body) -> QCoro::Task<Json> {
    if (method == "POST") return onceWrites.post(path, body);
    if (method == "PATCH") return onceWrites.patch(path, body);
    if (method == "DELETE") return onceWrites.del(path);
    return client->get(path);
  };
  // The draft is passed by value, so the run works on its own copy and draft_ stays as it was
  // until the result is taken over.
  ApplyResult result = co_await applyClassesDraft(draft_, send);
  if (!self) co_return;
  saving_ = false;
  lastSave_ = result;
  // what completed is now the server's: a retry after a failed reload sends only the rest
  draft_ = result.after;
  redraw();
  // The outcome is shown after the reload, so the message or dialog appears over the list as the
  // server now holds it. The screen may close during this wait too, hence the second test.
  co_await reload();
  if (!self) co_return;
  if (result.failures.empty()) showSnack(this, u"Class structure saved"_s);
  else showResult(result);
}

// Called when at least one failure was recorded. done decides the title: at 0 nothing went
// through, above that part of the changes did, and their number heads the list. It counts
// requests, so it can be higher than the number of lines on the pending card.
void ClassesSetupScreen::showResult(const ApplyResult &result) {
  auto *dialog = new QDialog(window());
  dialog->setObjectName(u"saveResultDialog"_s);
  // open() returns at once and nobody keeps the pointer, so the dialog has to delete itself when
  // closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFixedWidth(440);
  const QString title = result.done == 0 ? u"Nothing was saved"_s : u"Some changes weren’t saved"_s;
  dialog->setWindowTitle(title);
  auto *col = new QVBoxLayout(dialog);
  col->setContentsMargins(20, 18, 20, 16);
  auto *heading = textLine(title, dialog, Kv::ink, 17, 700);
  heading->setObjectName(u"resultTitle"_s);
  col->addWidget(heading);
  auto *inner = new QWidget;
  auto *list = new QVBoxLayout(inner);
  list->setContentsMargins(0, 0, 0, 0);
  if (result.done > 0)
    list->addWidget(textLine(QString::number(result.done) + u" change"_s + (result.done == 1 ? u""_s : u"s"_s) +
                             u" applied."_s, inner, Kv::secondary, 13));
  // Each failure takes two lines, first what was attempted and then the reason. The labels take
  // their own copy of the text, so result need not live as long as the dialog.
  for (const ApplyFailure &f : result.failures) {
    list->addWidget(textLine(f.item, inner, Kv::ink, 13, 700));
    list->addWidget(textLine(f.error, inner, Kv::danger, 12));
  }
  auto *scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The scroll area takes ownership of inner, which was created without a parent. Scrolling keeps
  // the OK button in reach when many items failed.
  scroll->setWidget(inner);
  col->addWidget(scroll, 1);
  auto *ok = kitButton(u"ok"_s, u"OK"_s, u"filled"_s, {}, dialog);
  connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  col->addWidget(ok, 0, Qt::AlignRight);
  dialog->open();
}

} // namespace kavrel::setup
