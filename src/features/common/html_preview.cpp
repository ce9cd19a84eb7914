#include "features/common/html_preview.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Follows no link and loads no file or network resource the document names.
class ClosedBrowser : public QTextBrowser {
public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl &url) override {
    if (url.scheme() == u"data"_s) return QTextBrowser::loadResource(type, url);
    return {};
  }
};

} // namespace

HtmlPreview::HtmlPreview(const QString &html, QWidget *parent) : QWidget(parent) {
  setObjectName(u"htmlPreview"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  view_ = new ClosedBrowser(this);
  view_->setOpenLinks(false);
  view_->setOpenExternalLinks(false);
  view_->setAccessibleName(u"Document preview"_s);
  view_->setStyleSheet(u"QTextBrowser { background: #FFFFFF; color: #0B1220; border: none; }"_s);
  col->addWidget(view_);
  setHtml(html);
}

void HtmlPreview::setHtml(const QString &html) {
  if (html == html_ && !html.isEmpty()) return;
  html_ = html;
  view_->setHtml(html);
}

} // namespace kavrel
