/*
 * Lets a school choose its board and match its subjects to the shared syllabus bank. fetch()
 * gathers everything into loaded_, present() moves it into the shown state, and draw() rebuilds
 * the whole column from that state. Picks in the rows collect in drafts_ and refresh only the
 * buttons; nothing is sent until save() runs. save() and setBoard() follow the same course: raise
 * a flag, redraw, write, reload on success, lower the flag and redraw. isBusy() keeps a second
 * write from starting and disables the controls.
 */
#include "features/courses/syllabus_bank_body.h"

#include "core/api/content_bank_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::courses {

namespace {

// The words bring their own leading space: 1 with " change" gives "1 change", and 3 with "
// changes" gives "3 changes".
QString countOf(qint64 n, const QString &one, const QString &many) { return QString::number(n) + (n == 1 ? one : many); }

QWidget *statusLine(const RowStatus &status, QWidget *parent) {
  auto *box = new QWidget(parent);
  box->setObjectName(u"mappingStatus"_s);
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(4, 2, 0, 0);
  row->setSpacing(4);
  const Argb color = status.tone == RowTone::ok ? Kv::okText : status.tone == RowTone::warn ? Kv::warnText : Kv::muted;
  if (status.tone == RowTone::ok) {
    auto *tick = new QLabel(box);
    tick->setPixmap(kvKeyPixmap(u"check"_s, QColor::fromRgba(Kv::okText), 14, box->devicePixelRatioF()));
    // Aligned to the top so the tick stays beside the first line when the text wraps.
    row->addWidget(tick, 0, Qt::AlignTop);
  }
  QLabel *text = plainLine(status.text, box, color, 12);
  text->setObjectName(u"mappingStatusText"_s);
  row->addWidget(text, 1);
  return box;
}

} // namespace

SyllabusBankBody::SyllabusBankBody(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"syllabusBank"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = contentBankTitle(ContentBankMode::bank), .actions = {refreshButton()}}, this));
  setLoadingText(u"Loading…"_s);
  setRetry(u"Pull down to try again."_s, RetryShape::line);
  setContent(teacher::deskScroll(column_, 880));
}

// Only a failed read of the suggestions fails the load. The boards and the subjects of each level
// are extras that fall back to empty lists.
QCoro::Task<Json> SyllabusBankBody::fetch() {
  QPointer self(this);
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::object();
  loading_ = true;
  // a reload keeps what is shown, with every control still
  if (loadCounter_ > 0) draw();
  ApiClient &reads = freshRead() ? client->fresh() : *client;
  ContentBankApi api(reads);
  // Started now but awaited last, so the boards are read alongside the suggestions and not after
  // them.
  auto boardsRead = tryLoad<std::vector<LibraryBoard>>([&api] { return api.libraryBoards(); });
  Loaded out;
  std::optional<BankFailure> failed;
  try {
    auto read = api.contentSuggestions();
    out.suggestions = co_await read;
  } catch (...) {
    failed = currentFailure();
  }
  // The library's subjects are read per board and level, so without a board there is nothing to
  // ask for.
  if (!failed && out.suggestions.board) {
    const QString board = *out.suggestions.board;
    std::vector<qint64> levels = out.suggestions.levels();
    std::vector<QCoro::Task<std::optional<std::vector<LibrarySubject>>>> levelReads;
    // All the level reads are started before the first is awaited, so they overlap.
    for (qint64 level : levels)
      levelReads.push_back(tryLoad<std::vector<LibrarySubject>>(
          [&api, board, level] { return api.librarySubjects(board, int(level)); }));
    for (size_t i = 0; i < levels.size(); ++i) {
      std::optional<std::vector<LibrarySubject>> got = co_await levelReads[i];
      // Results are paired with levels by index. A level whose read failed keeps its entry with an
      // empty list, and its rows then offer just "Not matched" and the value they already have.
      out.byLevel.emplace_back(levels[i], got.value_or(std::vector<LibrarySubject>{}));
    }
  }
  // Awaited even when the suggestions failed, because the running read uses the local api by
  // reference and must end before this function does.
  std::optional<std::vector<LibraryBoard>> boards = co_await boardsRead;
  // Lowered before the throw below, so a failed load does not leave the screen marked as loading.
  if (self) self->loading_ = false;
  // Rethrown only now, with the status kept and the message turned into one fit for the screen.
  if (failed) throw ApiError(failed->status, bankMessage(*failed, u"Couldn't load your subjects."_s));
  out.boards = boards.value_or(std::vector<LibraryBoard>{});
  if (self) self->loaded_ = std::move(out);
  co_return Json::object();
}

void SyllabusBankBody::present(const Json &) {
  if (std::optional<Loaded> got = std::exchange(loaded_, std::nullopt)) {
    suggestions_ = std::move(got->suggestions);
    boards_ = std::move(got->boards);
    byLevel_ = std::move(got->byLevel);
    // Drafts are changes against the stored matches that were just replaced, so picks not saved
    // before a reload are dropped.
    drafts_.clear();
    ++loadCounter_;
  }
  draw();
}

// Returns a reference into byLevel_, good only until the next present(). An unknown level or none
// at all gives the shared empty list.
const std::vector<LibrarySubject> &SyllabusBankBody::subjectsOf(std::optional<qint64> level) const {
  static const std::vector<LibrarySubject> none;
  if (!level) return none;
  for (const auto &[l, list] : byLevel_)
    if (l == *level) return list;
  return none;
}

void SyllabusBankBody::draw() {
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  // The old slot went with the cleared column. boardCard() makes a new one only when a board is
  // set and the bank is available; otherwise drawButtons() has to find null here and do nothing.
  buttonsSlot_ = nullptr;
  column_->addWidget(bankSubtitle(ContentBankMode::bank, host));
  column_->addWidget(boardCard(host));
  const bool busy = isBusy();
  if (suggestions_.board && suggestions_.bankAvailable) {
    if (!suggestions_.schoolWide.empty()) {
      std::vector<Choice> choices;
      // A row for the whole school stores a subject without a class, so its choices carry the
      // subject, where the class rows below carry the offering.
      for (const BankSubjectChoice &c : anyClassSubjects(byLevel_)) choices.push_back({c.subject, c.title});
      auto *rows = new QWidget(host);
      auto *col = new QVBoxLayout(rows);
      col->setContentsMargins(0, 0, 0, 0);
      col->setSpacing(10);
      for (const SuggestedSubject &s : suggestions_.schoolWide) {
        // A draft wins over the stored match, an empty draft included, so a subject the user has
        // just unmatched shows "Not matched" even after a redraw.
        QString value = storedMapping(s, true);
        for (const auto &[id, v] : drafts_)
          if (id == s.id) value = v;
        col->addWidget(mappingRow(s, true, value, !busy, choices, rows));
      }
      column_->addWidget(section(u"Subjects for the whole school"_s,
                                 u"One row shared by every class, so it carries the subject and the class comes from whoever is asking."_s,
                                 rows));
    }
    for (const SuggestedClass &k : suggestions_.classes) {
      if (k.subjects.empty()) continue;
      std::vector<Choice> choices;
      // A title with its chapter count, such as "Science (12 chapters)". A class without a level
      // gets no choices from here.
      for (const LibrarySubject &l : subjectsOf(k.classLevel))
        choices.push_back({l.offering, l.title + u" ("_s + QString::number(l.chapterCount) + u" chapters)"_s});
      auto *rows = new QWidget(host);
      auto *col = new QVBoxLayout(rows);
      col->setContentsMargins(0, 0, 0, 0);
      col->setSpacing(10);
      for (const SuggestedSubject &s : k.subjects) {
        QString value = storedMapping(s, false);
        for (const auto &[id, v] : drafts_)
          if (id == s.id) value = v;
        // Without a level there is nothing to match against, so the picker stays disabled even
        // when the screen is idle.
        col->addWidget(mappingRow(s, false, value, !busy && k.classLevel.has_value(), choices, rows));
      }
      const QString note = k.classLevel ? u"Matched against class "_s + QString::number(*k.classLevel) + u" of the board's syllabus."_s
                                        : u"This class's name doesn't say a grade, so it can't be matched to the bank."_s;
      column_->addWidget(section(k.name, note, rows));
    }
    if (!suggestions_.hasSubjects())
      column_->addWidget(new KvCard(new Note(u"No subjects to match yet.\nAdd your classes and subjects in Academics first, then come back here."_s,
                                             KvIcon::document),
                                    QString(), {14, 14, 14, 14}, host));
  }
  column_->addStretch(1);
}

QWidget *SyllabusBankBody::boardCard(QWidget *host) {
  auto *box = new QWidget(host);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  QPointer self(this);
  const QString stored = suggestions_.board.value_or(QString());
  std::vector<Choice> choices{{QString(), u"Not set"_s}};
  for (const LibraryBoard &b : boards_) choices.push_back({b.code, b.name});
  // The stored board may be missing from boards_, for one when that read failed; adding its code
  // gives the picker an entry for its current value.
  if (!stored.isEmpty()) choices.push_back({stored, stored});
  auto *picker = new KvPicker({.label = u"Which board does your school follow?"_s, .value = stored,
                               .choices = uniqueChoices(choices),
                               .onChanged = [self, stored](QString v) {
                                 // Choosing the board already stored writes nothing. Choosing "Not
                                 // set" passes an empty code, which setBoard() turns into no
                                 // board.
                                 if (self && v != stored) self->setBoard(v);
                               },
                               .enabled = !isBusy(), .labelAbove = true},
                              box);
  picker->setObjectName(u"boardPicker"_s);
  col->addWidget(picker);
  if (!suggestions_.board) {
    col->addWidget(plainLine(u"Pick your board first. Nothing can be matched until the school has one."_s, box));
  } else if (suggestions_.bankAvailable) {
    auto *line = new QWidget(box);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QLabel *mapped = plainLine(QString::number(suggestions_.mappedCount), line, Kv::ink, 13, 700);
    mapped->setWordWrap(false);
    row->addWidget(mapped);
    QLabel *rest = plainLine(u" of "_s + QString::number(suggestions_.subjectCount) + u" subjects matched."_s, line, Kv::ink);
    rest->setObjectName(u"matchedLine"_s);
    row->addWidget(rest, 1);
    col->addWidget(line);
    // The slot has to be assigned before drawButtons(), which returns at once while it is null.
    buttonsSlot_ = newSlot(box);
    col->addWidget(buttonsSlot_);
    drawButtons();
  } else {
    col->addWidget(bankWarn(u"The shared syllabus bank isn't available on this server, so there is nothing to match subjects to yet. Your board is still saved."_s, box));
  }
  return new KvCard(box, QString(), {14, 14, 14, 14}, host);
}

void SyllabusBankBody::drawButtons() {
  if (!buttonsSlot_) return;
  QPointer self(this);
  // Each button captures the list it was counted from, so the number in its label is the number of
  // matches it sends. After a pick both lists are worked out again and the buttons replaced.
  const std::vector<SubjectMapping> accept = acceptable(), changes = pending();
  if (accept.empty() && changes.empty()) {
    replaceInSlot(buttonsSlot_, nullptr);
    return;
  }
  auto *box = new QWidget;
  // side by side where they fit, one under the other in a narrow window
  auto *row = new FlowLayout(box, 8);
  row->setContentsMargins(0, 0, 0, 0);
  // the long labels keep to a phone's width
  const QString compact = u"QPushButton { padding: 0 10px; font-size: 10.5pt; }"_s;
  if (!accept.empty()) {
    auto *b = new QPushButton(u"Accept "_s + countOf(qint64(accept.size()), u" suggested match"_s, u" suggested matches"_s), box);
    b->setObjectName(u"acceptMatches"_s);
    b->setProperty("kind", u"filled"_s);
    b->setStyleSheet(compact);
    // The icon is left off while a save is running.
    if (!saving_) b->setIcon(kvIcon(KvIcon::sparkles, Kv::white));
    b->setEnabled(!isBusy());
    connect(b, &QPushButton::clicked, this, [self, accept] {
      if (self) self->save(accept);
    });
    row->addWidget(b);
  }
  if (!changes.empty()) {
    auto *b = new QPushButton(u"Save "_s + countOf(qint64(changes.size()), u" change"_s, u" changes"_s), box);
    b->setObjectName(u"saveMatches"_s);
    b->setProperty("kind", u"outlined"_s);
    b->setStyleSheet(compact);
    b->setEnabled(!isBusy());
    connect(b, &QPushButton::clicked, this, [self, changes] {
      if (self) self->save(changes);
    });
    row->addWidget(b);
  }
  replaceInSlot(buttonsSlot_, box);
}

QWidget *SyllabusBankBody::section(const QString &title, const QString &note, QWidget *rows) {
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  col->addWidget(teacher::deskHeading(title, box));
  col->addWidget(plainLine(note, box, Kv::muted, 12));
  col->addSpacing(4);
  // The rows were created on the column's host; adding them to this layout moves them into the
  // box, and so into the card.
  col->addWidget(rows);
  auto *card = new KvCard(box, QString(), {14, 14, 14, 14}, column_->parentWidget());
  card->setObjectName(u"bankSection"_s);
  return card;
}

QWidget *SyllabusBankBody::mappingRow(const SuggestedSubject &subject, bool schoolWide, const QString &value, bool enabled,
                                      const std::vector<Choice> &given, QWidget *host) {
  auto *box = new QWidget(host);
  box->setObjectName(u"mappingRow"_s);
  box->setProperty("subjectId", subject.id);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  std::vector<Choice> choices{{QString(), u"Not matched"_s}};
  choices.insert(choices.end(), given.begin(), given.end());
  // Keeps the current value selectable when the given list lacks it, as after a failed level read;
  // it is then shown by its bare code.
  if (!value.isEmpty()) choices.push_back({value, value});
  QPointer self(this);
  col->addWidget(new KvPicker({.label = subject.name, .value = value, .choices = uniqueChoices(choices),
                               .onChanged = [self, subject, schoolWide](QString v) {
                                 if (self) self->pick(subject, schoolWide, v);
                               },
                               .enabled = enabled},
                              box));
  // The status describes the subject as loaded, not the draft, so a new pick does not change this
  // line until it is saved and read again.
  col->addWidget(statusLine(subjectRowStatus(subject), box));
  return box;
}

// Records the pick without sending it. The picker already shows the new value and only the buttons
// depend on the drafts here, so the rows are left alone.
void SyllabusBankBody::pick(const SuggestedSubject &subject, bool schoolWide, const QString &value) {
  drafts_ = withDraft(drafts_, subject.id, value, storedMapping(subject, schoolWide));
  drawButtons();
}

// The list is taken by value because draw() clears away the button whose handler held it, while
// the write still needs it.
QCoro::Task<void> SyllabusBankBody::save(std::vector<SubjectMapping> mappings) {
  if (isBusy()) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer self(this);
  saving_ = true;
  draw();
  std::optional<BankFailure> failed;
  qint64 count = 0;
  try {
    ContentBankApi api(once(this, *client));
    auto write = api.mapSubjectOfferings(std::move(mappings));
    count = co_await write;
  } catch (...) {
    failed = currentFailure();
  }
  if (!self) co_return;
  if (failed) {
    // drafts_ is untouched on this path, so the picks stay on screen and can be saved again.
    showSnack(this, bankMessage(*failed, u"Couldn't save those matches — nothing was changed"_s));
  } else {
    showSnack(this, matchedToast(count));
    // The reload brings the stored matches and counts up to date, and present() clears the drafts.
    // saving_ stays raised until it has finished.
    co_await reload();
    if (!self) co_return;
  }
  saving_ = false;
  draw();
}

QCoro::Task<void> SyllabusBankBody::setBoard(QString code) {
  if (isBusy()) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer self(this);
  boardSaving_ = true;
  draw();
  std::optional<BankFailure> failed;
  try {
    std::optional<QString> board;
    // An empty code becomes an absent board, which is how the school's choice is cleared.
    if (!code.isEmpty()) board = code;
    ContentBankApi api(once(this, *client));
    auto write = api.setSchoolBoard(std::move(board));
    co_await write;
  } catch (...) {
    failed = currentFailure();
  }
  if (!self) co_return;
  if (failed) {
    showSnack(this, bankMessage(*failed, u"Couldn't save the board"_s));
    // the picker shows the stored board again
    ++loadCounter_;
  } else {
    showSnack(this, u"Board saved"_s);
    // Suggestions and library subjects both depend on the board, so everything is read again and
    // not just the board itself.
    co_await reload();
    if (!self) co_return;
  }
  boardSaving_ = false;
  draw();
}

} // namespace kavrel::courses
