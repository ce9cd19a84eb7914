#include "support/live_replies_check.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  // each test process keeps its device files (boards, the outbox) in a folder of its own
  QTemporaryDir data;
  if (data.isValid()) qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kavrel::test::LiveRepliesCheck);
  return RUN_ALL_TESTS();
}
