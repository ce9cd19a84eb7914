#pragma once
// What the set-up configuration screens share: a choice tile (a role, a service, a provider)
// and a switch row with its title and line, and the read of a stored document.
#include "core/values/kv.h"

#include "core/values/json.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QBoxLayout;
class QGridLayout;
class QVBoxLayout;
class QCheckBox;

namespace kavrel {
class ApiClient;
}
class QLabel;

namespace kavrel::school_config {

using namespace Qt::StringLiterals;

struct ChoiceTileArgs {
  QString title;
  QString subtitle;
  QString leadingIcon;  // an icon key, or none
  QString selectedIcon; // shown at the end while chosen
  QString idleIcon;     // shown at the end otherwise (none: nothing)
};

// A tile chosen by a click, Enter or Space; screen readers hear a checkable button.
class ChoiceTile : public QAbstractButton {
  Q_OBJECT
public:
  explicit ChoiceTile(ChoiceTileArgs args, QWidget *parent = nullptr);
  void setSelected(bool on);
  bool selected() const { return isChecked(); }
  QLabel *titleLabel() const { return title_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent *) override;
  void keyPressEvent(QKeyEvent *e) override;
  void nextCheckState() override {} // only setSelected changes it

private:
  void restyle();
  ChoiceTileArgs args_;
  QLabel *lead_ = nullptr;
  QLabel *title_;
  QLabel *subtitle_ = nullptr;
  QLabel *trail_;
};

// A bold title over a grey line, a switch at the end; clicking the row flips the switch.
class SwitchRow : public QWidget {
  Q_OBJECT
public:
  SwitchRow(const QString &name, const QString &title, const QString &subtitle, bool on,
            const QString &icon = {}, QWidget *parent = nullptr);
  QCheckBox *toggle() const { return toggle_; }

Q_SIGNALS:
  void toggled(bool on);

protected:
  void mouseReleaseEvent(QMouseEvent *e) override;

private:
  QCheckBox *toggle_;
};

// The bottom bar of a screen: its widgets side by side, one above the other where the window
// is too narrow for their labels; centred and no wider than the page's column.
class ActionBar : public QWidget {
  Q_OBJECT
public:
  explicit ActionBar(const QList<QWidget *> &items, int maxWidth = 960, QWidget *parent = nullptr);

protected:
  void resizeEvent(QResizeEvent *e) override;

private:
  QBoxLayout *line_;
  int narrowBelow_;
};

// Tiles in equal columns, as many as fit at `cellWidth` each.
class TileGrid : public QWidget {
  Q_OBJECT
public:
  explicit TileGrid(int cellWidth, QWidget *parent = nullptr);
  // Replaces the tiles (the old ones are deleted).
  void setTiles(const QList<QWidget *> &tiles);
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *e) override;

private:
  void place();
  QGridLayout *grid_;
  QList<QPointer<QWidget>> tiles_;
  int cellWidth_;
  int columns_ = 0;
};

// The scaffold of a configuration screen: `content`, on the page colour, holds a readable
// column `page` (hidden until the first load ends); bars go into `outer` under it.
struct ConfigPage {
  QWidget *content;
  QVBoxLayout *outer;
  QWidget *page;
  QVBoxLayout *column;
};
ConfigPage configPage(QWidget *screen, const QString &name, int maxWidth);
// A widget with a margin-less column, for a part redrawn whole.
QWidget *columnBox(QWidget *parent = nullptr, int spacing = 0);
// "Discard changes?" with `text`; true when the user discards.
QCoro::Task<bool> askToDiscard(QWidget *screen, QString text);
// Closes the page that holds `screen`.
void leavePage(QWidget *screen);
// The screen's stored document (see readStoredDocument), past the GET cache when `fresh`.
QCoro::Task<Json> readScreenDocument(const QWidget *screen, bool fresh, QString path);

// Reads the stored document afresh and writes `change` of it back whole, unless the screen has
// closed in between; the failure's sentence, or nothing.
QCoro::Task<std::optional<QString>> writeOverStored(QWidget *screen, QString path, std::function<Json(Json)> change);

// The `value` of a settings document when it is an object, else null; a 404 (nothing stored)
// is null too, any other failure is thrown.
QCoro::Task<Json> readStoredDocument(ApiClient &client, QString path);

} // namespace kavrel::school_config
