#pragma once
// The grid view's tile of one material.
#include <QAbstractButton>
#include <QString>

namespace kavrel::materials {

// A tile of the grid view: the icon in its box, the title on up to two lines, the line.
class MaterialTile : public QAbstractButton {
  Q_OBJECT
public:
  MaterialTile(QString icon, QString title, QString line, QWidget *parent);

protected:
  void paintEvent(QPaintEvent *) override;
  void keyPressEvent(QKeyEvent *e) override;

private:
  QString icon_, title_, line_;
};

} // namespace kavrel::materials
