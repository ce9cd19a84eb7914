#pragma once
// File picker and open/save panels on QFileDialog, opened with open() and awaited.
#include "platform/plugins.h"

namespace kavrel {

class QtFilePicker : public FilePicker {
public:
  QCoro::Task<std::optional<PickedFile>> pickFile(PickType type, QStringList allowedExtensions, qint64 maxBytes) override;
  QCoro::Task<std::vector<PickedFile>> pickFiles(QStringList allowedExtensions, qint64 maxBytes) override;
};

class QtOpenSavePanels : public OpenSavePanels {
public:
  QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override;
};

// The name filter of a dialog: nothing for any file, the usual image types, or the given
// extensions (with or without a leading "."), in both cases.
QStringList pickFilters(PickType type, const QStringList &allowedExtensions);

// True when `name` ends in one of `allowedExtensions` (any case); every name when the list is empty.
bool hasAllowedExtension(const QString &name, const QStringList &allowedExtensions);

} // namespace kavrel
