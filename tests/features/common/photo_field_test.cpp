/*
 * Drives the photo and logo fields through a fake file picker and records what their change
 * callbacks report. Each test queues a file in nextFiles, runs upload() to its end with test::run,
 * then looks at the recorded values and the last snack. An upload with the queue empty counts as a
 * cancelled pick. The last test builds LogoImage directly to check how it classifies its source.
 */
#include "features/common/photo_field.h"
#include "features/common/snack.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

// named, so the fixture is found before the client's own Fields
namespace photo_fields {
namespace {

// Gives real PNG bytes, because a photo is decoded after picking and made-up bytes would be
// refused.
QByteArray png(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

using Fields = test::WithFakePlugins;

} // namespace

TEST_F(Fields, PhotoFieldReportsTheSquareJpeg) {
  QStringList values;
  // The list is declared before the field because the callback holds a reference to it and must
  // not outlive it.
  PhotoField field(u"Photo"_s, QString(), [&](QString v) { values << v; });
  EXPECT_EQ(field.uploadButton()->text(), u"Upload photo"_s);
  // Without a photo there is no remove button at all, so callers must expect null here.
  EXPECT_EQ(field.removeButton(), nullptr);
  fakes.filePicker->nextFiles.push_back(PickedFile{u"me.png"_s, png(640, 480)});
  test::run(field.upload());
  // Stops the test here if nothing was reported, since values[0] below would be out of range.
  ASSERT_EQ(values.size(), 1);
  EXPECT_TRUE(values[0].startsWith(u"data:image/jpeg;base64,"_s));
  EXPECT_EQ(fakes.filePicker->asked.back().first, PickType::images);
}

TEST_F(Fields, PhotoFieldRefusalIsASnackAndChangesNothing) {
  QStringList values;
  PhotoField field(u"Photo"_s, QString(), [&](QString v) { values << v; });
  fakes.filePicker->nextFiles.push_back(PickedFile{u"notes.txt"_s, "hello"});
  test::run(field.upload());
  EXPECT_TRUE(values.isEmpty());
  EXPECT_EQ(lastSnack(), u"That file is not an image we can read."_s);
  // Emptied first, so that the check after the cancelled pick cannot see the previous refusal.
  clearLastSnack();
  test::run(field.upload()); // cancelled: nothing at all
  EXPECT_TRUE(values.isEmpty());
  EXPECT_TRUE(lastSnack().isEmpty());
  // a picture past the limit is measured by the picker and never read
  fakes.filePicker->nextFiles.push_back(PickedFile{u"huge.png"_s, QByteArray(3 * 1048576, 'a')});
  test::run(field.upload());
  EXPECT_TRUE(values.isEmpty());
  // The field hands its limit of 2 MB, 2 * 1024 * 1024 bytes, to the picker.
  EXPECT_EQ(fakes.filePicker->lastLimit, 2097152);
  EXPECT_EQ(lastSnack(), u"That image is 3.0 MB — the limit is 2 MB."_s);
}

TEST_F(Fields, PhotoWebAddressCountsAsNoPhotoAndRemoveClears) {
  PhotoField web(u"Photo"_s, u"https://x.example/p.jpg"_s, {});
  EXPECT_FALSE(web.hasPhoto());
  QStringList values;
  PhotoField field(u"Photo"_s, u"data:image/jpeg;base64,AAAA"_s, [&](QString v) { values << v; });
  EXPECT_EQ(field.uploadButton()->text(), u"Change photo"_s);
  field.removeButton()->click();
  // Removing reports one empty string, which differs from no report at all.
  EXPECT_EQ(values, QStringList{QString()});
}

TEST_F(Fields, LogoFieldPicksWithinTheLimit) {
  // The logo callback gets the value and the file name together, so each change is kept as a pair.
  std::vector<std::pair<QString, QString>> changes;
  LogoField field(u"School logo *"_s, QString(), QString(), [&](QString v, QString n) { changes.emplace_back(v, n); },
                  524288, true);
  EXPECT_EQ(field.uploadButton()->text(), u"Upload Logo"_s);
  // One byte past the limit given to the field: the change callback stays silent and the sentence
  // keeps the name as picked.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"Crest.PNG"_s, QByteArray(524289, 'x')});
  test::run(field.upload());
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(lastSnack(), u"Crest.PNG is 512 KB — the logo must be under 512 KB."_s);
  EXPECT_EQ(fakes.filePicker->asked.back().second,
            (QStringList{u"png"_s, u"jpg"_s, u"jpeg"_s, u"webp"_s, u"svg"_s, u"gif"_s}));

  // The upper-case ending still gives image/png, and the name is passed on with its case
  // unchanged.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"Crest.PNG"_s, png(8, 8)});
  test::run(field.upload());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changes[0].first.startsWith(u"data:image/png;base64,"_s));
  EXPECT_EQ(changes[0].second, u"Crest.PNG"_s);

  field.urlEdit()->setFocus();
  // Keys arrive one at a time, so the callback may run for unfinished addresses and only the last
  // pair is compared. The leading space is trimmed, and the name is empty because an address
  // replaces the picked file.
  QTest::keyClicks(field.urlEdit(), u" https://a.b/l.png"_s);
  EXPECT_EQ(changes.back(), (std::pair{u"https://a.b/l.png"_s, QString()}));
}

TEST_F(Fields, LogoFieldWithValue) {
  std::vector<std::pair<QString, QString>> changes;
  const QString url = u"data:image/png;base64,"_s + QString::fromLatin1(png(4, 4).toBase64());
  LogoField field(u"Logo"_s, url, u"crest.png"_s, [&](QString v, QString n) { changes.emplace_back(v, n); }, 1000, true);
  EXPECT_EQ(field.uploadButton()->text(), u"Change Logo"_s);
  EXPECT_TRUE(field.urlEdit()->text().isEmpty()); // a data URL is not shown as an address
  EXPECT_EQ(field.image()->shows(), LogoImage::Shows::picture);
  field.removeButton()->click();
  // Removing clears the name along with the value, so no file name is left without a picture.
  EXPECT_EQ(changes.back(), (std::pair{QString(), QString()}));
  LogoField web(u"Logo"_s, u"https://a.b/l.png"_s, {}, {}, 1000, true);
  EXPECT_EQ(web.urlEdit()->text(), u"https://a.b/l.png"_s);
}

// An SVG is told by its type and shown as an icon. Text that is not base64 counts as no logo, the
// same as an empty value. "aGVsbG8=" decodes well, but to the word hello, which is no picture, so
// it gets the broken icon.
TEST_F(Fields, LogoImageSources) {
  EXPECT_EQ(LogoImage(u"data:image/svg+xml;base64,PHN2Zz4="_s, 56).shows(), LogoImage::Shows::svgIcon);
  EXPECT_EQ(LogoImage(u"data:image/png;base64,%%%"_s, 56).shows(), LogoImage::Shows::fallback);
  EXPECT_EQ(LogoImage(u"data:image/png;base64,aGVsbG8="_s, 56).shows(), LogoImage::Shows::brokenIcon);
  EXPECT_EQ(LogoImage(QString(), 56).shows(), LogoImage::Shows::fallback);
}

} // namespace photo_fields
