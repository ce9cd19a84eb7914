// The floor of the cold-start benchmark: the smallest window that draws text the way the
// sign-in screen does (its face in its four weights), linked with the Qt libraries the client
// links. What the client takes beyond this is its own.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {
class Window : public QWidget {
public:
  Window() {
    auto *column = new QVBoxLayout(this);
    const struct {
      const char *text;
      int px;
      QFont::Weight weight;
    } lines[] = {{"Kavrel Bot", 30, QFont::ExtraBold},
                 {"ERP Login", 21, QFont::Bold},
                 {"Sign In", 16, QFont::DemiBold},
                 {"Enter your credentials to access the system", 14, QFont::Normal}};
    for (const auto &line : lines) {
      auto *label = new QLabel(QString::fromLatin1(line.text));
      QFont font(QStringLiteral("Inter"));
      font.setPixelSize(line.px);
      font.setWeight(line.weight);
      label->setFont(font);
      column->addWidget(label);
    }
  }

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
