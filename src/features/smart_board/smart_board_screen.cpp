/*
 * Builds the board screen around three parts: an editor that holds the board, a canvas that draws
 * it and reports gestures, and bars of buttons that steer it. Input goes to the editor, whose
 * changed signal repaints the canvas and runs syncControls, which copies the editor's state back
 * into the widgets. The first show starts reading the stored board and the class list, and the AI
 * check follows the class list. These reads and the dialogs are coroutines, so after a wait they
 * check that the screen still exists. Closing or destroying the screen flushes the store once.
 */
#include "features/smart_board/smart_board_screen.h"

#include "core/api/ai_studio_ops.h"
#include "core/api/board_api.h"
#include "core/api/erp_api.h"
#include "core/content/board_store.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/field_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/paste_dialog.h"
#include "features/common/platform_glue.h"
#include "features/common/plain_text.h"
#include "core/content/lesson_layout.h"
#include "features/smart_board/board_canvas.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::smart_board {

namespace {

// The area takes ownership of inner, but has no parent itself until the caller puts it in a
// layout. With the vertical bar off, the height has to cover the whole row: the tool strip gives
// 56 pixels to buttons 40 high, which leaves 16 for margins and the sideways bar.
QScrollArea *strip(QWidget *inner, int height) {
  auto *area = new QScrollArea;
  area->setWidget(inner);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setFixedHeight(height);
  area->setProperty("sideways", true); // scrolls sideways by design
  return area;
}

// These buttons show no text, so the tip is also set as the accessible name; without it a screen
// reader would have nothing to announce.
QToolButton *iconButton(const QString &icon, const QString &name, const QString &tip) {
  auto *b = new QToolButton;
  b->setObjectName(name);
  b->setIcon(kvKeyIcon(icon, kvColor(Kv::ink)));
  b->setIconSize({22, 22});
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  b->setFixedSize(40, 40);
  return b;
}

// The disc stays 2 pixels inside the pixmap to leave room for its ring. The chosen ring is 3 wide
// and reaches 1.5 beyond the circle's 2 to 30, so it covers 0.5 to 31.5 of the 32 pixels and is
// not cut.
QIcon swatchIcon(const QColor &c, bool chosen) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(c);
  QPen ring(chosen ? QColor(0x0A, 0x55, 0xEB) : QColor(0xE3, 0xEA, 0xF8));
  ring.setWidthF(chosen ? 3 : 1);
  p.setPen(ring);
  p.drawEllipse(QRectF(2, 2, 28, 28));
  return pm;
}

QIcon widthIcon(double w) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1e, 0x1e, 0x1e));
  // The dot grows 3 pixels per unit of width from a base of 8, so thin pens stay visible. A width
  // of 2 gives a dot of 14, drawn from 5 to 19; above 16/3, about 5.3, it would no longer fit the
  // 24 pixel pixmap.
  const double size = 3 * w + 8;
  p.drawEllipse(QRectF(12 - size / 2, 12 - size / 2, size, size));
  return pm;
}

QFrame *divider() {
  auto *f = new QFrame;
  f->setFrameShape(QFrame::VLine);
  f->setStyleSheet(u"color: #E3EAF8;"_s);
  return f;
}

} // namespace

// The store is borrowed, not owned, and must outlive the screen, because the destructor still
// flushes it. Nothing is read here; that waits for the first showEvent.
SmartBoardScreen::SmartBoardScreen(BoardStore *store, QWidget *parent)
    : QWidget(parent), store_(store ? store : &boardStore()) {
  setObjectName(u"smartBoard"_s);
  // The editor knows nothing of the store: it hands documents to this callback, which passes them
  // on to be written.
  editor_.keeper = [this](const Json &doc) { store_->write(doc); };
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new KvAppBar({.title = u"Smart Board"_s}));

  // the class the board is used for
  auto *scope = new QWidget;
  auto *scopeRow = new QHBoxLayout(scope);
  scopeRow->setContentsMargins(12, 6, 12, 6);
  auto *classLabel = new QLabel(u"Class"_s);
  classBox_ = new QComboBox;
  classBox_->setObjectName(u"boardClass"_s);
  classBox_->setAccessibleName(u"Class"_s);
  classBox_->setMinimumWidth(120);
  classBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  classBox_->setMinimumContentsLength(8);
  classBox_->setFocusPolicy(Qt::StrongFocus);
  // The box stays hidden, with the loading label in its place, until loadScope has filled it.
  classBox_->hide();
  classLabel->setBuddy(classBox_);
  classLoading_ = new QLabel(u"Loading your classes…"_s);
  classLoading_->setTextFormat(Qt::PlainText);
  scopeRow->addWidget(classLabel);
  scopeRow->addWidget(classBox_, 1);
  scopeRow->addWidget(classLoading_, 1);
  connect(classBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Clearing a combo box reports index -1, which must not wipe the pick. A real choice replaces
    // the whole pick, so a subject held for the former class is dropped with it.
    if (i >= 0) pick_ = {classBox_->itemData(i).toString(), {}};
  });
  column->addWidget(scope);

  column->addWidget(buildPageBar());
  // The canvas gets a callback instead of a copy, so each call describes the editor as it is at
  // that moment. The page and images are passed as pointers into the editor: use the result at
  // once and do not keep it.
  canvas_ = new BoardCanvas([this] {
    return board::BoardPainter{.page = &editor_.page(),
                               .view = editor_.view,
                               .images = &editor_.images,
                               .selected = editor_.selected,
                               .draft = editor_.draft,
                               .marquee = editor_.marquee};
  });
  // Copy takes the formulas the selection touches
  canvas_->copyText = [this] {
    // A local copy of the selection, which the filter below captures by reference; that is fine
    // because boardMaths runs to its end within this statement.
    const QSet<QString> chosen = editor_.selected;
    return boardMaths(editor_.page(), [&chosen](const Json &e) { return chosen.contains(strOf(e, "id")); }).join(u'\n');
  };
  wireCanvas();
  column->addWidget(canvas_, 1);
  column->addWidget(buildToolbar());

  // Connected only now because syncControls uses the canvas, the page bar and the toolbar without
  // null checks. The direct call that follows gives the fresh widgets their first state.
  connect(&editor_, &BoardEditor::changed, this, &SmartBoardScreen::syncControls);
  syncControls();
}

// The reads start once the screen is in its window, where the session is found.
void SmartBoardScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the screen reappears, but the reads must start once: a second
  // restore would hand the stored board to the editor again, over what was drawn since.
  if (started_) return;
  started_ = true;
  // Neither task is awaited. Each runs until its first wait and then continues from the event
  // loop, so the two reads overlap and may finish in either order.
  restoreBoard();
  loadScope();
}

// Covers a screen that is destroyed without being closed. It runs in the destructor body, while
// the editor and its images still exist.
SmartBoardScreen::~SmartBoardScreen() { flush(); }

void SmartBoardScreen::wireCanvas() {
  // QWidget::update has several overloads; the empty qOverload picks the one without arguments,
  // which repaints the whole canvas.
  connect(&editor_, &BoardEditor::changed, canvas_, qOverload<>(&QWidget::update));
  connect(canvas_, &BoardCanvas::gestureStarted, this, [this](QPointF f, int n) { editor_.scaleStart(f, n); });
  connect(canvas_, &BoardCanvas::gestureMoved, this,
          [this](QPointF f, QPointF d, double s, int n) { editor_.scaleUpdate(f, d, s, n); });
  connect(canvas_, &BoardCanvas::gestureEnded, this, [this] { editor_.scaleEnd(); });
  connect(canvas_, &BoardCanvas::tapped, this, [this](QPointF at) {
    const auto what = editor_.tap(at);
    // The tap arrives in canvas coordinates and is turned into a board point before any dialog
    // opens, so the text or picture lands where the tap was even if the view changes meanwhile.
    const Pt p = editor_.view.toScene({at.x(), at.y()});
    if (what == BoardEditor::TapAsk::text) writeText(p);
    else if (what == BoardEditor::TapAsk::picture) insertPicture(p);
  });
  connect(canvas_, &BoardCanvas::panned, this, [this](QPointF d) {
    // The view is a plain field, so assigning it emits no signal and the canvas has to be
    // repainted by hand. The toolbar shows nothing about the view and needs no sync.
    editor_.view = editor_.view.panned({d.x(), d.y()});
    canvas_->update();
  });
  connect(canvas_, &BoardCanvas::zoomed, this, [this](QPointF f, double k) {
    editor_.view = editor_.view.zoomed({f.x(), f.y()}, k);
    canvas_->update();
  });
  // the first layout fits the page, once the frame is done
  connect(canvas_, &BoardCanvas::resized, this, [this](QSizeF size) {
    if (size == editor_.surfaceSize) return;
    // Must be worked out before the next line stores the new size, or the old size would be lost
    // and no layout would count as the first. Later resizes only update surfaceSize and leave the
    // user's view alone.
    const bool first = editor_.surfaceSize.isEmpty() && !fitted_;
    editor_.surfaceSize = size;
    if (!first) return;
    fitted_ = true;
    QPointer self(this);
    // A zero timer fires once control is back in the event loop, so the fit happens after the
    // current resize has been dealt with.
    QTimer::singleShot(0, this, [self] {
      if (self) self->editor_.fit();
    });
  });
}

void SmartBoardScreen::closeEvent(QCloseEvent *e) {
  flush();
  QWidget::closeEvent(e);
}

// Reached from both closeEvent and the destructor. The flag is set before the work, so closing and
// then destroying the screen flushes the store and disposes of the images one time only.
void SmartBoardScreen::flush() {
  if (flushed_) return;
  flushed_ = true;
  store_->flushNow();
  editor_.images.dispose();
}

// Null when no scope is found for this widget, so callers have to test the result. loadScope and
// loadGate then skip their requests but still mark themselves done.
Session *SmartBoardScreen::session() const {
  AppScope *scope = AppScope::of(this);
  return scope ? scope->session : nullptr;
}

QCoro::Task<void> SmartBoardScreen::restoreBoard() {
  // The screen can be destroyed while the read is pending, and the coroutine would then resume
  // with a dangling this. The QPointer turns null in that case, so it is tested before any member
  // is touched.
  QPointer self(this);
  BoardStore *store = store_;
  auto readCall = store->read();
  const Json stored = co_await std::move(readCall);
  if (!self) co_return;
  // One of the three flags that isSettled combines; the other two are set by loadScope and
  // loadGate.
  restored_ = true;
  editor_.restore(asBoard(stored));
}

// Fills the class box and then runs loadGate. A failed class request is swallowed and leaves got
// empty, so the AI check still takes place and the screen can settle.
QCoro::Task<void> SmartBoardScreen::loadScope() {
  QPointer self(this);
  Session *s = session();
  if (s) {
    ErpApi erp(s->client);
    std::optional<attendance::TeacherSections> got;
    try {
      got = co_await attendance::loadTeacherSections(erp);
    } catch (...) {
    }
    if (!self) co_return;
    if (got) {
      scope_ = std::move(got);
      // Clearing and filling the box would fire currentIndexChanged and overwrite pick_. With
      // signals blocked, an earlier pick survives, and the default has to be written to pick_ by
      // hand below.
      const QSignalBlocker quiet(classBox_);
      classBox_->clear();
      for (const Json &sec : scope_->pickable()) {
        const QString id = strOf(sec, "id");
        // The label comes from the scope and falls back to the section's own name when that is
        // empty. The id travels as item data, which is what pick_ is read from.
        classBox_->addItem(scope_->of(id).isEmpty() ? strOf(sec, "name") : scope_->of(id), id);
      }
      classBox_->setVisible(true);
      classLoading_->setVisible(false);
      // Only an empty pick gets a default. With three classes and no pick, index 0 is chosen and
      // its id stored; with no classes at all, pick_ stays empty.
      if (pick_.sectionId.isEmpty() && classBox_->count() > 0) {
        classBox_->setCurrentIndex(0);
        pick_ = {classBox_->itemData(0).toString(), {}};
      }
    }
  }
  scopeDone_ = true;
  auto loadGateCall = loadGate();
  co_await std::move(loadGateCall);
}

// Decides whether the AI buttons appear. No session, a failed request or an unexpected answer
// leaves aiAvailable_ as it was, which is false at the start, yet gateDone_ is still set so the
// screen settles.
QCoro::Task<void> SmartBoardScreen::loadGate() {
  QPointer self(this);
  Session *s = session();
  if (s) {
    try {
      AiStudioApi studio(s->client);
      auto aiPolicyCall = studio.aiPolicy();
      const Json policy = co_await std::move(aiPolicyCall);
      // Json::value throws on anything that is not an object, hence the check before each lookup.
      const Json allowed = policy.is_object() ? policy.value("allowed", Json()) : Json();
      bool gateOpen = true;
      // A policy without an "allowed" object leaves the gate open. Once the object is there,
      // "board" must be exactly true: {"allowed": {}} closes the gate, while {} keeps it open.
      if (allowed.is_object()) gateOpen = allowed.value("board", Json()) == Json(true);
      if (gateOpen) {
        BoardApi board(s->client);
        auto boardAiConfigCall = board.boardAiConfig();
        const Json config = co_await std::move(boardAiConfigCall);
        // The gate only permits the question; the board's own configuration must also say true.
        // The screen is tested here because it may have gone during either request.
        if (self) aiAvailable_ = config.is_object() && config.value("ai_available", Json()) == Json(true);
      }
    } catch (...) {
    }
  }
  if (!self) co_return;
  gateDone_ = true;
  syncControls();
}

QCoro::Task<void> SmartBoardScreen::writeText(Pt at) {
  QPointer self(this);
  auto asking = askPastedText(this, {.name = u"boardText"_s,
                                             .title = u"Write on the board"_s,
                                             .placeholder = u"Type what should appear"_s,
                                             .okLabel = u"Add"_s});
  auto typed =co_await std::move(asking);
  // Null typed means the dialog gave no text, so the board is left as it is.
  if (!self || !typed) co_return;
  editor_.addText(*typed, at);
}

QCoro::Task<void> SmartBoardScreen::insertPicture(Pt at) {
  QPointer self(this);
  // a picture is kept inside the board's document: a larger one is not read at all
  constexpr qint64 most = 10 * 1048576;
  auto picking = pickFileOrTell(this, PickType::images, most, [](const PickedFile &f) { return fileOverLimit(f, most); });
  std::optional<PickedFile> file = co_await std::move(picking);
  if (!self || !file) co_return;
  QBuffer buffer(&file->bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The size is taken from the image header where the format offers it, which avoids decoding the
  // picture. Otherwise the picture is decoded in full; if that fails the size is empty and the
  // next line stops.
  const QSize size = reader.size().isValid() ? reader.size() : reader.read().size();
  if (size.isEmpty()) co_return; // not a picture: nothing is inserted
  // Base64 turns 3 bytes into 4 characters, so a picture at the limit of 10485760 bytes adds
  // 13981016 characters to the board's document.
  const QString url = u"data:"_s + pictureMime(file->name) + u";base64,"_s + QString::fromLatin1(file->bytes.toBase64());
  editor_.addPicture(url, size, at);
}

// ---- page bar -------------------------------------------------------------------------------

QWidget *SmartBoardScreen::buildPageBar() {
  auto *bar = new QWidget;
  bar->setObjectName(u"pageBar"_s);
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(4);
  prev_ = iconButton(u"back"_s, u"previousPage"_s, u"Previous page"_s);
  next_ = iconButton(u"arrow-forward"_s, u"nextPage"_s, u"Next page"_s);
  auto *chipHost = new QWidget;
  chips_ = new QHBoxLayout(chipHost);
  chips_->setContentsMargins(0, 0, 0, 0);
  chips_->setSpacing(6);
  // This stretch keeps the chips to the left and stays the last item for good: redrawPages removes
  // and inserts only in front of it.
  chips_->addStretch(1);
  auto *add = iconButton(u"plus"_s, u"addPage"_s, u"Add a page"_s);
  connect(prev_, &QToolButton::clicked, this, [this] {
    const int i = editor_.doc.index();
    // The bound is tested again although syncControls disables the button on the first page,
    // because an index below 0 would be cast to a huge size_t.
    if (i >= 1) editor_.show(editor_.doc.pages[size_t(i - 1)].id);
  });
  connect(next_, &QToolButton::clicked, this, [this] {
    const int i = editor_.doc.index();
    if (i + 1 < int(editor_.doc.pages.size())) editor_.show(editor_.doc.pages[size_t(i + 1)].id);
  });
  connect(add, &QToolButton::clicked, this, [this] { editor_.addPage(); });
  row->addWidget(prev_);
  row->addWidget(strip(chipHost, 44), 1);
  row->addWidget(next_);
  row->addWidget(add);
  return bar;
}

// Runs on every sync, so it first builds a key from the page ids and the current id and returns if
// nothing changed. Pages a and b with b current give "a", "b", "b" on separate lines; adding,
// removing or switching pages alters that and rebuilds the row.
void SmartBoardScreen::redrawPages() {
  QString key;
  for (const BoardPage &p : editor_.doc.pages) key += p.id + u'\n';
  key += editor_.page().id;
  if (key == shownCurrent_) return;
  shownCurrent_ = key;
  // Stops at one item to spare the stretch. The layout gives up ownership with takeAt, and
  // deleting an item does not delete its widget, so both are deleted.
  while (chips_->count() > 1) {
    QLayoutItem *item = chips_->takeAt(0);
    delete item->widget();
    delete item;
  }
  // The remove button is offered only when another page would be left.
  const bool many = editor_.doc.pages.size() > 1;
  int at = 0;
  for (const BoardPage &p : editor_.doc.pages) {
    const bool current = p.id == editor_.page().id;
    auto *chip = new QToolButton;
    chip->setObjectName(u"pageChip"_s);
    chip->setCheckable(true);
    chip->setChecked(current);
    // Long names are cut to 140 pixels so one page cannot fill the strip; the tooltip and
    // accessible name carry the full name.
    const QString shown = QFontMetrics(chip->font()).elidedText(p.name, Qt::ElideRight, 140);
    chip->setText(shown);
    chip->setToolTip(plainToolTip(p.name));
    chip->setAccessibleName(p.name);
    chip->setStyleSheet(current ? u"QToolButton { background: #E8EFFD; border: 1px solid #0A55EB; border-radius: 14px; padding: 4px 10px; }"_s
                                : u"QToolButton { border: 1px solid #E3EAF8; border-radius: 14px; padding: 4px 10px; }"_s);
    // Copied because p refers to an entry in the page list, which may have changed or gone by the
    // time the chip is clicked.
    const QString id = p.id;
    connect(chip, &QToolButton::clicked, this, [this, id] { editor_.show(id); });
    // The position also counts the remove button. With the second of three pages current, the
    // chips take 0, 1 and 3 and the button takes 2.
    chips_->insertWidget(at++, chip);
    if (current && many) {
      auto *remove = iconButton(u"close"_s, u"removePage"_s, u"Remove this page"_s);
      remove->setFixedSize(28, 28);
      connect(remove, &QToolButton::clicked, this, [this] { editor_.removeCurrentPage(); });
      chips_->insertWidget(at++, remove);
    }
  }
}

// ---- toolbar --------------------------------------------------------------------------------

QWidget *SmartBoardScreen::buildToolbar() {
  auto *bar = new QWidget;
  bar->setObjectName(u"boardToolbar"_s);
  auto *column = new QVBoxLayout(bar);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  busyLine_ = new QProgressBar;
  busyLine_->setObjectName(u"boardBusy"_s);
  // Equal minimum and maximum make Qt show a moving bar without a percentage, as the length of the
  // work is unknown.
  busyLine_->setRange(0, 0);
  busyLine_->setTextVisible(false);
  busyLine_->setFixedHeight(3);
  busyLine_->setAccessibleName(u"Working"_s);
  busyLine_->setVisible(false);
  column->addWidget(busyLine_);

  auto *first = new QWidget;
  auto *firstRow = new QHBoxLayout(first);
  firstRow->setContentsMargins(8, 0, 8, 0);
  auto *toolsHost = new QWidget;
  auto *tools = new QHBoxLayout(toolsHost);
  tools->setContentsMargins(0, 0, 0, 0);
  tools->setSpacing(2);
  for (const ToolInfo &t : boardTools()) {
    auto *b = iconButton(t.tool == BoardTool::image ? u"image"_s : u"board-"_s + t.name, u"tool_"_s + t.name, t.tip);
    b->setCheckable(true);
    const BoardTool tool = t.tool;
    connect(b, &QToolButton::clicked, this, [this, tool] { editor_.setTool(tool); });
    tools->addWidget(b);
    // syncControls matches buttons to boardTools() by index, so every tool must add exactly one
    // button, in table order. The swatches and widths below follow the same rule with their own
    // tables.
    toolButtons_.push_back(b);
  }
  tools->addWidget(divider());
  int n = 0;
  for (const QColor &c : boardPalette()) {
    auto *b = new QToolButton;
    b->setObjectName(u"swatch%1"_s.arg(n++));
    b->setAutoRaise(true);
    b->setIconSize({32, 32});
    b->setFixedSize(40, 40);
    b->setAccessibleName(u"Colour "_s + boardHex(c));
    b->setToolTip(boardHex(c));
    connect(b, &QToolButton::clicked, this, [this, c] {
      // Colour, width and fill are plain fields that emit nothing when set, so these handlers call
      // syncControls themselves.
      editor_.colour = c;
      syncControls();
    });
    tools->addWidget(b);
    swatches_.push_back(b);
  }
  tools->addWidget(divider());
  for (const WidthInfo &w : boardWidths()) {
    auto *b = new QToolButton;
    b->setObjectName(u"width%1"_s.arg(int(w.width)));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setIcon(widthIcon(w.width));
    b->setFixedSize(40, 40);
    b->setToolTip(w.label);
    b->setAccessibleName(w.label);
    const double width = w.width;
    connect(b, &QToolButton::clicked, this, [this, width] {
      editor_.width = width;
      // A checkable button unchecks itself when clicked while checked; the sync checks it again,
      // so the width in use stays marked.
      syncControls();
    });
    tools->addWidget(b);
    widthButtons_.push_back(b);
  }
  fill_ = new QToolButton;
  fill_->setObjectName(u"fillShapes"_s);
  fill_->setCheckable(true);
  fill_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(fill_, &QToolButton::clicked, this, [this](bool on) {
    editor_.filled = on;
    syncControls();
  });
  tools->addWidget(fill_);
  tools->addStretch(1);
  // Only the tools scroll. Delete, undo, redo and fit sit outside the strip and stay in view in a
  // narrow window.
  firstRow->addWidget(strip(toolsHost, 56), 1);
  delete_ = iconButton(u"trash"_s, u"deleteSelected"_s, u"Delete what is selected"_s);
  undo_ = iconButton(u"board-undo"_s, u"undo"_s, u"Undo"_s);
  redo_ = iconButton(u"board-redo"_s, u"redo"_s, u"Redo"_s);
  auto *fit = iconButton(u"board-fit"_s, u"fitPage"_s, u"Fit the page"_s);
  connect(delete_, &QToolButton::clicked, this, [this] { editor_.deleteSelected(); });
  connect(undo_, &QToolButton::clicked, this, [this] { editor_.undoOnce(); });
  connect(redo_, &QToolButton::clicked, this, [this] { editor_.redoOnce(); });
  connect(fit, &QToolButton::clicked, this, [this] { editor_.fit(); });
  // The shortcuts belong to the buttons and follow their state: a disabled undo or redo, or a
  // hidden delete, does not react to its keys.
  undo_->setShortcut(QKeySequence::Undo);
  redo_->setShortcut(QKeySequence::Redo);
  delete_->setShortcut(QKeySequence::Delete);
  for (QToolButton *b : {delete_, undo_, redo_, fit}) firstRow->addWidget(b);
  column->addWidget(first);

  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(u"color: #E3EAF8;"_s);
  column->addWidget(line);

  auto *actionsHost = new QWidget;
  auto *actions = new QHBoxLayout(actionsHost);
  actions->setContentsMargins(8, 4, 8, 4);
  actions->setSpacing(8);
  // Makes one button of the second row and adds it to actions_, which syncControls disables during
  // work. The member function is captured by value since the click comes long after this builder
  // returns; the task it starts is not awaited.
  const auto action = [&](const QString &name, const QString &label, auto run, bool filled = false) {
    auto *b = new QPushButton(label);
    b->setObjectName(name);
    b->setAccessibleName(label);
    if (filled) b->setDefault(true);
    connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
    actions->addWidget(b);
    actions_.push_back(b);
    return b;
  };
  action(u"openNote"_s, u"Open a note"_s, &SmartBoardScreen::openNote);
  action(u"saveToNotes"_s, u"Save to My Notes"_s, &SmartBoardScreen::saveToNotes);
  explain_ = action(u"explain"_s, u"Explain"_s, &SmartBoardScreen::explain);
  notes_ = action(u"makeNotes"_s, u"Make notes"_s, &SmartBoardScreen::makeNotes);
  action(u"goLive"_s, u"Go live with this board"_s, &SmartBoardScreen::goLive, true);
  actions->addStretch(1);
  column->addWidget(strip(actionsHost, 52));
  return bar;
}

// The one place where editor and screen state is written to the widgets, and it can be repeated at
// will. setChecked does not emit clicked, so the handlers are not set off again.
void SmartBoardScreen::syncControls() {
  canvas_->describe(editor_.page());
  for (size_t i = 0; i < toolButtons_.size(); ++i) toolButtons_[i]->setChecked(boardTools()[i].tool == editor_.tool);
  for (size_t i = 0; i < swatches_.size(); ++i)
    swatches_[i]->setIcon(swatchIcon(boardPalette()[i], boardPalette()[i] == editor_.colour));
  // An exact comparison of doubles works here because a click copies the value straight from the
  // same table. A width that is not in the table leaves every button unchecked.
  for (size_t i = 0; i < widthButtons_.size(); ++i) widthButtons_[i]->setChecked(boardWidths()[i].width == editor_.width);
  fill_->setChecked(editor_.filled);
  fill_->setText(editor_.filled ? u"Shapes are filled"_s : u"Shapes are outlines"_s);
  fill_->setAccessibleName(fill_->text());
  delete_->setVisible(!editor_.selected.isEmpty());
  undo_->setEnabled(editor_.canUndo());
  redo_->setEnabled(editor_.canRedo());
  const int i = editor_.doc.index();
  // With three pages and index 2, previous is enabled and next is not, as 2 + 1 is not below 3.
  prev_->setEnabled(i >= 1);
  next_->setEnabled(i + 1 < int(editor_.doc.pages.size()));
  redrawPages();
  explain_->setVisible(aiAvailable_);
  notes_->setVisible(aiAvailable_);
  // Being busy locks the second row only; drawing tools, undo and page buttons stay usable.
  for (QPushButton *b : actions_) b->setEnabled(!busy_);
  busyLine_->setVisible(busy_);
}

void SmartBoardScreen::setBusy(bool on) {
  // Set first, because syncControls reads the flag to lock the actions and show the busy line.
  busy_ = on;
  syncControls();
}

} // namespace kavrel::smart_board
