// The members console's rules: rows from the service, filters, pages, bulk lines and the texts
// that report them.
#include "core/access/school_members.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(SchoolMember, LabelsFromTheServiceValues) {
  // Without a full name the part of the address before the @ is used. A role with no label of its
  // own becomes Staff, a blank department becomes a dash, and the time is cut from the date:
  // 2024-03-07T10:15:00 turns into 07/03/2024.
  const SchoolMember a = SchoolMember::fromApi(Json{{"id", 7}, {"email", "asha@x.in"}, {"role", "librarian"},
                                                    {"status", "disabled"}, {"department", "  "}, {"joined_at", "2024-03-07T10:15:00"}});
  EXPECT_EQ(a.id, u"7"_s);
  EXPECT_EQ(a.name, u"asha"_s);
  EXPECT_EQ(a.role, u"Staff"_s);
  EXPECT_EQ(a.status, u"Suspended"_s);
  EXPECT_EQ(a.dept, u"—"_s);
  EXPECT_EQ(a.lastActive, u"07/03/2024"_s);
  // The name is trimmed, and a join date that cannot be read is shown as a dash.
  const SchoolMember b = SchoolMember::fromApi(Json{{"full_name", " Ravi "}, {"role", "hr"}, {"status", "invited"}, {"joined_at", "soon"}});
  EXPECT_EQ(b.name, u"Ravi"_s);
  EXPECT_EQ(b.role, u"HR"_s);
  EXPECT_EQ(b.status, u"Pending Invite"_s);
  EXPECT_EQ(b.lastActive, u"—"_s);
  // With neither a name nor an address a general word fills the gap, so the row is not blank.
  EXPECT_EQ(SchoolMember::fromApi(Json::object()).name, u"Member"_s);
  // An unknown status is shown as Active.
  EXPECT_EQ(SchoolMember::fromApi(Json{{"status", "whatever"}}).status, u"Active"_s);
  // The way back to the service's values: Tutor is stored as teacher.
  EXPECT_EQ(memberRoleToApi(u"Tutor"_s), u"teacher"_s);
  EXPECT_EQ(memberStatusToApi(u"Pending Invite"_s), u"invited"_s);
}

TEST(SchoolMember, OwnRowByIdThenByEmail) {
  SchoolMember m;
  m.userId = u"u1"_s;
  m.email = u"Me@School.in"_s;
  // A matching id is enough, even when the addresses differ.
  EXPECT_TRUE(isOwnMember(m, u"u1"_s, u"other@x.in"_s));
  // The ids differ, so the address decides, compared without regard to case.
  EXPECT_TRUE(isOwnMember(m, u"u2"_s, u"me@school.in"_s));
  EXPECT_FALSE(isOwnMember(m, u"u2"_s, u"other@x.in"_s));
  // A viewer without id and address owns no row.
  EXPECT_FALSE(isOwnMember(m, {}, {}));
}

TEST(FilterMembers, SearchLooksAtNamesAndEmailsOnly) {
  std::vector<SchoolMember> all;
  // Two departments differ just in case, which separates the search, where case is ignored, from
  // the filters, where it counts.
  for (const char *dept : {"Academics", "academics", "Finance"}) {
    SchoolMember m;
    m.name = u"Name "_s + QString::fromLatin1(dept);
    m.email = QString::fromLatin1(dept).toLower() + u"@x.in"_s;
    m.role = u"Teacher"_s;
    m.status = u"Active"_s;
    m.dept = QString::fromLatin1(dept);
    m.scope = u"—"_s;
    all.push_back(m);
  }
  EXPECT_EQ(filterMembers(all, {.query = u"ACADEMICS"_s}).size(), 2u);
  EXPECT_EQ(filterMembers(all, {.query = u"teacher"_s}).size(), 0u); // roles are not searched
  // The search above found two rows for this word, but the department filter takes the exact
  // spelling and finds one.
  EXPECT_EQ(filterMembers(all, {.dept = u"Academics"_s}).size(), 1u);
  EXPECT_EQ(filterMembers(all, {.role = u"Tutor"_s}).size(), 0u);
  // Spellings that differ in case remain separate options, in line with the exact filter.
  EXPECT_EQ(memberOptionValues(all, false), (QStringList{u"Academics"_s, u"academics"_s, u"Finance"_s}));
  // The scope of every row is the dash that marks an empty value, and that is not offered as an
  // option.
  EXPECT_TRUE(memberOptionValues(all, true).isEmpty());
}

TEST(MemberPage, ClampsAndCaptions) {
  // Pages hold 10 entries: 25 make three pages, and the third starts at 21 and has 5 left.
  const MemberPage third = memberPage(25, 3);
  EXPECT_EQ(third.pages, 3);
  EXPECT_EQ(third.caption, u"Showing 21 to 25 of 25 entries"_s);
  EXPECT_EQ(third.count, 5);
  // Page 3 no longer exists once 8 entries are left, so the number falls back to 1.
  const MemberPage shrunk = memberPage(8, 3);
  EXPECT_EQ(shrunk.page, 1);
  EXPECT_EQ(shrunk.pages, 1);
  EXPECT_EQ(memberPage(0, 1).caption, u"No entries"_s);
}

TEST(BulkInvite, ReadsLinesAndReports) {
  // The parts are name, address and role. A line without an address is skipped, whether the part
  // is missing or blank, and so is an empty line; a fourth part is ignored. Both kinds of line
  // ending are accepted, so two rows remain.
  const std::vector<BulkInviteRow> rows =
      parseBulkInvite(u"Asha, asha@x.in, teacher\r\nOnly a name\n\nNo mail, , Teacher\nRavi, ravi@x.in, HR, extra\r\n"_s);
  ASSERT_EQ(rows.size(), 2u);
  // The lower-case "teacher" is not a known label and falls back to Staff.
  EXPECT_EQ(rows[0].role, u"Staff"_s); // case matters
  EXPECT_EQ(rows[0].email, u"asha@x.in"_s);
  EXPECT_EQ(rows[1].role, u"HR"_s);
  EXPECT_TRUE(parseBulkInvite({}).empty());
  EXPECT_EQ(bulkInviteSummary(1, {}), u"1 invite sent"_s);
  // The number skipped is the length of the list of failures, and their texts follow the dash.
  EXPECT_EQ(bulkInviteSummary(2, {u"c@x.in: Taken"_s}), u"2 invites sent, 1 skipped — c@x.in: Taken"_s);
  // An empty password gives no text at all, so there is nothing to show.
  EXPECT_FALSE(tempPasswordText(u"Asha"_s, Json{{"temp_password", ""}}));
  EXPECT_EQ(*tempPasswordText(u"Asha"_s, Json{{"temp_password", "Xy7"}}),
            u"Asha can sign in with:\n\nXy7\n\nIt is shown once and not stored."_s);
}
