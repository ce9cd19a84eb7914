/*
 * Builds the page from the outside in. The body reads the school's context and the subjects
 * published for its levels, then draws a picker and a chapter list for the chosen offering. That
 * list reads the syllabus and makes one tile per chapter; a tile reads its notes when first opened
 * and adds a row per file, and each row runs its own download. Fetches leave their results in
 * members and return an empty Json, so the present methods read the members instead. Coroutines
 * hold a QPointer to their widget and check it after a wait before touching members.
 */
#include "features/courses/syllabus_notes_body.h"

#include "core/api/content_bank_api.h"
#include "core/content/lesson_layout.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/tap_frame.h"
#include "features/teacher/desk_kit.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QApplication>
#include <QProgressBar>
#include <QScrollArea>
#include <QPushButton>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kavrel::courses {

using namespace std::chrono_literals;

namespace {

// Puts the child in a bordered, filled box. The style is bound to the object name because a bare
// rule would also reach the widgets inside, giving each label its own border. Adding the child to
// the layout reparents it, which is why callers may pass one without a parent.
QWidget *boxed(QWidget *child, Argb fill, const QString &name, QWidget *parent) {
  auto *box = new QWidget(parent);
  box->setObjectName(name);
  // A plain QWidget doesn't paint a style sheet background without this attribute.
  box->setAttribute(Qt::WA_StyledBackground, true);
  box->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }"_s.arg(
      name, QColor::fromRgba(fill).name(), QColor::fromRgba(Kv::rim).name()));
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(12, 10, 12, 10);
  col->addWidget(child);
  return box;
}

// Returns the widget and hands its layout out through col, so the caller can fill the one and
// place the other.
QWidget *column(QVBoxLayout *&col, int spacing, QWidget *parent) {
  auto *w = new QWidget(parent);
  col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(spacing);
  return w;
}

QWidget *rule(QWidget *parent) {
  auto *line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground, true);
  // Needs no name selector, unlike boxed, because the line has no children to inherit the style.
  line->setStyleSheet(u"background: %1;"_s.arg(QColor::fromRgba(Kv::rim).name()));
  return line;
}

// Numbers each topic by chapter and place: the second topic of chapter 3 reads "3.2".
QWidget *topics(const LibraryChapter &chapter, QWidget *parent) {
  QVBoxLayout *col;
  QWidget *inner = column(col, 6, nullptr);
  bool first = true;
  for (const LibraryTopic &t : chapter.topics) {
    // The rule goes in front of a topic, except the first, so three topics get two rules and none
    // trails at the end.
    if (!first) col->addWidget(rule(inner));
    first = false;
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *n = plainLine(QString::number(chapter.position) + u'.' + QString::number(t.position), inner, Kv::muted, 12.5, 600);
    n->setWordWrap(false);
    // One fixed width for the numbers makes the titles start at the same edge, whether the number
    // is "3.2" or "12.10".
    n->setFixedWidth(40);
    row->addWidget(n, 0, Qt::AlignTop);
    row->addWidget(plainLine(t.title, inner, Kv::ink, 13), 1);
    col->addLayout(row);
  }
  return boxed(inner, Kv::white, u"chapterTopics"_s, parent);
}

// Stacks the parts in a fixed order: title, sections, key points, then the formulas in a tinted
// box. A part the note lacks adds nothing, so no empty heading or box appears.
QWidget *noteCard(const LibraryNote &note, QWidget *parent) {
  QVBoxLayout *col;
  QWidget *inner = column(col, 6, nullptr);
  if (note.title) col->addWidget(plainLine(*note.title, inner, Kv::ink, 14, 700));
  for (const LibraryNote::Section &s : note.sections) {
    if (!s.heading.isEmpty()) col->addWidget(plainLine(s.heading, inner, Kv::ink, 13, 700));
    // Blank lines split a body into separate labels. "A", two blank gaps and "B" split into "A",
    // an empty part and "B", and the empty part is skipped so it leaves no extra spacing.
    for (const QString &part : s.body.split(u"\n\n"_s))
      if (!part.trimmed().isEmpty()) col->addWidget(plainLine(part, inner, Kv::secondary, 13));
  }
  for (const QString &point : note.keyPoints) col->addWidget(plainLine(u"•  "_s + point, inner, Kv::secondary, 13));
  if (!note.formulas.empty()) {
    QVBoxLayout *f;
    QWidget *formulas = column(f, 4, nullptr);
    // Formulas appear as their LaTeX source, so they use the system's fixed-width font to stand
    // apart from prose.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const LibraryNote::Formula &x : note.formulas) {
      auto *row = new QHBoxLayout;
      row->setSpacing(0);
      QLabel *name = plainLine(x.name + u": "_s, formulas, Kv::ink, 13, 700);
      // The name stays on one line and the source takes the remaining width and wraps there.
      name->setWordWrap(false);
      row->addWidget(name, 0, Qt::AlignTop);
      QLabel *tex = plainLine(x.latex, formulas, Kv::ink, 13);
      tex->setFont(mono);
      tex->setObjectName(u"formulaSource"_s);
      // screen readers hear the formula spelled out, not its LaTeX
      tex->setAccessibleName(mathText(latexRuns(x.latex)));
      row->addWidget(tex, 1);
      f->addLayout(row);
    }
    col->addWidget(boxed(formulas, Kv::brandTint, u"noteFormulas"_s, inner));
  }
  QWidget *card = boxed(inner, Kv::white, u"noteCard"_s, parent);
  return card;
}

} // namespace

// ---- a file row ----

LibraryFileRow::LibraryFileRow(LibraryFile file, QWidget *parent) : QWidget(parent), file_(std::move(file)) {
  setObjectName(u"libraryFileRow"_s);
  // Starts without a parent; boxed adopts it at the end of the constructor.
  auto *inner = new QWidget;
  auto *row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  auto *icon = new QLabel(inner);
  // Drawn at the screen's pixel ratio so the icon stays sharp on high-density displays.
  icon->setPixmap(kvPixmap(KvIcon::document, Kv::brand, 22, devicePixelRatioF()));
  row->addWidget(icon, 0, Qt::AlignTop);
  QVBoxLayout *texts;
  QWidget *textBox = column(texts, 2, inner);
  auto *title = new ClampText(file_.title, 2, textBox);
  title->setFont(kvFont(13.5, 700));
  texts->addWidget(title);
  texts->addWidget(plainLine(file_.caption(), textBox, Kv::muted, 12));
  row->addWidget(textBox, 1);
  // The slot stays for the life of the row while drawButton swaps the button inside it, so the
  // layout around it never has to change.
  buttonSlot_ = newSlot(inner);
  row->addWidget(buttonSlot_, 0, Qt::AlignVCenter);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(boxed(inner, Kv::white, u"libraryFile"_s, this));
  drawButton();
}

// Makes a new button from running_ and failed_, so both flags must be set before the call. It
// reads Download at first, Retry after a failure, and shows a disabled bar while a download runs.
void LibraryFileRow::drawButton() {
  auto *b = new QPushButton(failed_ ? u"Retry"_s : u"Download"_s);
  b->setObjectName(u"downloadFile"_s);
  b->setProperty("kind", u"text"_s);
  b->setAccessibleName((failed_ ? u"Retry "_s : u"Download "_s) + file_.title);
  if (running_) {
    b->setText(QString());
    b->setEnabled(false);
    auto *spin = new QProgressBar(b);
    // A range of 0 to 0 turns the bar into Qt's busy indicator, as no progress figure is known
    // here.
    spin->setRange(0, 0);
    spin->setTextVisible(false);
    spin->setGeometry(8, 14, 40, 4);
    b->setMinimumWidth(56);
  } else {
    b->setIcon(kvKeyIcon(u"download"_s, QColor::fromRgba(Kv::brand)));
  }
  QPointer self(this);
  connect(b, &QPushButton::clicked, this, [self] {
    if (self) self->download();
  });
  replaceInSlot(buttonSlot_, b);
}

// Fetches the file's bytes, then passes them on to be saved under the name from saveAs(). A
// failure in either step ends in the same snack and a Retry button.
QCoro::Task<void> LibraryFileRow::download() {
  // A second call during a download returns at once, so one row never runs two downloads side by
  // side.
  if (running_) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer self(this);
  running_ = true;
  // Clears the last failure before drawing, so a retry starts from the busy button and a success
  // leaves Download, not Retry.
  failed_ = false;
  drawButton();
  std::optional<BankFailure> failure;
  try {
    ContentBankApi api(*client);
    auto read = api.libraryFile(file_.id);
    QByteArray bytes = co_await read;
    // The row may have been destroyed during the wait, and the next line reads file_ and passes
    // this on.
    if (!self) co_return;
    auto save = saveAndTell(this, file_.saveAs(), std::move(bytes), file_.contentType);
    co_await save;
  } catch (...) {
    // currentFailure takes no argument and reads the exception in flight, so it has to be called
    // inside the handler.
    failure = currentFailure();
  }
  // Checked again because an exception jumps past the check in the try block, and the row may also
  // go away while the file is being saved.
  if (!self) co_return;
  if (failure) {
    failed_ = true;
    showSnack(this, bankMessage(*failure, u"The file could not be downloaded."_s));
  }
  // Must come before drawButton, which would otherwise draw the busy bar again.
  running_ = false;
  drawButton();
}

// ---- a chapter tile ----

ChapterTile::ChapterTile(LibraryChapter chapter, QString offering, QWidget *parent)
    : QWidget(parent), chapter_(std::move(chapter)), offering_(std::move(offering)) {
  setObjectName(u"chapterTile"_s);
  QVBoxLayout *col;
  QWidget *inner = column(col, 0, nullptr);
  QPointer self(this);
  header_ = new TapFrame([self] {
    if (self) self->toggle();
  }, inner);
  header_->setObjectName(u"chapterHeader"_s);
  header_->setAccessibleName(chapter_.title);
  // toggle keeps this in step with open_, so a screen reader hears the state that sighted users
  // get from the arrow.
  header_->setAccessibleDescription(u"collapsed"_s);
  auto *row = new QHBoxLayout(header_);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  QLabel *badge = plainLine(QString::number(chapter_.position), header_, Kv::brand, 13, 700);
  badge->setWordWrap(false);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(30, 30);
  badge->setStyleSheet(u"background: %1; border-radius: 6px;"_s.arg(QColor::fromRgba(Kv::brandTint).name()));
  row->addWidget(badge, 0, Qt::AlignTop);
  QVBoxLayout *texts;
  QWidget *textBox = column(texts, 2, header_);
  texts->addWidget(plainLine(chapter_.title, textBox, Kv::ink, 15, 700));
  texts->addWidget(plainLine(chapterCaption(chapter_), textBox, Kv::muted, 12));
  row->addWidget(textBox, 1);
  arrow_ = new QLabel(header_);
  arrow_->setFixedSize(22, 22);
  row->addWidget(arrow_, 0, Qt::AlignVCenter);
  turn_ = new QVariantAnimation(this);
  turn_->setDuration(150);
  // Redraws the arrow from a fresh pixmap at each angle; rotating the last result again would blur
  // it step by step.
  const auto drawArrow = [this](const QVariant &angle) {
    QPixmap p = kvPixmap(KvIcon::dropDown, Kv::secondary, 22, devicePixelRatioF());
    arrow_->setPixmap(p.transformed(QTransform().rotate(angle.toDouble()), Qt::SmoothTransformation));
  };
  connect(turn_, &QVariantAnimation::valueChanged, this, drawArrow);
  // Draws the resting arrow by hand, since the animation sends no value until toggle starts it.
  drawArrow(0.0);
  col->addWidget(header_);
  body_ = new QWidget(inner);
  body_->setObjectName(u"chapterBody"_s);
  body_->setAttribute(Qt::WA_StyledBackground, true);
  body_->setStyleSheet(u"#chapterBody { background: %1; border-top: 1px solid %2; border-bottom-left-radius: 18px; border-bottom-right-radius: 18px; }"_s
                           .arg(QColor::fromRgba(Kv::page).name(), QColor::fromRgba(Kv::rim).name()));
  auto *bodyCol = new QVBoxLayout(body_);
  bodyCol->setContentsMargins(12, 10, 12, 12);
  bodyCol->setSpacing(8);
  // Agrees with open_ being false at the start; toggle changes both together.
  body_->hide();
  col->addWidget(body_);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new KvTile(inner, {0, 0, 0, 8}, this));
}

// Flips the tile and, on the first opening, starts the read of its notes and files.
void ChapterTile::toggle() {
  open_ = !open_;
  header_->setAccessibleDescription(open_ ? u"expanded"_s : u"collapsed"_s);
  // Stopping first lets a quick second tap set new ends. The turn then starts at the full angle of
  // the state being left: 0 to 180 when opening, 180 to 0 when closing.
  turn_->stop();
  turn_->setStartValue(open_ ? 0.0 : 180.0);
  turn_->setEndValue(open_ ? 180.0 : 0.0);
  turn_->start();
  body_->setVisible(open_);
  // the one read of this chapter; closing and opening again shows what it gave
  if (!started_) {
    started_ = true;
    // Set before drawBody, which chooses the loading line by this flag.
    reading_ = true;
    drawBody();
    // The task isn't awaited; it runs on by itself and redraws the body when the answer is in.
    readContent();
  }
}

// Reads the notes and files of this chapter under the tile's offering. It ends with either
// content_ or failure_ set, and drawBody tells the two apart.
QCoro::Task<void> ChapterTile::readContent() {
  ApiClient *client = sessionClientOf(this);
  if (!client) {
    reading_ = false;
    co_return;
  }
  QPointer self(this);
  std::optional<LibraryChapterContent> got;
  std::optional<BankFailure> failure;
  try {
    ContentBankApi api(*client);
    auto read = api.libraryNotes(offering_, chapter_.id);
    got = co_await read;
  } catch (...) {
    failure = currentFailure();
  }
  // Covers both outcomes, as success and failure each reach this line after a wait.
  if (!self) co_return;
  reading_ = false;
  // After a failure got is still empty, so content_ is empty too and can't be shown beside the
  // failure.
  content_ = std::move(got);
  failure_ = failure;
  drawBody();
}

// Rebuilds the body from the members. The summary and topics came with the syllabus, so they show
// at once, even while the notes load or after they fail; the branches below add at most one state
// under them.
void ChapterTile::drawBody() {
  auto *col = static_cast<QVBoxLayout *>(body_->layout());
  teacher::clearColumn(col);
  if (chapter_.summary) col->addWidget(plainLine(*chapter_.summary, body_, Kv::secondary, 13));
  if (!chapter_.topics.empty()) col->addWidget(topics(chapter_, body_));
  if (reading_) {
    auto *row = new QWidget(body_);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *spin = new QProgressBar(row);
    spin->setRange(0, 0);
    spin->setTextVisible(false);
    spin->setFixedSize(40, 4);
    line->addWidget(spin);
    line->addWidget(plainLine(u"Loading…"_s, row, Kv::muted, 12), 1);
    row->setProperty("loading", true);
    col->addWidget(row);
  } else if (failure_) {
    // A 503 from the service gets the sentence for a missing bank; any other failure gets the
    // general one.
    col->addWidget(plainLine(failure_->api && failure_->status == 503 ? kBankMissing : u"Couldn't load this chapter just now."_s,
                             body_, Kv::danger, 13));
  } else if (content_ && content_->isEmpty()) {
    col->addWidget(plainLine(chapterEmptyText(chapter_), body_, Kv::muted, 13));
  } else if (content_) {
    for (const LibraryNote &n : content_->notes) col->addWidget(noteCard(n, body_));
    // The body isn't redrawn after the read has ended, so a file row keeps its running or failed
    // state while the tile is closed and opened again. A new call to drawBody would lose that
    // state.
    for (const LibraryFile &f : content_->files) col->addWidget(new LibraryFileRow(f, body_));
  }
}

// ---- the chapters of one subject ----

SyllabusChapters::SyllabusChapters(QString offering, bool refreshed, QWidget *parent)
    : QWidget(parent), offering_(std::move(offering)), refreshed_(refreshed) {
  setObjectName(u"syllabusChapters"_s);
  QPointer self(this);
  panel_ = new LoadingPanel([self]() -> QCoro::Task<Json> { return self->fetch(); },
                            [self](LoadingPanel &, const Json &) {
                              if (self) self->present();
                            },
                            this);
  // The list has no refresh of its own; the page's refresh builds a new list with refreshed_ set
  // instead.
  panel_->setRefreshable(false);
  panel_->setLoadingText(u"Loading the syllabus…"_s);
  // Passed through untouched because fetch already throws a finished sentence.
  panel_->setFailureText([](const QString &m) { return m; });
  panel_->setRetry(QString(), RetryShape::none);
  top_ = new QWidget;
  auto *topCol = new QVBoxLayout(top_);
  topCol->setContentsMargins(0, 0, 0, 8);
  topCol->setSpacing(8);
  summary_ = plainLine(QString(), top_, Kv::secondary, 13.5, 600);
  summary_->setObjectName(u"syllabusSummary"_s);
  topCol->addWidget(summary_);
  auto *search = new PlatformSearch(u"Search chapters and topics…"_s, [self](QString t) {
    if (self) self->setSearch(t);
  }, top_);
  search->setObjectName(u"chapterSearch"_s);
  search->setAccessibleName(u"Search chapters and topics"_s);
  topCol->addWidget(search);
  // The summary and search stay hidden until present has a syllabus for them to work on.
  top_->hide();
  panel_->setToolbar(top_);
  QWidget *list = column(tiles_, 0, nullptr);
  panel_->setContent(list);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel_);
  // Comes last because the load ends in present, which writes to summary_, top_ and tiles_.
  panel_->reload();
}

// Loads the syllabus into syllabus_ and returns an empty object merely to tell the panel that the
// load is done.
QCoro::Task<Json> SyllabusChapters::fetch() {
  QPointer self(this);
  ApiClient *client = sessionClientOf(this);
  // Without a session syllabus_ stays empty, and present then returns before it shows the summary
  // or search.
  if (!client) co_return Json::object();
  // refreshed_ isn't reset, so a list built after a page refresh reads through fresh() whenever it
  // loads.
  ApiClient &reads = refreshed_ ? client->fresh() : *client;
  std::optional<BankFailure> failure;
  LibrarySyllabus got;
  try {
    ContentBankApi api(reads);
    auto read = api.librarySyllabus(offering_);
    got = co_await read;
  } catch (...) {
    failure = currentFailure();
  }
  if (failure) {
    QString sentence;
    if (failure->api && failure->status == 503) sentence = kBankMissing;
    else if (failure->api && failure->status == 404) sentence = u"That subject isn't in the bank yet."_s;
    else sentence = bankMessage(*failure, u"Couldn't load the syllabus just now."_s);
    // Carries the chosen sentence as the error's message, which the panel shows, and keeps the
    // status for whoever handles it.
    throw ApiError(failure->status, sentence);
  }
  // If the list was replaced during the wait, the answer is dropped.
  if (self) self->syllabus_ = std::move(got);
  co_return Json::object();
}

void SyllabusChapters::present() {
  teacher::clearColumn(tiles_);
  // Holds plain pointers to the tiles just cleared, so the two must be emptied together.
  byId_.clear();
  if (!syllabus_) return;
  summary_->setText(syllabusSummary(*syllabus_));
  top_->show();
  for (const LibraryChapter &c : syllabus_->chapters) {
    // Notes are read under the offering the syllabus names for itself; the one asked for stands in
    // when that is empty.
    auto *tile = new ChapterTile(c, syllabus_->offering.isEmpty() ? offering_ : syllabus_->offering, tiles_->parentWidget());
    tiles_->addWidget(tile);
    byId_.insert(c.id, tile);
  }
  // Applies the search already typed to the new tiles, and also decides between the list and an
  // empty message.
  setSearch(search_);
}

QList<ChapterTile *> SyllabusChapters::shownTiles() const {
  QList<ChapterTile *> out;
  // isHidden reflects the filter's own setVisible call, so a tile that matches counts even while
  // the page itself isn't on screen.
  for (int i = 0; i < tiles_->count(); ++i)
    if (auto *t = qobject_cast<ChapterTile *>(tiles_->itemAt(i)->widget()); t && !t->isHidden()) out << t;
  return out;
}

// Remembers the text even before a syllabus is there; present applies it once the chapters arrive.
void SyllabusChapters::setSearch(const QString &text) {
  search_ = text;
  if (!syllabus_) return;
  // tiles stay (open or not, notes read or not); the filter only hides them
  QSet<QString> keep;
  // Matching works on the chapter data, and the ids then pick the tiles, so the order of the tiles
  // is untouched.
  for (const LibraryChapter &c : filterChapters(syllabus_->chapters, search_)) keep.insert(c.id);
  for (auto it = byId_.cbegin(); it != byId_.cend(); ++it) it.value()->setVisible(keep.contains(it.key()));
  // No tile left can mean two things: with a blank search the subject has no chapters, otherwise
  // nothing matched.
  if (keep.isEmpty())
    panel_->showEmpty({.text = search_.trimmed().isEmpty() ? u"No chapters have been published for this subject yet."_s
                                                          : u"Nothing matches that search."_s,
                       .icon = KvIcon::search});
  else
    panel_->showContent();
}

// ---- the body ----

SyllabusNotesBody::SyllabusNotesBody(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"syllabusNotes"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = contentBankTitle(ContentBankMode::syllabus), .actions = {refreshButton()}}, this));
  setLoadingText(u"Loading…"_s);
  setRetry(u"Pull down to try again."_s, RetryShape::line);
  auto *intro = new QWidget;
  auto *introCol = new QVBoxLayout(intro);
  introCol->setContentsMargins(16, 16, 16, 0);
  introCol->addWidget(bankSubtitle(ContentBankMode::syllabus, intro));
  // deskScroll hands the page's layout back through column_, which draw fills later.
  QScrollArea *scroll = teacher::deskScroll(column_, 880);
  // the intro line stays above every state, lined up with the column under it
  setToolbar(readableBand(intro, 880));
  setContent(scroll);
}

// Reads the context first, then the published subjects of each level under the school's board. A
// failed context fails the page, while a failed level merely leaves its subjects out. Without a
// board no level is read and published stays empty.
QCoro::Task<Json> SyllabusNotesBody::fetch() {
  QPointer self(this);
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::object();
  // Counts up and never back, so chapter lists built after the first refresh, including those for
  // subjects picked later, read fresh as well.
  if (freshRead()) ++refreshes_;
  ApiClient &reads = freshRead() ? client->fresh() : *client;
  // Has to outlive the level reads below, whose lambdas hold it by reference.
  ContentBankApi api(reads);
  Loaded out;
  std::optional<BankFailure> failure;
  try {
    auto read = api.contentContext();
    out.context = co_await read;
  } catch (...) {
    failure = currentFailure();
  }
  if (failure) throw ApiError(failure->status, bankMessage(*failure, u"Couldn't load your classes."_s));
  QSet<QString> published;
  if (out.context.board) {
    const QString board = *out.context.board;
    std::vector<std::optional<qint64>> levels;
    // A class may have no level; the optional is passed on as it is and contentLevels makes the
    // list of levels to read.
    for (const ContextClass &c : out.context.classes) levels.push_back(c.classLevel);
    std::vector<QCoro::Task<std::optional<std::vector<LibrarySubject>>>> levelReads;
    for (qint64 level : contentLevels(levels))
      levelReads.push_back(tryLoad<std::vector<LibrarySubject>>(
          [&api, board, level] { return api.librarySubjects(board, int(level)); }));
    // The reads were all started in the loop above, so they run side by side and this loop just
    // collects them in order.
    for (auto &r : levelReads) {
      std::optional<std::vector<LibrarySubject>> got = co_await r;
      if (got)
        for (const LibrarySubject &s : *got) published.insert(s.offering);
    }
  }
  out.subjects = browsableSubjects(out.context, published);
  // Parked for present, so the page goes on showing the old subjects until the whole load has
  // succeeded.
  if (self) self->loaded_ = std::move(out);
  co_return Json::object();
}

// Takes over the parked load and empties loaded_, so a call with no new load keeps the current
// context and subjects.
void SyllabusNotesBody::present(const Json &) {
  if (std::optional<Loaded> got = std::exchange(loaded_, std::nullopt)) {
    context_ = std::move(got->context);
    subjects_ = std::move(got->subjects);
  }
  bool still = false;
  for (const BrowsableSubject &s : subjects_) still = still || (chosen_ && s.offering == *chosen_);
  // Keeps the chosen subject if the new list still has it. With B chosen and a new list of A and
  // C, the choice falls to A; with an empty list there is none.
  if (!still) chosen_ = subjects_.empty() ? std::nullopt : std::optional(subjects_.front().offering);
  draw();
}

void SyllabusNotesBody::choose(const QString &offering) {
  // Picking the same subject again would otherwise rebuild the list and lose the open tiles and
  // the search text.
  if (chosen_ == offering) return;
  chosen_ = offering;
  draw();
}

void SyllabusNotesBody::draw() {
  // a pick redraws the page; the picker keeps the focus it had
  const bool pickerFocused = column_->parentWidget()->isAncestorOf(QApplication::focusWidget()) &&
                             qobject_cast<QComboBox *>(QApplication::focusWidget());
  teacher::clearColumn(column_);
  // A QPointer clears itself when the widget is destroyed; resetting it here keeps chapters() from
  // handing out the old list, also when the early return below is taken.
  chapters_ = nullptr;
  QWidget *host = column_->parentWidget();
  if (subjects_.empty()) {
    showEmpty({.text = libraryNotSetUpReason(context_), .title = u"The shared library isn't set up yet"_s, .icon = KvIcon::document});
    return;
  }
  showContent();
  // With a single subject there is nothing to choose, so the picker is left out.
  if (subjects_.size() >= 2) {
    std::vector<Choice> choices;
    for (const BrowsableSubject &s : subjects_) choices.push_back({s.offering, s.label});
    QPointer self(this);
    auto *picker = new KvPicker({.label = u"Subject"_s, .value = chosen_, .choices = choices,
                                 .onChanged = [self](QString v) {
                                   // An empty value is ignored, as it names no offering to load.
                                   if (self && !v.isEmpty()) self->choose(v);
                                 }},
                                host);
    picker->setObjectName(u"subjectPicker"_s);
    column_->addWidget(picker);
    // The focused combo went away with the old column, so keyboard users would lose their place
    // without this.
    if (pickerFocused) picker->combo()->setFocus();
  }
  if (chosen_) {
    // A new list per draw: its constructor starts the read for the chosen offering, with search
    // and tiles starting afresh.
    chapters_ = new SyllabusChapters(*chosen_, refreshes_ > 0, host);
    column_->addWidget(chapters_);
  }
  // Takes up the spare height so that a short list stays at the top.
  column_->addStretch(1);
}

} // namespace kavrel::courses
