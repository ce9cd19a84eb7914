#pragma once
// Factories exported by the heavy plug-in libraries (Qt Multimedia, Qt WebEngine). The registry
// holds light stand-ins that load a library with QPluginLoader on first use, so start-up never
// maps those frameworks.
#include "platform/plugins.h"

#include <QtPlugin>

namespace kavrel {

class MediaPluginFactory {
public:
  virtual ~MediaPluginFactory() = default;
  virtual std::unique_ptr<AudioPlayback> createAudio() = 0;
  virtual std::unique_ptr<BarcodeScanner> createScanner() = 0;
};

class WebPluginFactory {
public:
  virtual ~WebPluginFactory() = default;
  virtual std::unique_ptr<WebView> createWebView() = 0;
};

} // namespace kavrel

#define KAVREL_MEDIA_FACTORY_IID "app.kavrel.MediaPluginFactory/1"
#define KAVREL_WEB_FACTORY_IID "app.kavrel.WebPluginFactory/1"
Q_DECLARE_INTERFACE(kavrel::MediaPluginFactory, KAVREL_MEDIA_FACTORY_IID)
Q_DECLARE_INTERFACE(kavrel::WebPluginFactory, KAVREL_WEB_FACTORY_IID)
