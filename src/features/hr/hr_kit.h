#pragma once
// What the HR screens share beyond the common controls: their action buttons.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kavrel::hr {

// A button with an icon of the set; filled for the main action, else outlined.
QPushButton *hrButton(const QString &label, const QString &iconKey, const QString &name, bool filled);
// The status pill of a leave request: approved green, rejected red, anything else amber; the
// label when given, else the status with a capital.
QWidget *leavePill(const QString &status, const std::optional<QString> &label = std::nullopt);
// A red-text outlined button (Reject, Delete).
QPushButton *hrDangerButton(const QString &label, const QString &name);
// A leave request's "Reject" and "Approve" of equal width; `decide` gets "rejected" or "approved".
QHBoxLayout *leaveDecisionButtons(bool enabled, std::function<void(const QString &)> decide,
                                  const QString &approveLabel = QStringLiteral("Approve"));
// A reading-width scrolling page for a screen's rows; `rows` is set to the column they go into,
// under the widgets of `above` (a form, a search).
QWidget *listPage(QVBoxLayout *&rows, const QList<QWidget *> &above = {});

} // namespace kavrel::hr
