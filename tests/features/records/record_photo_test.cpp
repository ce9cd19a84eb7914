// A record's photo opens from the row's `image`: a picture held in the row, or one at a web
// address the record picture rule allows (fetched; an address it refuses is never asked).
#include "core/api/kavrel_api.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/records/record_actions.h"
#include "support/shown_dialog.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace kavrel::records {
namespace {

using namespace Qt::StringLiterals;

QByteArray png() {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

struct RecordPhoto : ::testing::Test {
  test::ScopedWindow sw;
  KavrelApi api{sw.client};
  void SetUp() override {
    sw.signIn(1);
    sw.window.show();
    clearLastSnack();
  }
  // Opens the photo of `row`; true when the photo dialog showed a picture (it is closed again).
  bool opens(Json row) {
    auto task = runRecordCallback(&sw.window, api, u"viewRecordImage"_s, std::move(row));
    QDialog *dialog = nullptr;
    e2e::waitUntil([&] {
      for (QDialog *d : sw.window.findChildren<QDialog *>(u"recordImage"_s))
        if (d->isVisible()) dialog = d;
      return dialog || task.isReady();
    });
    const bool shown = dialog && !dialog->findChild<QLabel *>(u"recordPhoto"_s)->pixmap().isNull();
    if (dialog) dialog->accept();
    test::run(std::move(task));
    return shown;
  }
};

TEST_F(RecordPhoto, APictureInTheRowOrNoneOrAnAddressNotAllowed) {
  EXPECT_TRUE(opens(Json{{"title", "Sports day"}, {"image", "data:image/png;base64," + png().toBase64().toStdString()}}));
  EXPECT_FALSE(opens(Json{{"title", "Sports day"}, {"image", "  "}}));
  EXPECT_EQ(lastSnack(), u"This album has no photo yet."_s);
  // plain http away from the service is never fetched
  clearLastSnack();
  EXPECT_FALSE(opens(Json{{"title", "Sports day"}, {"image", "http://photos.example/a.png"}}));
  EXPECT_EQ(lastSnack(), u"Could not load this photo."_s);
}

} // namespace
} // namespace kavrel::records
