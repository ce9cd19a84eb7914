#include "support/live_replies_check.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kavrel::test::LiveRepliesCheck);
  return RUN_ALL_TESTS();
}
