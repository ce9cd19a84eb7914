// The letterhead's live preview: what it reads of the values, with the fallbacks of an empty form.
#include "features/settings/letterhead_preview.h"
#include "support/json_literal.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace kavrel::settings {
namespace {

using kavrel::test::J;

// Builds the letterhead preview straight from a flat object of form values, then checks both the
// look it worked out and the labels it made. The first test gives no values and pins every
// fallback, the second overrides them and includes values of the wrong kind, and the last calls
// the page label and line colour helpers on their own.
TEST(LetterheadPreview, AnEmptyFormShowsTheFallbacks) {
  LetterheadPreview preview(Json::object());
  const LetterheadLook &l = preview.look();
  EXPECT_EQ(l.headerAlign, Qt::AlignLeft);
  EXPECT_EQ(l.footerAlign, Qt::AlignHCenter);
  EXPECT_EQ(l.lineColor, QColor(0x00, 0x54, 0xF8));
  EXPECT_EQ(l.lineStyle, u"Solid"_s);
  EXPECT_TRUE(l.separator && l.showLogo && l.showName && l.showSignatory && l.showPageNumber);
  EXPECT_FALSE(l.contactRepeat);
  EXPECT_EQ(preview.findChild<QLabel *>(u"letterheadName"_s)->text(), u"School name"_s);
  EXPECT_EQ(preview.findChild<QLabel *>(u"letterheadSignatory"_s)->text(), u"Authorised Signatory"_s);
  EXPECT_EQ(preview.findChild<QLabel *>(u"letterheadPage"_s)->text(), u"Page 1 of 1"_s);
  EXPECT_EQ(preview.findChild<QLabel *>(u"letterheadApplies"_s)->text(), u"Applies to no documents"_s);
  EXPECT_TRUE(preview.findChild<QWidget *>(u"letterheadSeparator"_s));
}

TEST(LetterheadPreview, ValuesDriveTheDrawing) {
  // Each key joins its group and field name with ">", and all of them sit side by side in one
  // object.
  LetterheadPreview preview(J(R"({"header>logoPos": "Right", "footer>footerAlign": "center", "header>showName": false,
    "header>tagline": "Learning for life", "header>separator": false, "footer>contactRepeat": "yes",
    "header>showLogo": "no", "footer>showPageNumber": false, "header>docs": ["Report Cards", "Letters"]})"));
  const LetterheadLook &l = preview.look();
  EXPECT_EQ(l.headerAlign, Qt::AlignRight);
  // The lower-case "center" matches no known alignment and ends at left, whereas a missing value
  // ends at centre.
  EXPECT_EQ(l.footerAlign, Qt::AlignLeft); // alignments are compared exactly
  // A part that is switched off is not found at all, so code that looks up these labels must
  // expect null.
  EXPECT_FALSE(preview.findChild<QLabel *>(u"letterheadName"_s));
  EXPECT_FALSE(preview.findChild<QWidget *>(u"letterheadSeparator"_s));
  EXPECT_FALSE(l.contactRepeat); // not a truth value: off
  EXPECT_TRUE(l.showLogo);       // not a truth value: on
  EXPECT_FALSE(preview.findChild<QLabel *>(u"letterheadPage"_s));
  EXPECT_EQ(preview.findChild<QLabel *>(u"letterheadApplies"_s)->text(), u"Applies to Report Cards, Letters"_s);
}

TEST(LetterheadPreview, PageLabelsAndLineColours) {
  EXPECT_EQ(letterheadPageLabel(u"X / Y"_s), u"1 / 1"_s);
  // Only the first X becomes the page number: "X of X" gives "1 of X".
  EXPECT_EQ(letterheadPageLabel(u"X of X"_s), u"1 of X"_s);
  // Eight digits are read with alpha first: FF, then 11, 22 and 33 for red, green and blue.
  EXPECT_EQ(letterheadLineColor(u"#FF112233"_s), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(letterheadLineColor(u"0054F8"_s), QColor(0x00, 0x54, 0xF8));
  // A colour name is not looked up. It gives a fixed blue, which differs from the 0054F8 that an
  // empty form shows.
  EXPECT_EQ(letterheadLineColor(u"teal"_s), QColor(0x0A, 0x55, 0xEB));
}

} // namespace
} // namespace kavrel::settings
