/*
 * Runs a modal camera page that ends with the first code seen or with none. The constructor starts
 * a scanner session inside body_; its signals lead to onCode(), which stores the text and accepts
 * the dialog, or to onFailure(), which puts a sentence in place of the picture and leaves the page
 * open. scanBarcode() wraps this for callers: it opens the page, waits, reads the result and
 * disposes of the page.
 */
#include "features/common/scan_page.h"

#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "platform/dialog_wait.h"
#include "features/common/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace kavrel {

namespace {

constexpr int kBarHeight = 56;
constexpr QSize kFrame(260, 160);

// The guide frame and hint over the camera picture; clicks pass through.
class ScanOverlay : public QWidget {
public:
  explicit ScanOverlay(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF frame(QPointF(0, 0), QSizeF(kFrame));
    frame.moveCenter(QRectF(rect()).center());
    p.setPen(QPen(kvColor(Kv::accent), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 14, 14);
    p.setFont(kvFont(14));
    p.setPen(QColor(255, 255, 255, 0xB3));
    // The hint is a 24 pixel line ending 40 pixels above the bottom edge: at a height of 600 it
    // runs from 536 to 560.
    p.drawText(QRectF(0, height() - 40 - 24, width(), 24), Qt::AlignCenter, u"Hold the code inside the frame"_s);
  }
};

QToolButton *barButton(KvIcon icon, const QString &tip, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setIcon(kvIcon(icon, Kv::white, 24));
  b->setIconSize({24, 24});
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  b->setFixedSize(44, 44);
  b->setStyleSheet(u"QToolButton { background: transparent; border: none; }"_s);
  return b;
}

} // namespace

ScanPage::ScanPage(const QString &title, QWidget *parent) : QDialog(parent) {
  setObjectName(u"scanPage"_s);
  setWindowTitle(title);
  setModal(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  if (parent) resize(parent->window()->size());

  bar_ = new QWidget(this);
  auto *row = new QHBoxLayout(bar_);
  row->setContentsMargins(4, 0, 4, 0);
  backButton_ = barButton(KvIcon::back, u"Back"_s, bar_);
  backButton_->setObjectName(u"scanBack"_s);
  connect(backButton_, &QToolButton::clicked, this, &QDialog::reject);
  auto *heading = plainLabel(title, bar_);
  heading->setObjectName(u"scanTitle"_s);
  heading->setFont(kvFont(Kv::appBarTitleSize, 700));
  setTextColor(heading, Kv::white);
  torchButton_ = barButton(KvIcon::torch, u"Torch"_s, bar_);
  torchButton_->setObjectName(u"scanTorch"_s);
  row->addWidget(backButton_);
  row->addWidget(heading, 1);
  row->addWidget(torchButton_);

  body_ = new QWidget(this);
  message_ = plainLabel({}, body_);
  message_->setObjectName(u"scanProblem"_s);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setMargin(24);
  setTextColor(message_, Kv::white);
  message_->hide();

  if (BarcodeScanner *scanner = Plugins::scanner()) {
    // The session may be null even when a scanner exists, so both cases end in the same failure
    // sentence below.
    session_ = scanner->start(body_);
    if (session_) {
      view_ = session_->viewfinder();
      connect(session_.get(), &ScannerSession::codeFound, this, &ScanPage::onCode);
      connect(session_.get(), &ScannerSession::failed, this, &ScanPage::onFailure);
    }
  }
  overlay_ = new ScanOverlay(body_);
  connect(torchButton_, &QToolButton::clicked, this, [this] {
    if (!session_) return;
    torch_ = !torch_;
    session_->setTorch(torch_);
  });
  // Comes after the overlay and the message have been made, because onFailure() calls
  // layoutBody(), which uses both.
  if (!session_) onFailure(kCameraCannotStart);
  layoutBody();
}

ScanPage::~ScanPage() {
  if (session_) session_->stop();
}

// Asks isHidden() rather than isVisible(), so that a sentence set before the page is on screen is
// already reported.
QString ScanPage::problem() const { return message_->isHidden() ? QString() : message_->text(); }

void ScanPage::onCode(const QString &code) {
  // Several detections can arrive before the page has gone: only the first one counts.
  if (done_ || code.isEmpty()) return;
  done_ = true;
  result_ = code;
  if (session_) session_->stop();
  accept();
}

// A blank sentence is replaced by the general one, so the user does not face an empty black page.
// The torch and back buttons stay in place.
void ScanPage::onFailure(const QString &sentence) {
  if (view_) view_->hide();
  message_->setText(sentence.trimmed().isEmpty() ? kCameraCannotStart : sentence);
  message_->show();
  layoutBody();
}

void ScanPage::resizeEvent(QResizeEvent *) { layoutBody(); }

void ScanPage::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
}

void ScanPage::layoutBody() {
  bar_->setGeometry(0, 0, width(), kBarHeight);
  // The body takes what the bar leaves: 584 of a height of 640, and 0 rather than a negative
  // height when the page is lower than the bar.
  body_->setGeometry(0, kBarHeight, width(), std::max(0, height() - kBarHeight));
  const QRect inner = body_->rect();
  if (view_) view_->setGeometry(inner);
  message_->setGeometry(inner);
  overlay_->setGeometry(inner);
  // The order of the two calls matters: the guide frame has to lie above the picture, and the
  // failure sentence above the frame.
  overlay_->raise();
  message_->raise();
}

// The page is a child of the context's window and may be destroyed with it during the wait; the
// QPointer is then null and the outcome is nothing, as when the user goes back. Otherwise the page
// outlives its closing, so the result can be read before deleteLater().
QCoro::Task<std::optional<QString>> scanBarcode(QWidget *context, QString title) {
  QPointer<ScanPage> page = new ScanPage(title, context ? context->window() : nullptr);
  co_await openAndWait(page);
  std::optional<QString> out;
  if (page) {
    out = page->result();
    page->deleteLater();
  }
  co_return out;
}

} // namespace kavrel
