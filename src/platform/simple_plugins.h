#pragma once
// The light kinds: URL launching through the desktop, and the services this platform lacks
// (external-account sign-in is registered unused; speech recognition reports not available).
#include "platform/plugins.h"

namespace kavrel {

class DesktopUrlLauncher : public UrlLauncher {
public:
  QCoro::Task<bool> open(QUrl url) override;
};

class UnusedExternalSignIn : public ExternalSignIn {
public:
  bool available() const override { return false; }
};

class NoSpeechRecognition : public SpeechRecognition {
public:
  bool available() const override { return false; }
  QCoro::Task<std::optional<QString>> listen(QString locale) override;
};

} // namespace kavrel
