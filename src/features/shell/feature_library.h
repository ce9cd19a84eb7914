#pragma once
// The feature areas are a library of their own: the sign-in screen paints without them, and
// they are loaded once, in the idle time after that first paint or, at the latest, when the
// first shell is built (a restored session builds it at once).
#include <QString>

class QWidget;

namespace kavrel {

// Names the library (e.g. "kavrel_features") and its entry; without a call nothing is loaded,
// as in programs that link the areas and register them themselves.
void useFeatureLibrary(const QString &library, const QString &entry);
// Loads the library and lays down its routes, once; false when it is missing or refuses to
// load (the reason goes to the log and the shell shows its own "not built" pages).
bool ensureFeatures();
// Starts the load once `window` has painted for the first time.
void loadFeaturesAfterFirstPaint(QWidget *window);
void resetFeatureLibraryForTest();

} // namespace kavrel
