/*
 * Opens addresses through the desktop's handler and answers each listen request at once with
 * nothing heard.
 */
#include "platform/simple_plugins.h"

#include <QDesktopServices>

namespace kavrel {

QCoro::Task<bool> DesktopUrlLauncher::open(QUrl url) { co_return QDesktopServices::openUrl(url); }

QCoro::Task<std::optional<QString>> NoSpeechRecognition::listen(QString locale) {
  Q_UNUSED(locale);
  co_return std::nullopt;
}

} // namespace kavrel
