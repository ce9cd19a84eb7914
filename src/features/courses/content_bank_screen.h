#pragma once
// The one screen over the shared syllabus bank, in the fixed mode of the route that opens it:
// the platform's content library, the principal's syllabus bank, or the staff's syllabus and notes.
#include "features/courses/content_bank_kit.h"

#include <QWidget>

namespace kavrel {
class LoadingScreen;
}

namespace kavrel::courses {

class ContentBankScreen : public QWidget {
  Q_OBJECT
public:
  explicit ContentBankScreen(ContentBankMode mode, QWidget *parent = nullptr);
  ContentBankMode mode() const { return mode_; }
  LoadingScreen *body() const { return body_; }

private:
  ContentBankMode mode_;
  LoadingScreen *body_;
};

} // namespace kavrel::courses
