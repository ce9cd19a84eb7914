/*
 * Holds the shared parts of the teacher's AI screens: the choice of classes and subjects, error
 * texts, list replies, small widgets and two pickers. StudioScope joins timetable, assignments and
 * subjects into one lookup, and ClassSubjectPicker draws its two lists from it. Both pickers keep
 * their state in members and redraw from them; a user's choice goes out through onChanged, while a
 * value set by the owner does not, which prevents echo loops. studioRows and studioWrite return a
 * failure as a value, whereas studioGenerate and StudioScope::load let it be thrown.
 */
#include "features/ai_studio/studio_kit.h"

#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "features/common/once_writes.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/plain_text.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::ai_studio {

namespace {
constexpr Argb bannerInk = opaque(0xB45309);
} // namespace

// ---- scope ------------------------------------------------------------------------------

StudioScope StudioScope::of(attendance::TeacherSections sections, std::vector<Json> subjects) {
  StudioScope out;
  // taught has to be worked out before the next line, which moves the timetable and assignments
  // away.
  out.taught = subjectIdsBySection(sections.timetable, sections.assignments);
  out.sections = std::move(sections);
  out.subjects = std::move(subjects);
  return out;
}

// The subjects read starts when the lambda is called, as QCoro tasks run at once up to their first
// wait, so it overlaps with the sections read instead of following it. A failed subjects read
// yields an empty list and the classes still load; a failed sections read is thrown to the caller.
QCoro::Task<StudioScope> StudioScope::load(QWidget *context) {
  KavrelApi *api = studioApiOf(context);
  if (!api) throw ApiError(0, ApiError::noAnswer);
  auto subjectsRead = [](ErpApi &erp) -> QCoro::Task<std::vector<Json>> {
    try {
      co_return co_await erp.subjects();
    } catch (...) {
      co_return std::vector<Json>{};
    }
  }(api->erp);
  auto sections = co_await attendance::loadTeacherSections(api->erp);
  auto subjects = co_await std::move(subjectsRead);
  co_return of(std::move(sections), std::move(subjects));
}

std::vector<Json> StudioScope::options() const {
  std::vector<Json> out;
  for (const Json &s : sections.sections)
    if (sections.own.contains(fieldText(s, "id"))) out.push_back(s);
  std::stable_sort(out.begin(), out.end(), [this](const Json &a, const Json &b) {
    return sections.of(fieldText(a, "id")) < sections.of(fieldText(b, "id"));
  });
  return out;
}

// Three cases are kept apart: no id or an empty one stands for all classes, an id without a label
// gives "Another class", and a known id gives its label.
QString StudioScope::classLabel(const std::optional<QString> &sectionId) const {
  if (!sectionId || sectionId->isEmpty()) return u"All classes"_s;
  if (!sections.labels.contains(*sectionId)) return u"Another class"_s;
  return sections.labels.value(*sectionId);
}

QString StudioScope::subjectName(const std::optional<QString> &subjectId) const {
  if (!subjectId) return {};
  for (const Json &s : subjects)
    if (fieldText(s, "id") == *subjectId) return fieldText(s, "name");
  return {};
}

QString StudioScope::scopeLine(const Json &row) const {
  QString line = classLabel(fieldText(row, "section_id"));
  const QString subject = subjectName(fieldText(row, "subject_id"));
  if (!subject.isEmpty()) line += u" · "_s + subject;
  return line;
}

std::optional<QString> StudioScope::classIdOf(const QString &sectionId) const {
  for (const Json &s : sections.sections)
    if (fieldText(s, "id") == sectionId) return fieldText(s, "class_id");
  return std::nullopt;
}

std::vector<SectionSubject> StudioScope::subjectsOf(const QString &sectionId) const {
  const std::optional<QString> classId = classIdOf(sectionId);
  if (!classId) return {};
  return sectionSubjects(subjects, classId, taught.value(sectionId));
}

// ---- small helpers ----------------------------------------------------------------------

KavrelApi *studioApiOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope && scope->session ? &scope->session->api : nullptr;
}

// Gives the text to show for a failed call. An ApiError with a message is passed on; an empty
// message, a wrong-shaped draft, another exception or a null pointer ends at the general sentence,
// so callers never get an empty text. ApiFormatError is caught first so that it cannot be taken
// for an ApiError.
QString studioError(const std::exception_ptr &error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ApiFormatError &) {
    // a draft of the wrong shape is the AI's failure, not a message to pass on
  } catch (const ApiError &e) {
    if (!e.message.isEmpty()) return e.message;
  } catch (...) {
  }
  return u"The AI could not complete that. Try again."_s;
}

void studioSnack(const QPointer<QWidget> &context, const QString &text) {
  if (context) showSnack(context, text);
}

// Awaits a list read and packs it into one Json object, either with "rows" or with "failed",
// because a screen's fetch returns Json. takeStudioRows is the other half and knows both shapes.
QCoro::Task<Json> studioRows(QCoro::Task<std::vector<Json>> read) {
  Json out = Json::object();
  try {
    out["rows"] = Json(co_await std::move(read));
  } catch (...) {
    out = Json{{"failed", true}};
  }
  co_return out;
}

// Returns false and leaves rows untouched on a failed reply, so the caller keeps what it had.
// Otherwise rows is set, even to an empty list, and elements that are not objects are dropped: of
// one object, a null and a 3, one row remains.
bool takeStudioRows(const Json &reply, std::optional<std::vector<Json>> &rows) {
  if (reply.contains("failed")) return false;
  rows = std::vector<Json>{};
  for (const Json &r : reply.value("rows", Json::array()))
    if (r.is_object()) rows->push_back(r);
  return true;
}

QCoro::Task<Json> studioGenerate(ApiClient &client, Json body) {
  const QString path = u"/api/ai/teacher/generate"_s;
  Json reply = co_await client.postSlow(path, std::move(body), studioDraftLimit);
  if (!reply.is_object()) throw ApiFormatError(200);
  co_return reply;
}

QPlainTextEdit *studioMultiLine(const QString &hint, int minLines, int maxLines, QWidget *parent) {
  auto *edit = new QPlainTextEdit(parent);
  edit->setPlaceholderText(hint);
  edit->setTabChangesFocus(true);
  // Heights follow the widget's font: with a line spacing of 18, 2 to 4 lines give 52 to 88
  // pixels.
  const int line = edit->fontMetrics().lineSpacing();
  edit->setMinimumHeight(line * minLines + 16);
  edit->setMaximumHeight(line * maxLines + 16);
  return edit;
}

QPushButton *studioButton(const QString &text, const char *kind, const QString &name, QWidget *parent) {
  auto *b = new QPushButton(text, parent);
  b->setProperty("kind", QString::fromLatin1(kind));
  b->setObjectName(name);
  return b;
}

QWidget *studioBanner(const QString &message, QWidget *parent) {
  auto *box = new QLabel(message, parent);
  box->setObjectName(u"studioBanner"_s);
  box->setTextFormat(Qt::PlainText);
  box->setWordWrap(true);
  box->setFont(kvFont(13));
  box->setAccessibleName(message);
  box->setStyleSheet(u"QLabel { color: %1; background: #FFFBEB; border: 1px solid rgba(180, 83, 9, 0.18);"
                     " border-radius: 12px; padding: 12px; }"_s.arg(kvCss(bannerInk)));
  return box;
}

KvChip *studioChip(const QString &label, KvTone tone, QWidget *parent) {
  auto *chip = tone == KvTone::neutral ? new KvChip(label, KvToneColors{Kv::page, Kv::secondary}, parent)
                                       : new KvChip(label, tone, parent);
  chip->setObjectName(u"studioChip"_s);
  return chip;
}

// An unset or empty status is neutral, while a text that is neither indexed nor pending keeps the
// warning tone chosen at the start, so an unfamiliar status is not shown as ready.
KvChip *noteAiBadge(const std::optional<QString> &status, QWidget *parent) {
  KvTone tone = KvTone::warn;
  if (status == u"indexed"_s) tone = KvTone::ok;
  else if (status == u"pending"_s) tone = KvTone::brand;
  else if (!status || status->isEmpty()) tone = KvTone::neutral;
  auto *chip = studioChip(noteAiLabel(status), tone, parent);
  chip->setObjectName(u"noteAiBadge"_s);
  return chip;
}

QDate studioDate(const Json &value) {
  const QString text = value.is_null() ? QString() : textOf(value);
  if (const auto at = parseIsoDateTime(text)) return at->date();
  return parseIsoDate(text).value_or(QDate());
}

// Takes what follows the last dot: unit.3.pdf gives PDF. A name without a dot is returned whole,
// in capitals.
QString noteFileType(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  return (dot < 0 ? fileName : fileName.mid(dot + 1)).toUpper();
}

// ---- class and subject ------------------------------------------------------------------

ClassSubjectPicker::ClassSubjectPicker(ClassSubjectPickerArgs args, QWidget *parent) : QWidget(parent), args_(args) {
  setObjectName(u"classSubjectPicker"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  rebuild();
}

void ClassSubjectPicker::setScope(ScopePtr scope) {
  scope_ = std::move(scope);
  rebuild();
}

// The early return avoids tearing down the pickers when nothing changed. onChanged is not called,
// so an owner can set a value from its own handler without a loop.
void ClassSubjectPicker::setValue(const StudioPick &value) {
  if (value == value_) return;
  value_ = value;
  rebuild();
}

// Draws one of three states: a loading bar without a scope, a banner without a staff record, or
// both pickers. It runs again when the scope, the set value or the class changes, so what is shown
// follows scope_, value_ and args_.
void ClassSubjectPicker::rebuild() {
  clearLayout(column_);
  if (!scope_) {
    auto *bar = new QProgressBar(this);
    bar->setObjectName(u"scopeLoading"_s);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    bar->setAccessibleName(u"Loading your classes"_s);
    column_->addWidget(bar);
    return;
  }
  if (!scope_->sections.staffId) {
    column_->addWidget(studioBanner(u"Your login is not linked to a staff record yet, so there are no classes to choose "
                                    "from. Ask the office to link it."_s,
                                    this));
    return;
  }
  std::vector<Choice> classes;
  if (args_.allowAllClasses) classes.push_back({QString(), u"All classes"_s});
  const std::vector<Json> options = scope_->options();
  for (const Json &s : options) classes.push_back({fieldText(s, "id"), scope_->sections.of(fieldText(s, "id"))});
  QPointer<ClassSubjectPicker> self(this);
  auto *cls = new KvPicker({.label = u"Class"_s,
                            .value = value_.sectionId,
                            .choices = classes,
                            .onChanged =
                                [self](QString id) {
                                  if (!self) return;
                                  // A new class clears the subject, as the old one may not be
                                  // offered there. value_ is set before the rebuild, which reads
                                  // it, and the owner hears last, when the pickers already show
                                  // the new state.
                                  const StudioPick next{id, QString()};
                                  self->value_ = next;
                                  self->rebuild();
                                  if (self->onChanged) self->onChanged(next);
                                },
                            .hint = options.empty() ? u"No classes on your timetable"_s : u"Choose a class"_s,
                            .labelAbove = true},
                           this);
  cls->setObjectName(u"classPicker"_s);
  column_->addWidget(cls);

  const bool chosen = !value_.sectionId.isEmpty();
  std::vector<Choice> subjects;
  if (!args_.subjectRequired) subjects.push_back({QString(), u"Any subject"_s});
  bool offered = false;
  if (chosen)
    for (const SectionSubject &s : scope_->subjectsOf(value_.sectionId)) {
      if (args_.mineOnly && !s.mine) continue;
      subjects.push_back({s.id, s.mine ? s.name : s.name + u" (not on your timetable)"_s});
      offered = true;
    }
  const QString hint = args_.mineOnly && chosen && !offered ? u"No subject of yours in this class"_s : u"Choose a subject"_s;
  auto *subject = new KvPicker({.label = args_.subjectRequired ? u"Subject"_s : u"Subject (optional)"_s,
                                .value = value_.subjectId,
                                .choices = subjects,
                                .onChanged =
                                    [self](QString id) {
                                      if (!self) return;
                                      // No rebuild is needed here: neither list depends on the
                                      // chosen subject.
                                      self->value_.subjectId = id;
                                      if (self->onChanged) self->onChanged(self->value_);
                                    },
                                .hint = hint,
                                .emptyHint = u"Choose a class first"_s,
                                .enabled = chosen,
                                .labelAbove = true},
                               this);
  subject->setObjectName(u"subjectPicker"_s);
  column_->addWidget(subject);
}

// ---- notes ------------------------------------------------------------------------------

NotesPicker::NotesPicker(QWidget *parent) : QWidget(parent) {
  setObjectName(u"notesPicker"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(6);
  redraw();
}

void NotesPicker::setPick(const StudioPick &pick) {
  // started_ lets the first call through even when the pick equals the default one; later calls
  // with the same pick do not read again.
  if (started_ && pick == pick_) return;
  started_ = true;
  pick_ = pick;
  // load runs at once up to its first wait and has cleared notes_ by then, so the redraw below
  // shows the loading line and not the notes of the previous pick.
  load();
  redraw();
}

void NotesPicker::setSelected(const QStringList &ids) {
  if (ids == selected_) return;
  selected_ = ids;
  redraw();
}

QCoro::Task<void> NotesPicker::load() {
  if (pick_.sectionId.isEmpty()) co_return;
  const QString key = pick_.sectionId + u'/' + pick_.subjectId;
  notes_.reset();
  key_ = key;
  KavrelApi *api = studioApiOf(this);
  QPointer<NotesPicker> self(this);
  std::optional<std::vector<Json>> got;
  if (api) {
    try {
      got = co_await api->aiStudio.myNotes(pick_.sectionId, pick_.subjectId);
    } catch (...) {
    }
  }
  // An answer counts only if its key is still the latest: if the pick moves from s1/m1 to s1/m2
  // while the first read is out, the answer for s1/m1 is dropped here. The check on self comes
  // first, since the widget may be gone.
  if (!self || self->key_ != key) co_return;
  notes_ = got.value_or(std::vector<Json>{});
  redraw();
}

void NotesPicker::redraw() {
  clearLayout(column_);
  setVisible(!pick_.sectionId.isEmpty());
  if (pick_.sectionId.isEmpty()) return;
  auto *caption = plainLine(u"Ground it in your notes (optional)"_s, this, Kv::ink, 13, 600);
  column_->addWidget(caption);
  if (!notes_) {
    auto *wait = plainLine(u"Loading your notes…"_s, this, Kv::muted, 12);
    wait->setObjectName(u"notesLoading"_s);
    column_->addWidget(wait);
    return;
  }
  std::vector<Json> ready;
  for (const Json &n : *notes_)
    if (fieldText(n, "ai_status") == u"indexed"_s) ready.push_back(n);
  if (notes_->empty()) {
    column_->addWidget(studioBanner(u"You have no notes for this class and subject. Upload them under My Notes."_s, this));
    return;
  }
  if (ready.empty()) {
    column_->addWidget(studioBanner(u"None of your notes for this class are readable by the AI yet."_s, this));
    return;
  }
  auto *box = new QWidget(this);
  box->setObjectName(u"notesBox"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(u"#notesBox { background: white; border: 1px solid #E3EAF8; border-radius: 14px; }"_s);
  auto *rows = new QVBoxLayout(box);
  rows->setContentsMargins(10, 6, 10, 6);
  rows->setSpacing(2);
  QPointer<NotesPicker> self(this);
  for (const Json &n : ready) {
    const QString id = fieldText(n, "id");
    auto *row = new QHBoxLayout;
    auto *tick = new QCheckBox(box);
    tick->setObjectName(u"noteTick"_s);
    // Set before connect, so restoring a tick does not fire toggled and report a change the user
    // did not make.
    tick->setChecked(selected_.contains(id));
    const QString title = fieldText(n, "title");
    tick->setAccessibleName(title);
    // Works on a copy of selected_, adds an id at most once and then informs the owner.
    // setSelected with the same ids returns early, so an owner passing them straight back causes
    // no redraw.
    connect(tick, &QCheckBox::toggled, box, [self, id](bool on) {
      if (!self) return;
      QStringList next = self->selected_;
      if (on && !next.contains(id)) next << id;
      if (!on) next.removeAll(id);
      self->selected_ = next;
      if (self->onChanged) self->onChanged(next);
    });
    row->addWidget(tick);
    auto *name = new ClampText(title, 1, box);
    name->setFont(kvFont(13));
    name->setToolTip(plainToolTip(title));
    row->addWidget(name, 1);
    auto *type = plainLine(noteFileType(fieldText(n, "file_name")), box, Kv::muted, 11.5, 600);
    type->setObjectName(u"noteType"_s);
    type->setWordWrap(false);
    row->addWidget(type);
    rows->addLayout(row);
  }
  column_->addWidget(box);
}

QCoro::Task<StudioWritten> studioWrite(QObject *owner, KavrelApi &api,
                                          std::function<QCoro::Task<Json>(ErpApi &)> request) {
  // request and erp live in this coroutine's frame until the await ends, so the call can keep
  // using both. An exception becomes the failure member; a null one means the write went through.
  try {
    ErpApi erp(once(owner, api.client));
    co_await request(erp);
  } catch (...) {
    co_return StudioWritten{std::current_exception()};
  }
  co_return StudioWritten{};
}

} // namespace kavrel::ai_studio
