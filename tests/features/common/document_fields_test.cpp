/*
 * Drives the document, attachment and row editors with a fake file picker and a fake URL opener,
 * along with the plain JSON functions for the same lists. The editors report a change by passing
 * the whole new list to a callback; the tests gather these lists in `values`, so its size counts
 * the reports and its last entry is the newest state. The picker serves files from a queue that a
 * test fills before attaching, and an empty queue acts as a cancelled pick. An editor keeps its
 * own copy of the list, so changes build on each other without the reported value being handed
 * back.
 */
#include "features/common/document_fields.h"
#include "features/common/snack.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

using DocumentFields = test::WithFakePlugins;

// The expected JSON below repeats these names as literals, so a change here has to be made there
// too.
const QStringList kNames{u"Birth certificate"_s, u"Transfer certificate"_s};

} // namespace

TEST_F(DocumentFields, AttachUsesTheRequiredNameAndReplacesAnEarlierFile) {
  std::vector<Json> values;
  DocumentsField field(u"Documents *"_s, kNames, Json::array(), [&](Json v) { values.push_back(v); });
  ASSERT_NE(field.attachButton(kNames[0]), nullptr);
  // The getter gives null while the name has no file, so the click further down is valid only once
  // a file is attached.
  EXPECT_EQ(field.removeButton(kNames[0]), nullptr);

  // Exactly 2 MB is accepted; the MIME type comes from the extension.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"scan.PDF"_s, QByteArray(2097152, 'a')});
  test::run(field.attach(kNames[0]));
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(fakes.filePicker->asked.back().second,
            (QStringList{u"pdf"_s, u"doc"_s, u"docx"_s, u"jpg"_s, u"jpeg"_s, u"png"_s}));
  // `doc` refers into `values`; the next report may move the elements, so it must not be read
  // after the second attach.
  const Json &doc = values[0][0];
  EXPECT_EQ(doc["name"], "Birth certificate");
  EXPECT_EQ(doc["type"], "application/pdf");
  // Only the head is compared: 2097152 bytes become 2796204 base64 characters.
  EXPECT_TRUE(textOf(doc["url"]).startsWith(u"data:application/pdf;base64,YWFh"_s));
  EXPECT_TRUE(field.isAttached(kNames[0]));
  EXPECT_NE(field.removeButton(kNames[0]), nullptr);

  // A second file for the same name replaces the first; other names stay.
  Json withOther = values[0];
  withOther.push_back(Json{{"name", "Transfer certificate"}, {"type", "image/png"}, {"url", "data:image/png;base64,AA"}});
  // Setting the list from outside is not reported: the size of `values` goes from 1 to 2 through
  // the attach alone.
  field.setDocuments(withOther);
  fakes.filePicker->nextFiles.push_back(PickedFile{u"photo.jpg"_s, "xyz"});
  test::run(field.attach(kNames[0]));
  ASSERT_EQ(values.size(), 2u);
  ASSERT_EQ(values[1].size(), 2u);
  // The old entry is dropped and the new one appended, so [Birth, Transfer] turns into [Transfer,
  // Birth].
  EXPECT_EQ(values[1][0]["name"], "Transfer certificate");
  EXPECT_EQ(values[1][1], (Json{{"name", "Birth certificate"}, {"type", "image/jpeg"}, {"url", "data:image/jpeg;base64,eHl6"}}));

  field.removeButton(kNames[1])->click();
  ASSERT_EQ(values.size(), 3u);
  ASSERT_EQ(values[2].size(), 1u);
  EXPECT_EQ(values[2][0]["name"], "Birth certificate");
  EXPECT_NE(field.attachButton(kNames[1]), nullptr);
}

TEST_F(DocumentFields, RefusalsAndCancelChangeNothing) {
  std::vector<Json> values;
  DocumentsField field(u"Documents"_s, kNames, Json::array(), [&](Json v) { values.push_back(v); });
  // One byte over the limit of 2 * 1024 * 1024 = 2097152.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"big.pdf"_s, QByteArray(2097153, 'a')});
  test::run(field.attach(kNames[0]));
  EXPECT_EQ(lastSnack(), u"File too large — max 2MB."_s);
  EXPECT_EQ(fakes.filePicker->lastLimit, 2097152); // measured by the picker, never read
  // Without this the message about the oversized file would remain and the check after the cancel
  // would fail.
  clearLastSnack();
  test::run(field.attach(kNames[0])); // cancelled
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(lastSnack().isEmpty());
  EXPECT_FALSE(field.isAttached(kNames[0]));
}

TEST(DocumentValues, RemovalKeepsOtherItems) {
  const Json docs = Json::parse(R"([{"name":"A"},"loose",{"name":"B"},{"name":"A","url":"x"}])");
  // Both entries named A go, the loose string stays because it has no name to match, and the order
  // is kept.
  EXPECT_EQ(documentsWithout(docs, u"A"_s), Json::parse(R"(["loose",{"name":"B"}])"));
  EXPECT_EQ(documentsWithout(Json::object(), u"A"_s), Json::array());
  EXPECT_FALSE(documentAttached(Json("A"), u"A"_s));
}

TEST_F(DocumentFields, AttachmentChipsShowOnlyMapsOfAList) {
  // None of these four values is a list with an object in it, so no chip is made and the widget
  // takes up no room.
  for (const Json &nothing : {Json::object({{"name", "x"}}), Json::parse(R"(["a","b"])"), Json(), Json(3)}) {
    AttachmentChips chips(nothing);
    EXPECT_TRUE(chips.chips().isEmpty());
    EXPECT_TRUE(chips.isHidden());
    EXPECT_EQ(chips.sizeHint(), QSize(0, 0));
  }
  const Json list = Json::parse(R"([
    {"name":"Worksheet.pdf","type":"application/pdf","url":"https://files.example/w.pdf"},
    "skip me",
    {"file_name":"diagram.png","type":"image/png"},
    {"type":"text/plain","url":"https://files.example/t"},
    {"name":"Q&A.pdf"}])");
  // The string among the five entries is skipped, so chip numbers run behind list positions: chip
  // 1 is the third entry, chip 3 the fifth.
  EXPECT_EQ(AttachmentChips::of(list).size(), 4u);
  AttachmentChips chips(list, true);
  ASSERT_EQ(chips.chips().size(), 4);
  EXPECT_TRUE(chips.chips()[3]->shortcut().isEmpty()); // an "&" in a name is no keyboard shortcut
  EXPECT_EQ(chips.chips()[0]->toolTip(), u"Worksheet.pdf"_s);
  EXPECT_EQ(chips.chips()[1]->toolTip(), u"diagram.png"_s);
  EXPECT_EQ(chips.chips()[2]->toolTip(), u"file"_s);
  chips.chips()[0]->click();
  test::settle();
  ASSERT_EQ(fakes.urls->opened.size(), 1u);
  EXPECT_EQ(fakes.urls->opened[0], QUrl(u"https://files.example/w.pdf"_s));
}

TEST(RowValues, EditRemoveAdd) {
  const std::vector<RowColumn> columns{{u"subject"_s, u"Subject"_s}, {u"marks"_s, u"Marks"_s}};
  const Json rows = Json::parse(R"([{"subject":"Maths","marks":90},{"subject":"Hindi"}])");
  // The edited value is stored as text, so 75 arrives as a string while the untouched 90 stays a
  // number; a key the row lacked is added.
  EXPECT_EQ(rowsEdited(rows, 1, u"marks"_s, u"75"_s),
            Json::parse(R"([{"subject":"Maths","marks":90},{"subject":"Hindi","marks":"75"}])"));
  EXPECT_EQ(rowsRemoved(rows, 0), Json::parse(R"([{"subject":"Hindi"}])"));
  EXPECT_EQ(rowsAdded(rows, columns).back(), Json::parse(R"({"subject":"","marks":""})"));
  // Null rows act as an empty list, so a first row can be added before there is a value.
  EXPECT_EQ(rowsAdded(Json(), columns), Json::parse(R"([{"subject":"","marks":""}])"));
}

TEST_F(DocumentFields, RowsFieldEditsKeepTheirBaseAndRebuildOnCountChange) {
  const std::vector<RowColumn> columns{{u"name"_s, u"Name"_s}, {u"relation"_s, u"Relation"_s}};
  std::vector<Json> values;
  RowsField field(u"Siblings"_s, u"Add row"_s, columns, Json::parse(R"([{"name":"Asha","relation":"Sister"},{"name":"Ravi"}])"),
                  [&](Json v) { values.push_back(v); });
  ASSERT_EQ(field.rowCount(), 2);
  EXPECT_EQ(field.cell(0, u"relation"_s)->text(), u"Sister"_s);
  EXPECT_TRUE(field.cell(1, u"relation"_s)->text().isEmpty()); // missing value: empty field
  EXPECT_EQ(field.addButton()->text(), u"Add row"_s);

  // Two edits in a row, with the owner only storing the value: the second keeps the first.
  QLineEdit *relation = field.cell(1, u"relation"_s);
  QTest::keyClicks(relation, u"Br"_s);
  QTest::keyClicks(field.cell(1, u"name"_s), u"i"_s);
  EXPECT_EQ(values.back(), Json::parse(R"([{"name":"Asha","relation":"Sister"},{"name":"Ravii","relation":"Br"}])"));
  EXPECT_EQ(field.cell(1, u"relation"_s), relation); // same count: the fields stay

  // The row count changes here and the fields are rebuilt, so `relation` must not be used any
  // more; cells are fetched again by row and column.
  field.addButton()->click();
  EXPECT_EQ(values.back().back(), Json::parse(R"({"name":"","relation":""})"));
  EXPECT_EQ(field.rowCount(), 3);
  ASSERT_NE(field.cell(2, u"name"_s), nullptr);

  // Rows are addressed by their current position: once Asha is gone, Ravii moves from row 1 to row
  // 0.
  field.removeButton(0)->click();
  EXPECT_EQ(values.back(), Json::parse(R"([{"name":"Ravii","relation":"Br"},{"name":"","relation":""}])"));
  EXPECT_EQ(field.cell(0, u"name"_s)->text(), u"Ravii"_s); // rebuilt from the remaining rows
  test::settle();
}
