// The peer of the cold-start benchmark: the smallest Qt Widgets program that paints a window.
#include "first_paint_window.h"

#include <QApplication>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  FirstPaintWindow window;
  window.resize(1280, 800);
  window.show();
  return app.exec();
}
