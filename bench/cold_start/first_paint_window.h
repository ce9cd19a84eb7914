#pragma once
// The window of the cold-start peers: at its first paint it says so on standard output and,
// once that paint is delivered, ends the run.
#include "painted_line.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

class FirstPaintWindow : public QWidget {
protected:
  void paintEvent(QPaintEvent *) override {
    if (painted_) return;
    painted_ = true;
    QTimer::singleShot(0, qApp, [] {
      printPainted();
      QCoreApplication::quit();
    });
  }

private:
  bool painted_ = false;
};
