/*
 * Checks the requests of the board calls: lookup and notes made from an image, saving notes, going
 * live and storing a class board. Each table row fixes method, path and, except for the config
 * call, the JSON body, with twoPages supplying the document for the largest one.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class BoardApiTest : public FacadeTest {};

// One page has an element and one is empty, so the stored form of both is covered.
BoardDoc twoPages() {
  BoardDoc doc;
  doc.pages.push_back({u"p1"_s, u"Page 1"_s, Json::parse(R"([{"id":"e1","type":"text"}])"), Json::object()});
  // Elements and files are not given here; they must still go out as [] and {}.
  doc.pages.push_back({u"p2"_s, u"Page 2"_s});
  // The current page is named by its id, not by its index.
  doc.current = u"p2"_s;
  return doc;
}
} // namespace

TEST_F(BoardApiTest, OperationsSendTheirRequests) {
  // An empty subject leaves subject_id out of the body in both saveBoardNotes and goLive. goLive
  // sends record as false in both rows though the caller passes no such value, and putClassBoard
  // adds "v":1 to the document's own fields.
  checkCalls({
      {"boardAiConfig", [](KavrelApi &a) { return drop(a.board.boardAiConfig()); }, "GET", u"/api/ai/board/config"_s},
      {"boardLookup", [](KavrelApi &a) { return drop(a.board.boardLookup(u"data:image/png;base64,AA"_s)); }, "POST",
       u"/api/ai/board/lookup"_s, j(R"({"image":"data:image/png;base64,AA"})")},
      {"boardNotes", [](KavrelApi &a) { return drop(a.board.boardNotes(u"data:image/png;base64,BB"_s)); }, "POST",
       u"/api/ai/board/notes"_s, j(R"({"image":"data:image/png;base64,BB"})")},
      {"saveBoardNotes without subject",
       [](KavrelApi &a) { return drop(a.board.saveBoardNotes(j(R"({"title":"N"})"), u"c1"_s, true, u""_s)); }, "POST",
       u"/api/ai/board/notes/save"_s, j(R"({"class_id":"c1","notes":{"title":"N"},"share":true})")},
      {"saveBoardNotes with subject",
       [](KavrelApi &a) { return drop(a.board.saveBoardNotes(j(R"({"title":"N"})"), u"c1"_s, false, u"m1"_s)); }, "POST",
       u"/api/ai/board/notes/save"_s, j(R"({"class_id":"c1","subject_id":"m1","notes":{"title":"N"},"share":false})")},
      {"goLive without subject", [](KavrelApi &a) { return drop(a.board.goLive(u"s1"_s, u""_s)); }, "POST",
       u"/api/erp/online-classes/go-live"_s, j(R"({"section_id":"s1","record":false})")},
      {"goLive", [](KavrelApi &a) { return drop(a.board.goLive(u"s1"_s, u"m1"_s)); }, "POST", u"/api/erp/online-classes/go-live"_s,
       j(R"({"section_id":"s1","subject_id":"m1","record":false})")},
      {"putClassBoard", [](KavrelApi &a) { return drop(a.board.putClassBoard(u"oc1"_s, twoPages())); }, "PUT",
       u"/api/erp/online-classes/oc1/board"_s,
       j(R"({"v":1,"pages":[{"id":"p1","name":"Page 1","elements":[{"id":"e1","type":"text"}],"files":{}},{"id":"p2","name":"Page 2","elements":[],"files":{}}],"current":"p2"})")},
  });
}
