// The number series editor: what the typed digits and next number mean, the sample and the body.
#include "features/admissions/numbering_screen.h"
#include "features/common/length_limit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace kavrel::admissions_records {
namespace {

// Turns a numbering rule into what the editor shows and back into what is saved. A RuleDraft keeps
// the fields as typed text; padOf and seqOf read that text into bounded numbers, sampleOf builds
// the preview from them, and ruleSaveBody makes the body to send. Out-of-range numbers are held at
// a limit, so nextNumberProblem has to look at the typed text separately to refuse one that is too
// large. The last tests drive the same path through the RuleEditor widget, whose save must stop at
// that refusal.
TEST(Numbering, DigitsAndNextNumberAreHeldInTheirBounds) {
  RuleDraft d;
  // The width is held between 1 and 12: blank, letters and "0" give 1, and "99" gives 12.
  const std::vector<std::pair<QString, int>> digits{{u""_s, 1}, {u"ab"_s, 1}, {u"0"_s, 1}, {u"99"_s, 12}, {u"7"_s, 7}};
  for (const auto &[typed, pad] : digits) {
    d.digits = typed;
    EXPECT_EQ(padOf(d), pad) << typed.toStdString();
  }
  // the server's counter is a 32-bit integer: a number past it is refused, never sent cut
  struct Next { QString typed; qint64 seq; bool refused; };
  // Blank or unreadable text falls back to the current number, 300 here. Zero and negatives become
  // 1, however many digits they have. 2147483647 is the last accepted value; one more is held
  // there and flagged.
  const std::vector<Next> nexts{{u""_s, 300, false},
                                {u"0"_s, 1, false},
                                {u"-5"_s, 1, false},
                                {u"-99999999999999999999"_s, 1, false},
                                {u"2147483647"_s, 2147483647LL, false},
                                {u"2147483648"_s, 2147483647LL, true},
                                {u"9999999999"_s, 2147483647LL, true},
                                {u"99999999999999999999"_s, 2147483647LL, true},
                                {u"abc"_s, 300, false},
                                {u"42"_s, 42, false}};
  for (const Next &n : nexts) {
    d.next = n.typed;
    // The held number alone cannot tell 2147483648 from a valid 2147483647, so the refusal is
    // checked beside it.
    EXPECT_EQ(seqOf(d, 300), n.seq) << n.typed.toStdString();
    EXPECT_EQ(nextNumberProblem(d).has_value(), n.refused) << n.typed.toStdString();
  }
  d.next = QString();
  // The fallback is bounded as well: a current number of 0 still gives 1.
  EXPECT_EQ(seqOf(d, 0), 1);
}

TEST(Numbering, SampleTakesTheYearAndSessionFromToday) {
  RuleDraft d;
  d.prefix = u"INV"_s;
  // The digits are left at the draft's default width of five, so 42 is shown as 00042.
  d.next = u"42"_s;
  d.year = true;
  EXPECT_EQ(sampleOf(d, 0, QDate(2026, 12, 30)), u"INV-2026-00042"_s);
  // The year flag is still on, yet the sample has "2026-27" alone: the session takes the place of
  // the year instead of following it.
  d.session = true;
  EXPECT_EQ(sampleOf(d, 0, QDate(2026, 12, 30)), u"INV-2026-27-00042"_s);
  // the session begins on 1 April: in February it is still the one that began last year
  EXPECT_EQ(sampleOf(d, 0, QDate(2028, 2, 10)), u"INV-2027-28-00042"_s);
  // The second half is the last two digits of the next year, padded: 2100 gives "00".
  EXPECT_EQ(sessionLabelOf(QDate(2099, 4, 1)), u"2099-00"_s);
  d.year = d.session = false;
  // With no separator the parts are simply run together.
  d.separator = QString();
  EXPECT_EQ(sampleOf(d, 0, QDate(2026, 12, 30)), u"INV00042"_s);
  // An empty prefix must not leave a separator in front, so the sample is "123456" and not
  // "/123456".
  d.prefix = QString();
  d.separator = u"/"_s;
  d.digits = u"3"_s;
  d.next = u"123456"_s;
  EXPECT_EQ(sampleOf(d, 0, QDate(2026, 12, 30)), u"123456"_s); // a longer number is not cut
}

TEST(Numbering, SaveBodyAndCardCaption) {
  // Several keys are absent on purpose and the reset rule is not a known one, to show what the
  // draft fills in and what it carries through.
  const Json rule{{"doc_type", "invoice"}, {"label", "Invoice"}, {"reset_rule", "fortnightly"}, {"padding", 1},
                  {"include_year", true},  {"include_session", true}, {"active", false}, {"prefix", " INV "}};
  RuleDraft d = draftOf(rule);
  EXPECT_EQ(d.next, u"1"_s);
  EXPECT_FALSE(d.active);
  const Json body = ruleSaveBody(d, currentSeq(rule));
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  // The comparison covers order as well as names. The document type and label are not part of what
  // is saved.
  EXPECT_EQ(keys, (std::vector<std::string>{"prefix", "suffix", "separator", "include_year", "include_session",
                                            "include_campus", "padding", "reset_rule", "next_seq", "active"}));
  // Spaces around the prefix are kept, since they may be a wanted part of the number.
  EXPECT_EQ(body["prefix"], " INV ");
  EXPECT_EQ(body["reset_rule"], "fortnightly"); // an unknown rule goes back unchanged
  EXPECT_EQ(body["include_year"], true);
  EXPECT_EQ(body["include_session"], true);
  EXPECT_EQ(body["next_seq"], 1);
  EXPECT_EQ(numberingCaption(rule), u"Next number · resets fortnightly"_s);
  // The padding is read from text as well as from a number. The rule above, padded to 1, gets no
  // digits part in its caption.
  EXPECT_EQ(numberingCaption(Json{{"reset_rule", "yearly"}, {"padding", "5"}}), u"Next number · resets every calendar year · 5 digits"_s);
  // A rule without a known explanation gives an empty text, while the caption still shows its
  // name.
  EXPECT_EQ(resetExplanation(u"fortnightly"_s), QString());
}

TEST(Numbering, EditorOpensFromTheRule) {
  // The rule names neither padding nor next number, so the fields open at 5 and 1.
  RuleEditor editor(Json{{"doc_type", "receipt"}, {"label", "Receipt"}, {"prefix", "R"}}, nullptr);
  EXPECT_EQ(editor.field(u"digits"_s)->text(), u"5"_s);
  EXPECT_EQ(editor.field(u"next"_s)->text(), u"1"_s);
  EXPECT_EQ(editor.sample(), u"R-00001"_s);
  // The sample is read from the fields as they stand, so changes show before anything is saved:
  // two digits give "01", and the campus flag adds its part after the prefix.
  editor.field(u"digits"_s)->setText(u"2"_s);
  editor.flag(u"campus"_s)->setChecked(true);
  EXPECT_EQ(editor.sample(), u"R-MAIN-01"_s);
  EXPECT_EQ(lengthLimit(editor.field(u"prefix"_s)), 16);
  // Ten characters are just enough for 2147483647, but 9999999999 fits as well, so the length
  // limit cannot replace the check made on save.
  EXPECT_EQ(lengthLimit(editor.field(u"next"_s)), 10);
}

TEST(Numbering, ANextNumberPastTheCounterIsRefusedWithASentence) {
  RuleEditor editor(Json{{"doc_type", "receipt"}, {"label", "Receipt"}, {"next_seq", 12}}, nullptr);
  editor.field(u"next"_s)->setText(u"9999999999"_s);
  // Saving with a refused number must show the sentence and leave the field alone, so the user can
  // correct what was typed.
  editor.save();
  EXPECT_EQ(editor.errorText(), u"Next number cannot exceed 2147483647"_s);
  EXPECT_EQ(editor.field(u"next"_s)->text(), u"9999999999"_s); // kept as typed
}

} // namespace
} // namespace kavrel::admissions_records
