#pragma once
// A server's HTML document shown as it prints, in the platform's web view on a white page: its
// scripts never run and nothing navigates away from it. The web view is made once, when the
// preview is first shown; a different text later replaces the page in that same view.
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QUrl;

namespace kavrel {

class WebPage;

class HtmlPreview : public QWidget {
  Q_OBJECT
public:
  explicit HtmlPreview(const QString &html, QWidget *parent = nullptr);
  ~HtmlPreview() override;
  // Loads again only for a text that differs from the last one.
  void setHtml(const QString &html);
  const QString &html() const { return html_; }
  // Null until the preview is first shown, or when the platform has no web view.
  WebPage *page() const { return page_.get(); }
  // The document itself and "about:" pages may show; every other address is refused.
  static bool mayShow(const QUrl &url);

protected:
  void showEvent(QShowEvent *e) override;

private:
  void start();

  QString html_;
  bool started_ = false;
  std::unique_ptr<WebPage> page_;
  QPointer<QLabel> none_;
};

} // namespace kavrel
