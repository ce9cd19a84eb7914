/*
 * Lists the teacher's notes for a chosen class and subject and carries out sharing, indexing,
 * download, deletion and upload. A read goes from fetch() to present(), which fills notes_ or
 * error_, and redraw() then rebuilds the counts and the list from the members. Sharing, indexing
 * and deletion go through run(), which marks the note busy, sends the request and reloads.
 * Coroutines that touch members after a wait test a QPointer first, because the screen may have
 * been closed meanwhile. While a note is pending at the AI, a timer repeats the read.
 */
#include "features/ai_studio/my_notes_screen.h"

#include "core/api/kavrel_api.h"
#include "core/values/field_read.h"
#include "features/ai_studio/note_upload_sheet.h"
#include "features/ai_studio/draft_form.h"
#include "features/common/clamp_text.h"
#include "features/common/confirm_dialog.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/table_export.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QToolButton>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::ai_studio {

// A missing, zero or negative size gives an empty text, which the card leaves out. Below 1,048,576
// bytes the size is rounded to whole KB but never to 0: 300 bytes read "1 KB" and 1536 bytes "2
// KB". From there on it is MB with one decimal, so 1,572,864 bytes are 1.5 MB.
QString noteSize(const Json &bytes) {
  const double n = readNumber(bytes).value_or(0);
  if (n <= 0) return {};
  if (n < 1'048'576) return QString::number(std::max<qint64>(1, qint64(std::round(n / 1024)))) + u" KB"_s;
  return fixedText(n / 1'048'576, 1) + u" MB"_s;
}

QString noteDate(const Json &value) { return dayMonthYear(studioDate(value), true); }

MyNotesScreen::MyNotesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"myNotesScreen"_s);
  poll_ = new QTimer(this);
  poll_->setObjectName(u"notesPoll"_s);
  // Single shot: present() starts it anew after a read, so the four seconds count from the end of
  // one read and a slow answer does not pile up further ones.
  poll_->setSingleShot(true);
  poll_->setInterval(4000);
  QPointer self(this);
  connect(poll_, &QTimer::timeout, this, [self] {
    if (self) self->reload();
  });
  setHeader(new KvAppBar({.title = u"My Notes"_s, .actions = {refreshButton()}}, this));
  QVBoxLayout *column = nullptr;
  QWidget *page = studioColumn(column, 80); // room under the floating button
  QWidget *inner = column->parentWidget();
  column->addWidget(plainLine(u"Your notes for each class and subject. Share them with the class, and the AI Quiz Builder, AI "
                              "Assignments, the AI Assistant and the smart board will work from them."_s,
                              inner, Kv::secondary, 13));
  // The counts and the list each have a holder of their own, so redraw() can empty them without
  // touching the picker and the search field between them. Rebuilding the search field would take
  // the cursor away at each typed letter.
  auto *countsHost = new QWidget(inner);
  counts_ = new QVBoxLayout(countsHost);
  counts_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(countsHost);
  auto *filters = new QWidget(inner);
  auto *fc = new QVBoxLayout(filters);
  fc->setContentsMargins(0, 0, 0, 0);
  fc->setSpacing(10);
  picker_ = new ClassSubjectPicker({.allowAllClasses = true}, filters);
  picker_->onChanged = [self](StudioPick pick) {
    if (!self) return;
    // The filter is set before the reload because fetch() reads it. Dropping notes_ puts the
    // progress bar in place of rows that belong to the previous pick.
    self->filter_ = pick;
    self->notes_.reset();
    self->redraw();
    self->reload();
  };
  fc->addWidget(picker_);
  search_ = new QLineEdit(filters);
  search_->setObjectName(u"notesSearch"_s);
  search_->setPlaceholderText(u"Title, file or description"_s);
  search_->setAccessibleName(u"Search notes"_s);
  search_->addAction(kvIcon(KvIcon::search, Kv::muted, 18), QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(true);
  // Searching works on the rows already loaded and sends no request.
  connect(search_, &QLineEdit::textChanged, this, [self](const QString &t) {
    if (!self) return;
    self->query_ = t;
    self->redraw();
  });
  fc->addWidget(search_);
  column->addWidget(new KvCard(filters));
  auto *listHost = new QWidget(inner);
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  column->addWidget(listHost);
  column->addStretch(1);
  setContent(page);
  upload_ = addFloatingButton(this, u"upload"_s, u"Upload Note"_s, u"uploadNote"_s);
  connect(upload_, &QPushButton::clicked, this, [self] {
    if (self) self->upload();
  });
  redraw();
}

void MyNotesScreen::showEvent(QShowEvent *e) {
  // A screen can be shown many times, for instance on the way back from another page; the flag
  // keeps these two reads to the first time. Neither task is awaited: they run on their own and
  // redraw when their answer is in.
  if (!scopeAsked_) {
    scopeAsked_ = true;
    loadScope();
    loadPolicy();
  }
  LoadingScreen::showEvent(e);
}

// A failure is silent and leaves scope_ null: the cards then go without their class line, and the
// rest of the list works as before.
QCoro::Task<void> MyNotesScreen::loadScope() {
  QPointer self(this);
  try {
    StudioScope scope = co_await StudioScope::load(this);
    if (!self) co_return;
    // Shared and const, so the picker, the upload sheet and this screen can hold the same scope
    // without one changing it under the others.
    scope_ = std::make_shared<const StudioScope>(std::move(scope));
    picker_->setScope(scope_);
    // Without a staff id in the scope the upload button is hidden.
    upload_->setVisible(bool(scope_->sections.staffId));
    redraw();
  } catch (...) {
  }
}

// On a failed read aiAllowed_ stays as it was; the list itself does not depend on this answer.
QCoro::Task<void> MyNotesScreen::loadPolicy() {
  KavrelApi *api = studioApiOf(this);
  if (!api) co_return;
  QPointer self(this);
  std::optional<Json> policy;
  try {
    policy = co_await api->aiStudio.aiPolicy();
  } catch (...) {
  }
  if (!self || !policy) co_return;
  aiAllowed_ = studioAllows(policy, u"notes"_s);
  redraw();
}

QCoro::Task<Json> MyNotesScreen::fetch() {
  KavrelApi *api = studioApiOf(this);
  // A missing api is reported as data and not thrown, so present() runs for it too.
  if (!api) co_return Json{{"failed", true}};
  AiStudioApi studio(freshRead() ? api->client.fresh() : api->client);
  // Copied before the wait, since filter_ may change while the request is on its way.
  const QString section = filter_.sectionId, subject = filter_.subjectId;
  Json rows = co_await studioRows(studio.myNotes(section, subject));
  co_return rows;
}

// A failed read sets error_ and leaves the timer alone; a good one clears the error and decides
// anew about polling.
void MyNotesScreen::present(const Json &data) {
  if (!takeStudioRows(data, notes_)) {
    error_ = u"Couldn't load your notes. Please refresh."_s;
  } else {
    error_.reset();
    // Stopped first, so that a shot left from an earlier read does not fire when nothing is
    // pending any more. With one pending note among ten the list is read again in four seconds;
    // once none is pending, the polling ends.
    poll_->stop();
    if (std::any_of(notes_->begin(), notes_->end(), [](const Json &n) { return fieldText(n, "ai_status") == u"pending"_s; }))
      poll_->start();
  }
  redraw();
}

// The states are tested in order: an error hides the list even if notes_ still holds rows, unset
// notes mean loading, and only then does the search apply. The counts cover all loaded notes,
// whatever the search field says.
void MyNotesScreen::redraw() {
  clearLayout(counts_);
  const NotesCounts counts = notesCounts(notes_.value_or(std::vector<Json>{}));
  QWidget *countsHost = counts_->parentWidget();
  counts_->addWidget(new KpiRow({new KpiTile(u"Notes"_s, QString::number(counts.total), KvIcon::document),
                                 new KpiTile(u"Shared with students"_s, QString::number(counts.shared), KvIcon::users),
                                 new KpiTile(u"Ready for the AI"_s, QString::number(counts.ready), KvIcon::sparkles)},
                                countsHost));
  clearLayout(list_);
  QWidget *host = list_->parentWidget();
  if (error_) {
    auto *note = new Note(*error_, KvIcon::cloudOff, host);
    note->setObjectName(u"notesError"_s);
    list_->addWidget(note);
    return;
  }
  if (!notes_) {
    auto *bar = new QProgressBar(host);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    list_->addWidget(bar);
    return;
  }
  const std::vector<Json> shown = searchNotes(*notes_, query_);
  if (shown.empty()) {
    // Tells an empty answer from a search without matches, which needs different advice.
    auto *note = new Note(notes_->empty() ? u"No notes yet. Upload your first note for a class and subject."_s
                                          : u"No notes match. Clear the filters to see all your notes."_s,
                          KvIcon::document, host);
    note->setObjectName(u"notesEmpty"_s);
    list_->addWidget(note);
    return;
  }
  for (const Json &n : shown) list_->addWidget(noteCard(n, host));
}

// A card is a snapshot of its note. Its buttons are enabled or not by busyIds_ at the time of
// drawing, so whoever changes that set must call redraw().
QWidget *MyNotesScreen::noteCard(const Json &note, QWidget *host) {
  const QString id = fieldText(note, "id");
  const bool busy = busyIds_.contains(id);
  auto *inner = new QWidget(host);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  auto *icon = new QLabel(inner);
  icon->setPixmap(kvKeyPixmap(u"study-document"_s, kvColor(Kv::brand), 22, devicePixelRatioF()));
  head->addWidget(icon, 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  const QString title = fieldText(note, "title");
  auto *name = new ClampText(title, 1, inner);
  name->setFont(kvFont(15, 700));
  texts->addWidget(name);
  if (scope_) texts->addWidget(plainLine(scope_->scopeLine(note), inner, Kv::secondary, 12.5));
  head->addLayout(texts, 1);
  QPointer self(this);
  auto *del = new QToolButton(inner);
  del->setObjectName(u"deleteNote"_s);
  del->setIcon(kvIcon(KvIcon::trash, Kv::danger, 18));
  del->setToolTip(u"Delete note"_s);
  del->setAccessibleName(u"Delete note "_s + title);
  del->setEnabled(!busy);
  // The handler takes its own copy of the note: the reference points into a list that ends with
  // redraw().
  connect(del, &QToolButton::clicked, this, [self, note] {
    if (self) self->remove(note);
  });
  head->addWidget(del, 0, Qt::AlignTop);
  col->addLayout(head);
  if (const QString d = fieldText(note, "description"); !d.isEmpty()) {
    auto *desc = new ClampText(d, 2, inner);
    desc->setFont(kvFont(13));
    col->addWidget(desc);
  }
  // Empty parts are skipped, so a note without a size reads as name and date with a single dot
  // between them.
  QStringList meta;
  for (const QString &part : {fieldText(note, "file_name"), noteSize(note.value("file_size", Json())), noteDate(note.value("created_at", Json()))})
    if (!part.isEmpty()) meta << part;
  col->addWidget(plainLine(meta.join(u" · "_s), inner, Kv::muted, 12));
  auto *chips = new FlowLayout;
  const QString ai = fieldText(note, "ai_status");
  chips->addWidget(noteAiBadge(ai.isEmpty() ? std::nullopt : std::optional(ai), inner));
  // Only the boolean true counts as shared; a missing key, null, 1 or "true" reads as not shared.
  const bool shared = note.value("visible_to_students", Json()) == Json(true);
  chips->addWidget(shared ? studioChip(u"Shared with class"_s, KvTone::brand, inner)
                          : studioChip(u"Not shared"_s, KvTone::neutral, inner));
  col->addLayout(chips);
  // An error text still attached to an indexed note is not shown, since the note did reach the AI.
  if (const QString err = fieldText(note, "ai_error"); !err.isEmpty() && ai != u"indexed"_s)
    col->addWidget(plainLine(err, inner, Kv::warnText, 12.5));
  auto *actions = new FlowLayout;
  auto *share = studioButton(shared ? u"Stop sharing"_s : u"Share with class"_s, "text", u"shareNote"_s, inner);
  share->setIcon(kvKeyIcon(shared ? u"eye-off"_s : u"eye"_s, kvColor(Kv::brand)));
  share->setEnabled(!busy);
  // The handler uses the state the card was drawn with, so button, request and message agree: a
  // card drawn as shared sends false and reports "Hidden from the class."
  connect(share, &QPushButton::clicked, this, [self, id, shared] {
    if (self)
      self->run(id, [id, shared](AiStudioApi &api) { return api.setNoteShared(id, !shared); },
                shared ? u"Hidden from the class."_s : u"Shared with the class."_s);
  });
  actions->addWidget(share);
  auto *down = studioButton(u"Download"_s, "text", u"downloadNote"_s, inner);
  down->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::brand)));
  down->setEnabled(!busy);
  connect(down, &QPushButton::clicked, this, [self, note] {
    if (self) self->download(note);
  });
  actions->addWidget(down);
  if (aiAllowed_ && canReindexNote(note)) {
    auto *again = studioButton(u"Send to AI"_s, "text", u"reindexNote"_s, inner);
    again->setIcon(kvIcon(KvIcon::sparkles, Kv::brand, 18));
    again->setEnabled(!busy);
    connect(again, &QPushButton::clicked, this, [self, id] {
      if (self) self->run(id, [id](AiStudioApi &api) { return api.reindexNote(id); }, u"Sent to the AI again."_s);
    });
    actions->addWidget(again);
  }
  col->addLayout(actions);
  auto *card = new KvCard(inner);
  card->setObjectName(u"noteCard"_s);
  card->setAccessibleName(title);
  return card;
}

// The arguments are taken by value because the coroutine goes on after its caller has returned. A
// note with a request under way refuses a second one, while other notes stay usable.
QCoro::Task<void> MyNotesScreen::run(QString id, std::function<QCoro::Task<Json>(AiStudioApi &)> request, QString done) {
  KavrelApi *api = studioApiOf(this);
  if (!api || busyIds_.contains(id)) co_return;
  QPointer self(this);
  busyIds_.insert(id);
  redraw();
  // Kept until after the test of self: the message needs a living screen to appear on.
  std::exception_ptr failure;
  try {
    AiStudioApi studio(once(this, api->client));
    co_await request(studio);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    studioSnack(self.data(), studioError(failure));
  } else {
    studioSnack(self.data(), done);
    // The note stays busy until the new rows are in, so its buttons do not come back with the old
    // state. After a failure nothing is reloaded and the card returns as it was.
    co_await reload();
    if (!self) co_return;
  }
  busyIds_.remove(id);
  redraw();
}

// Shares busyIds_ with run(), so a note cannot be deleted or reshared from its card while its file
// is being fetched.
QCoro::Task<void> MyNotesScreen::download(Json note) {
  KavrelApi *api = studioApiOf(this);
  const QString id = fieldText(note, "id");
  if (!api || busyIds_.contains(id)) co_return;
  QPointer self(this);
  busyIds_.insert(id);
  redraw();
  bool ok = false;
  try {
    const Json reply = co_await api->teacher.courseMaterialFile(id);
    // The reply's name comes first, then the one in the list, then plain "note", so the saved file
    // is never nameless.
    QString name = fieldText(reply, "file_name");
    if (name.isEmpty()) name = fieldText(note, "file_name");
    if (name.isEmpty()) name = u"note"_s;
    const QString data = fieldText(reply, "file_data");
    if (self) {
      if (data.startsWith(u"http"_s) || data.startsWith(u'/')) {
        QWidget *context = self;
        const std::optional<QString> fileName = name;
        co_await openExternal(context, data, fileName);
        ok = true;
      } else {
        // Strict decoding: a character outside the alphabet gives no bytes at all instead of a
        // damaged file, and ok stays false.
        const auto bytes = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (bytes) {
          QString type = fieldText(reply, "file_type");
          if (type.isEmpty()) type = u"application/octet-stream"_s;
          co_await saveAndTell(self, name, *bytes, type);
          ok = true;
        }
      }
    }
  } catch (...) {
  }
  if (!self) co_return;
  // A failed request and data that does not decode end in the same message. Since the catch
  // swallows the exception, the busy mark below is removed in either case.
  if (!ok) studioSnack(self.data(), u"Couldn't download — try again."_s);
  busyIds_.remove(id);
  redraw();
}

// The note is a copy because the list may be reloaded by the timer while the question is open. It
// becomes busy in run(), after the answer, so a cancelled deletion leaves nothing to undo.
QCoro::Task<void> MyNotesScreen::remove(Json note) {
  QPointer self(this);
  ConfirmArgs ask{.title = u"Delete note"_s,
                  .text = u"Delete this note? Students lose access to it and the AI stops using it."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool sure = co_await confirmDialog(this, std::move(ask));
  if (!sure || !self) co_return;
  const QString id = fieldText(note, "id");
  std::function<QCoro::Task<Json>(AiStudioApi &)> request = [id](AiStudioApi &api) { return api.deleteNote(id); };
  const QString done = u"Note deleted."_s;
  co_await run(id, std::move(request), done);
}

// scope_ may still be null here if the classes have not loaded.
QCoro::Task<void> MyNotesScreen::upload() {
  QPointer self(this);
  auto *sheet = new NoteUploadSheet(scope_, filter_, this);
  // The sheet is a child of this screen and goes with it, so after the wait it may no longer
  // exist.
  QPointer<NoteUploadSheet> guard(sheet);
  co_await openAndWait(sheet);
  const std::optional<QVariant> value = guard ? guard->value() : std::nullopt;
  // Without this a closed sheet would stay in memory until the screen itself goes.
  if (guard) guard->deleteLater();
  // No value means the sheet was closed without a result: no message and no reload. Otherwise the
  // value is the text to show.
  if (!self || !value) co_return;
  studioSnack(self.data(), value->toString());
  co_await reload();
}

} // namespace kavrel::ai_studio
