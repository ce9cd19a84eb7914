#pragma once
// The shell's plain pages: a titled page around a body, the notice of a tab the app has no
// screen for, and the page of a module that only the web portal has.
#include "core/registry/module_entry.h"

#include <QWidget>

namespace kavrel {

// The shared app bar (back arrow, AI) titled `title` over `body`.
QWidget *titledPage(const QString &title, QWidget *body);
// `body` in a frameless scroll area.
QWidget *scrolled(QWidget *body);
// A tab's page when the app has no screen for its href.
QWidget *tabNotBuilt(const QString &label, const QString &href);
// A module's page when the app has no screen for it.
QWidget *notInAppYet(const ModuleEntry &entry);

} // namespace kavrel
