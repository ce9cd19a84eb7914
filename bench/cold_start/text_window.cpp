// The floor of the cold-start benchmark: the smallest window that draws text the way the
// sign-in screen does (its face in its four weights), linked with the Qt libraries the client
// links. What the client takes beyond this is its own.
#include "first_paint_window.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {
class Window : public FirstPaintWindow {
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
};
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  Window window;
  window.resize(1280, 800);
  window.show();
  return app.exec();
}
