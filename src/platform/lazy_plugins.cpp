#include "platform/lazy_plugins.h"

#include "platform/heavy_plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QTimer>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcHeavy, "kavrel.plugins")

// Qt GUI's own setter of the global share context (exported, declared only in its private
// headers); Qt WebEngine reads the context back through QOpenGLContext::globalShareContext().
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

QStringList searchFolders() {
#ifdef KAVREL_HEAVY_PLUGIN_DIR
  return heavyPluginFolders(QCoreApplication::applicationDirPath(), QStringLiteral(KAVREL_BUILD_TREE),
                            QStringLiteral(KAVREL_HEAVY_PLUGIN_DIR));
#else
  return heavyPluginFolders(QCoreApplication::applicationDirPath(), {}, {});
#endif
}

// Shown in place of a camera picture or a page when the library could not be loaded.
QLabel *notice(QWidget *parent, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setMargin(24);
  return label;
}

class UnavailableScannerSession : public ScannerSession {
public:
  explicit UnavailableScannerSession(QWidget *parent)
      : view_(notice(parent, u"The camera could not start. Type the code instead."_s)) {
    // Queued so that the caller has connected before the sentence arrives.
    QTimer::singleShot(0, this,
                       [this] { Q_EMIT failed(u"The camera could not start. Type the code instead."_s); });
  }
  ~UnavailableScannerSession() override { delete view_.data(); }
  QWidget *viewfinder() override { return view_; }
  bool hasTorch() const override { return false; }
  void setTorch(bool) override {}
  void stop() override {}

private:
  QPointer<QLabel> view_;
};

class UnavailableWebPage : public WebPage {
public:
  explicit UnavailableWebPage(QWidget *parent) : view_(notice(parent, u"This page could not be shown."_s)) {}
  ~UnavailableWebPage() override { delete view_.data(); }
  QWidget *widget() override { return view_; }
  void load(const QUrl &) override { finishLater(); }
  void setHtml(const QString &, const QUrl &) override { finishLater(); }
  void runJavaScript(const QString &) override {}
  void setScriptsEnabled(bool) override {}
  void addChannel(const QString &, std::function<void(QString)>) override {}
  void setNavigationFilter(std::function<bool(const QUrl &)>) override {}
  void setStartScript(const QString &) override {}
  void setTrustedPages(std::function<bool(const QUrl &)>) override {}

private:
  void finishLater() {
    QTimer::singleShot(0, this, [this] {
      Q_EMIT loadFinished(false);
      Q_EMIT loadFailed(QUrl());
    });
  }
  QPointer<QLabel> view_;
};

// Whether OpenGL really works here: a context that is made and can be made current. Without a
// graphics driver (an X server with no GPU and no software renderer) Qt gives a context that
// never becomes current, and the engine's OpenGL road then crashes the whole client.
bool openGlWorks(QOpenGLContext &context) {
  if (!context.create()) return false;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
  context.doneCurrent();
  return true;
}

// Qt WebEngine draws through contexts shared with Qt GUI's global one. Qt builds that context
// when the attribute is set before the application, which maps the OpenGL driver at start
// for every run; built here, only a run that opens a web page pays for it. Where OpenGL does
// not work the engine takes its software road: Qt Quick's software renderer, which also turns
// the engine's GPU off.
void shareGlContexts() {
  // a context needs Qt GUI's application; without one there is no page to draw either
  if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return;
  auto *context = new QOpenGLContext;
  context->setFormat(QSurfaceFormat::defaultFormat());
  if (!openGlWorks(*context)) {
    qCWarning(lcHeavy) << "OpenGL does not work here; web pages are drawn in software";
    qputenv("QT_QUICK_BACKEND", "software");
  }
  // Qt WebEngine reads only this context, not Qt::AA_ShareOpenGLContexts, which Qt accepts only
  // before the application exists; it starts only once one is set, even one that never worked.
  qt_gl_set_global_share_context(context);
  qAddPostRoutine([] {
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete shared;
  });
}

template <typename Factory> Factory *factory(const QString &baseName) {
  QObject *object = loadHeavyPlugin(baseName);
  auto *f = qobject_cast<Factory *>(object);
  if (object && !f) qCWarning(lcHeavy) << "plug-in" << baseName << "has the wrong interface";
  return f;
}

} // namespace

QString findHeavyLibrary(const QString &baseName) {
  const QStringList names{u"lib"_s + baseName + u".so"_s, baseName + u".so"_s,
                          u"lib"_s + baseName + u".dylib"_s, baseName + u".dll"_s};
  for (const QString &dir : searchFolders())
    for (const QString &name : names) {
      const QFileInfo info(QDir(dir).filePath(name));
      if (info.isFile()) return info.absoluteFilePath();
    }
  return {};
}

QStringList heavyPluginFolders(const QString &appDir, const QString &buildTree, const QString &buildPlugins) {
  QStringList dirs{appDir + u"/plugins"_s, appDir + u"/../lib/kavrel-bot/plugins"_s, appDir + u"/../PlugIns"_s};
  if (buildPlugins.isEmpty() || buildTree.isEmpty()) return dirs;
  const QString tree = QFileInfo(buildTree).canonicalFilePath();
  const QString app = QFileInfo(appDir).canonicalFilePath();
  if (!tree.isEmpty() && !app.isEmpty() && (app == tree || app.startsWith(tree + u'/')))
    dirs << buildPlugins;
  return dirs;
}

QObject *loadHeavyPlugin(const QString &baseName) {
  static QHash<QString, QObject *> loaded;
  if (auto it = loaded.constFind(baseName); it != loaded.cend()) return *it;
  QObject *instance = nullptr;
  const QString path = findHeavyLibrary(baseName);
  if (path.isEmpty()) {
    qCWarning(lcHeavy) << "plug-in" << baseName << "not found in" << searchFolders();
  } else {
    // the web library's start-up code looks for the shared context as the library is mapped
    if (baseName == u"kavrel_web"_s) shareGlContexts();
    // The loader is never unloaded: the library's objects live for the run.
    auto *loader = new QPluginLoader(path, QCoreApplication::instance());
    instance = loader->instance();
    if (!instance) qCWarning(lcHeavy) << "plug-in" << baseName << "did not load:" << loader->errorString();
  }
  loaded.insert(baseName, instance);
  return instance;
}

std::unique_ptr<PdfPages> openPdfPages(const QByteArray &pdf) {
  auto *f = factory<PdfPluginFactory>(u"kavrel_pdf"_s);
  return f ? f->open(pdf) : nullptr;
}

AudioPlayback *LazyAudioPlayback::real() {
  if (!tried_) {
    tried_ = true;
    if (auto *f = factory<MediaPluginFactory>(u"kavrel_media"_s)) real_ = f->createAudio();
  }
  return real_.get();
}

QCoro::Task<void> LazyAudioPlayback::play(QByteArray bytes, QString mimeType) {
  AudioPlayback *audio = real();
  if (!audio) throw std::runtime_error("Audio playback is not available on this computer.");
  co_await audio->play(std::move(bytes), std::move(mimeType));
}

void LazyAudioPlayback::stop() {
  if (real_) real_->stop();
}

std::unique_ptr<ScannerSession> LazyBarcodeScanner::start(QWidget *parent) {
  if (!tried_) {
    tried_ = true;
    if (auto *f = factory<MediaPluginFactory>(u"kavrel_media"_s)) real_ = f->createScanner();
  }
  if (real_) return real_->start(parent);
  return std::make_unique<UnavailableScannerSession>(parent);
}

QCoro::Task<CameraPhoto> LazyPhotoCamera::takePhoto(QWidget *parent, int maxWidth, int quality) {
  if (!tried_) {
    tried_ = true;
    if (auto *f = factory<MediaPluginFactory>(u"kavrel_media"_s)) real_ = f->createPhotoCamera();
  }
  if (!real_) co_return CameraPhoto{{}, u"The camera could not start."_s};
  auto taking = real_->takePhoto(parent, maxWidth, quality);
  co_return co_await std::move(taking);
}

WebView *LazyWebView::real() {
  if (!tried_) {
    tried_ = true;
    if (auto *f = factory<WebPluginFactory>(u"kavrel_web"_s)) real_ = f->createWebView();
  }
  return real_.get();
}

std::unique_ptr<WebPage> LazyWebView::create(QWidget *parent) {
  if (WebView *web = real()) return web->create(parent);
  return std::make_unique<UnavailableWebPage>(parent);
}

std::unique_ptr<WebPage> LazyWebView::createApart(QWidget *parent) {
  if (WebView *web = real()) return web->createApart(parent);
  return std::make_unique<UnavailableWebPage>(parent);
}

std::unique_ptr<WebPage> LazyWebView::createSealed(QWidget *parent) {
  if (WebView *web = real()) return web->createSealed(parent);
  return std::make_unique<UnavailableWebPage>(parent);
}

void LazyWebView::endSession() {
  // nothing was ever kept when the engine never loaded
  if (real_) real_->endSession();
}

} // namespace kavrel
