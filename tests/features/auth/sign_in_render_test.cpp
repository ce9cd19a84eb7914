// Paints the sign-in screen off screen at the window's first size and keeps the picture in the
// build folder, so the artwork can be looked at.
#include "auth_fixture.h"
#include "features/auth/login_screen.h"
#include "features/auth/sign_in_backdrop.h"
#include "features/common/kv_theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::auth;
using namespace kavrel::test;

namespace {
QImage grab(QWidget &w) {
  QImage image(w.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  w.render(&image);
  return image;
}
} // namespace

TEST(SignInPicture, RendersAt1280x800) {
  AuthFixture f;
  auto *screen = new LoginScreen(f.session, &f.window);
  screen->setGeometry(f.window.rect());
  f.window.show();
  settle();
  const QImage image = grab(f.window);
  ASSERT_EQ(image.size(), QSize(1280, 800));
  const QString dir = QCoreApplication::applicationDirPath();
  EXPECT_TRUE(image.save(QDir(dir).filePath(u"sign_in_1280x800.png"_s)));
  // the backdrop's gradient at the top left; the sign-in tab filled in blue
  EXPECT_EQ(image.pixelColor(2, 2), QColor(0xE9, 0xF2, 0xFE));
  auto *tab = f.find(u"login-tab-login"_s);
  EXPECT_EQ(image.pixelColor(tab->mapTo(&f.window, QPoint(12, tab->height() / 2))), QColor(0x0A, 0x55, 0xEB));
  // the whole scrolling column, down to the scene's front hill at its foot
  auto *page = f.find(u"loginPage"_s);
  QImage column(page->size(), QImage::Format_ARGB32);
  column.fill(QColor(0xE9, 0xF2, 0xFE));
  page->render(&column);
  EXPECT_TRUE(column.save(QDir(dir).filePath(u"sign_in_column.png"_s)));
  EXPECT_EQ(column.pixelColor(4, column.height() - 2), QColor(0xC9, 0xDF, 0xF7));
  EXPECT_FALSE(handwritingFamily().isEmpty());
}

TEST(SignInPicture, NarrowWindowWrapsLinksInsteadOfCuttingThem) {
  AuthFixture f;
  f.window.resize(360, 780);
  installKvTheme(*qApp);
  auto *screen = new LoginScreen(f.session, &f.window);
  screen->setGeometry(f.window.rect());
  f.window.show();
  settle();
  auto *scroll = f.find<QScrollArea>(u"loginScroll"_s);
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0); // nothing runs past the right edge
  for (const char *name : {"login-school-code-link", "loginForgot", "login-mode-switch"}) {
    auto *link = f.find<QPushButton>(QString::fromLatin1(name));
    ASSERT_NE(link, nullptr) << name;
    EXPECT_GE(link->height(), link->heightForWidth(link->width())) << name;
    EXPECT_LE(link->mapTo(&f.window, QPoint(link->width(), 0)).x(), 360) << name;
  }
  qApp->setStyleSheet(QString());
}

// The red strip of a school code that names no school grows to hold its whole wrapped sentence,
// in a wide window and a narrow one.
TEST(SignInPicture, TheSchoolLockErrorStripHoldsItsWholeSentence) {
  for (const int width : {1280, 390}) {
    SCOPED_TRACE(width);
    AuthFixture f;
    f.window.resize(width, 800);
    installKvTheme(*qApp);
    test::run(f.session.lockToSchool(u"nowhere"_s));
    auto *screen = new LoginScreen(f.session, &f.window);
    screen->setGeometry(f.window.rect());
    f.window.show();
    settle();
    auto *strip = f.find(u"login-school-error"_s);
    ASSERT_TRUE(strip);
    auto *message = strip->findChild<QLabel *>(u"bannerMessage"_s);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    // the strip's box (all but its 14 of space below) holds the message
    EXPECT_LE(message->geometry().bottom(), strip->height() - 14);
    qApp->setStyleSheet(QString());
  }
}
