/*
 * Builds the AI teacher screen, a whiteboard with overlays above a row of tools and a question
 * bar, and handles its drawing, file opening and speech input. User actions change a few shared
 * members, mainly the document, view, marked region, chosen hand and busy flag, and then call
 * refresh(), which derives the widgets' visibility, text and enabled state from them. Files from
 * the picker, the camera, the pupil's own list or class material all end in openBytes(), which
 * appends their pages to the board. The slow operations are coroutines on the UI thread, so the
 * screen can be destroyed while one is suspended; a QPointer is checked after a wait before
 * members are touched again. The builders must run before the first refresh(), which dereferences
 * the widgets they create.
 */
#include "features/smart_board/ai_teacher_screen.h"

#include "core/api/ai_teacher_ops.h"
#include "core/content/board_store.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/board/board_pages.h"
#include "features/common/app_scope.h"
#include "features/common/field_parts.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/more_button.h"
#include "features/common/platform_glue.h"
#include "features/common/snack.h"
#include "features/common/plain_text.h"
#include "features/smart_board/board_canvas.h"
#include "features/smart_board/board_sheets.h"
#include "core/api/erp_api.h"
#include "core/api/family_ops.h"
#include "platform/dialog_wait.h"
#include "platform/plugins.h"
#include "features/common/kv_controls.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro6/qcoro/qcorotimer.h>

namespace kavrel::smart_board {

namespace {

// The button is returned without a parent; adding it to a layout that belongs to a widget gives it
// an owner. The label doubles as the accessible name, so a caller that later switches to icon-only
// still has a name for screen readers.
QToolButton *captionButton(const QString &icon, const QString &name, const QString &label) {
  auto *b = new QToolButton;
  b->setObjectName(name);
  b->setText(label);
  b->setIcon(kvKeyIcon(icon, kvColor(Kv::ink)));
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setAccessibleName(label);
  b->setAutoRaise(true);
  return b;
}

// Sends on Enter; Shift+Enter breaks the line.
class QuestionField : public QPlainTextEdit {
public:
  // May be left empty, in which case Enter is swallowed and does nothing.
  std::function<void()> onSend;
  QSize sizeHint() const override { return {200, 44}; }

protected:
  void keyPressEvent(QKeyEvent *e) override {
    // Key_Enter is the keypad key and arrives with a keypad modifier set, so only the Shift bit is
    // tested rather than requiring no modifiers at all. With Shift held the event falls through to
    // the base class, which inserts the line break.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ShiftModifier)) {
      if (onSend) onSend();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
};

// Judges by the extension alone, ignoring case: "Notes.PDF" gives application/pdf. Anything
// unrecognised counts as JPEG, which is also how .jpg and .jpeg get their type, so callers should
// restrict the extensions beforehand as openPage() does.
QString mimeOf(const QString &name) {
  const QString n = name.toLower();
  if (n.endsWith(u".pdf")) return u"application/pdf"_s;
  if (n.endsWith(u".png")) return u"image/png"_s;
  if (n.endsWith(u".webp")) return u"image/webp"_s;
  return u"image/jpeg"_s;
}

} // namespace

// The caller may supply its own board store and sleep function. Without them the screen uses the
// shared store from aiTeacherBoardStore() and a real timer. A supplied store is held as a plain
// pointer and must outlive the screen, because the destructor may still flush it.
AiTeacherScreen::AiTeacherScreen(std::optional<QString> topic, AiTeacherOptions options, QWidget *parent)
    : QWidget(parent), topic_(std::move(topic)), store_(options.store ? options.store : &aiTeacherBoardStore()),
      sleep_(options.sleep) {
  // Replaced only when no function was given, so sleep_ can be called without a null check from
  // here on.
  if (!sleep_) sleep_ = [](std::chrono::milliseconds ms) -> QCoro::Task<void> {
      co_await QCoro::sleepFor(ms);
    };
  setObjectName(u"aiTeacher"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  languageButton_ = new QToolButton;
  languageButton_->setObjectName(u"lessonLanguage"_s);
  languageButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  languageButton_->setAutoRaise(true);
  // The menu is built afresh on each press from languages_, so a list that arrives after
  // construction needs no extra wiring. exec() runs until the menu closes, which is why it can
  // live on the stack.
  connect(languageButton_, &QToolButton::clicked, this, [this] {
    QMenu menu(languageButton_); // its window keeps it inside
    // the chosen language carries a check
    for (const Json &l : languages_) {
      QAction *a = menu.addAction(strOf(l, "label"));
      a->setCheckable(true);
      a->setChecked(strOf(l, "code") == language_);
      // Captured by value, because the action must not refer to the loop's variable once the
      // iteration has ended.
      const QString code = strOf(l, "code");
      connect(a, &QAction::triggered, this, [this, code] {
        language_ = code;
        refresh();
      });
    }
    menu.exec(languageButton_->mapToGlobal(QPoint(0, languageButton_->height())));
  });
  QToolButton *more = kvMoreButton(u"more"_s);
  more->setAutoRaise(true);
  auto *menu = new QMenu(more);
  menu->addAction(u"Save as PDF"_s, this, [this] { savePdf(); });
  menu->addAction(u"New board"_s, this, [this] { newBoard(); });
  more->setMenu(menu);
  column->addWidget(new KvAppBar({.title = u"AI Teacher"_s, .actions = {languageButton_, more}, .showAi = false}));
  // The stretch of 1 gives the board all spare height; the tools and the question bar keep their
  // own.
  column->addWidget(buildBoardArea(), 1);
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(u"color: #E3EAF8;"_s);
  column->addWidget(line);
  column->addWidget(buildTools());
  column->addWidget(buildQuestionBar());
  // Needs canvas_, which buildBoardArea() has just created. Images that become ready later trigger
  // a repaint without a full refresh().
  connect(&images_, &board::BoardImages::changed, canvas_, qOverload<>(&QWidget::update));
  // Must come after the three builders, since it uses widgets from all of them. It also sets the
  // first state: no configuration loaded yet, so the general invitation is shown.
  refresh();
}

// The reads start once the screen is in its window, where the session is found.
void AiTeacherScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // A widget receives a show event every time it is shown again, for instance after being hidden,
  // and a second restore() must not run over the current board.
  if (started_) return;
  started_ = true;
  restore();
  loadConfig();
}

AiTeacherScreen::~AiTeacherScreen() {
  // The player is stopped before the flush, in the same order as in closeEvent(). A screen can be
  // deleted without ever being closed, so the store is flushed here unless closeEvent() has
  // already done it.
  stopPlayer();
  if (!flushed_) store_->flushNow();
  images_.dispose();
}

void AiTeacherScreen::closeEvent(QCloseEvent *e) {
  stopPlayer();
  flushed_ = true;
  store_->flushNow();
  QWidget::closeEvent(e);
}

// Looks the session up through the widget's surroundings on each call, so it gives null while no
// AppScope is found. Callers must test the result.
Session *AiTeacherScreen::session() const {
  AppScope *scope = AppScope::of(this);
  return scope ? scope->session : nullptr;
}

void AiTeacherScreen::setRegion(std::optional<QRectF> r) {
  region_ = std::move(r);
  refresh();
}

void AiTeacherScreen::setHand(TeacherHand hand) {
  hand_ = hand;
  // A marked region only has meaning for the asking hand. Choosing Move or Write drops it, so a
  // later question is not tied to a box the user has left behind.
  if (hand != TeacherHand::ask) region_.reset();
  refresh();
}

QString AiTeacherScreen::languageLabel() const {
  for (const Json &l : languages_)
    if (strOf(l, "code") == language_) return strOf(l, "label");
  // Reached while the list is still empty, or when the current code is not in it, so the button
  // and the placeholder always have something to show.
  return u"English"_s;
}

// ---- the board and its overlays ----------------------------------------------------------

QWidget *AiTeacherScreen::buildBoardArea() {
  auto *area = new QWidget;
  auto *grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  // The closure reads the members when it is called, so changing view_, region_ or liveElement_
  // needs only canvas_->update() to appear. The painter receives pointers to the page and images,
  // not copies, so it should not be kept beyond the paint.
  canvas_ = new BoardCanvas([this] {
    return board::BoardPainter{.page = &doc_.page(), .view = view_, .images = &images_, .draft = liveElement_, .marquee = region_};
  });
  // Copy takes the formulas inside the marked part
  canvas_->copyText = [this] {
    if (!region_) return QString();
    // The region is in scene coordinates, the same ones the elements use, so panning or zooming
    // after marking does not change what is copied.
    const QSet<QString> inside = board::elementsIn(doc_.page(), *region_);
    return boardMaths(doc_.page(), [&inside](const Json &e) { return inside.contains(strOf(e, "id")); }).join(u'\n');
  };
  // The canvas and its overlays share cell 0,0. Qt stacks siblings in the order they are added, so
  // the canvas has to go in first or it would cover the others.
  grid->addWidget(canvas_, 0, 0);
  connect(canvas_, &BoardCanvas::gestureStarted, this, &AiTeacherScreen::onStart);
  connect(canvas_, &BoardCanvas::gestureMoved, this, &AiTeacherScreen::onMove);
  connect(canvas_, &BoardCanvas::gestureEnded, this, &AiTeacherScreen::onEnd);
  connect(canvas_, &BoardCanvas::panned, this, [this](QPointF d) {
    lastTouch_ = QDateTime::currentMSecsSinceEpoch();
    view_ = view_.panned({d.x(), d.y()});
    canvas_->update();
  });
  connect(canvas_, &BoardCanvas::zoomed, this, [this](QPointF f, double k) {
    lastTouch_ = QDateTime::currentMSecsSinceEpoch();
    view_ = view_.zoomed({f.x(), f.y()}, k);
    canvas_->update();
  });
  connect(canvas_, &BoardCanvas::resized, this, [this](QSizeF size) {
    // Only the change from no size to a first size fits the page. Later resizes, such as a
    // rotation or a keyboard opening, keep the pan and zoom the user has chosen.
    const bool wasEmpty = boardSize_.isEmpty();
    boardSize_ = size;
    if (!wasEmpty) return;
    QPointer self(this);
    // Fitting waits for the next turn of the event loop, so it runs after the current layout pass
    // instead of inside the resize.
    QTimer::singleShot(0, this, [self] {
      if (self) self->fitPage();
    });
  });

  blank_ = new QLabel;
  blank_->setObjectName(u"blankBoard"_s);
  blank_->setTextFormat(Qt::PlainText);
  blank_->setWordWrap(true);
  blank_->setAlignment(Qt::AlignCenter);
  blank_->setMaximumWidth(420);
  // The invitation lies over the middle of the canvas. Letting mouse events through means a stroke
  // can start right on top of the text.
  blank_->setAttribute(Qt::WA_TransparentForMouseEvents);
  blank_->setStyleSheet(u"color: #4B5A75; font-size: 14px;"_s);
  grid->addWidget(blank_, 0, 0, Qt::AlignCenter);

  busyPill_ = new KvChip({}, KvToneColors{opaque(0x0B1220), opaque(0xFFFFFF)});
  busyPill_->setObjectName(u"busyPill"_s);
  busyPill_->setType(14, 400);
  grid->addWidget(busyPill_, 0, 0, Qt::AlignTop | Qt::AlignHCenter);

  caption_ = new QFrame;
  caption_->setObjectName(u"captionCard"_s);
  auto *card = new QVBoxLayout(caption_);
  card->setContentsMargins(12, 8, 12, 10);
  auto *head = new QHBoxLayout;
  captionHeading_ = new QLabel;
  captionHeading_->setObjectName(u"captionHeading"_s);
  captionHeading_->setTextFormat(Qt::PlainText);
  captionHeading_->setMinimumWidth(40);
  // Ignored makes the layout disregard the width of the text, so a long lesson title cannot widen
  // the card or push the buttons out. refresh() elides the text to match.
  captionHeading_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  head->addWidget(captionHeading_, 1);
  sayAgain_ = captionButton(u"repeat-calendar"_s, u"sayAgain"_s, u"Say it again"_s);
  pause_ = captionButton(u"play"_s, u"pauseLesson"_s, u"Pause"_s);
  stop_ = captionButton(u"close"_s, u"stopLesson"_s, u"Stop"_s);
  closeCaption_ = captionButton(u"close"_s, u"closeCaption"_s, u"Close"_s);
  closeCaption_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (QToolButton *b : {sayAgain_, pause_, stop_, closeCaption_}) head->addWidget(b);
  connect(sayAgain_, &QToolButton::clicked, this, [this] {
    // player_ exists only while a lesson plays, so the caption buttons test it before use.
    if (player_) player_->replayStep();
  });
  connect(pause_, &QToolButton::clicked, this, [this] {
    if (!player_) return;
    if (player_->paused()) player_->resume();
    else player_->pause();
    refresh();
  });
  connect(stop_, &QToolButton::clicked, this, [this] {
    stopPlayer();
    // The half-drawn element belongs to the lesson being stopped and would otherwise stay on the
    // canvas. Setting step_ to -1 then makes refresh() hide the caption card.
    liveElement_.reset();
    step_ = -1;
    refresh();
  });
  connect(closeCaption_, &QToolButton::clicked, this, [this] {
    // An error hides the step or check question beneath it. Closing clears just the error first,
    // so that card can come back; a second press then closes it through step_.
    if (error_) error_.reset();
    else step_ = -1;
    refresh();
  });
  card->addLayout(head);
  captionText_ = new QLabel;
  captionText_->setObjectName(u"captionText"_s);
  captionText_->setTextFormat(Qt::PlainText);
  captionText_->setWordWrap(true);
  auto *scroll = new QScrollArea;
  scroll->setWidget(captionText_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Long explanations scroll inside the card instead of growing over the board.
  scroll->setMaximumHeight(120);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  card->addWidget(scroll);
  auto *captionHost = new QWidget;
  auto *captionRow = new QVBoxLayout(captionHost);
  captionRow->setContentsMargins(12, 0, 12, 12);
  captionRow->addWidget(caption_);
  captionHost->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  grid->addWidget(captionHost, 0, 0, Qt::AlignBottom);

  pageNav_ = new QWidget;
  pageNav_->setObjectName(u"pageNav"_s);
  auto *nav = new QHBoxLayout(pageNav_);
  nav->setContentsMargins(0, 8, 8, 0);
  prevPage_ = captionButton(u"back"_s, u"previousPage"_s, u"Previous page"_s);
  nextPage_ = captionButton(u"arrow-forward"_s, u"nextPage"_s, u"Next page"_s);
  // With only the icon showing, the text set by captionButton() survives as the accessible name.
  for (QToolButton *b : {prevPage_, nextPage_}) b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  pageLabel_ = new QLabel;
  pageLabel_->setTextFormat(Qt::PlainText);
  nav->addWidget(prevPage_);
  nav->addWidget(pageLabel_);
  nav->addWidget(nextPage_);
  connect(prevPage_, &QToolButton::clicked, this, [this] { showPage(-1); });
  connect(nextPage_, &QToolButton::clicked, this, [this] { showPage(1); });
  grid->addWidget(pageNav_, 0, 0, Qt::AlignTop | Qt::AlignRight);
  return area;
}

QWidget *AiTeacherScreen::buildTools() {
  auto *inner = new QWidget;
  auto *row = new QHBoxLayout(inner);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(6);
  openPage_ = new QPushButton(u"Open a page"_s);
  openPage_->setObjectName(u"openPage"_s);
  openPage_->setIcon(kvKeyIcon(u"upload-file"_s, kvColor(Kv::ink)));
  connect(openPage_, &QPushButton::clicked, this, [this] { openPage(); });
  row->addWidget(openPage_);
  // The order here must match the chips array in refresh(), which pairs hands_ with TeacherHand
  // values by position. Adding or moving an entry means changing both.
  const std::pair<TeacherHand, QString> hands[] = {
      {TeacherHand::move, u"Move"_s}, {TeacherHand::ask, u"Select to ask"_s}, {TeacherHand::pen, u"Write"_s}};
  for (const auto &[hand, label] : hands) {
    auto *chip = new QPushButton(label);
    chip->setObjectName(u"hand_"_s + label);
    chip->setCheckable(true);
    chip->setStyleSheet(u"QPushButton { border: 1px solid #E3EAF8; border-radius: 14px; padding: 4px 12px; }"
                        u"QPushButton:checked { background: #E8EFFD; border-color: #0A55EB; }"_s);
    const TeacherHand h = hand;
    // A click toggles a checkable button by itself. setHand() ends in refresh(), which sets the
    // checks again from hand_, so pressing the active chip leaves it checked.
    connect(chip, &QPushButton::clicked, this, [this, h] { setHand(h); });
    row->addWidget(chip);
    hands_.push_back(chip);
  }
  auto *fit = new QToolButton;
  fit->setObjectName(u"fitPage"_s);
  fit->setIcon(kvKeyIcon(u"board-fit"_s, kvColor(Kv::ink)));
  fit->setToolTip(u"Fit the page"_s);
  fit->setAccessibleName(u"Fit the page"_s);
  fit->setAutoRaise(true);
  connect(fit, &QToolButton::clicked, this, [this] { fitPage(); });
  row->addWidget(fit);
  row->addStretch(1);
  auto *area = new QScrollArea;
  area->setWidget(inner);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height is fixed so that a narrow screen scrolls the row sideways instead of wrapping it or
  // taking height from the board.
  area->setFixedHeight(52);
  area->setProperty("sideways", true); // scrolls sideways by design
  return area;
}

QWidget *AiTeacherScreen::buildQuestionBar() {
  auto *bar = new QWidget;
  auto *column = new QVBoxLayout(bar);
  column->setContentsMargins(12, 6, 12, 10);
  column->setSpacing(6);
  regionChip_ = new QWidget;
  auto *chipRow = new QHBoxLayout(regionChip_);
  chipRow->setContentsMargins(0, 0, 0, 0);
  auto *chipText = new KvChip(u"About the part you selected"_s, KvToneColors{opaque(0xE8EFFD), Kv::ink});
  chipText->setType(14, 400);
  auto *chipRemove = new QToolButton;
  chipRemove->setObjectName(u"clearRegion"_s);
  chipRemove->setIcon(kvKeyIcon(u"close"_s, kvColor(Kv::ink)));
  chipRemove->setAccessibleName(u"Forget the selected part"_s);
  chipRemove->setAutoRaise(true);
  connect(chipRemove, &QToolButton::clicked, this, [this] { setRegion(std::nullopt); });
  chipRow->addWidget(chipText);
  chipRow->addWidget(chipRemove);
  chipRow->addStretch(1);
  column->addWidget(regionChip_);
  auto *row = new QHBoxLayout;
  auto *field = new QuestionField;
  field->onSend = [this] { ask(); };
  field_ = field;
  field_->setObjectName(u"question"_s);
  field_->setAccessibleName(u"Your question"_s);
  // Tab moves on to the next control instead of typing a tab character, so keyboard users are not
  // trapped in the field.
  field_->setTabChangesFocus(true);
  // The field ranges from about one line to four. With a line spacing of 20 the limits are 36 and
  // 94 pixels; longer questions scroll inside it.
  field_->setMaximumHeight(4 * field_->fontMetrics().lineSpacing() + 14);
  field_->setMinimumHeight(field_->fontMetrics().lineSpacing() + 16);
  row->addWidget(field_, 1);
  mic_ = new QToolButton;
  mic_->setObjectName(u"askAloud"_s);
  mic_->setIcon(kvKeyIcon(u"board-mic"_s, kvColor(Kv::ink)));
  mic_->setAutoRaise(true);
  connect(mic_, &QToolButton::clicked, this, [this] { listen(); });
  row->addWidget(mic_);
  send_ = new QPushButton(u"Teach me"_s);
  send_->setObjectName(u"teachMe"_s);
  send_->setDefault(true);
  connect(send_, &QPushButton::clicked, this, [this] { ask(); });
  row->addWidget(send_);
  column->addLayout(row);
  return bar;
}

// Recomputes the whole visible state from the members and changes none of them, so it may be
// called after any change and as often as needed. New state should be shown from here, not set on
// widgets elsewhere, or the next call may overwrite it.
void AiTeacherScreen::refresh() {
  const bool playing = player_ != nullptr;
  const bool emptyPage = doc_.page().isEmpty();
  blank_->setVisible(emptyPage && !busy_ && !playing);
  QString invite = u"Your AI teacher\n\n"_s;
  // Until the configuration has loaded, available_ says nothing yet, so the normal invitation is
  // shown rather than a premature refusal.
  if (!configLoaded_ || available_)
    invite += u"Ask a question and it is taught here on the board, out loud. Or open a page and draw a box round what you are stuck on."_s;
  else invite += error_.value_or(u"The AI teacher is not available for your school yet."_s);
  blank_->setText(invite);
  busyPill_->setVisible(busy_);
  busyPill_->setLabel(busyText_);

  // the caption card: an error, the step under way, or the check question after the end
  bool showCard = false;
  // When the teacher is unavailable and the page is empty, the blank-board text already carries
  // the error, so the card is held back to avoid saying it twice.
  const bool errorCard = error_ && (!emptyPage || available_);
  bool actions = false;
  QString heading, text;
  if (errorCard) {
    showCard = true;
    text = *error_;
  } else if (lesson_ && step_ >= 0 && step_ < int(lesson_->steps().size())) {
    showCard = true;
    // step_ counts from zero and the heading from one. For step_ 1 of a five-step lesson it ends
    // in "· 2" while steps are still arriving and "· 2/5" once the lesson is complete, because
    // only then is the total known.
    heading = lesson_->title() + u" · "_s + QString::number(step_ + 1);
    if (lesson_->complete()) heading += u"/"_s + QString::number(lesson_->steps().size());
    if (waiting_) heading += u" · writing the next step…"_s;
    text = lesson_->steps()[size_t(step_)].say;
    actions = playing;
  } else if (lesson_ && step_ >= 0 && !lesson_->checkQuestion().isEmpty()) {
    // Reached when step_ has moved past the last step: with three steps, step_ 2 still shows the
    // third step and step_ 3 shows the check question. An empty question leaves the card hidden.
    showCard = true;
    heading = u"Now you try"_s;
    text = lesson_->checkQuestion();
  }
  // Hides the host around the card, not just the card, so its margins do not remain as an
  // invisible strip that takes touches meant for the canvas.
  caption_->parentWidget()->setVisible(showCard);
  captionHeading_->setVisible(!heading.isEmpty());
  // Leaves room for the buttons: 360 pixels when the lesson controls show, 90 for the close button
  // alone, and never less than 80 for the text. On a 400-pixel screen that gives 80 and 310. The
  // tooltip keeps the full heading.
  captionHeading_->setText(fontMetrics().elidedText(heading, Qt::ElideRight, std::max(80, width() - (actions ? 360 : 90))));
  captionHeading_->setToolTip(plainToolTip(heading));
  captionText_->setText(text);
  const QString tint = errorCard ? u"#E11D48"_s : u"#0B1220"_s;
  caption_->setStyleSheet(u"QFrame#captionCard { background: white; border: 1px solid %1; border-radius: 12px; }"_s.arg(
      errorCard ? tint : u"#E3EAF8"_s));
  captionText_->setStyleSheet(u"color: %1;"_s.arg(tint));
  sayAgain_->setVisible(actions);
  sayAgain_->setEnabled(voice_);
  pause_->setVisible(actions);
  stop_->setVisible(actions);
  closeCaption_->setVisible(showCard && !actions);
  // player_ is dereferenced here, so this has to stay inside the playing check.
  if (playing) {
    pause_->setText(player_->paused() ? u"Carry on"_s : u"Pause"_s);
    pause_->setAccessibleName(pause_->text());
  }

  const int n = int(doc_.pages.size());
  // Turning pages by hand is withheld during a lesson, as are opening a file and changing language
  // further down.
  pageNav_->setVisible(n > 1 && !playing);
  prevPage_->setEnabled(doc_.index() > 0);
  nextPage_->setEnabled(doc_.index() + 1 < n);
  pageLabel_->setText(QString::number(doc_.index() + 1) + u" / "_s + QString::number(n));

  openPage_->setEnabled(!busy_ && !playing);
  const TeacherHand chips[] = {TeacherHand::move, TeacherHand::ask, TeacherHand::pen};
  for (size_t i = 0; i < hands_.size(); ++i) hands_[i]->setChecked(chips[i] == hand_);
  regionChip_->setVisible(region_.has_value());
  // Unlike those controls, the question bar stays open while a lesson plays; only being busy or
  // unavailable closes it.
  const bool open = available_ && !busy_;
  field_->setEnabled(open);
  mic_->setEnabled(open);
  send_->setEnabled(open);
  field_->setPlaceholderText(listening_ ? u"Listening…"_s
                             : region_  ? u"What should it explain? (or just send)"_s
                                        : u"Ask anything — in "_s + languageLabel());
  mic_->setToolTip(listening_ ? u"Stop listening"_s : u"Ask out loud"_s);
  mic_->setAccessibleName(mic_->toolTip());
  languageButton_->setVisible(!languages_.empty());
  languageButton_->setText(languageLabel());
  languageButton_->setEnabled(!playing && !busy_);
  canvas_->describe(doc_.page());
  canvas_->update();
}

// ---- gestures -------------------------------------------------------------------------------

void AiTeacherScreen::onStart(QPointF focal, int pointers) {
  lastTouch_ = QDateTime::currentMSecsSinceEpoch();
  // Clears whatever an earlier gesture left, so an unfinished stroke cannot join the new one.
  // region_ is left alone: a tap without a move keeps the box already marked.
  stroke_.clear();
  askStart_.reset();
  if (pointers > 1 || hand_ == TeacherHand::move) return;
  // Points are stored in scene coordinates, so a stroke stays in place on the page when the view
  // changes afterwards.
  const Pt p = view_.toScene({focal.x(), focal.y()});
  if (hand_ == TeacherHand::pen) stroke_ = {p};
  else askStart_ = p;
}

void AiTeacherScreen::onMove(QPointF focal, QPointF delta, double scale, int pointers) {
  lastTouch_ = QDateTime::currentMSecsSinceEpoch();
  if (pointers > 1 || hand_ == TeacherHand::move) {
    // A second finger turns a stroke into a pinch. With stroke_ empty, the pen branch below
    // ignores further movement until a new gesture starts, so no stray line is left when one
    // finger lifts.
    stroke_.clear();
    if (!player_) liveElement_.reset();
    // scale is cumulative for the gesture while the view needs the change since the last event.
    // Going from 1.2 to 1.5 gives 1.5 / 1.2 = 1.25. Applying 1.5 directly would compound the zoom
    // on every event.
    const double factor = pointers >= 2 && scale != 0 ? scale / lastScale_ : 1;
    view_ = view_.panned({delta.x(), delta.y()}).zoomed({focal.x(), focal.y()}, factor);
    lastScale_ = pointers >= 2 ? scale : 1;
    canvas_->update();
    return;
  }
  const Pt p = view_.toScene({focal.x(), focal.y()});
  if (hand_ == TeacherHand::pen && !stroke_.empty()) {
    stroke_.push_back(p);
    // While a lesson plays, liveElement_ holds the lesson's own drawing, so the stroke gets no
    // preview. Its points are still collected, and onEnd() adds it to the page.
    if (!player_) liveElement_ = freedrawElement(stroke_, u"#F26522"_s, 2);
    canvas_->update();
  } else if (hand_ == TeacherHand::ask && askStart_) {
    // normalized() allows dragging in any direction: from (100, 80) to (40, 20) becomes a box at
    // (40, 20) that is 60 by 60. Without it the width and height would be negative and the size
    // test in onEnd() would discard the box.
    region_ = QRectF(QPointF(askStart_->x, askStart_->y), QPointF(p.x, p.y)).normalized();
    refresh();
  }
}

void AiTeacherScreen::onEnd() {
  lastScale_ = 1;
  // A single point is a tap, not a line, and adds nothing to the page.
  if (hand_ == TeacherHand::pen && stroke_.size() > 1) {
    doc_.page().elements.push_back(freedrawElement(stroke_, u"#F26522"_s, 2));
    keep();
  } else if (hand_ == TeacherHand::ask && region_) {
    // A box under 12 scene units on either side counts as a slip of the finger, so 11 by 200 is
    // dropped. A larger one moves the focus to the question field, ready for typing.
    if (region_->width() < 12 || region_->height() < 12) region_.reset();
    else field_->setFocus();
  }
  stroke_.clear();
  if (!player_) liveElement_.reset();
  askStart_.reset();
  refresh();
}

// ---- opening pages, speech ------------------------------------------------------------------

QCoro::Task<void> AiTeacherScreen::openPage() {
  // The screen may be destroyed during any of the waits below. The pointer then turns null, and
  // the coroutine has to end without touching a member.
  QPointer self(this);
  // where the page comes from
  auto *sheet = new BottomSheet(this, 0.7);
  sheet->setObjectName(u"openPageSheet"_s);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto *column = new QVBoxLayout(sheet->body());
  column->setContentsMargins(20, 12, 20, 20);
  auto *heading = new QLabel(u"Open a page to learn from"_s);
  heading->setStyleSheet(u"font-size: 18px; font-weight: 600;"_s);
  column->addWidget(heading);
  // Shared between the coroutine and the button handlers, because the sheet deletes itself on
  // closing. It stays -1 if the sheet is dismissed, which then matches none of the choices and
  // ends the function.
  auto choice = std::make_shared<int>(-1);
  constexpr int fromCamera = 3;
  struct Entry {
    int id;
    QString name, title, subtitle;
  };
  const Entry entries[] = {{fromCamera, u"openFromCamera"_s, u"Take a photo of a page"_s, QString()},
                           {0, u"openFrom0"_s, u"A PDF or picture from this phone"_s, QString()},
                           {1, u"openFrom1"_s, u"My files"_s, u"What you have uploaded before"_s},
                           {2, u"openFrom2"_s, u"Class notes and study material"_s, QString()}};
  for (const auto &[id, name, title, subtitle] : entries) {
    auto *b = new QPushButton(subtitle.isEmpty() ? title : title + u"\n"_s + subtitle);
    b->setObjectName(name);
    b->setAccessibleName(title);
    b->setStyleSheet(u"QPushButton { text-align: left; padding: 10px 12px; }"_s);
    const int mine = id;
    connect(b, &QPushButton::clicked, sheet, [sheet, choice, mine] {
      *choice = mine;
      sheet->accept();
    });
    column->addWidget(b);
  }
  auto waiting = openAndWait(sheet);
  // Resumes once the sheet has closed; the sheet pointer must not be used after this.
  co_await std::move(waiting);
  if (!self) co_return;
  if (*choice == 1) {
    auto opening = openMine();
    co_await std::move(opening);
    co_return;
  }
  if (*choice == 2) {
    auto opening = openSchool();
    co_await std::move(opening);
    co_return;
  }
  if (*choice == fromCamera) {
    auto opening = openPhoto();
    co_await std::move(opening);
    co_return;
  }
  if (*choice != 0) co_return;
  const QStringList kinds{u"pdf"_s, u"png"_s, u"jpg"_s, u"jpeg"_s, u"webp"_s};
  std::optional<PickedFile> file;
  // the pages are drawn from the bytes in memory: a larger file is not read at all
  constexpr qint64 most = 20 * 1048576;
  try {
    auto picking = pickFile(PickType::custom, kinds, most);
    file = co_await std::move(picking);
  } catch (...) {
    if (self) showSnack(this, u"That file could not be opened."_s);
    co_return;
  }
  if (!self || !file) co_return;
  // Set when the picker passed over the file for its size, so there are no bytes to open.
  if (file->skippedSize) {
    showSnack(this, fileOverLimit(*file, most));
    co_return;
  }
  const QString stem = stripExtension(file->name);
  const QString type = mimeOf(file->name);
  auto opening = openBytes(file->bytes, stem, type, file->name, true);
  co_await std::move(opening);
}

QCoro::Task<void> AiTeacherScreen::openPhoto() {
  QPointer self(this);
  auto taking = takeCameraPhoto(this, 2000, 85);
  const CameraPhoto photo = co_await std::move(taking);
  if (!self) co_return;
  // An empty image ends the attempt, and a message appears only when a failure text came with it.
  if (photo.jpeg.isEmpty()) {
    // no camera, or it failed: the board stays as it is
    if (!photo.failure.isEmpty()) showSnack(this, photo.failure);
    co_return;
  }
  auto opening = openBytes(photo.jpeg, u"Photo"_s, u"image/jpeg"_s, u"photo.jpg"_s, true);
  co_await std::move(opening);
}

// Opens a row the file list gave; `read` fetches its bytes and type.
QCoro::Task<void> AiTeacherScreen::openChosen(FileListArgs args,
                                              std::function<QCoro::Task<std::optional<OpenedFile>>(Json row)> read,
                                              QString failure) {
  // The parameters are taken by value because a coroutine outlives the call that started it;
  // references to the caller's temporaries could dangle after the first wait.
  QPointer self(this);
  auto *sheet = new FileListSheet(this, std::move(args));
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto chosen = std::make_shared<Json>();
  // The choice is copied out while the sheet still exists, since it deletes itself on closing. If
  // the sheet is dismissed the Json stays null, and the is_object() test below ends the function.
  connect(sheet, &QDialog::accepted, this, [chosen, sheet] { *chosen = sheet->chosen(); });
  auto waiting = openAndWait(sheet);
  co_await std::move(waiting);
  const Json row = *chosen;
  if (!self || !row.is_object()) co_return;
  busy_ = true;
  busyText_ = u"Opening…"_s;
  refresh();
  std::optional<OpenedFile> file;
  try {
    // A lambda coroutine's captures live in the closure, not in the coroutine's frame. `read`
    // therefore has to stay alive until the wait ends, which holding it as a parameter here
    // ensures.
    auto reading = read(row);
    file = co_await std::move(reading);
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message.trimmed().isEmpty() ? failure : e.message);
  } catch (...) {
    if (self) showSnack(this, failure);
  }
  if (!self) co_return;
  // Success and both failures pass through here, so no path leaves the screen busy and its
  // controls disabled. `file` is empty after a failure.
  busy_ = false;
  refresh();
  if (!file) co_return;
  auto opening = openBytes(file->bytes, file->name, file->type, QString(), false);
  co_await std::move(opening);
}

QCoro::Task<void> AiTeacherScreen::openMine() {
  Session *s = session();
  if (!s) co_return;
  // The handlers below keep this pointer rather than the screen, so the session must outlive the
  // sheet and any request still running.
  ApiClient *client = &s->client;
  FileListArgs args{.title = u"My files"_s,
                    .emptyText = u"Nothing uploaded yet. Open a PDF or a photo and keep it in My files."_s,
                    .load = [client]() -> QCoro::Task<std::vector<Json>> {
                      AiTeacherApi api(*client);
                      auto reading = api.tutorFiles();
                      co_return co_await std::move(reading);
                    },
                    .onDelete = [client](Json row) -> QCoro::Task<void> {
                      AiTeacherApi api(*client);
                      auto deleting = api.deleteTutorFile(strOf(row, "id"));
                      co_await std::move(deleting);
                    }};
  auto opening = openChosen(
      std::move(args),
      [client](Json row) -> QCoro::Task<std::optional<OpenedFile>> {
        AiTeacherApi api(*client);
        auto reading = api.tutorFileBytes(strOf(row, "id"));
        QByteArray bytes = co_await std::move(reading);
        const QString title = strOf(row, "title");
        co_return OpenedFile{bytes, title.isEmpty() ? u"File"_s : title, strOf(row, "file_type")};
      },
      u"That file could not be opened."_s);
  co_await std::move(opening);
}

QCoro::Task<void> AiTeacherScreen::openSchool() {
  Session *s = session();
  if (!s) co_return;
  ApiClient *client = &s->client;
  QPointer self(this);
  FileListArgs args{.title = u"Class notes and study material"_s,
                    .emptyText = u"Your teachers have not shared a PDF or picture with your class yet."_s,
                    .load = [client]() -> QCoro::Task<std::vector<Json>> {
                      FamilyApi family(*client);
                      auto reading = family.myMaterials();
                      std::vector<Json> rows = co_await std::move(reading);
                      std::vector<Json> kept;
                      // Keeps only what the board can draw: "image/png" and "application/pdf"
                      // stay, while "video/mp4" or a row with no type is left out.
                      for (Json &r : rows)
                        if (strOf(r, "file_type") == u"application/pdf" || strOf(r, "file_type").startsWith(u"image/"))
                          kept.push_back(std::move(r));
                      co_return kept;
                    }};
  auto opening = openChosen(
      std::move(args),
      [client, self](Json row) -> QCoro::Task<std::optional<OpenedFile>> {
        ErpApi erp(*client);
        auto reading = erp.courseMaterialFile(strOf(row, "id"));
        const Json file = co_await std::move(reading);
        const QString data = strOf(file, "file_data");
        // Some rows hold a web address in place of the file's contents. The message is shown here
        // and the empty result makes openChosen() stop without reporting a second failure.
        if (data.startsWith(u"http")) {
          if (self) showSnack(self, u"This material is stored as a link, which the board cannot open yet."_s);
          co_return std::nullopt;
        }
        QString name = strOf(file, "file_name");
        if (name.isEmpty()) name = strOf(row, "title");
        const QString type = strOf(file, "file_type");
        // The contents arrive as base64 text. A missing type is taken to be PDF, and the row's
        // title stands in for a missing file name.
        co_return OpenedFile{QByteArray::fromBase64(data.toLatin1()), stripExtension(name),
                             type.isEmpty() ? u"application/pdf"_s : type};
      },
      u"That material could not be opened."_s);
  co_await std::move(opening);
}

QCoro::Task<void> AiTeacherScreen::openBytes(QByteArray bytes, QString name, QString type, QString fileName, bool offerUpload) {
  QPointer self(this);
  busy_ = true;
  busyText_ = u"Opening…"_s;
  refresh();
  std::vector<BoardPage> pages = board::filePages(bytes, type, name);
  if (!self) co_return;
  // Cleared before the result is checked, so an unreadable file also gives the controls back.
  busy_ = false;
  if (pages.empty()) {
    showSnack(this, u"Nothing in that file could be opened."_s);
    refresh();
    co_return;
  }
  const size_t n = pages.size();
  // Count and first id are taken before the loop, which moves the pages out and leaves the
  // vector's elements unusable.
  const QString first = pages.front().id;
  for (BoardPage &p : pages) doc_.pages.push_back(std::move(p));
  // New pages go after the existing ones and the first of them becomes current: a three-page PDF
  // opened on a two-page board fills pages 3 to 5 and turns to page 3.
  doc_.current = first;
  region_.reset();
  // Set directly rather than through setHand(), because the region is already cleared and
  // refresh() follows once the page has been fitted and kept.
  hand_ = TeacherHand::ask;
  images_.prime(doc_.page());
  fitPage();
  keep();
  refresh();
  const QString said = n == 1 ? u"Draw a box round what you want explained."_s
                              : u"Opened %1 pages. Draw a box round what you want explained."_s.arg(n);
  if (offerUpload) {
    const QString keptName = fileName.isEmpty() ? name : fileName;
    // The snack can outlive this coroutine, so it holds its own copies. QByteArray shares its
    // data, so capturing the bytes does not duplicate the file.
    showSnack(this, said, u"Keep in My files"_s, [self, bytes, keptName] {
      if (self) self->upload(bytes, keptName);
    });
  } else {
    showSnack(this, said);
  }
}

QCoro::Task<void> AiTeacherScreen::upload(QByteArray bytes, QString name) {
  QPointer self(this);
  Session *s = session();
  if (!s) co_return;
  try {
    AiTeacherApi api(s->client);
    // Base64 turns every 3 bytes into 4 characters, so a file at the 20,971,520-byte limit is sent
    // as 27,962,028 characters.
    auto uploadTutorFileCall = api.uploadTutorFile(QString::fromLatin1(bytes.toBase64()), name);
    co_await std::move(uploadTutorFileCall);
    if (self) showSnack(this, u"Kept in My files."_s);
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message.isEmpty() ? u"Could not upload that file."_s : e.message);
  } catch (...) {
    if (self) showSnack(this, u"Could not upload that file."_s);
  }
}

QCoro::Task<void> AiTeacherScreen::listen() {
  QPointer self(this);
  // The microphone button is a toggle. A second press only lowers the flag; the call still waiting
  // below sees that when it resumes and discards what it heard.
  if (listening_) {
    listening_ = false;
    refresh();
    co_return;
  }
  SpeechRecognition *speech = Plugins::speech();
  if (!speech || !speech->available()) {
    showSnack(this, u"Speech recognition is not available on this phone. Type your question instead."_s);
    co_return;
  }
  listening_ = true;
  refresh();
  // Used when the chosen language is not listed or has no voice of its own. The hyphen is then
  // replaced, so "en-IN" is passed on as "en_IN".
  QString locale = u"en-IN"_s;
  for (const Json &l : languages_)
    if (strOf(l, "code") == language_ && !strOf(l, "voice").isEmpty()) locale = strOf(l, "voice");
  locale.replace(u'-', u'_');
  std::optional<QString> heard;
  try {
    auto listenCall = speech->listen(locale);
    heard = co_await std::move(listenCall);
  } catch (...) {
  }
  // `heard` stays empty if recognition threw, so a failure ends the same way as silence: the
  // button resets and no question is sent.
  if (!self || !listening_) co_return;
  listening_ = false;
  refresh();
  if (heard && !heard->trimmed().isEmpty()) {
    field_->setPlainText(*heard);
    ask(*heard);
  }
}

} // namespace kavrel::smart_board
