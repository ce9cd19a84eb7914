// The AI teacher's lesson flow: asking, placing the lesson column, playing and drawing the
// lesson, AI pictures, following the writing, and the board kept on this device.
#include "features/common/table_export.h"
#include "features/smart_board/ai_teacher_screen.h"

#include "core/api/ai_teacher_ops.h"
#include "core/content/board_store.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/board/board_pdf.h"
#include "features/common/confirm_dialog.h"
#include "features/common/platform_glue.h"
#include "features/common/snack.h"
#include "features/smart_board/board_canvas.h"

#include <QDateTime>
#include <QImage>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace kavrel::smart_board {

namespace {

// Rethrows the exception to sort it by type. Only an ApiError with a message that is not blank is
// shown in its own words; anything else gives the fallback.
QString messageOr(std::exception_ptr e, const QString &fallback) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiError &a) {
    if (!a.message.trimmed().isEmpty()) return a.message;
  } catch (...) {
  }
  return fallback;
}

std::optional<Box> boxOf(const std::optional<QRectF> &r) {
  if (!r) return std::nullopt;
  return Box{r->left(), r->top(), r->right(), r->bottom()};
}

// `locked` must be the JSON value true; a missing key reads as null and does not count.
// placeLayout uses the answer to choose between writing below the content and beside it.
bool hasLockedPicture(const BoardPage &page) {
  for (const Json *e : page.live())
    if (strOf(*e, "type") == u"image" && e->value("locked", Json()) == Json(true)) return true;
  return false;
}

} // namespace

QCoro::Task<void> AiTeacherScreen::restore() {
  // The screen can be closed while the read is under way, so members are used again only after
  // self is checked.
  QPointer self(this);
  BoardStore *store = store_;
  auto readCall = store->read();
  const Json stored = co_await std::move(readCall);
  if (!self) co_return;
  std::optional<BoardDoc> got = asBoard(stored);
  // Stored data that does not form a board leaves the present one as it is.
  if (!got) co_return;
  const BoardPage &only = doc_.pages.front();
  const bool untouched = doc_.pages.size() == 1 && only.elements.is_array() && only.elements.empty();
  // what was drawn before the board came back goes after it, so the next write loses neither
  if (!untouched) {
    got->append(std::move(doc_));
    doc_ = std::move(*got);
    // Only the joined board needs writing; in the other branch the board shown came from the store
    // just now.
    keep();
  } else {
    doc_ = std::move(*got);
  }
  images_.prime(doc_.page());
  fitPage();
  refresh();
}

void AiTeacherScreen::keep() { store_->write(doc_.toJson()); }

QCoro::Task<void> AiTeacherScreen::loadConfig() {
  QPointer self(this);
  Session *s = session();
  if (!s) co_return;
  try {
    AiTeacherApi api(s->client);
    auto lessonConfigCall = api.lessonConfig();
    const Json c = co_await std::move(lessonConfigCall);
    if (!self) co_return;
    // A flag counts only when it is exactly true, so a reply of another shape leaves the teacher
    // unavailable without raising an error.
    available_ = c.is_object() && c.value("available", Json()) == Json(true);
    voice_ = c.is_object() && c.value("voice", Json()) == Json(true);
    languages_.clear();
    if (c.is_object() && c.contains("languages") && c["languages"].is_array())
      for (const Json &l : c["languages"])
        if (l.is_object()) languages_.push_back(l);
    language_ = c.is_object() && c.contains("default_language") && !c["default_language"].is_null() ? strOf(c, "default_language")
                                                                                                  : u"en"_s;
    configLoaded_ = true;
    refresh();
    const QString topic = topic_.value_or(QString()).trimmed();
    // The opening topic is asked only here because ask() sends language_, which has just been set.
    if (available_ && !topic.isEmpty()) ask(topic);
  } catch (...) {
    if (!self) co_return;
    // Set on failure too, so that the configuration no longer counts as pending while the error is
    // shown.
    configLoaded_ = true;
    error_ = messageOr(std::current_exception(), u"Couldn't reach the AI teacher. Check your connection."_s);
    refresh();
  }
}

// Clearing player_ is how play() learns, once its wait ends, that it was replaced. The player
// object is not deleted here; play() does that.
void AiTeacherScreen::stopPlayer() {
  if (!player_) return;
  player_->stop();
  player_ = nullptr;
}

QCoro::Task<void> AiTeacherScreen::ask(std::optional<QString> text) {
  if (busy_) co_return;
  const QString question = text.value_or(field_->toPlainText()).trimmed();
  // A marked region is enough without words; a default question goes with it below.
  if (question.isEmpty() && !region_) {
    showSnack(this, u"Type or say your question first."_s);
    co_return;
  }
  Session *s = session();
  if (!s) co_return;
  QPointer self(this);
  field_->clearFocus();
  stopPlayer();
  // Taken before lesson_ is dropped, so that a follow-up question stays in the same conversation
  // even if the last lesson was cut short.
  if (lesson_ && lesson_->conversationId()) conversationId_ = lesson_->conversationId();
  busy_ = true;
  busyText_ = u"Preparing your lesson…"_s;
  error_.reset();
  lesson_.reset();
  step_ = -1;
  refresh();
  // Copied before the wait, since showPage() can clear region_ meanwhile; the picture sent and the
  // place of the answer must come from the same region.
  const std::optional<QRectF> sentRegion = region_;
  try {
    std::optional<QString> image;
    if (sentRegion) {
      images_.prime(doc_.page());
      if (auto png = board::rasterisePage(doc_.page(), &images_, sentRegion))
        image = u"data:image/png;base64,"_s + QString::fromLatin1(png->toBase64());
    }
    const QString asked = question.isEmpty() ? u"Explain this part to me."_s : question;
    AiTeacherApi api(s->client);
    auto request = api.teachLive(conversationId_, image, language_, asked);
    std::shared_ptr<LessonScript> script = co_await std::move(request);
    if (!self) co_return;
    field_->clear();
    if (script->conversationId()) conversationId_ = script->conversationId();
    // Has to come before play(), which hands layout_ to the player.
    placeLayout(sentRegion);
    busy_ = false;
    region_.reset();
    hand_ = TeacherHand::move;
    lesson_ = script;
    refresh();
    play(script);
  } catch (...) {
    // The typed question and the marked region are cleared only on success, so after a failure the
    // same question can be sent again.
    if (!self) co_return;
    busy_ = false;
    error_ = messageOr(std::current_exception(), u"The AI teacher could not answer that. Try again."_s);
    refresh();
  }
}

// Chooses where the lesson is written. Without a region, a page without a locked picture is
// continued below its content, and a page already in use keeps its layout. A region, or a locked
// picture on a page new to the layout, starts a column to the right of the content instead.
void AiTeacherScreen::placeLayout(std::optional<QRectF> region) {
  const BoardPage &page = doc_.page();
  const std::optional<QRectF> b = board::pageBounds(page);
  const bool same = layout_ && layoutPage_ == page.id;
  const bool picture = hasLockedPicture(page);
  const auto measure = [](const QString &text, double size) { return board::boardTextWidth(text, size); };
  if (!region && (!picture || same)) {
    if (!same) {
      layout_ = std::make_shared<LessonLayout>(40, 40, measure, std::nullopt, 40);
      if (b) layout_->continueBelow(*boxOf(b));
    }
    layoutPage_ = page.id;
    return;
  }
  // Content ending at 600 puts the column at 680, level with the region's top; with no content at
  // all it starts at 1080.
  const double left = (b ? b->right() : 1000) + 80;
  double top = region ? region->top() : b ? b->top() : 40;
  // If the new column would fall on the previous one, it starts no higher than where that one
  // stopped: a region top of 200 and a cursor at 900 give 900.
  if (same && std::abs(layout_->left - left) < 1) top = std::max(top, layout_->cursor);
  layout_ = std::make_shared<LessonLayout>(left, top, measure, boxOf(region), top);
  layoutPage_ = page.id;
}

QCoro::Task<void> AiTeacherScreen::play(std::shared_ptr<LessonScript> script) {
  QPointer self(this);
  Session *s = session();
  ApiClient *client = s ? &s->client : nullptr;
  const bool voice = voice_;
  const QString language = script->language();
  LessonPlayer::Args args;
  args.script = script;
  args.layout = layout_;
  args.sleep = sleep_;
  // Without voice, or without a session, no speech is requested and the step gets no sound.
  args.speak = [client, voice, language](QString text) -> QCoro::Task<std::optional<QByteArray>> {
    if (!voice || !client) co_return std::nullopt;
    AiTeacherApi api(*client);
    auto lessonSpeechCall = api.lessonSpeech(text, language);
    QByteArray bytes = co_await std::move(lessonSpeechCall);
    co_return bytes;
  };
  args.draw = [self](LessonDrawn item, std::function<bool()> stopped) -> QCoro::Task<void> {
    if (!self) co_return;
    auto drawing = self->draw(std::move(item), std::move(stopped));
    co_await std::move(drawing);
  };
  args.onStep = [self](int i) {
    if (!self) return;
    self->step_ = i;
    self->refresh();
  };
  args.onWaiting = [self](bool on) {
    if (!self) return;
    self->waiting_ = on;
    self->refresh();
  };
  auto *p = new LessonPlayer(std::move(args), this);
  player_ = p;
  refresh();
  auto playCall = p->play();
  co_await std::move(playCall);
  if (!self) co_return;
  // Comes before the check below, so a player that was replaced is freed as well.
  p->deleteLater();
  if (player_ != p) co_return; // a newer question, Stop or a new board took over
  if (script->conversationId()) conversationId_ = script->conversationId();
  player_ = nullptr;
  liveElement_.reset();
  waiting_ = false;
  // One past the last step marks the lesson as finished: 5 for steps 0 to 4, where -1 stands for
  // not started.
  step_ = int(script->steps().size());
  if (script->error()) error_ = script->error();
  // Writes what draw() added during the lesson; draw() itself saves only at a page break.
  keep();
  refresh();
}

QCoro::Task<void> AiTeacherScreen::draw(LessonDrawn item, std::function<bool()> stopped) {
  QPointer self(this);
  if (item.pageBreak) {
    doc_.addPage();
    // The running layout moves along to the new page. Otherwise placeLayout would take the next
    // question for one on a different page and start a new layout.
    layoutPage_ = doc_.page().id;
    refresh();
    keep();
    co_return;
  }
  const qint64 ms = item.duration.count();
  // The bounds of the finished element, so the view moves once to where it will end and does not
  // creep after the partial drawing.
  const Box whole = elementBoundsOf(item.element);
  qint64 elapsed = 0;
  // Time is counted in frames of 16 ms, not read from a clock, so a pause adds nothing to it. An
  // item of 100 ms is drawn at 0, 16 and so on up to 96, seven frames in all; one of 0 ms is added
  // at once.
  while (elapsed < ms) {
    if (stopped()) break;
    // player_ is tested first because stopPlayer() may have cleared it during the last sleep.
    if (player_ && player_->paused()) {
      co_await sleep_(80ms);
      if (!self) co_return;
      continue;
    }
    liveElement_ = partialElement(item.element, double(elapsed) / double(ms));
    canvas_->update();
    follow(whole);
    co_await sleep_(16ms);
    if (!self) co_return; // closed: nothing more is added
    elapsed += 16;
  }
  // Cleared before the element joins the page, or it would be drawn twice.
  liveElement_.reset();
  // Taken after the waits: restore() and newBoardNow() replace doc_, which would leave an earlier
  // reference dangling.
  BoardPage &page = doc_.page();
  if (item.behind) {
    // just above the opened pictures, under the writing
    size_t at = 0;
    // With two locked pictures followed by a stroke, `at` ends at 2 and the item goes between them
    // and the stroke. Without a locked picture it stays 0, the very bottom.
    for (size_t i = 0; i < page.elements.size(); ++i) {
      const Json &e = page.elements[i];
      if (strOf(e, "type") == u"image" && e.value("locked", Json()) == Json(true) && e.value("isDeleted", Json()) != Json(true))
        at = i + 1;
    }
    page.elements.insert(page.elements.begin() + std::ptrdiff_t(at), item.element);
  } else {
    page.elements.push_back(item.element);
  }
  follow(whole);
  canvas_->describe(page);
  canvas_->update();
  // Not awaited, so the lesson goes on while the picture is made. The page id and the element are
  // passed by value because the board may change in the meantime.
  if (item.picturePrompt) fillPicture(page.id, item.element, *item.picturePrompt);
}

// Swaps a placeholder for the AI picture. Any failure, from a missing session to unreadable image
// data, leaves `picture` empty; the placeholder is then still removed, so no empty frame stays on
// the board.
QCoro::Task<void> AiTeacherScreen::fillPicture(QString pageId, Json placeholder, QString prompt) {
  QPointer self(this);
  Session *s = session();
  std::optional<BoardImage> picture;
  try {
    if (!s) throw std::runtime_error("signed out");
    AiTeacherApi api(s->client);
    auto lessonPictureCall = api.lessonPicture(prompt);
    const QString url = co_await std::move(lessonPictureCall);
    // The address is expected to carry the image itself as base64 after its first comma; one
    // without a comma counts as a failure.
    const qsizetype comma = url.indexOf(u',');
    QImage img;
    if (comma < 0 || !img.loadFromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1())) || img.isNull())
      throw std::runtime_error("not a picture");
    const Box box = elementBoundsOf(placeholder);
    // Fits the picture inside the placeholder and keeps its proportions: 800 by 400 in a box of
    // 400 by 300 gives k = 0.5, a size of 400 by 200, and 50 units free above and below.
    const double k = std::min(box.width() / img.width(), box.height() / img.height());
    const double w = img.width() * k, h = img.height() * k;
    picture = imageElement(url, box.left + (box.width() - w) / 2, box.top + (box.height() - h) / 2, w, h);
  } catch (...) {
  }
  if (!self) co_return;
  // Looks the page up by id, since another one may be showing by now. If a new board has replaced
  // it, nothing matches and the picture is dropped.
  for (BoardPage &page : doc_.pages) {
    if (page.id != pageId) continue;
    for (Json *e : page.live())
      if (strOf(*e, "id") == strOf(placeholder, "id")) tombstone(*e);
    if (picture) {
      page.elements.push_back(picture->element);
      if (!page.files.is_object()) page.files = Json::object();
      page.files[ss(picture->fileId)] = picture->file;
      images_.prime(page);
    }
  }
  canvas_->update();
  keep();
}

// Moves the view so that the element being written stays visible, unless the last touch was less
// than four seconds ago; the user's own scrolling then stands.
void AiTeacherScreen::follow(const Box &box) {
  if (boardSize_.isEmpty() || !layout_) return;
  if (QDateTime::currentMSecsSinceEpoch() - lastTouch_ < 4000) return;
  const double W = boardSize_.width(), H = boardSize_.height();
  // Fits a column about 980 units wide with 12 pixels on each side: a board 1004 pixels wide gives
  // a scale of 1.
  const double scale = std::clamp((W - 24) / 980, 0.2, 2.0);
  const double dx = 12 - (layout_->left - 30) * scale;
  // An equal scale means the view already follows the lesson, so its height is kept; otherwise the
  // top of the layout is put 20 pixels below the edge.
  double dy = view_.scale == scale ? view_.offset.y : 20 - layout_->top * scale;
  const double bottom = box.bottom * scale + dy;
  const double top = box.top * scale + dy;
  // Scrolls a quarter of the height further than needed, so that it does not move for each new
  // line. At a height of 800, a bottom at 820 is 50 over the limit of 770; the shift is 250 and
  // the bottom lands at 570.
  if (bottom > H - 30) dy -= (bottom - (H - 30)) + H * 0.25;
  if (top < 10) dy += 10 - top;
  view_ = BoardView{{dx, dy}, scale};
  canvas_->update();
}

void AiTeacherScreen::fitPage() {
  if (boardSize_.isEmpty()) return;
  view_ = BoardView::fit(boxOf(board::pageBounds(doc_.page())), boardSize_.width(), boardSize_.height());
  if (canvas_) canvas_->update();
}

// A step past either end stays on the end page. The board must hold at least one page, or the
// clamp would have no valid range.
void AiTeacherScreen::showPage(int step) {
  const int n = int(doc_.pages.size());
  const int i = std::clamp(doc_.index() + step, 0, n - 1);
  doc_.current = doc_.pages[size_t(i)].id;
  // The region was marked on the page being left and means nothing on the next one.
  region_.reset();
  images_.prime(doc_.page());
  fitPage();
  keep();
  refresh();
}

QCoro::Task<void> AiTeacherScreen::newBoard() {
  QPointer self(this);
  ConfirmArgs ask{.title = u"Start a new board?"_s,
                  .text = u"This board and its lessons are cleared from this phone. Save it as a PDF first if you want to keep it."_s,
                  .confirm = u"New board"_s};
  const bool sure = co_await confirmDialog(this, std::move(ask));
  if (!self || !sure) co_return;
  newBoardNow();
}

void AiTeacherScreen::newBoardNow() {
  // Goes first, so that the play() still waiting finds player_ changed and does not write its
  // closing state into the new board.
  stopPlayer();
  doc_ = BoardDoc::empty();
  lesson_.reset();
  layout_.reset();
  layoutPage_.reset();
  // The next question then starts a new conversation, unconnected with the cleared lessons.
  conversationId_.reset();
  region_.reset();
  liveElement_.reset();
  step_ = -1;
  view_ = BoardView{};
  // Overwrites the stored board; from here on the old one cannot be restored.
  keep();
  refresh();
}

QCoro::Task<void> AiTeacherScreen::savePdf() {
  QPointer self(this);
  std::vector<QByteArray> pngs;
  for (const BoardPage &page : doc_.pages) {
    images_.prime(page);
    // A page that yields no picture is left out of the PDF; if that holds for all pages, the user
    // is told and no file is made.
    if (auto png = board::rasterisePage(page, &images_)) pngs.push_back(std::move(*png));
  }
  if (pngs.empty()) {
    showSnack(this, u"There is nothing on the board to save yet."_s);
    co_return;
  }
  QString name = lesson_ && !lesson_->title().isEmpty() ? lesson_->title() : boardNoteTitle(QDate::currentDate());
  // These characters are not allowed in file names on some systems. Each becomes a space, so
  // "Light: 1/2" is saved as "Light  1 2".
  static const QRegularExpression unsafe(uR"([\\/:*?"<>|])"_s);
  name.replace(unsafe, u" "_s);
  try {
    auto saveFileCall = saveAndTell(this, name + u".pdf"_s, board::picturesPdf(pngs), u"application/pdf"_s);
    co_await std::move(saveFileCall);
  } catch (...) {
    // The screen may be gone when saving fails, so the message is shown only if self still stands.
    if (self) showSnack(this, messageOr(std::current_exception(), u"That file could not be saved."_s));
  }
}

} // namespace kavrel::smart_board
