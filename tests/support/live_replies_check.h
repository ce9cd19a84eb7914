#pragma once
// When a test process ends, every network reply it started must have been freed: the leak
// checker lets Qt Network's own state pass, so our replies are counted here instead.
#include "core/net/live_replies.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace kavrel::test {

class LiveRepliesCheck : public ::testing::Environment {
public:
  void TearDown() override {
    // replies handed to deleteLater go at the next loop turn, which a test need not give
    for (int i = 0; i < 3 && liveReplies() > 0; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(liveReplies(), 0) << "network replies started by these tests were never freed";
  }
};

} // namespace kavrel::test
