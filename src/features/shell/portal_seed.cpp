#include "features/shell/portal_seed.h"

#include "core/values/json.h"
#include "core/session/session.h"
#include "features/shell/portal_web_view.h"
#include "platform/plugins.h"

#include <QCoreApplication>
#include <QSet>
#include <QUrl>
#include <memory>

namespace kavrel {

namespace {
QString literal(const QString &text) {
  // ASCII-only JSON string: the script carries the value exactly
  return QString::fromStdString(Json(text.toStdString()).dump(-1, ' ', true));
}

QSet<std::pair<QString, QString>> &seeded() {
  static QSet<std::pair<QString, QString>> s;
  return s;
}
} // namespace

QString portalSeedScript(const QString &prefix, const QMap<QString, QString> &session, const QString &token) {
  const QString tok = session.contains(u"token"_s) ? session.value(u"token"_s) : token;
  const QString user = session.contains(u"user"_s) ? session.value(u"user"_s) : u"{}"_s;
  const QString school = session.contains(u"school"_s) ? session.value(u"school"_s) : u"{}"_s;
  return u"try {\n  localStorage.setItem(%1, %2);\n  localStorage.setItem(%3, %4);\n"
         u"  localStorage.setItem(%5, %6);\n} catch (e) {}\n"_s.arg(literal(prefix + u".token"_s), literal(tok),
                                                                   literal(prefix + u".user"_s), literal(user),
                                                                   literal(prefix + u".school"_s), literal(school));
}

QString portalForgetScript(const QString &prefix) {
  return u"try {\n  localStorage.removeItem(%1);\n  localStorage.removeItem(%2);\n"
         u"  localStorage.removeItem(%3);\n} catch (e) {}\n"_s.arg(literal(prefix + u".token"_s),
                                                                   literal(prefix + u".user"_s),
                                                                   literal(prefix + u".school"_s));
}

void notePortalSeeded(const QString &portal, const QString &prefix) { seeded().insert({portal, prefix}); }

void forgetPortalSessions() {
  const QSet<std::pair<QString, QString>> items = std::exchange(seeded(), {});
  PortalWebView::forgetPrimed();
  WebView *web = Plugins::webView();
  if (!web) return;
  QMap<QString, QString> scripts; // portal -> one script for all its prefixes
  for (const auto &[portal, prefix] : items) scripts[portal] += portalForgetScript(prefix);
  for (auto it = scripts.cbegin(); it != scripts.cend(); ++it) {
    // a blank page of the portal's origin reaches that origin's storage
    std::shared_ptr<WebPage> page = web->create(nullptr);
    if (!page) continue;
    page->widget()->hide();
    const QString script = it.value();
    auto done = std::make_shared<bool>(false);
    QObject::connect(page.get(), &WebPage::loadFinished, page.get(), [page, script, done](bool) mutable {
      if (*done) return;
      *done = true;
      page->runJavaScript(script);
      // let the script run before the page goes
      QMetaObject::invokeMethod(QCoreApplication::instance(), [p = std::move(page)]() mutable { p.reset(); },
                                Qt::QueuedConnection);
    });
    page->setHtml(u"<!doctype html><html><body></body></html>"_s, QUrl(it.key() + u"/"_s));
  }
}

void watchPortalSignOut(Session &session) {
  static QSet<Session *> watched;
  if (watched.contains(&session)) return;
  watched.insert(&session);
  QObject::connect(&session, &Session::signedOut, &session, [] { forgetPortalSessions(); });
  QObject::connect(&session, &QObject::destroyed, [s = &session] { watched.remove(s); });
}

} // namespace kavrel
