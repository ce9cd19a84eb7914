// The peer of the cold-start benchmark: the smallest Qt Widgets program that paints a window.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class Window : public QWidget {
protected:
  void paintEvent(QPaintEvent *) override {
    if (painted_) return;
    painted_ = true;
    QTimer::singleShot(0, qApp, [] {
      std::printf("PAINTED\n");
      std::fflush(stdout);
      QCoreApplication::quit();
    });
  }

private:
  bool painted_ = false;
};
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  Window window;
  window.resize(1280, 800);
  window.show();
  return app.exec();
}
