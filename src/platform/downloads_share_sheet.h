#pragma once
// The share sheet of this platform: the file is saved into the Downloads folder under a name
// that is cleaned and never overwrites another file ("report (2).pdf" …), then revealed.
#include "platform/plugins.h"

namespace kavrel {

class DownloadsShareSheet : public ShareSheet {
public:
  using Reveal = std::function<void(const QString &path)>;
  // An empty folder means the system's Downloads folder; the default reveal opens the folder
  // in the file manager.
  explicit DownloadsShareSheet(QString folder = {}, Reveal reveal = {});
  QCoro::Task<QString> share(QString fileName, QByteArray bytes, QString mimeType) override;

  QString lastSavedPath() const { return lastSaved_; }

private:
  QString folder_;
  Reveal reveal_;
  QString lastSaved_;
};

// The system's Downloads folder (~/Downloads where the system names the home folder itself).
QString downloadsFolder();
// Saves `bytes` in `folder` as the cleaned `fileName`, or as "name (2).ext", "name (3).ext" …
// when that is taken; returns the path. Throws SaveError with a sentence.
QString saveWithoutOverwriting(const QString &folder, const QString &fileName, const QByteArray &bytes);

} // namespace kavrel
