#pragma once
// Pieces the picture, document and rows fields share.
#include "features/common/kv_icons.h"
#include "platform/plugins.h"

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
// does a context that went away meanwhile.
QCoro::Task<std::optional<PickedFile>> pickFileOrTell(QWidget *context, PickType type,
                                                      QStringList allowedExtensions = {});

} // namespace kavrel
