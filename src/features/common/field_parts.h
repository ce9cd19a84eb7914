#pragma once
// Pieces the picture, document and rows fields share.
#include "features/common/kv_icons.h"
#include "platform/plugins.h"

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kavrel {

// The owner's column: the starred caption, then what the field adds; 12 points below.
QVBoxLayout *fieldColumn(QWidget *owner, const QString &label);
// An outlined button with a blue icon.
QPushButton *outlinedButton(KvIcon icon, const QString &text, QWidget *parent);
// A flat button in the brand colour, with an optional icon.
QPushButton *textButton(const QString &text, QWidget *parent, std::optional<KvIcon> icon = std::nullopt);
// The red "Remove" text button.
QPushButton *removeTextButton(QWidget *parent);
// An icon-only button with a tooltip, heard by the tooltip.
QToolButton *iconButton(KvIcon icon, Argb color, const QString &tooltip, QWidget *parent);

// Picks a file; a failing picker is told in a snack bar of `context` and reads as a cancel, as
// does a context that went away meanwhile. A file over `maxBytes` is never read: `tooLarge`'s
// sentence for it is told instead, and it too reads as a cancel.
QCoro::Task<std::optional<PickedFile>> pickFileOrTell(QWidget *context, PickType type, qint64 maxBytes,
                                                      std::function<QString(const PickedFile &)> tooLarge,
                                                      QStringList allowedExtensions = {});
// "“name” is 12.5 MB — the limit is 5 MB.": the sentence of a picked file over a limit in whole MB.
QString fileOverLimit(const PickedFile &file, qint64 maxBytes);

} // namespace kavrel
