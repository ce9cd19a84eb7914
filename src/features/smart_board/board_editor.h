#pragma once
// What the teacher does to the smart board, apart from the widgets: the chosen tool, colour,
// width and fill, the stroke or shape under way, the selection and its move, erasing, undo and
// redo of the current page (60 steps), the pages, and keeping the document after each change.
// Until the stored board has been read nothing is drawn, so a stroke never overwrites it.
#include "core/content/board_doc.h"
#include "features/board/board_painter.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel::smart_board {

enum class BoardTool { hand, select, pen, eraser, line, arrow, rectangle, diamond, ellipse, text, image };

struct ToolInfo {
  BoardTool tool;
  QString name; // the member's name, the shape type for the shape tools
  QString tip;
};
const std::vector<ToolInfo> &boardTools();
const std::vector<QColor> &boardPalette();
struct WidthInfo {
  double width;
  QString label;
};
const std::vector<WidthInfo> &boardWidths();
// "#0a55eb": red, green and blue rounded to bytes, lower case.
QString boardHex(const QColor &colour);
double fontSizeFor(double width);
// "image/png", "image/webp", "image/gif", else "image/jpeg", by the name's ending.
QString pictureMime(const QString &fileName);

class BoardEditor : public QObject {
  Q_OBJECT
public:
  static constexpr int undoDepth = 60;

  explicit BoardEditor(QObject *parent = nullptr);

  BoardDoc doc = BoardDoc::empty();
  board::BoardImages images;
  BoardTool tool = BoardTool::pen;
  QColor colour{0x1e, 0x1e, 0x1e};
  double width = 2;
  bool filled = false;
  BoardView view;
  QSizeF surfaceSize;
  QSet<QString> selected;
  std::optional<Json> draft;
  std::optional<QRectF> marquee;

  BoardPage &page() { return doc.page(); }
  const BoardPage &page() const { return doc.page(); }
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }

  // Where each change goes (the board store); called after every change of the document.
  std::function<void(const Json &)> keeper;
  // Drawing waits for the stored board: until ready() the gestures are dropped.
  bool isReady() const { return ready_; }
  // Takes the stored board (when there is one) and lets drawing start.
  void restore(std::optional<BoardDoc> stored);

  void setTool(BoardTool t);
  void fit();

  // Gestures in surface points; `pointers` above 1 is a pinch.
  void scaleStart(QPointF focal, int pointers);
  void scaleUpdate(QPointF focal, QPointF delta, double scale, int pointers);
  void scaleEnd();
  // A tap with the text or picture tool asks the screen for the content at this scene point.
  enum class TapAsk { none, text, picture };
  TapAsk tap(QPointF surfacePoint);

  void addText(const QString &text, Pt at);
  // The picture's data URL and pixel size, placed 400 wide at the point.
  void addPicture(const QString &dataUrl, QSize pixels, Pt at);
  void deleteSelected();
  void undoOnce();
  void redoOnce();

  void show(const QString &pageId);
  void addPage();
  void removeCurrentPage();
  // New pages appended and the first of them shown.
  void appendPages(std::vector<BoardPage> pages);

  // The region an explanation covers: the selection's live bounds grown by 16.
  std::optional<QRectF> selectionRegion() const;

Q_SIGNALS:
  void changed();

private:
  std::optional<Json> shapePreview(Pt a, Pt b) const;
  void eraseAt(Pt p);
  void add(Json element);
  void mark();
  void keep();
  void resetHistory();
  // Files stay while the page or any undo step still refers to them.
  void pruneFiles();
  void restoreSnapshot(std::vector<Json> &from, std::vector<Json> &to);

  bool ready_ = false;
  std::vector<Pt> points_;
  std::optional<Pt> dragStart_, dragNow_, moveFrom_;
  double lastScale_ = 1;
  std::vector<Json> undo_, redo_; // each an element list
};

} // namespace kavrel::smart_board
