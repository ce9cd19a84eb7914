/*
 * Shows a material's bytes in a dialog, either as a zoomable picture or as read-only UTF-8 text.
 * Both coroutines build their widgets inside a dialog sized to the caller's window, wait on it,
 * then schedule its deletion. Bytes that don't decode as a picture give a message in place of the
 * view.
 */
#include "features/materials/material_preview.h"

#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kavrel::materials {

namespace {

// Fits the picture when shown and on resize until the user zooms; the wheel (or + and -)
// zooms, dragging pans.
class ZoomView : public QGraphicsView {
public:
  explicit ZoomView(const QPixmap &picture, QWidget *parent) : QGraphicsView(parent) {
    setObjectName(u"imagePreview"_s);
    // setScene doesn't take ownership, so the scene is parented to the view to be freed with it.
    setScene(new QGraphicsScene(this));
    item_ = scene()->addPixmap(picture);
    item_->setTransformationMode(Qt::SmoothTransformation);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
  }
  // Clearing fitted_ stops later resizes from undoing the user's zoom. Factors multiply: two wheel
  // steps up give 1.15 * 1.15 = 1.3225.
  void zoomBy(double factor) {
    fitted_ = false;
    scale(factor, factor);
  }

protected:
  void resizeEvent(QResizeEvent *e) override {
    QGraphicsView::resizeEvent(e);
    if (fitted_) fitInView(item_, Qt::KeepAspectRatio);
  }
  void showEvent(QShowEvent *e) override {
    QGraphicsView::showEvent(e);
    // Fits again here because the viewport may not have its final size until the view is shown.
    if (fitted_) fitInView(item_, Qt::KeepAspectRatio);
  }
  void wheelEvent(QWheelEvent *e) override { zoomBy(e->angleDelta().y() > 0 ? 1.15 : 1 / 1.15); }
  void keyPressEvent(QKeyEvent *e) override {
    // Equal is accepted too, since on many keyboards it is the plus key without Shift. 1.25 and
    // 0.8 are reciprocals, so one press of each restores the scale.
    if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal) zoomBy(1.25);
    else if (e->key() == Qt::Key_Minus) zoomBy(0.8);
    else QGraphicsView::keyPressEvent(e);
  }

private:
  QGraphicsPixmapItem *item_;
  bool fitted_ = true;
};

// The size stays within the caller's window: an 800 by 600 window gives 760 by 552. Without a
// context the dialog has no parent and keeps Qt's default size.
QDialog *previewDialog(QWidget *context, const QString &name) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setWindowTitle(name);
  if (QWidget *w = context ? context->window() : nullptr)
    dialog->resize(std::min(760, w->width() - 24), std::min(620, w->height() - 48));
  return dialog;
}

} // namespace

// name and bytes are taken by value so that the coroutine frame owns them across the wait.
QCoro::Task<void> showImagePreview(QWidget *context, QString name, QByteArray bytes) {
  QDialog *dialog = previewDialog(context, name);
  dialog->setObjectName(u"imagePreviewDialog"_s);
  auto *col = new QVBoxLayout(dialog);
  col->setContentsMargins(12, 10, 12, 12);
  auto *head = new QHBoxLayout;
  auto *title = plainLabel(QString(), dialog);
  title->setObjectName(u"previewName"_s);
  title->setFont(kvFont(14, 700));
  title->setToolTip(plainToolTip(name));
  // An explicit minimum replaces the one the label derives from its text, so a long name can't
  // hold the dialog wide.
  title->setMinimumWidth(40);
  // Leaves 80 pixels for the close button and margins, so a 760 wide dialog gives the name 680.
  // The cut is made once, from the width set in previewDialog.
  title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, std::max(80, dialog->width() - 80)));
  head->addWidget(title, 1);
  auto *close = new QToolButton(dialog);
  close->setObjectName(u"previewClose"_s);
  close->setAutoRaise(true);
  close->setIcon(kvIcon(KvIcon::close, Kv::ink, 20));
  close->setToolTip(u"Close"_s);
  close->setAccessibleName(u"Close"_s);
  QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
  head->addWidget(close);
  col->addLayout(head);
  QImage picture;
  picture.loadFromData(bytes);
  // A failed load leaves the image null, which covers empty and damaged data as well as formats Qt
  // has no reader for.
  if (picture.isNull()) {
    auto *none = plainLabel(u"This picture can't be shown. Download it to open it with another app."_s, dialog);
    none->setObjectName(u"previewUnreadable"_s);
    none->setWordWrap(true);
    none->setAlignment(Qt::AlignCenter);
    col->addWidget(none, 1);
  } else {
    auto *view = new ZoomView(QPixmap::fromImage(picture), dialog);
    view->setAccessibleName(name);
    col->addWidget(view, 1);
  }
  // The dialog can be destroyed during the wait, for example along with its parent window.
  // QPointer then turns null and the deletion is skipped.
  QPointer<QDialog> held(dialog);
  co_await openAndWait(dialog);
  if (held) held->deleteLater();
}

QCoro::Task<void> showTextPreview(QWidget *context, QString name, QByteArray bytes) {
  QDialog *dialog = previewDialog(context, name);
  dialog->setObjectName(u"textPreviewDialog"_s);
  auto *col = new QVBoxLayout(dialog);
  auto *title = plainLabel(name, dialog);
  title->setFont(kvFont(15, 700));
  title->setWordWrap(true);
  col->addWidget(title);
  auto *text = new QTextBrowser(dialog);
  text->setObjectName(u"textPreview"_s);
  text->setAccessibleName(name);
  text->setOpenLinks(false);
  text->setFont(kvFont(13));
  // malformed sequences become the replacement character; nothing is refused
  auto decode = QStringDecoder(QStringDecoder::Utf8);
  // Set as plain text, so any markup in the file is shown literally.
  text->setPlainText(decode(bytes));
  // Line height belongs to the text blocks, so it is merged over the whole document once the text
  // is in place; 145 means 1.45 times the normal height.
  QTextCursor all(text->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat spacing;
  spacing.setLineHeight(145, QTextBlockFormat::ProportionalHeight);
  all.mergeBlockFormat(spacing);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  col->addWidget(text, 1);
  auto *buttons = new QDialogButtonBox(dialog);
  auto *closeButton = buttons->addButton(u"Close"_s, QDialogButtonBox::RejectRole);
  closeButton->setObjectName(u"previewClose"_s);
  // The Close button has the reject role, so the box emits rejected when it is clicked.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  col->addWidget(buttons);
  QPointer<QDialog> held(dialog);
  co_await openAndWait(dialog);
  if (held) held->deleteLater();
}

} // namespace kavrel::materials
