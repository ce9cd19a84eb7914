// The mapping sheet on a scripted service: what a mapping still lacks, a field moving between
// columns, and the upload of a batch, including a try again after its rows failed to arrive.
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/migration/migration_sheets.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;
using migration::MapSheet;
using test::settle;

const QStringList fullHeaders{u"Name"_s,    u"DOB"_s,         u"Gender"_s,       u"Admission No"_s, u"Class"_s,
                              u"Section"_s, u"Father Name"_s, u"Father Phone"_s, u"Aadhaar"_s,      u"Father Aadhaar"_s,
                              u"Mother Aadhaar"_s};
const QList<QStringList> oneRow{{u"Asha Rao"_s, u"2012-06-14"_s, u"F"_s, u"A-1"_s, u"Class 7"_s, u"A"_s, u"Ravi Rao"_s,
                                 u"9812345678"_s, u"234523452345"_s, u"345634563456"_s, u"456745674567"_s}};

struct MapUpload : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  void SetUp() override {
    fakes = test::installFakePlugins();
    sw.signIn(1);
  }
  MapSheet *sheet(QStringList headers = fullHeaders, QList<QStringList> rows = oneRow, QString fileName = u"pupils.csv"_s) {
    PickedFile file;
    file.name = fileName;
    file.bytes = "Name\nAsha\n";
    auto *s = new MapSheet(file, headers, rows, true, sw.session.client, &sw.window);
    s->show();
    settle(5);
    return s;
  }
  QList<Json> bodiesOf(const QByteArray &method, const QString &path) const {
    QList<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r) == path) out << test::FakeTransport::bodyOf(r);
    return out;
  }
};

TEST_F(MapUpload, WhatIsMissingFollowsTheMappingAndAFieldBelongsToOneColumn) {
  MapSheet *s = sheet();
  auto *missing = s->findChild<QLabel *>(u"mapMissing"_s);
  EXPECT_TRUE(s->missing().isEmpty());
  EXPECT_TRUE(s->submitButton()->isEnabled());
  EXPECT_EQ(s->nameField()->text(), u"pupils"_s);

  // gender picked for a second column moves there; nothing goes missing
  s->pick(u"Class"_s, u"gender"_s);
  s->pick(u"Class"_s, QString());
  s->pick(u"Section"_s, u"gender"_s);
  EXPECT_FALSE(s->mapping().contains(u"Gender"_s));
  EXPECT_EQ(s->missing(), (QStringList{u"Class"_s, u"Section"_s}));
  s->pick(u"Class"_s, u"class_name"_s);
  s->pick(u"Gender"_s, u"section_name"_s);
  EXPECT_EQ(s->mapping().value(u"Section"_s), u"gender"_s);
  EXPECT_TRUE(s->missing().isEmpty());
  const QList<KvComboBox *> pickers = s->findChildren<KvComboBox *>(u"mapPicker"_s);
  ASSERT_EQ(pickers.size(), fullHeaders.size());
  EXPECT_EQ(pickers[2]->currentText(), u"Section *"_s);
  // skipping the column that holds gender names it and stops the upload
  s->pick(u"Section"_s, QString());
  EXPECT_EQ(pickers[5]->currentText(), u"— skip —"_s);
  EXPECT_EQ(missing->text(), u"Required: Gender"_s);
  EXPECT_FALSE(s->submitButton()->isEnabled());
  delete s;

  // a file without a date of birth column
  QStringList noDob = fullHeaders;
  noDob.removeAt(1);
  s = sheet(noDob, {{u"Asha Rao"_s}});
  EXPECT_EQ(s->findChild<QLabel *>(u"mapMissing"_s)->text(), u"Required: Date of Birth"_s);
  EXPECT_FALSE(s->submitButton()->isEnabled());
  delete s;
}

// Create, upload the rows in one request, keep the file: a batch name past what the server
// keeps is refused, the file's name is cut to it, and a refused file only comes back as not kept.
TEST_F(MapUpload, AnUploadSendsOneBatchWithAllItsRows) {
  QList<QStringList> many;
  for (int i = 0; i < 5000; ++i) {
    QStringList r = oneRow.front();
    r[3] = u"A-"_s + QString::number(i);
    many << r;
  }
  const QString longFile = QString(300, u'f') + u".csv"_s;
  sw.fake->reply("POST", u"/api/erp/migration/batches"_s, 201, Json{{"id", 7}});
  sw.fake->reply("POST", u"/api/erp/migration/batches/7/rows"_s, 201, Json{{"id", 7}, {"total_rows", 5000}});
  sw.fake->reply("PUT", u"/api/erp/migration/batches/7/file"_s, 500, Json{{"detail", "disk full"}});
  MapSheet *s = sheet(fullHeaders, many, longFile);
  // a name past what the server keeps is refused whole, never cut
  s->nameField()->setText(QString(70, u'n'));
  test::run(s->submitForm());
  EXPECT_FALSE(s->result().has_value());
  EXPECT_EQ(s->problem(), u"Batch Name can be at most 64 characters (70 typed)"_s);
  EXPECT_TRUE(bodiesOf("POST", u"/api/erp/migration/batches"_s).isEmpty());
  EXPECT_EQ(s->nameField()->text(), QString(70, u'n'));
  s->nameField()->setText(QString(64, u'n'));
  test::run(s->submitForm());
  ASSERT_TRUE(s->result().has_value());
  EXPECT_EQ(s->result()->batch.value("total_rows", 0), 5000);
  EXPECT_FALSE(s->result()->kept);
  const QList<Json> created = bodiesOf("POST", u"/api/erp/migration/batches"_s);
  ASSERT_EQ(created.size(), 1);
  EXPECT_EQ(qs(created[0]["source_system"].get<std::string>()), QString(64, u'n'));
  EXPECT_EQ(qs(created[0]["file_name"].get<std::string>()), longFile.left(255));
  const QList<Json> rows = bodiesOf("POST", u"/api/erp/migration/batches/7/rows"_s);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["rows"].size(), 5000u);
  EXPECT_EQ(rows[0]["rows"][0]["first_name"], "Asha");
  const QList<Json> kept = bodiesOf("PUT", u"/api/erp/migration/batches/7/file"_s);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(qs(kept[0]["file_name"].get<std::string>()), longFile.left(255));
  EXPECT_TRUE(kept[0]["content_type"].is_null());
}

// The rows of a created batch fail to arrive: the sheet stays open with the server's message,
// and another try fills the same batch instead of creating a second one. A try with another
// name removes the empty batch first.
TEST_F(MapUpload, ATryAfterTheRowsFailedReusesOrRemovesTheFirstBatch) {
  sw.fake->reply("POST", u"/api/erp/migration/batches"_s, 201, Json{{"id", "b1"}});
  sw.fake->reply("POST", u"/api/erp/migration/batches/b1/rows"_s, 503, Json{{"detail", "The service is busy."}});
  sw.fake->reply("POST", u"/api/erp/migration/batches/b1/rows"_s, 201, Json{{"id", "b1"}, {"total_rows", 1}});
  sw.fake->reply("PUT", u"/api/erp/migration/batches/b1/file"_s, 200, Json{{"id", "b1"}});
  MapSheet *s = sheet();
  test::run(s->submitForm());
  EXPECT_FALSE(s->result().has_value());
  EXPECT_EQ(s->problemLabel()->text(), u"The service is busy."_s);
  EXPECT_EQ(s->leftBehind(), std::optional<QString>(u"b1"_s));
  EXPECT_TRUE(s->submitButton()->isEnabled());
  EXPECT_EQ(s->submitButton()->text(), u"Upload && Create Batch"_s);

  test::run(s->submitForm());
  ASSERT_TRUE(s->result().has_value());
  EXPECT_TRUE(s->result()->kept);
  EXPECT_FALSE(s->leftBehind().has_value());
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/migration/batches"_s), 1);
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/migration/batches/b1/rows"_s), 2);
  EXPECT_EQ(sw.fake->count("DELETE", u"/api/erp/migration/batches/b1"_s), 0);
  // the rows go again under the first try's key, so rows that did arrive are not stored twice
  QList<QByteArray> keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/migration/batches/b1/rows"_s)
      keys << r.header("Idempotency-Key");
  ASSERT_EQ(keys.size(), 2);
  EXPECT_FALSE(keys[0].isEmpty());
  EXPECT_EQ(keys[0], keys[1]);
  delete s;

  // another name on the second try: the empty batch goes, a new one is made
  sw.fake->requests.clear();
  sw.fake->reply("POST", u"/api/erp/migration/batches"_s, 201, Json{{"id", "b2"}});
  sw.fake->reply("POST", u"/api/erp/migration/batches"_s, 201, Json{{"id", "b3"}});
  sw.fake->reply("POST", u"/api/erp/migration/batches/b2/rows"_s, 500, Json{{"detail", "Lost."}});
  sw.fake->reply("DELETE", u"/api/erp/migration/batches/b2"_s, 200, Json{{"deleted", true}});
  sw.fake->reply("POST", u"/api/erp/migration/batches/b3/rows"_s, 201, Json{{"id", "b3"}, {"total_rows", 1}});
  sw.fake->reply("PUT", u"/api/erp/migration/batches/b3/file"_s, 200, Json{{"id", "b3"}});
  s = sheet();
  test::run(s->submitForm());
  s->nameField()->setText(u"Spring intake"_s);
  test::run(s->submitForm());
  ASSERT_TRUE(s->result().has_value());
  EXPECT_EQ(s->result()->batch.value("id", ""), "b3");
  EXPECT_EQ(sw.fake->count("DELETE", u"/api/erp/migration/batches/b2"_s), 1);
  const QList<Json> created = bodiesOf("POST", u"/api/erp/migration/batches"_s);
  ASSERT_EQ(created.size(), 2);
  EXPECT_EQ(created[1]["source_system"], "Spring intake");
  delete s;
}

TEST_F(MapUpload, ARowWithoutAnAdmissionNumberSendsNothing) {
  QList<QStringList> rows = oneRow;
  rows << oneRow.front() << oneRow.front();
  rows[2][3] = QString();
  MapSheet *s = sheet(fullHeaders, rows);
  test::run(s->submitForm());
  EXPECT_EQ(s->problemLabel()->text(), u"Row 4: Admission No. and Full Name are required"_s);
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/migration/batches"_s), 0);
  delete s;
}

} // namespace
} // namespace kavrel
