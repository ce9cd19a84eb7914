// The family's portfolio against the stand-in: the active child's record and papers, a switch
// to the other child, and a paper that cannot be fetched.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/admissions/parent_portfolio_screen.h"
#include "features/common/family_bits.h"
#include "features/portals/child_scope.h"
#include "core/values/field_read.h"

#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;
using admissions_records::ParentPortfolioScreen;

namespace {

class ParentPortfolioE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    signIn("parent");
  }
};

TEST_F(ParentPortfolioE2e, TheActiveChildsRecordAndPapersThenTheOtherChild) {
  auto *screen = new ParentPortfolioScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->portfolio().has_value(); }));
  ASSERT_TRUE(screen->scope()->child());
  // a copy: the screen may read its children again while the test waits
  const portals::ChildInfo first = *screen->scope()->child();
  const QString firstName = first.name();
  EXPECT_EQ(fieldText((*screen->portfolio())["student"], "name"), first.name());
  EXPECT_TRUE(waitUntil([&] { return screen->printButton()->isVisibleTo(screen); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(first.name()); })) << shownTexts(screen).join(u" | "_s).toStdString();

  // the child with a login has papers on file; they are listed with what the school made of them
  const QString firstId = first.id();
  const size_t papers = screen->documents().size();
  if (papers > 0) {
    // the papers' list is drawn a turn after they arrive; a loaded machine takes longer
    EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Documents with the school"_s); }));
    Json missing = screen->documents().front();
    missing["id"] = "no-such-paper";
    test::run(screen->open(missing));
    EXPECT_EQ(screen->failedDocument(), u"no-such-paper"_s);
  }

  // switching shows the other child's record, never the first one's
  ASSERT_EQ(screen->scope()->kids().size(), 2u);
  const QString other = screen->scope()->kids()[0].id() == firstId ? screen->scope()->kids()[1].id()
                                                                      : screen->scope()->kids()[0].id();
  QPushButton *chip = nullptr;
  for (QPushButton *c : screen->findChild<ChildSwitcher *>()->chips())
    if (c->property("childId") == other) chip = c;
  ASSERT_TRUE(chip);
  QTest::mouseClick(chip, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    return screen->scope()->activeId() == other && !screen->busy() && screen->portfolio().has_value();
  }));
  EXPECT_EQ(fieldText((*screen->portfolio())["student"], "name"), screen->scope()->child()->name());
  EXPECT_NE(screen->scope()->child()->name(), firstName);
  EXPECT_GT(papers + screen->documents().size(), 0u); // the child with a login has papers on file
}

} // namespace
