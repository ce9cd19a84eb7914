/*
 * Checks which class names count as class ten, in digits, Roman numerals or words, and what that
 * means for showing the maths content.
 */
#include "core/content/maths10.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(Maths10, ClassTen) {
  for (const char16_t *name : {u"Class 10-A", u"Grade X", u"Std. 10", u"10th B", u"Tenth"})
    EXPECT_EQ(isClassTen(QString::fromUtf16(name)), true) << QString::fromUtf16(name).toStdString();
  for (const char16_t *name : {u"Class 9", u"IX", u"XII", u"UKG", u"Pre-Primary", u"Nursery"})
    EXPECT_EQ(isClassTen(QString::fromUtf16(name)), false) << QString::fromUtf16(name).toStdString();
  // No value means the name could not be judged, which differs from false: showsMaths10 hides the
  // content only on a definite false.
  for (const char16_t *name : {u"10A", u"Class10", u"Toddlers", u""})
    EXPECT_EQ(isClassTen(QString::fromUtf16(name)), std::nullopt) << QString::fromUtf16(name).toStdString();
  EXPECT_TRUE(showsMaths10(std::nullopt));
  EXPECT_TRUE(showsMaths10(Json{{"class_name", 9}}));
  EXPECT_TRUE(showsMaths10(Json{{"class_name", "Toddlers"}}));
  EXPECT_FALSE(showsMaths10(Json{{"class_name", "Class 9"}}));
}
