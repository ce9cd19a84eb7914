// The notice letterhead's values, the saved notice's data and the copies a saved notice prints.
#include "features/messages/notice_composer.h"
#include "features/messages/notice_print.h"
#include "support/clock_guard.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::messages;
using namespace Qt::StringLiterals;

namespace {

TEST(NoticeLetterheadValues, DefaultsAndWhatASavedLetterheadKeeps) {
  const test::FrozenClock clock(QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
  EXPECT_EQ(noticeStamp(), u"05 Mar, 2026 14:07"_s);
  const NoticeLetterhead d = NoticeLetterhead::defaults({});
  EXPECT_EQ(d, (NoticeLetterhead{u"School"_s, u"Office of the Principal · Notice"_s, u"NOTICE/2026"_s, u"05 Mar, 2026 14:07"_s,
                                 u"Principal"_s}));
  EXPECT_EQ(NoticeLetterhead::defaults(u" Green Valley "_s).school, u" Green Valley "_s); // used as it is

  // missing or null keys take the defaults; a number is taken in its digits
  const NoticeLetterhead read =
      NoticeLetterhead::fromJson(Json::parse(R"({"school":"St. Mary's","office":null,"reference":42})"), d);
  EXPECT_EQ(read.school, u"St. Mary's"_s);
  EXPECT_EQ(read.office, d.office);
  EXPECT_EQ(read.reference, u"42"_s);
  EXPECT_EQ(read.signatory, u"Principal"_s);
  EXPECT_EQ(read.toJson().dump(),
            R"({"school":"St. Mary's","office":"Office of the Principal · Notice","reference":"42","date":"05 Mar, 2026 14:07","signatory":"Principal"})");
}

TEST(NoticeLetterheadValues, SavedNoticeDataInTheServiceOrder) {
  const Json data = noticeTemplateData(u"  Sports day  "_s, NoticeLetterhead::defaults(u"S"_s), u"4"_s, u"   "_s);
  std::vector<std::string> keys;
  for (auto it = data.begin(); it != data.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "date", "enabled", "body", "perPage", "letterhead"}));
  EXPECT_EQ(data["name"], "Untitled");
  EXPECT_EQ(data["body"], "  Sports day  "); // the body as typed
  EXPECT_EQ(data["perPage"], "4");
}

TEST(NoticePrinting, CopiesOfASavedNotice) {
  const struct {
    Json perPage;
    int copies;
    size_t elements; // title and body per copy, a rule between copies
  } cases[] = {{Json(), 1, 2}, {Json("two"), 1, 2}, {Json("2"), 2, 5}, {Json(4), 4, 11}, {Json("0"), 0, 2}, {Json("9"), 9, 11}};
  for (const auto &c : cases) {
    EXPECT_EQ(noticeCopies(c.perPage), c.copies) << c.perPage.dump();
    EXPECT_EQ(noticePrintPage(u"Holiday"_s, u"Closed on Monday."_s, noticeCopies(c.perPage)).size(), c.elements) << c.perPage.dump();
  }
  EXPECT_EQ(noticePrintPage(u"  "_s, u"Closed on Monday."_s, 1).size(), 1u); // no title line
}

} // namespace
