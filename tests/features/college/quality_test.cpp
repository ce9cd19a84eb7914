// The quality cell's meetings: the head count typed, and the meeting body a form sends.
#include "features/college/quality_screens.h"
#include "features/common/common_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::college_extras {
namespace {

// An empty field means the count is not known and gives null with no problem, whereas 0 is a real
// count. Spaces around a number are dropped.
TEST(IqacRules, AttendanceIsAWholeCountNeverBelowNought) {
  const struct {
    const char *typed;
    Json value;
    const char *problem;
  } cases[] = {
      {"12", 12, ""},
      {" 0 ", 0, ""},
      {"", nullptr, ""},
      {"12.5", nullptr, "Attended must be a whole number."},
      {"ten", nullptr, "Attended must be a whole number."},
      {"-3", nullptr, "Attended cannot be negative."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    const AttendeesRead r = readAttendees(QString::fromLatin1(c.typed));
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.problem, QString::fromLatin1(c.problem));
  }
}

TEST(IqacRules, TheFormSendsBlankNotesAsNullAndRefusesANegativeCount) {
  test::ScopedWindow sw;
  MeetingSheet edit(Json::parse(R"({"id":"m1","held_on":"2025-01-10","title":"IQAC 1","attendees":14,"agenda":"Plan","minutes":"Old"})"),
                    &sw.window);
  edit.textField(1)->clear();
  EXPECT_EQ(edit.saveBody(), Json::parse(R"({"held_on":"2025-01-10","title":"IQAC 1","agenda":"Plan","minutes":null,"actions":null,"attendees":14})"));
  // "actions" and "agenda" would sort before "held_on", so this shows that the body keeps the
  // form's own order.
  EXPECT_EQ(edit.saveBody().begin().key(), "held_on");
  edit.attendeesField()->setText(u"-3"_s);
  // A refused count blocks the whole form and gives its reason in the banner, so no body with a
  // dropped count can be submitted.
  EXPECT_FALSE(edit.submitButton()->isEnabled());
  EXPECT_FALSE(edit.attendeesBanner()->isHidden());
  EXPECT_EQ(edit.attendeesBanner()->text(), u"Attended cannot be negative."_s);
  edit.attendeesField()->clear();
  EXPECT_TRUE(edit.submitButton()->isEnabled());
  // Clearing the field lifts the block and replaces the stored 14 with null.
  EXPECT_EQ(edit.saveBody()["attendees"], Json());
  // Without its spaces the title has two letters, too short to submit: spaces do not count towards
  // the length.
  edit.titleField()->setText(u" AB "_s);
  EXPECT_FALSE(edit.submitButton()->isEnabled());

  // A null record opens the sheet for a new meeting, whose date starts as today.
  MeetingSheet fresh(Json(), &sw.window);
  EXPECT_EQ(fresh.saveBody()["held_on"], ss(isoDate(QDate::currentDate())));
}

} // namespace
} // namespace kavrel::college_extras
