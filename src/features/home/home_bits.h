#pragma once
// Small drawing pieces the home pages share: the bordered panel, pills, bars, the 4-or-2 tile
// grid and the day texts.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "features/common/kv_controls.h"
#include "features/common/page_wait.h"

#include <QLabel>
#include <QPushButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace kavrel {
class Session;
}

namespace kavrel::home {

using namespace Qt::StringLiterals;

// The text form of a member; empty when the member is absent or null.
QString textAt(const Json &j, const char *key);
// The signed-in session of the widget's scope, or none.
Session *sessionOf(const QWidget *w);

// A plain-text label in the theme's font.
QLabel *homeText(const QString &text, double size, int weight, Argb color, QWidget *parent = nullptr,
                 bool wrap = true);

// A white card with a light border and 14-point corners; with onTap the whole card reacts to
// clicks, Enter and Space.
class HomePanel : public QWidget {
  Q_OBJECT
public:
  explicit HomePanel(QWidget *content, std::function<void()> onTap = {}, QWidget *parent = nullptr);
  void tap();
  void setOnTap(std::function<void()> onTap);

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;
  void keyPressEvent(QKeyEvent *) override;

private:
  std::function<void()> onTap_;
};

// A chip of bold `size`-point text in `ink` on `fill`.
KvChip *homePill(const QString &text, Argb ink, Argb fill, QWidget *parent = nullptr, double size = 12);

// A rounded bar: coloured parts of a whole on a track (one part makes a progress bar).
class PartsBar : public QWidget {
  Q_OBJECT
public:
  struct Part {
    double share; // 0..1 of the width
    Argb color;
  };
  PartsBar(QList<Part> parts, int height, Argb track, QWidget *parent = nullptr);
  const QList<Part> &parts() const { return parts_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QList<Part> parts_;
  Argb track_;
};
// A one-part bar filled to `fill` (held within 0..1).
PartsBar *progressBar(double fill, Argb color, int height, Argb track, QWidget *parent = nullptr);

// Tiles laid out 4 to a line above 520 points of width, else 2, 8 points apart.
class TileFlow : public QWidget {
  Q_OBJECT
public:
  explicit TileFlow(QList<QWidget *> tiles, QWidget *parent = nullptr);
  static int perLine(int width) { return width > 520 ? 4 : 2; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {120, heightForWidth(240)}; }

protected:
  void resizeEvent(QResizeEvent *) override;

private:
  int rowHeight(int tileWidth, int from, int count) const;
  QList<QWidget *> tiles_;
};



// A choice chip; the selected one is drawn in the brand colours.
QPushButton *choiceChip(const QString &text, bool selected, QWidget *parent = nullptr);
void setChipSelected(QPushButton *chip, bool selected);

// "7 Mar 2025" from a text that starts with a date (a timestamp as written, no time-zone
// change); nothing when it does not.
std::optional<QString> dayMonthYear(const QString &text);

// The page centred, no wider than maxWidth (for a scroll area's widget).
QWidget *centredColumn(QWidget *page, int maxWidth);

// Opens a module for the signed-in role, as the shell's links do.
void openHref(QWidget *from, const QString &href);

} // namespace kavrel::home
