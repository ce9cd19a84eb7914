// The files the atlas's picker hands over: a real file of the kind the filter asks, first kind
// first, within the picker's limit, and nothing where no fixture is of a kind it asks.
#include "trials.h"

#include "core/files/xlsx.h"

#include <QImage>
#include <gtest/gtest.h>

namespace kavrel::atlas {
namespace {

using namespace Qt::StringLiterals;

std::optional<PickedFile> picked(PickType type, const QStringList &extensions, qint64 most = -1) {
  FixtureFilePicker picker;
  auto task = picker.pickFile(type, extensions, most);
  std::optional<std::optional<PickedFile>> out;
  [](decltype(task) t, std::optional<std::optional<PickedFile>> *into) -> QCoro::Task<void> {
    *into = co_await std::move(t);
  }(std::move(task), &out);
  EXPECT_TRUE(out.has_value()); // the picker never waits
  return out.value_or(std::nullopt);
}

TEST(FixtureFile, IsARealFileOfTheFirstKindItCanMake) {
  const std::optional<PickedFile> logo = picked(PickType::images, {});
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->name, u"atlas-fixture.png"_s);
  EXPECT_FALSE(QImage::fromData(logo->bytes, "PNG").isNull());

  // a kind no fixture is (a Word file) gives way to the next the filter names
  const std::optional<PickedFile> letter = picked(PickType::custom, {u"docx"_s, u".PDF"_s, u"png"_s});
  ASSERT_TRUE(letter);
  EXPECT_EQ(letter->name, u"atlas-fixture.pdf"_s);
  EXPECT_TRUE(letter->bytes.startsWith("%PDF"));

  const std::optional<PickedFile> sheet = picked(PickType::custom, {u"xlsx"_s, u"csv"_s});
  ASSERT_TRUE(sheet);
  EXPECT_EQ(parseXlsx(sheet->bytes).value(1).value(0), u"Atlas"_s);

  EXPECT_FALSE(picked(PickType::custom, {u"mp4"_s, u"docx"_s}));
}

TEST(FixtureFile, PastTheLimitComesBackUnread) {
  const std::optional<PickedFile> big = picked(PickType::images, {u"png"_s}, 10);
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->bytes.isEmpty());
  ASSERT_TRUE(big->skippedSize);
  EXPECT_GT(*big->skippedSize, 10);
}

} // namespace
} // namespace kavrel::atlas
