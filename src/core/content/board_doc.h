#pragma once
// The whiteboard shared by the smart board and the AI teacher: element maps in the stored scene
// format (camelCase keys, kept in insertion order), the pages that hold them with the image files
// they use, the document of pages with its stored form, and the view that fits, pans and zooms.
#include "core/values/json.h"

#include <QDate>
#include <optional>
#include <vector>

namespace kavrel {

// ---- geometry ---------------------------------------------------------------------------

// Board units, y growing downward.
struct Pt {
  double x = 0;
  double y = 0;
  Pt operator+(Pt o) const { return {x + o.x, y + o.y}; }
  Pt operator-(Pt o) const { return {x - o.x, y - o.y}; }
  Pt operator*(double k) const { return {x * k, y * k}; }
  Pt operator/(double k) const { return {x / k, y / k}; }
  friend bool operator==(const Pt &, const Pt &) = default;
};

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  static Box fromLTWH(double left, double top, double width, double height) {
    return {left, top, left + width, top + height};
  }
  static Box fromPoints(Pt a, Pt b);
  static Box fromCenter(Pt c, double width, double height) {
    return {c.x - width / 2, c.y - height / 2, c.x + width / 2, c.y + height / 2};
  }
  double width() const { return right - left; }
  double height() const { return bottom - top; }
  Pt center() const { return {(left + right) / 2, (top + bottom) / 2}; }
  Box inflate(double d) const { return {left - d, top - d, right + d, bottom + d}; }
  Box united(const Box &o) const;
  friend bool operator==(const Box &, const Box &) = default;
};

// ---- elements ---------------------------------------------------------------------------

struct ElementStyle {
  QString strokeColor = u"#1e1e1e"_s;
  QString backgroundColor = u"transparent"_s;
  double strokeWidth = 2;
  double opacity = 100;
  Json roundness = nullptr;
  bool locked = false;
  Json extra = Json::object(); // the kind's own keys; one that repeats a common key replaces it in place
};

Json boardElement(const QString &type, double x, double y, double width, double height, ElementStyle style = {});
// Width and height are estimated from the text; the lesson layout replaces the width by a measure.
Json textElement(const QString &colour, const QString &text, double fontSize, double x, double y);
// Points relative to the first (none given: none), as the stored pairs, with the extents they span.
struct RelativePoints {
  Json points = Json::array();
  double width = 0;
  double height = 0;
};
RelativePoints relativePoints(const std::vector<Pt> &points);
// Throws std::invalid_argument without a point.
Json freedrawElement(const std::vector<Pt> &points, const QString &colour, double strokeWidth);
Json shapeElement(const QString &colour, const QString &type, double x, double y, double width, double height,
                  double strokeWidth, const QString &backgroundColor = u"transparent"_s, double opacity = 100);
Json linearElement(const QString &colour, const QString &type, double strokeWidth, Pt from, Pt to,
                   const Json &endArrowhead = nullptr);

struct BoardImage {
  Json element;
  Json file; // the file entry kept in the page's file map under fileId
  QString fileId;
};
BoardImage imageElement(const QString &dataUrl, double x, double y, double width, double height, bool locked = false);

// "e"/"f"/"p", the time in base 36 and 12/6/4 random characters.
QString newElementId();
QString newFileId();
QString newPageId();
qint64 boardNonce();

// An edit of an element already on a page: version up, new nonce, updated now.
void touch(Json &element);
// Erasing keeps the map in the list, marked deleted.
void tombstone(Json &element);

// ---- pages and documents ----------------------------------------------------------------

struct BoardPage {
  QString id;
  QString name;
  Json elements = Json::array(); // element maps, in drawing order
  Json files = Json::object();   // file id -> file entry

  // The elements not erased, in drawing order, pointing into `elements`.
  std::vector<Json *> live();
  std::vector<const Json *> live() const;
  bool isEmpty() const;
  // Drops every file no live image uses.
  void pruneFiles();
  Json toJson() const;
};

struct BoardDoc {
  std::vector<BoardPage> pages;
  QString current; // id of the page on show

  static BoardDoc empty();
  // The current page (the first when `current` names none); the document always has a page.
  BoardPage &page();
  const BoardPage &page() const;
  int index() const;
  // A new page named "Page <n>", n the count of pages after it unless that name is taken.
  BoardPage &addPage();
  QString freePageName() const;
  // The pages of `later` go after these, renamed where a name is taken; its current page
  // becomes the current one.
  void append(BoardDoc later);
  // Never removes the last page; the page before a removed current one becomes current.
  bool removePage(const QString &id);

  // {"v": 1, "pages": [...], "current": id}
  Json toJson() const;
};

// A stored document read back; nothing when the value holds no usable page.
std::optional<BoardDoc> asBoard(const Json &value);
BoardPage makePage(int n);
// A page whose only element is the picture, locked as its background, 1000 wide.
BoardPage picturePage(const QString &dataUrl, const QString &name, double pixelWidth, double pixelHeight);
// "Board, 07 Mar 2025"
QString boardNoteTitle(const QDate &day);
// "Chapter 1.pdf" -> "Chapter 1"; a name without a final extension is kept.
QString stripExtension(const QString &fileName);

// ---- view -------------------------------------------------------------------------------

// Screen point p shows scene point (p - offset) / scale; scale stays within 0.1 .. 8.
struct BoardView {
  Pt offset;
  double scale = 1;

  static BoardView fit(const std::optional<Box> &bounds, double viewWidth, double viewHeight);
  Pt toScene(Pt screen) const;
  BoardView panned(Pt by) const;
  BoardView zoomed(Pt focal, double factor) const;
  friend bool operator==(const BoardView &, const BoardView &) = default;
};

} // namespace kavrel
