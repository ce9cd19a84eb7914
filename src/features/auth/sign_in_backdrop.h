#pragma once
// The two painted pictures of the sign-in screen: the full-window backdrop and the small
// learning scene with its handwritten captions. Static; they only scale with their space.
#include <QWidget>

namespace kavrel::auth {

// "Caveat" when the system has it, else the handwriting face built into the client.
QString handwritingFamily();

class LoginBackdrop : public QWidget {
  Q_OBJECT
public:
  explicit LoginBackdrop(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *) override;
};

class LearningScene : public QWidget {
  Q_OBJECT
public:
  explicit LearningScene(int height = 196, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *) override;
};

// The pictures alone, for painting anywhere.
void paintBubbles(QPainter &p, double w, double h);
void paintScene(QPainter &p, double w, double h);
void paintCaptions(QPainter &p);

} // namespace kavrel::auth
