/*
 * Builds the web page at the first show event rather than in the constructor, so a preview that is
 * never shown costs no web view. Until then setHtml() only stores the text, and start() loads
 * whatever text is current. After that, setHtml() loads straight into the existing page.
 */
#include "features/common/html_preview.h"

#include "platform/plugins.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

HtmlPreview::HtmlPreview(const QString &html, QWidget *parent) : QWidget(parent), html_(html) {
  setObjectName(u"htmlPreview"_s);
  setAccessibleName(u"Document preview"_s);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
}

// page_ is destroyed after this body has run, so its connections are cut first and no signal it
// sends while closing reaches a half-destroyed preview.
HtmlPreview::~HtmlPreview() {
  if (page_) disconnect(page_.get(), nullptr, this, nullptr);
}

bool HtmlPreview::mayShow(const QUrl &url) {
  const QString address = url.toString();
  return address.startsWith(u"about:"_s) || address.startsWith(u"data:"_s);
}

void HtmlPreview::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (!started_) start();
}

void HtmlPreview::start() {
  // Set before the page is tried, so a later show does not add a second message label.
  started_ = true;
  WebView *web = Plugins::webView();
  // a session of its own that fetches nothing: nothing of the signed-in user reaches a
  // document's page, and the document cannot call out (a tracking image, a remote frame)
  page_ = web ? web->createSealed(this) : nullptr;
  if (!page_) {
    none_ = new QLabel(u"This document could not be shown."_s, this);
    none_->setObjectName(u"htmlPreviewNone"_s);
    none_->setAlignment(Qt::AlignCenter);
    none_->setWordWrap(true);
    layout()->addWidget(none_);
    return;
  }
  // Scripts and navigation are restricted before setHtml(), so the document never loads without
  // these limits.
  page_->setScriptsEnabled(false);
  page_->setNavigationFilter(&HtmlPreview::mayShow);
  QWidget *view = page_->widget();
  view->setAccessibleName(u"Document preview"_s);
  layout()->addWidget(view);
  page_->setHtml(html_, QUrl());
}

void HtmlPreview::setHtml(const QString &html) {
  if (html == html_) return;
  html_ = html;
  if (page_) page_->setHtml(html_, QUrl());
}

} // namespace kavrel
