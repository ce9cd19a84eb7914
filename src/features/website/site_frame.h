#pragma once
// One web address shown inside the app, in a web session of its own (nothing of the signed-in
// user reaches it): it stays on the address's origin, can lay the page out as a desktop
// browser would and draw it scaled down, can let taps through to what is around it, reports
// the preview page that loaded and draws a thin loading line; a page that cannot be had shows
// the app's failure sentence with its retry.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace kavrel {
class WebPage;
class WebPageBody;
}

namespace kavrel::website {

struct SiteFrameArgs {
  QString address;
  bool desktop = false;
  bool interactive = true;
  std::function<void(QString path)> onPage = {};
};

class SiteFrame : public QWidget {
  Q_OBJECT
public:
  // The desktop layout's width.
  static constexpr int desktopWidth = 1280;

  explicit SiteFrame(SiteFrameArgs args, QWidget *parent = nullptr);
  ~SiteFrame() override;

  const QString &address() const { return args_.address; }
  bool loading() const { return loading_; }
  bool desktop() const { return args_.desktop; }
  WebPage *page() const { return page_.get(); }
  // The page could not be had: the app's failure sentence with its retry shows in its place.
  bool failed() const;
  // The width the page is laid out at.
  int layoutWidth() const;
  double scale() const;

Q_SIGNALS:
  // Only when not interactive: a tap on the frame.
  void tapped();

protected:
  void resizeEvent(QResizeEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void setLoading(bool on);
  void place();

  SiteFrameArgs args_;
  std::optional<QString> origin_;
  std::unique_ptr<WebPage> page_;
  WebPageBody *body_ = nullptr;
  QWidget *cover_ = nullptr;
  QWidget *line_ = nullptr;
  QString shown_;
  bool loading_ = true;
};

} // namespace kavrel::website
