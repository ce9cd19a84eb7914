#include "support/live_replies_check.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  // No OpenGL attribute up front, as in the host: the web view sets up what it needs itself.
  // each test process keeps its device files (kept answers, screen memories) in a folder of its own
  QTemporaryDir data;
  if (data.isValid()) qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kavrel::test::LiveRepliesCheck);
  return RUN_ALL_TESTS();
}
