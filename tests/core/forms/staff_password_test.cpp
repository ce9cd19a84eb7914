// The generated staff password: a word, "@" and ten digits, different from one draw to the next.
#include "core/forms/staff_password.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace kavrel;

TEST(StaffPassword, AWordAtTenDigitsFromAWideSpace) {
  static const QRegularExpression shape(QStringLiteral("^[A-Z][a-z]+@[1-9][0-9]{9}$"));
  QSet<QString> seen, words;
  for (int i = 0; i < 200; ++i) {
    const QString p = generateStaffPassword();
    EXPECT_TRUE(shape.match(p).hasMatch()) << p.toStdString();
    seen.insert(p);
    words.insert(p.section(u'@', 0, 0));
  }
  // four digits after one of ten words repeated within a few hundred draws; these never should
  EXPECT_EQ(seen.size(), 200);
  EXPECT_GT(words.size(), 10);
}
