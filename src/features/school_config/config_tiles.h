#pragma once
// What the set-up configuration screens share: a choice tile (a role, a service, a provider)
// and a switch row with its title and line, and the read of a stored document.
#include "core/values/kv.h"

#include "core/values/json.h"

#include <QAbstractButton>
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

class QBoxLayout;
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

// The `value` of a settings document when it is an object, else null; a 404 (nothing stored)
// is null too, any other failure is thrown.
QCoro::Task<Json> readStoredDocument(ApiClient &client, QString path);

} // namespace kavrel::school_config
