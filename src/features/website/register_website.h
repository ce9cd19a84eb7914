#pragma once
// The principal's website builder screens.
#include <QString>

class QWidget;

namespace kavrel::website {

void registerWebsiteScreens();

// A fresh screen of the website builder for its module address, or null for another address.
QWidget *websiteScreenFor(const QString &href);
// The full-size preview of `address` with the note and no action.
QWidget *previewScreen(const QString &title, const QString &address, const QString &note);

} // namespace kavrel::website
