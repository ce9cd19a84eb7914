#pragma once
// The snack bar of the print helpers. Kept behind this one name until the shared one lands.
#include <QString>

class QWidget;

namespace kavrel {

inline const char *const printSnackName = "printSnack";

// A short message at the bottom of `host`'s window; it goes away by itself.
void printSnack(QWidget *host, const QString &text);

} // namespace kavrel
