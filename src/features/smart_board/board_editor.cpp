/*
 * Holds the board's editing state and turns gestures into changes of the current page's element
 * list. A gesture runs through scaleStart, scaleUpdate and scaleEnd; its surface points are
 * converted to scene points by the view, and what is being drawn stays in draft or marquee until
 * scaleEnd settles it. A new edit of the elements follows one order: mark() copies the list for
 * undo, the list is changed, then keep() passes the whole document to the keeper and signals the
 * change. Undo snapshots hold elements of one page only, so changing pages clears them.
 */
#include "features/smart_board/board_editor.h"

#include "core/content/lesson_script.h"

#include <cmath>

namespace kavrel::smart_board {

namespace {

Pt pt(QPointF p) { return {p.x(), p.y()}; }

std::optional<Box> boxOfBoardEditor(const std::optional<QRectF> &r) {
  if (!r) return std::nullopt;
  return Box{r->left(), r->top(), r->right(), r->bottom()};
}

// Selection compares these strings. A missing or null id gives an empty string, and an id that is
// not a string gives its JSON text, so the number 7 becomes "7".
QString idOf(const Json &e) {
  auto it = e.find("id");
  if (it == e.end() || it->is_null()) return {};
  return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

bool isLive(const Json &e) { return !(e.is_object() && e.value("isDeleted", Json()) == Json(true)); }

// An image marked deleted does not count as using its file. After a deletion it is the undo
// snapshot, where the image is still live, that keeps the file in use.
void usedFiles(const Json &elements, QSet<QString> &into) {
  if (!elements.is_array()) return;
  for (const Json &e : elements)
    if (e.is_object() && isLive(e) && e.value("type", Json()) == Json("image") && e.contains("fileId") &&
        e["fileId"].is_string())
      into.insert(QString::fromStdString(e["fileId"].get<std::string>()));
}

} // namespace

const std::vector<ToolInfo> &boardTools() {
  static const std::vector<ToolInfo> tools{
      {BoardTool::hand, u"hand"_s, u"Move the board"_s},   {BoardTool::select, u"select"_s, u"Select"_s},
      {BoardTool::pen, u"pen"_s, u"Pen"_s},                {BoardTool::eraser, u"eraser"_s, u"Eraser"_s},
      {BoardTool::line, u"line"_s, u"Line"_s},             {BoardTool::arrow, u"arrow"_s, u"Arrow"_s},
      {BoardTool::rectangle, u"rectangle"_s, u"Rectangle"_s}, {BoardTool::diamond, u"diamond"_s, u"Diamond"_s},
      {BoardTool::ellipse, u"ellipse"_s, u"Ellipse"_s},    {BoardTool::text, u"text"_s, u"Text"_s},
      {BoardTool::image, u"image"_s, u"Picture"_s},
  };
  return tools;
}

const std::vector<QColor> &boardPalette() {
  static const std::vector<QColor> palette{QColor(0x1E, 0x1E, 0x1E), QColor(0x0A, 0x55, 0xEB), QColor(0xE0, 0x31, 0x31),
                                           QColor(0x2F, 0x9E, 0x44), QColor(0xF2, 0x65, 0x22), QColor(0x7C, 0x3A, 0xED)};
  return palette;
}

const std::vector<WidthInfo> &boardWidths() {
  static const std::vector<WidthInfo> widths{{1, u"Thin"_s}, {2, u"Bold"_s}, {4, u"Extra bold"_s}};
  return widths;
}

QString boardHex(const QColor &c) {
  const auto byte = [](float f) { return std::clamp(int(std::lround(f * 255)), 0, 255); };
  const int n = (byte(c.redF()) << 16) | (byte(c.greenF()) << 8) | byte(c.blueF());
  // Padding matters when red is below 16: 0x0A, 0x55, 0xEB gives the digits a55eb, which become
  // 0a55eb.
  return u"#"_s + QString::number(n, 16).rightJustified(6, u'0');
}

// The text size follows the chosen stroke width: 1 gives 16, 4 gives 36, and 2 or any other value
// gives 20.
double fontSizeFor(double width) { return width == 1 ? 16 : width == 4 ? 36 : 20; }

QString pictureMime(const QString &fileName) {
  const QString n = fileName.toLower();
  if (n.endsWith(u".png")) return u"image/png"_s;
  if (n.endsWith(u".webp")) return u"image/webp"_s;
  if (n.endsWith(u".gif")) return u"image/gif"_s;
  return u"image/jpeg"_s;
}

BoardEditor::BoardEditor(QObject *parent) : QObject(parent) {
  connect(&images, &board::BoardImages::changed, this, &BoardEditor::changed);
}

void BoardEditor::restore(std::optional<BoardDoc> stored) {
  // Only the first call counts, so a late second read cannot replace the board once drawing has
  // begun. The stored board is taken only while the document is still a single page with no
  // elements.
  if (ready_) return;
  ready_ = true;
  const BoardPage &only = doc.pages.front();
  if (stored && doc.pages.size() == 1 && only.elements.is_array() && only.elements.empty()) {
    doc = std::move(*stored);
    images.prime(page());
    fit();
  }
  Q_EMIT changed();
}

void BoardEditor::setTool(BoardTool t) {
  tool = t;
  if (t != BoardTool::select) selected.clear();
  Q_EMIT changed();
}

void BoardEditor::fit() {
  // Until the surface has a size there is nothing to fit to, so the view stays as it was.
  if (surfaceSize.isEmpty()) return;
  view = BoardView::fit(boxOfBoardEditor(board::pageBounds(page())), surfaceSize.width(), surfaceSize.height());
  Q_EMIT changed();
}

void BoardEditor::mark() {
  undo_.push_back(page().elements);
  // The 61st snapshot drops the oldest, so at most 60 steps can be undone.
  if (int(undo_.size()) > undoDepth) undo_.erase(undo_.begin());
  // A new edit leaves the line of states that redo would have returned to.
  redo_.clear();
}

void BoardEditor::keep() {
  if (keeper) keeper(doc.toJson());
  Q_EMIT changed();
}

void BoardEditor::add(Json element) {
  mark();
  page().elements.push_back(std::move(element));
  keep();
}

void BoardEditor::resetHistory() {
  undo_.clear();
  redo_.clear();
}

// Must run after mark(), so that a picture just deleted is still found live in the undo list and
// its data survives for undoOnce().
void BoardEditor::pruneFiles() {
  BoardPage &p = page();
  if (!p.files.is_object()) return;
  QSet<QString> used;
  usedFiles(p.elements, used);
  for (const Json &s : undo_) usedFiles(s, used);
  for (const Json &s : redo_) usedFiles(s, used);
  Json kept = Json::object();
  for (auto it = p.files.begin(); it != p.files.end(); ++it)
    if (used.contains(QString::fromStdString(it.key()))) kept[it.key()] = it.value();
  p.files = std::move(kept);
}

// Builds both the draft shown during the drag and the element added at its end, so the two match.
// Tools that draw no shape give nothing.
std::optional<Json> BoardEditor::shapePreview(Pt a, Pt b) const {
  const QString hex = boardHex(colour);
  switch (tool) {
  case BoardTool::line:
    return linearElement(hex, u"line"_s, width, a, b);
  case BoardTool::arrow:
    return linearElement(hex, u"arrow"_s, width, a, b, "arrow");
  case BoardTool::rectangle:
  case BoardTool::diamond:
  case BoardTool::ellipse: {
    const QString type = tool == BoardTool::rectangle ? u"rectangle"_s : tool == BoardTool::diamond ? u"diamond"_s : u"ellipse"_s;
    // The drag may go in any direction: from (100,80) to (40,20) gives the corner (40,20) and a
    // size of 60 by 60.
    return shapeElement(hex, type, std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y), width,
                        filled ? hex : u"transparent"_s);
  }
  default:
    return std::nullopt;
  }
}

void BoardEditor::eraseAt(Pt p) {
  // The reach is divided by the view scale to stay the same on the surface: at scale 2 it is 5
  // scene units. The search comes before mark(), so a miss adds no undo step.
  const Json *hit = board::elementAt(page(), {p.x, p.y}, 10 / view.scale);
  if (!hit) return;
  mark();
  // the hit points into the page, which mark() only copied
  tombstone(const_cast<Json &>(*hit));
  keep();
}

void BoardEditor::scaleStart(QPointF focal, int pointers) {
  dragStart_.reset();
  dragNow_.reset();
  points_.clear();
  if (!ready_ || pointers > 1 || tool == BoardTool::hand) return;
  const Pt p = view.toScene(pt(focal));
  switch (tool) {
  case BoardTool::eraser:
    eraseAt(p);
    break;
  case BoardTool::pen:
    points_ = {p};
    break;
  case BoardTool::select: {
    const Json *e = board::elementAt(page(), {p.x, p.y});
    if (e && selected.contains(idOf(*e))) {
      moveFrom_ = p;
      // The snapshot is taken before the first shift, so one undo takes back the whole move;
      // scaleUpdate adds none and scaleEnd keeps the result.
      mark();
    } else {
      dragStart_ = p;
      selected.clear();
    }
    break;
  }
  case BoardTool::line:
  case BoardTool::arrow:
  case BoardTool::rectangle:
  case BoardTool::diamond:
  case BoardTool::ellipse:
    dragStart_ = p;
    break;
  default:
    break;
  }
  Q_EMIT changed();
}

void BoardEditor::scaleUpdate(QPointF focal, QPointF delta, double scale, int pointers) {
  if (pointers >= 2) {
    points_.clear();
    draft.reset();
    // The scale counts from the start of the pinch, while zoomed() is applied to a view already
    // zoomed. Readings of 1.5 and then 1.8 therefore give factors of 1.5 and 1.2.
    const double factor = scale == 0 ? 1 : scale / lastScale_;
    view = view.panned(pt(delta)).zoomed(pt(focal), factor);
    lastScale_ = scale;
    Q_EMIT changed();
    return;
  }
  // Moving the view changes no document data, so it comes before the ready check and works while
  // the stored board is still awaited.
  if (tool == BoardTool::hand) {
    view = view.panned(pt(delta));
    Q_EMIT changed();
    return;
  }
  if (!ready_) return;
  const Pt p = view.toScene(pt(focal));
  switch (tool) {
  case BoardTool::pen:
    points_.push_back(p);
    if (points_.size() >= 2) draft = freedrawElement(points_, boardHex(colour), width);
    else draft.reset();
    break;
  case BoardTool::select:
    if (moveFrom_) {
      const Pt d = p - *moveFrom_;
      for (Json *e : page().live()) {
        if (!selected.contains(idOf(*e))) continue;
        (*e)["x"] = lessonNum((*e).value("x", Json())) + d.x;
        (*e)["y"] = lessonNum((*e).value("y", Json())) + d.y;
        touch(*e);
      }
      // Each update shifts by the distance since the last one; without this step earlier distances
      // would be added again.
      moveFrom_ = p;
    } else if (dragStart_) {
      dragNow_ = p;
      marquee = QRectF(QPointF(dragStart_->x, dragStart_->y), QPointF(p.x, p.y)).normalized();
    }
    break;
  case BoardTool::eraser:
    eraseAt(p);
    break;
  case BoardTool::line:
  case BoardTool::arrow:
  case BoardTool::rectangle:
  case BoardTool::diamond:
  case BoardTool::ellipse:
    if (dragStart_) {
      dragNow_ = p;
      draft = shapePreview(*dragStart_, p);
    }
    break;
  default:
    break;
  }
  Q_EMIT changed();
}

void BoardEditor::scaleEnd() {
  lastScale_ = 1;
  if (ready_) {
    if (tool == BoardTool::pen && points_.size() >= 2) {
      add(freedrawElement(points_, boardHex(colour), width));
    } else if (tool == BoardTool::select) {
      if (moveFrom_) keep();
      else if (dragStart_ && dragNow_)
        selected = board::elementsIn(page(), QRectF(QPointF(dragStart_->x, dragStart_->y), QPointF(dragNow_->x, dragNow_->y))
                                                 .normalized());
    } else if (dragStart_ && dragNow_) {
      const Pt d = *dragNow_ - *dragStart_;
      // A drag of 4 scene units or less leaves no shape, which avoids specks from a slight slip of
      // the mouse.
      if (std::hypot(d.x, d.y) > 4)
        if (auto e = shapePreview(*dragStart_, *dragNow_)) add(std::move(*e));
    }
  }
  // Cleared on every path, even when nothing was added, so the next gesture starts without an old
  // preview or start point.
  points_.clear();
  draft.reset();
  marquee.reset();
  dragNow_.reset();
  dragStart_.reset();
  moveFrom_.reset();
  Q_EMIT changed();
}

BoardEditor::TapAsk BoardEditor::tap(QPointF surfacePoint) {
  // Text and picture taps only report what is needed; the element is made later, when the caller
  // passes the content to addText() or addPicture().
  if (!ready_) return TapAsk::none;
  const Pt p = view.toScene(pt(surfacePoint));
  switch (tool) {
  case BoardTool::eraser:
    eraseAt(p);
    return TapAsk::none;
  case BoardTool::select: {
    const Json *e = board::elementAt(page(), {p.x, p.y});
    selected.clear();
    if (e) selected.insert(idOf(*e));
    Q_EMIT changed();
    return TapAsk::none;
  }
  case BoardTool::text:
    return TapAsk::text;
  case BoardTool::image:
    return TapAsk::picture;
  default:
    return TapAsk::none;
  }
}

void BoardEditor::addText(const QString &text, Pt at) {
  if (text.trimmed().isEmpty()) return;
  QString kept = text;
  while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
  add(textElement(boardHex(colour), kept, fontSizeFor(width), at.x, at.y));
}

void BoardEditor::addPicture(const QString &dataUrl, QSize pixels, Pt at) {
  if (pixels.width() <= 0 || pixels.height() <= 0) return;
  // The height follows the picture's proportions: 800 by 600 pixels becomes 400 by 300. The check
  // above keeps the division from meeting a zero width.
  BoardImage img = imageElement(dataUrl, at.x, at.y, 400, pixels.height() * 400.0 / pixels.width());
  mark();
  page().elements.push_back(std::move(img.element));
  if (!page().files.is_object()) page().files = Json::object();
  page().files[img.fileId.toStdString()] = std::move(img.file);
  images.prime(page());
  keep();
}

void BoardEditor::deleteSelected() {
  if (selected.isEmpty()) return;
  mark();
  for (Json *e : page().live())
    if (selected.contains(idOf(*e))) tombstone(*e);
  selected.clear();
  pruneFiles();
  keep();
}

void BoardEditor::restoreSnapshot(std::vector<Json> &from, std::vector<Json> &to) {
  // The present elements go onto the other list before they are replaced, which is what lets undo
  // and redo reverse each other. Both callers make sure that the list taken from is not empty.
  to.push_back(page().elements);
  page().elements = std::move(from.back());
  from.pop_back();
  selected.clear();
  images.prime(page());
  keep();
}

void BoardEditor::undoOnce() {
  if (!undo_.empty()) restoreSnapshot(undo_, redo_);
}

void BoardEditor::redoOnce() {
  if (!redo_.empty()) restoreSnapshot(redo_, undo_);
}

void BoardEditor::show(const QString &pageId) {
  // Runs while the page being left is still current. Its undo steps are about to be dropped, so
  // they no longer need to hold on to files.
  page().pruneFiles();
  doc.current = pageId;
  selected.clear();
  resetHistory();
  images.prime(page());
  fit();
  keep();
}

void BoardEditor::addPage() {
  page().pruneFiles();
  doc.addPage();
  selected.clear();
  resetHistory();
  fit();
  keep();
}

void BoardEditor::removeCurrentPage() {
  // When the document refuses the removal, the selection, history and view stay untouched.
  if (!doc.removePage(page().id)) return;
  selected.clear();
  resetHistory();
  images.prime(page());
  fit();
  keep();
}

void BoardEditor::appendPages(std::vector<BoardPage> pages) {
  if (pages.empty()) return;
  page().pruneFiles();
  // The id is copied before the loop moves the pages out of the vector.
  const QString first = pages.front().id;
  for (BoardPage &p : pages) doc.pages.push_back(std::move(p));
  doc.current = first;
  selected.clear();
  resetHistory();
  images.prime(page());
  fit();
  keep();
}

std::optional<QRectF> BoardEditor::selectionRegion() const {
  std::optional<QRectF> box;
  for (const Json *e : page().live()) {
    if (!selected.contains(idOf(*e))) continue;
    const QRectF b = board::elementBounds(*e);
    box = box ? QRectF(QPointF(std::min(box->left(), b.left()), std::min(box->top(), b.top())),
                       QPointF(std::max(box->right(), b.right()), std::max(box->bottom(), b.bottom())))
              : b;
  }
  if (!box) return std::nullopt;
  // With nothing live selected there is no region. Otherwise bounds of (0,0) to (100,50) grow to
  // (-16,-16) to (116,66).
  return box->adjusted(-16, -16, 16, 16);
}

} // namespace kavrel::smart_board
