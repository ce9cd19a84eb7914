#pragma once
// Draws one board page and answers the questions the editing surfaces ask of it: bounds, the
// absolute points of a stroke, what lies under a point or inside a rectangle, the layout of
// board text, the page's pictures decoded once, and a page (or part of it) as PNG bytes.
// It only reads element maps; it never changes a page.
#include "core/content/board_doc.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QSet>
#include <optional>
#include <vector>

class QPainter;

namespace kavrel::board {

// A colour text with an opacity (0..100): "#abc", "#rrggbb", "#aarrggbb"; empty and
// "transparent" are fully transparent; anything unreadable is opaque ink #1E1E1E.
QColor boardColour(const Json &value, double opacity);

QRectF elementBounds(const Json &element);
std::vector<QPointF> elementPoints(const Json &element);
std::optional<QRectF> pageBounds(const BoardPage &page);
// The topmost live, unlocked element within `slop` scene units of the point.
const Json *elementAt(const BoardPage &page, QPointF point, double slop = 8);
// Ids of the live, unlocked elements whose bounds lie wholly inside the rectangle.
QSet<QString> elementsIn(const BoardPage &page, const QRectF &rect);
// The path cut into dashes as the element's stroke style asks; solid gives the path itself.
QPainterPath styledPath(const QPainterPath &path, const Json &element);

// One text element laid out without a width limit.
struct BoardText {
  QStringList lines;
  QFont font;
  QColor colour;
  Qt::Alignment align = Qt::AlignLeft;
  double lineStep = 25;
  QSizeF size;
  void paint(QPainter &p, QPointF topLeft) const;
};
BoardText boardTextPainter(const Json &element);
// The lesson layout's measure: the laid-out width of a text at a font size.
double boardTextWidth(const QString &text, double fontSize);

// The decoded pictures of a board, owned by the screen that shows it. Decoding runs a loop turn
// later; listeners repaint on changed().
class BoardImages : public QObject {
  Q_OBJECT
public:
  explicit BoardImages(QObject *parent = nullptr) : QObject(parent) {}
  const QImage *at(const QString &fileId) const;
  void prime(const BoardPage &page);
  bool isPending(const QString &fileId) const { return pending_.contains(fileId); }
  void dispose();

Q_SIGNALS:
  void changed();

private:
  void decode(const QString &fileId, const QString &dataUrl);

  QHash<QString, QImage> decoded_;
  QSet<QString> pending_;
  bool disposed_ = false;
};

struct BoardPainter {
  const BoardPage *page = nullptr;
  BoardView view;
  const BoardImages *images = nullptr;
  QSet<QString> selected;
  std::optional<Json> draft;
  std::optional<QRectF> marquee;

  void paint(QPainter &p) const;
  void paintElement(QPainter &p, const Json &element) const;
};

// PNG bytes of the page, or of `clip` of it; nothing for an empty page or clip. Pictures not yet
// decoded show as placeholders, so prime `images` first.
std::optional<QByteArray> rasterisePage(const BoardPage &page, const BoardImages *images,
                                        std::optional<QRectF> clip = std::nullopt);
// The pixel size rasterisePage gives for a scene rectangle (grown by 24 when it is a whole page).
QSize rasterSize(const QRectF &scene);

} // namespace kavrel::board
