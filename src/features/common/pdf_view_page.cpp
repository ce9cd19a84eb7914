/*
 * Holds the PDF bytes, draws their pages as pictures in a scrolling column, and hands the same
 * bytes to printing or saving. The constructor builds only the bar and the empty column; the first
 * resize event starts the drawing, because the pictures are scaled to the page's width. Until then
 * pageCount() is 0. Printing and saving run as coroutines with their own copies of the bytes and
 * name, so they can finish after the page is gone.
 */
#include "features/common/pdf_view_page.h"

#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "platform/plugins.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {

// Pages are rasterised once at a resolution that stays sharp up to this width.
constexpr double viewDpi = 110.0;

// `page` is checked again after the wait, as the user may leave while the job runs; the job goes
// on, and only the message is skipped.
QCoro::Task<void> printIt(QPointer<QWidget> page, QByteArray pdf, QString name) {
  Printing *printing = Plugins::printing();
  if (!printing) {
    if (page) showSnack(page, u"Printing is not available on this device."_s);
    co_return;
  }
  try {
    co_await printing->printPdf(pdf, name);
    // An empty path means there is no saved file to tell about, so nothing is shown.
    if (const QString file = printing->printedToFile(); page && !file.isEmpty()) tellSaved(page, savedAt(file));
  } catch (const std::exception &e) {
    if (page) showSnack(page, QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> downloadIt(QPointer<QWidget> page, QByteArray pdf, QString name) {
  try {
    const SavedFile saved = co_await saveFile(name, pdf, u"application/pdf"_s);
    if (page) tellSaved(page, saved);
  } catch (const std::exception &e) {
    if (page) showSnack(page, QString::fromUtf8(e.what()));
  }
}

} // namespace

PdfViewPage::PdfViewPage(QString fileName, QByteArray pdf, QWidget *parent)
    : QWidget(parent), name_(std::move(fileName)), pdf_(std::move(pdf)) {
  setObjectName(u"pdfViewPage"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  QPointer<QWidget> self(this);
  auto *print = kvBarButton(KvIcon::document, u"pdfPrint"_s, u"Print"_s, this);
  connect(print, &QToolButton::clicked, this, [self, this] {
    if (self) printIt(self, pdf_, name_);
  });
  auto *save = kvBarButton(KvIcon::upload, u"pdfDownload"_s, u"Download"_s, this);
  // Replaces the upload icon that kvBarButton was given.
  save->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::ink)));
  connect(save, &QToolButton::clicked, this, [self, this] {
    if (self) downloadIt(self, pdf_, name_);
  });
  outer->addWidget(new KvAppBar({.title = name_, .actions = {print, save}}, this));
  auto *scroll = new QScrollArea(this);
  scroll->setObjectName(u"pdfPages"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *body = new QWidget;
  column_ = new QVBoxLayout(body);
  column_->setContentsMargins(12, 12, 12, 24);
  column_->setSpacing(12);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
}

void PdfViewPage::resizeEvent(QResizeEvent *e) {
  // The width is compared with that of the last drawing, not of the last event, so a slow drag
  // adds up: drawn at 800, the pages stay as they are up to 848 and are redrawn at 849.
  QWidget::resizeEvent(e);
  // redrawn only when the width changed enough to blur or waste the pictures
  if (drawnWidth_ == 0 || std::abs(width() - drawnWidth_) > 48) drawPages();
}

void PdfViewPage::drawPages() {
  // Set before the work, so an unreadable PDF isn't tried again on every small resize.
  drawnWidth_ = width();
  // Taking an item out of the layout passes its ownership here, and its widget must be deleted
  // separately. For a stretch the widget is null, which delete accepts.
  while (QLayoutItem *item = column_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  Printing *printing = Plugins::printing();
  std::vector<QImage> pages;
  if (printing) pages = printing->rasterize(pdf_, viewDpi);
  pages_ = int(pages.size());
  QWidget *host = column_->parentWidget();
  if (pages.empty()) {
    auto *none = plainLabel(u"This PDF can't be shown here. Download it to open it with another app."_s, host);
    none->setObjectName(u"pdfUnreadable"_s);
    none->setWordWrap(true);
    none->setAlignment(Qt::AlignCenter);
    column_->addWidget(none);
    column_->addStretch(1);
    return;
  }
  // 24 is the column's left and right margins. A page 800 wide leaves 760 for a picture; a very
  // narrow one still gets 120.
  const int room = std::max(120, width() - 24 - 16);
  for (size_t i = 0; i < pages.size(); ++i) {
    const QImage &img = pages[i];
    // Pictures are only ever shrunk: one 935 pixels wide is cut to 760 in that room, but stays 935
    // in a room of 1160.
    const int w = std::min(room, img.width());
    auto *pic = new QLabel(host);
    pic->setPixmap(QPixmap::fromImage(img.scaledToWidth(w, Qt::SmoothTransformation)));
    pic->setAlignment(Qt::AlignHCenter);
    pic->setAccessibleName(u"Page %1 of %2"_s.arg(i + 1).arg(pages.size()));
    column_->addWidget(pic);
  }
  column_->addStretch(1);
}

} // namespace kavrel
