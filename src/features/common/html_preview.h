#pragma once
// A server's HTML document shown on a white page: no scripts, no navigation, and nothing
// fetched from outside the document (only "data:" images inside it).
#include <QWidget>

class QTextBrowser;

namespace kavrel {

class HtmlPreview : public QWidget {
  Q_OBJECT
public:
  explicit HtmlPreview(const QString &html, QWidget *parent = nullptr);
  // Loads again only for a different text.
  void setHtml(const QString &html);
  const QString &html() const { return html_; }
  QTextBrowser *browser() const { return view_; }

private:
  QString html_;
  QTextBrowser *view_;
};

} // namespace kavrel
