/*
 * Declares controls that take their contents and callbacks at construction, some drawn entirely by
 * hand and others built from child labels and layouts. None of the classes declares a signal of
 * its own: user input comes back through the std::function the caller supplied. Child widgets are
 * held as plain pointers, with Qt's parent relation owning them. Rows and scaffolds also take over
 * widgets passed in by the caller. platformSelect is the one template, so its body has to live
 * here.
 */
#pragma once
// The platform family of shared controls: scaffold, add button, rows, select, segments,
// search, sections, tap fields, stat strip, hints, share bars, dashboard tiles and the
// action sheet. Pure formatters are in core/values/platform_format.h.
#include "core/values/kv.h"
#include "features/common/kv_icons.h"

#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

// Used here only through pointers, so their headers are left to the .cpp files.
class QLabel;
class QVariantAnimation;

namespace kavrel {

using namespace Qt::StringLiterals;

class KvAppBar;
// PlatformScaffold names this class before its definition further down.
class PlatformAddButton;

class PlatformScaffold : public QWidget {
  Q_OBJECT
public:
  PlatformScaffold(const QString &title, QWidget *body, std::function<void()> onAdd = {},
                   const QString &addTooltip = u"Add"_s, QWidget *parent = nullptr);
  KvAppBar *appBar() const { return bar_; }
  // Null when the scaffold was made without `onAdd`.
  PlatformAddButton *addButton() const { return add_; }
  // The widget passed in, possibly null; the scaffold's layout has made the scaffold its parent.
  QWidget *body() const { return body_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  KvAppBar *bar_;
  QWidget *body_;
  PlatformAddButton *add_ = nullptr;
};

class PlatformAddButton : public QWidget {
  Q_OBJECT
public:
  PlatformAddButton(std::function<void()> onPressed, const QString &tooltip, QWidget *parent = nullptr);
  QSize sizeHint() const override { return {56, 56}; }
  void click();

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;
  void keyPressEvent(QKeyEvent *) override;

private:
  std::function<void()> onPressed_;
};

class PlatformIconBox : public QWidget {
  Q_OBJECT
public:
  PlatformIconBox(KvIcon icon, int size, QWidget *parent = nullptr);
  // Any icon of the set by its file name.
  PlatformIconBox(QString iconKey, int size, QWidget *parent = nullptr);
  QString iconKey() const { return icon_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QString icon_;
};

// The contents of one row. The row takes over `trailing` and, when set, `leading`, so each needs a
// widget of its own. `icon` counts only when `leading` is null. Designated initialisers must name
// the fields in this order.
struct PlatformRowArgs {
  std::optional<KvIcon> icon;
  QString title;
  QString subtitle;
  QWidget *trailing = nullptr;
  // Left empty, the row takes no focus and a tap does nothing.
  std::function<void()> onTap;
  QWidget *leading = nullptr;
};

class PlatformRow : public QWidget {
  Q_OBJECT
public:
  explicit PlatformRow(PlatformRowArgs args, QWidget *parent = nullptr);
  QLabel *titleLabel() const { return title_; }
  QLabel *subtitleLabel() const { return subtitle_; } // null when the subtitle is empty
  void click();

protected:
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;
  void keyPressEvent(QKeyEvent *) override;

private:
  PlatformRowArgs args_;
  // Really a ClampText, seen through its base class; the row is its parent.
  QLabel *title_;
  QLabel *subtitle_ = nullptr;
};

QLabel *platformFigure(const QString &text, QWidget *parent = nullptr);

// A select field over labels; platformSelect() adapts it to any value type.
class PlatformSelect : public QWidget {
  Q_OBJECT
public:
  // `shown` is the label of the value; `selected` the option equal to it, or -1.
  PlatformSelect(QString shown, QStringList labels, int selected, std::function<void(int)> onSelected,
                 QWidget *parent = nullptr);
  QString shownText() const { return shown_; }
  int selectedIndex() const { return selected_; }
  // Opens the menu of options under the field.
  void openMenu();
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;
  void keyPressEvent(QKeyEvent *) override;

private:
  QString shown_;
  QStringList labels_;
  int selected_;
  std::function<void(int)> onSelected_;
};

// Translates between values and positions, since PlatformSelect itself knows only labels and
// indexes. T needs operator== and copying, and `labelOf` must not be empty, because it is called
// for each option and for the value. For the value 20 in 10, 20, 20 the index is 1, the first
// match. A value missing from `options` gives -1 and its label is still passed on to be shown.
template <typename T>
PlatformSelect *platformSelect(const T &value, const std::vector<T> &options,
                               std::function<QString(const T &)> labelOf,
                               std::function<void(const T &)> onSelected, QWidget *parent = nullptr) {
  QStringList labels;
  int selected = -1;
  for (std::size_t i = 0; i < options.size(); ++i) {
    labels << labelOf(options[i]);
    if (selected < 0 && options[i] == value) selected = static_cast<int>(i);
  }
  auto *select = new PlatformSelect(
      labelOf(value), labels, selected,
      [options, onSelected](int i) {
        // `options` is captured by copy, because the caller's vector may be gone when the user
        // picks. The range check also turns away a -1.
        if (i >= 0 && i < static_cast<int>(options.size()) && onSelected) onSelected(options[i]);
      },
      parent);
  return select;
}

class PlatformSegments : public QWidget {
  Q_OBJECT
public:
  PlatformSegments(QStringList labels, int selected, std::function<void(int)> onSelect,
                   QWidget *parent = nullptr);
  int selected() const { return selected_; }
  void setSelected(int index);
  void tap(int index);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;

private:
  // Takes a double, as shown_ is one, so a place between two segments can be expressed.
  QRectF segmentRect(double position) const;
  QStringList labels_;
  int selected_;
  double shown_; // animated position of the selection
  std::function<void(int)> onSelect_;
  QVariantAnimation *slide_;
};

class PlatformSearch : public QLineEdit {
  Q_OBJECT
public:
  PlatformSearch(const QString &hint, std::function<void(QString)> onChanged, QWidget *parent = nullptr);
};

class PlatformSection : public QWidget {
  Q_OBJECT
public:
  PlatformSection(const QString &title, const QString &action = {}, std::function<void()> onAction = {},
                  QWidget *parent = nullptr);
};

class PlatformTapField : public QWidget {
  Q_OBJECT
public:
  PlatformTapField(const QString &text, std::function<void()> onTap, KvIcon icon, QWidget *parent = nullptr);
  void setText(const QString &text);
  QString text() const { return text_; }
  QSize sizeHint() const override { return {200, 48}; }

protected:
  void paintEvent(QPaintEvent *) override;
  void mouseReleaseEvent(QMouseEvent *) override;
  void keyPressEvent(QKeyEvent *) override;

private:
  QString text_;
  std::function<void()> onTap_;
  KvIcon icon_;
};

// One cell of the strip: the dot and the value side by side, with the label beneath.
struct StripItem {
  Argb dot;
  QString label;
  QString value;
};

class PlatformStatStrip : public QWidget {
  Q_OBJECT
public:
  explicit PlatformStatStrip(const QList<StripItem> &items, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *) override;
};

class PlatformHint : public QWidget {
  Q_OBJECT
public:
  PlatformHint(const QString &text, KvIcon icon, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *) override;
};

class PlatformShareBar : public QWidget {
  Q_OBJECT
public:
  PlatformShareBar(const QString &label, int percent, Argb color, QWidget *parent = nullptr);
  // The number as given, which may lie outside 0 to 100; filled() does the clamping.
  int percent() const { return percent_; }
  double filled() const; // 0..1

protected:
  void paintEvent(QPaintEvent *) override;

private:
  int percent_;
  Argb color_;
};

struct DashTile {
  KvIcon icon;
  QString value;
  QString label;
  // The text of the link button. Without it the tile has no button and `onTap` cannot run, since
  // the card itself takes no taps.
  std::optional<QString> link;
  std::function<void()> onTap;
};

// Two tiles to a line; one below 420 points, where two would not fit their texts.
class DashTileGrid : public QWidget {
  Q_OBJECT
public:
  explicit DashTileGrid(const QList<DashTile> &tiles, QWidget *parent = nullptr);
  int perLine() const { return perLine_; }
  bool hasHeightForWidth() const override { return true; }
  // Includes 12 of empty space under the last line, which resizeEvent keeps clear of the cards.
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *) override;

private:
  // Regroups the cards; called by the constructor and by resizeEvent when the width crosses the
  // limit.
  void place(int perLine);
  // Carries the grid layout. No outer layout manages it, so resizeEvent sets its geometry by hand.
  QWidget *inner_;
  // In the order of the tiles, which place() relies on; inner_ is their parent and deletes them.
  QList<QWidget *> cards_;
  // 0 until the constructor's first place(), so that call always arranges the cards.
  int perLine_ = 0;
};

// One entry of the action sheet. `icon` has no default, so it needs setting each time, whereas
// `danger` may be left out.
struct PlatformAction {
  bool danger = false;
  KvIcon icon;
  QString label;
  std::function<void()> onTap;
};

// A bottom sheet of actions; tapping one closes the sheet, then runs it.
QCoro::Task<void> showPlatformActions(QWidget *context, QList<PlatformAction> actions, QString title,
                                      QString subtitle = {});

} // namespace kavrel
