/*
 * Exercises the board document code without a screen or disk: the builders that turn drawing input
 * into JSON elements, the tolerant reader, the page operations and the view arithmetic. Expected
 * values are mostly written as JSON text or as tables of cases, so a change to the stored format
 * shows up as a failed comparison. Builder results feed the later tests, where they are put on
 * pages, tombstoned, pruned and written back. Tests that compare time stamps hold the clock still
 * first.
 */
#include "core/content/board_doc.h"

#include "support/clock_guard.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace kavrel;

namespace {
Json jBoardDoc(const char *text) { return Json::parse(text); }
// Collects the keys in iteration order, so comparing with a list checks the order of the keys as
// well as their presence.
std::vector<QString> keysOf(const Json &m) {
  std::vector<QString> out;
  for (auto it = m.begin(); it != m.end(); ++it) out.push_back(qs(it.key()));
  return out;
}
// Each id doubles as the page name, and current is stored unchecked. That lets a test build a
// document whose current page does not exist.
BoardDoc pages(std::initializer_list<const char *> ids, const char *current) {
  BoardDoc doc;
  for (const char *id : ids) doc.pages.push_back({qs(id), qs(id)});
  doc.current = qs(current);
  return doc;
}
} // namespace

TEST(BoardElement, CommonKeysInStoredOrderAndExtraReplacesInPlace) {
  // With the clock frozen, the stamp taken while building and the one read in the check below are
  // equal to the millisecond.
  test::FrozenClock clock;
  // The extra width must overwrite the 3 while keeping its fifth place among the keys. customData
  // is new, so it goes to the end.
  const Json e = boardElement(u"rectangle"_s, 1, 2, 3, 4, {.extra = jBoardDoc(R"({"width":99,"customData":{"a":1}})")});
  const std::vector<QString> want = {
      u"id"_s, u"type"_s, u"x"_s, u"y"_s, u"width"_s, u"height"_s, u"angle"_s, u"strokeColor"_s,
      u"backgroundColor"_s, u"fillStyle"_s, u"strokeWidth"_s, u"strokeStyle"_s, u"roundness"_s, u"roughness"_s,
      u"opacity"_s, u"groupIds"_s, u"frameId"_s, u"boundElements"_s, u"seed"_s, u"version"_s, u"versionNonce"_s,
      u"index"_s, u"isDeleted"_s, u"updated"_s, u"link"_s, u"locked"_s, u"customData"_s};
  EXPECT_EQ(keysOf(e), want);
  EXPECT_EQ(e["width"], 99);
  EXPECT_EQ(e["version"], 1);
  EXPECT_EQ(e["updated"], Clock::now().toMSecsSinceEpoch());
  EXPECT_EQ(e["strokeColor"], "#1e1e1e");
  // The type is checked by itself because the JSON comparison treats 2 and 2.0 as equal and would
  // not notice an integer here.
  EXPECT_TRUE(e["strokeWidth"].is_number_float());
  const qint64 seed = e["seed"].get<qint64>();
  // The seed has to fit in 31 bits without a sign, so the upper bound, 2 to the power 31, is
  // excluded.
  EXPECT_TRUE(seed >= 0 && seed < 2147483648LL);
}

TEST(BoardElement, TextSizeIsEstimated) {
  const Json t = textElement(u"#0A55EB"_s, u"ab\ncde"_s, 24, 5, 6);
  // Two lines at size 24 and line height 1.25 give 2 * 24 * 1.25 = 60. The width follows the
  // longest line: 3 characters * 24 * 0.55 = 39.6.
  EXPECT_DOUBLE_EQ(t["height"].get<double>(), 60);
  EXPECT_DOUBLE_EQ(t["width"].get<double>(), 39.6);
  EXPECT_EQ(t["strokeColor"], "#0A55EB");
  EXPECT_EQ(t["originalText"], "ab\ncde");
  EXPECT_EQ(t["lineHeight"], 1.25);
  const Json empty = textElement(u"#1e1e1e"_s, QString(), 24, 0, 0);
  // Empty text still takes up one line, 24 * 1.25 = 30, though its width is zero.
  EXPECT_DOUBLE_EQ(empty["height"].get<double>(), 30);
  EXPECT_DOUBLE_EQ(empty["width"].get<double>(), 0);
}

TEST(BoardElement, StrokesAreRelativeToTheirFirstPoint) {
  const Json one = freedrawElement({{7, 8}}, u"#1e1e1e"_s, 2);
  EXPECT_EQ(one["points"], jBoardDoc("[[0.0,0.0]]"));
  EXPECT_EQ(one["width"], 0.0);
  EXPECT_EQ(one["lastCommittedPoint"], jBoardDoc("[0.0,0.0]"));
  // The origin is the first point, not the top left corner: x stays 10 although the stroke reaches
  // left to 4. The size spans the extremes, 16 - 4 = 12 wide and 20 - 2 = 18 high.
  const Json three = freedrawElement({{10, 10}, {4, 20}, {16, 2}}, u"#1e1e1e"_s, 4);
  EXPECT_EQ(three["x"], 10.0);
  EXPECT_EQ(three["points"], jBoardDoc("[[0.0,0.0],[-6.0,10.0],[6.0,-8.0]]"));
  EXPECT_EQ(three["width"], 12.0);
  EXPECT_EQ(three["height"], 18.0);
  EXPECT_EQ(three["lastCommittedPoint"], jBoardDoc("[6.0,-8.0]"));
  // Without a first point there is nothing to be relative to, so an empty stroke is refused rather
  // than stored.
  EXPECT_THROW(freedrawElement({}, u"#1e1e1e"_s, 2), std::invalid_argument);
}

TEST(BoardElement, LinesShapesAndImages) {
  // Drawn from right to left: the second point keeps its sign, 20 - 50 = -30, while the width is
  // the plain distance of 30.
  const Json line = linearElement(u"#F26522"_s, u"line"_s, 4, {50, 40}, {20, 40});
  EXPECT_EQ(line["x"], 50.0);
  EXPECT_EQ(line["width"], 30.0);
  // Negative zero compares equal to zero, so only the sign bit shows whether a level line was
  // given a height of -0.0.
  EXPECT_FALSE(std::signbit(line["height"].get<double>()));
  EXPECT_EQ(line["points"], jBoardDoc("[[0.0,0.0],[-30.0,0.0]]"));
  EXPECT_FALSE(line.contains("elbowed"));
  EXPECT_EQ(line["roundness"], jBoardDoc(R"({"type":2})"));
  const Json arrow = linearElement(u"#1e1e1e"_s, u"arrow"_s, 2, {0, 0}, {1, 1}, "arrow");
  EXPECT_EQ(arrow["elbowed"], false);
  EXPECT_EQ(arrow["endArrowhead"], "arrow");

  EXPECT_TRUE(shapeElement(u"#1e1e1e"_s, u"ellipse"_s, 0, 0, 9, 9, 1)["roundness"].is_null());
  EXPECT_EQ(shapeElement(u"#1e1e1e"_s, u"rectangle"_s, 0, 0, 9, 9, 1)["roundness"], jBoardDoc(R"({"type":3})"));

  struct Case { QString url; const char *mime; };
  // The media type is taken from the data URL. A data URL that names none, and an address that is
  // not a data URL, both fall back to the general binary type.
  const Case cases[] = {{u"data:image/png;base64,AAAA"_s, "image/png"},
                        {u"data:;base64,AAAA"_s, "application/octet-stream"},
                        {u"https://example.org/a.png"_s, "application/octet-stream"}};
  for (const Case &c : cases) {
    const BoardImage img = imageElement(c.url, 0, 0, 10, 10, true);
    EXPECT_EQ(img.file["mimeType"], c.mime) << c.url.toStdString();
    // The element finds its picture through this id alone, so the element, the file record and the
    // returned value must agree on it.
    EXPECT_EQ(img.element["fileId"], ss(img.fileId));
    EXPECT_EQ(img.file["id"], ss(img.fileId));
    EXPECT_EQ(img.element["locked"], true);
  }
}

TEST(BoardElement, IdsAndEditStamps) {
  test::FrozenClock clock(QDateTime::fromMSecsSinceEpoch(1735000000000LL));
  // At this time the base 36 stamp has eight digits. With the leading p that makes nine of the
  // thirteen characters, leaving four after the stamp.
  const QString time = QString::number(1735000000000LL, 36);
  EXPECT_EQ(newElementId().size(), 21);
  EXPECT_EQ(newFileId().size(), 15);
  EXPECT_EQ(newPageId().size(), 13);
  EXPECT_TRUE(newPageId().startsWith(u"p"_s + time));
  EXPECT_NE(newElementId(), newElementId());

  Json e = jBoardDoc(R"({"id":"x"})");
  // An element without a version counts as version zero, so its first touch gives 1. Below,
  // tombstone raises 7 to 8 and also renews the updated stamp, five milliseconds later.
  touch(e);
  EXPECT_EQ(e["version"], 1);
  e["version"] = 7;
  clock.advance(std::chrono::milliseconds(5));
  tombstone(e);
  EXPECT_EQ(e["version"], 8);
  EXPECT_EQ(e["isDeleted"], true);
  EXPECT_EQ(e["updated"], 1735000000005LL);
}

TEST(BoardRead, UnusableValuesGiveNothing) {
  // A board needs an array of pages holding at least one page with a usable id. A numeric id or a
  // missing one drops the page, and with no page left there is no board.
  for (const char *bad : {"[]", R"({"v":1})", R"({"pages":[]})", R"({"pages":[{"id":5},{"name":"x"}]})",
                          R"({"pages":{"id":"p1"}})"})
    EXPECT_FALSE(asBoard(jBoardDoc(bad))) << bad;
}

TEST(BoardRead, PagesAreReadTolerantly) {
  // Bad entries are dropped one by one instead of failing the board: the page with id 5, the
  // element 3 and the file "x". Names are given after that, so p2 becomes "Page 2" although it is
  // third in the input. A current that is no known page id falls back to the first page.
  const auto doc = asBoard(jBoardDoc(R"({"v":2,"current":7,"pages":[{"id":5},{"id":"p1","name":"Intro",
      "elements":[3,{"id":"e1"}],"files":{"f1":"x","f2":{"id":"f2"}}},{"id":"p2"}]})"));
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->pages.size(), 2u);
  EXPECT_EQ(doc->pages[0].name, u"Intro"_s);
  EXPECT_EQ(doc->pages[1].name, u"Page 2"_s);
  EXPECT_EQ(doc->pages[0].elements, jBoardDoc(R"([{"id":"e1"}])"));
  EXPECT_EQ(doc->pages[0].files, jBoardDoc(R"({"f2":{"id":"f2"}})"));
  EXPECT_EQ(doc->current, u"p1"_s);
  EXPECT_EQ(asBoard(jBoardDoc(R"({"pages":[{"id":"a"},{"id":"b"}],"current":"b"})"))->index(), 1);
  EXPECT_EQ(asBoard(jBoardDoc(R"({"pages":[{"id":"a"},{"id":"b"}],"current":"zz"})"))->current, u"a"_s);

  // what is written is read back key for key
  BoardDoc written = BoardDoc::empty();
  written.page().elements.push_back(textElement(u"#1e1e1e"_s, u"Hello"_s, 20, 1, 2));
  written.addPage();
  EXPECT_EQ(asBoard(written.toJson())->toJson(), written.toJson());
}

TEST(BoardDocument, RemovingPagesMovesTheCurrentOne) {
  struct Case { const char *current; const char *removed; bool ok; const char *after; };
  // Removing the current page moves to the one after it, or to the one before when it was last.
  // Removing another page leaves current alone, and an unknown id changes nothing and gives false.
  const Case cases[] = {{"A", "A", true, "B"}, {"C", "C", true, "B"}, {"A", "B", true, "A"}, {"A", "Z", false, "A"}};
  for (const Case &c : cases) {
    BoardDoc doc = pages({"A", "B", "C"}, c.current);
    EXPECT_EQ(doc.removePage(qs(c.removed)), c.ok) << c.removed;
    EXPECT_EQ(doc.page().id, qs(c.after)) << c.current << " " << c.removed;
  }
  BoardDoc one = pages({"A"}, "A");
  // The only page cannot be removed, so a board is not left without pages.
  EXPECT_FALSE(one.removePage(u"A"_s));
  EXPECT_EQ(one.pages.size(), 1u);

  BoardDoc lost = pages({"A", "B"}, "nope");
  EXPECT_EQ(lost.index(), 0);
  EXPECT_EQ(lost.page().id, u"A"_s);

  BoardDoc doc = BoardDoc::empty();
  doc.addPage();
  const QString second = doc.addPage().id;
  // After this, two pages are left, so naming by count alone would give "Page 3" a second time.
  doc.removePage(doc.pages[1].id);
  // Page 1 and Page 3 are left: the new page does not take a name already on the board
  EXPECT_EQ(doc.addPage().name, u"Page 4"_s);
  EXPECT_NE(doc.current, second);
  EXPECT_EQ(doc.toJson()["v"], 1);
}

TEST(BoardDocument, AppendedPagesFollowWithTheirOwnNames) {
  BoardDoc stored = pages({"A", "B"}, "A");
  stored.pages[0].name = u"Page 1"_s;
  stored.pages[1].name = u"Recap"_s;
  // Both documents have a page B and a page called "Page 1". The incoming B gets a new id and, as
  // third page, the name "Page 3", while "Lesson" clashes with nothing and stays.
  BoardDoc now = pages({"B", "C"}, "C");
  now.pages[0].name = u"Page 1"_s;
  now.pages[1].name = u"Lesson"_s;
  stored.append(now);
  ASSERT_EQ(stored.pages.size(), 4u);
  QStringList names;
  for (const BoardPage &p : stored.pages) names << p.name;
  EXPECT_EQ(names, (QStringList{u"Page 1"_s, u"Recap"_s, u"Page 3"_s, u"Lesson"_s}));
  EXPECT_NE(stored.pages[2].id, u"B"_s); // a page id is never on the board twice
  // The current page comes from the appended document: its C, now fourth, replaces A.
  EXPECT_EQ(stored.page().name, u"Lesson"_s);
}

TEST(BoardDocument, PruningKeepsOnlyFilesOfLiveImages) {
  BoardPage page{u"p"_s, u"Page 1"_s};
  BoardImage kept = imageElement(u"data:image/png;base64,AA"_s, 0, 0, 1, 1);
  BoardImage erased = imageElement(u"data:image/png;base64,BB"_s, 0, 0, 1, 1);
  tombstone(erased.element);
  page.elements.push_back(kept.element);
  page.elements.push_back(erased.element);
  page.files[ss(kept.fileId)] = kept.file;
  page.files[ss(erased.fileId)] = erased.file;
  // A file that no element refers to must go too, not only the file of the erased image.
  page.files["orphan"] = Json::object();
  EXPECT_EQ(page.live().size(), 1u);
  page.pruneFiles();
  EXPECT_EQ(keysOf(page.files), std::vector<QString>{kept.fileId});
  EXPECT_EQ(page.elements.size(), 2u); // an erased element stays stored

  tombstone(page.elements[0]);
  // Both elements are still stored, so emptiness is judged by the live ones.
  EXPECT_TRUE(page.isEmpty());
}

TEST(BoardDocument, PicturePagesAndNames) {
  struct Case { double w, h, height; };
  // The width is fixed at 1000 and the height follows the picture's proportions, rounded: 1000 * 7
  // / 3 gives 2333. A zero width would mean dividing by zero, so the page becomes a square.
  for (const Case c : {Case{2000, 1000, 500}, Case{3, 7, 2333}, Case{0, 50, 1000}}) {
    const BoardPage p = picturePage(u"data:image/jpeg;base64,AA"_s, u"Scan"_s, c.w, c.h);
    ASSERT_EQ(p.elements.size(), 1u);
    EXPECT_EQ(p.elements[0]["height"], c.height);
    EXPECT_EQ(p.elements[0]["width"], 1000.0);
    EXPECT_EQ(p.elements[0]["locked"], true);
    EXPECT_TRUE(p.files.contains(p.elements[0]["fileId"].get<std::string>()));
  }
  EXPECT_EQ(boardNoteTitle(QDate(2025, 3, 7)), u"Board, 07 Mar 2025"_s);
  struct Name { const char *in, *out; };
  // Only the last suffix is cut, and only when it looks like an extension: "b-c" contains a hyphen
  // and stays.
  for (const Name n : {Name{"Chapter 1.pdf", "Chapter 1"}, Name{"notes.tar.gz", "notes.tar"}, Name{"report", "report"},
                       Name{"a.b-c", "a.b-c"}})
    EXPECT_EQ(stripExtension(qs(n.in)), qs(n.out));
}

TEST(BoardViewTransform, FitPanAndZoom) {
  struct Case { std::optional<Box> bounds; double w, h; BoardView want; };
  // A margin of 40 on each side leaves 500 by 250 of 580 by 330, so a 100 by 50 box gets scale 5.
  // Scales are held between 0.1 and 8, with the box centred: 500 / 100000 is raised to 0.1 and 250
  // is lowered to 8. A view narrower than its margins gets the smallest scale. Missing bounds, a
  // box without width or a view without width give the default view.
  const Case cases[] = {
      {Box{0, 0, 100, 50}, 580, 330, {{40, 40}, 5}},
      {Box{0, 0, 100000, 50}, 580, 330, {{290 - 50000 * 0.1, 165 - 25 * 0.1}, 0.1}},
      {Box{0, 0, 1, 1}, 580, 330, {{290 - 4, 165 - 4}, 8}},
      {Box{0, 0, 100, 50}, 60, 330, {{30 - 5, 165 - 2.5}, 0.1}},
      {std::nullopt, 580, 330, {}},
      {Box{5, 0, 5, 10}, 580, 330, {}},
      {Box{0, 0, 100, 50}, 0, 330, {}},
  };
  for (const Case &c : cases) {
    const BoardView v = BoardView::fit(c.bounds, c.w, c.h);
    EXPECT_DOUBLE_EQ(v.scale, c.want.scale);
    EXPECT_NEAR(v.offset.x, c.want.offset.x, 1e-9);
    EXPECT_NEAR(v.offset.y, c.want.offset.y, 1e-9);
  }
  const BoardView top{{3, 4}, 8};
  // At the largest scale a further zoom must leave the offset alone too, or the board would drift
  // while its size stays the same.
  EXPECT_EQ(top.zoomed({1, 1}, 2), top);
  // The point under the pointer stays where it is: 100 - 100 * 2 = -100 for each offset, and (100
  // + 100) / 2 leads back to scene point 100.
  const BoardView z = BoardView{}.zoomed({100, 100}, 2);
  EXPECT_EQ(z, (BoardView{{-100, -100}, 2}));
  EXPECT_EQ(z.toScene({100, 100}), (Pt{100, 100}));
  // Panning is measured in view units, so the scale of 2 does not change the distance moved.
  EXPECT_EQ(z.panned({10, -5}), (BoardView{{-90, -105}, 2}));
}
