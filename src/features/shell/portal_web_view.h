#pragma once
// One page of the school's web portal inside the app, with the app's session handed to it
// through local storage; only trusted portal origins are seeded or navigated to.
#include "features/shell/back_handler.h"

#include <QMap>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QProgressBar;

namespace kavrel {

using namespace Qt::StringLiterals;

class WebPageBody;
class WebPage;

struct PortalWebViewArgs {
  QString path;
  std::optional<QString> url; // a whole address in place of portal + path
  QString title;
  std::optional<QString> token;
  QString role;
  QMap<QString, QString> session; // Session::portalSession()
};

class PortalWebView : public QWidget, public BackHandler {
  Q_OBJECT
public:
  explicit PortalWebView(PortalWebViewArgs args, QWidget *parent = nullptr);
  ~PortalWebView() override;

  QString base() const;
  QString pageUrl() const;
  QString prefix() const;
  bool loading() const { return loading_; }
  // The page could not be had: the app's failure sentence with its retry stands in the web
  // view's place until a page loads.
  bool failed() const;
  WebPage *page() const { return page_.get(); }

  // Back inside the portal's history, else closes the page.
  void back();
  bool handleBack() override;
  void reload();

  // Portal addresses primed during this run (shared by every view).
  static const QSet<QString> &primed();
  static void forgetPrimed();
  // The pause between loading the portal's root and seeding it.
  static void setPrimeDelay(int ms);

private:
  QCoro::Task<void> boot();
  void seed(const std::optional<QString> &url);
  void pageStarted(const QUrl &url);
  void pageFinished();
  void loadAgain();
  void setLoading(bool on);
  void closePage();

  PortalWebViewArgs args_;
  std::unique_ptr<WebPage> page_;
  QProgressBar *progress_ = nullptr;
  WebPageBody *body_ = nullptr;
  bool loading_ = true;
  QList<QUrl> history_;
  bool goingBack_ = false;
  QUrl current_;
};

} // namespace kavrel
