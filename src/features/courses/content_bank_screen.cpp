/*
 * Builds the one body that a mode asks for and fills the screen with it; focus given to the screen
 * goes on to that body.
 */
#include "features/courses/content_bank_screen.h"

#include "features/courses/content_library_body.h"
#include "features/courses/syllabus_bank_body.h"
#include "features/courses/syllabus_notes_body.h"

#include <QVBoxLayout>

namespace kavrel::courses {

namespace {
LoadingScreen *bodyFor(ContentBankMode mode, QWidget *parent) {
  switch (mode) {
  case ContentBankMode::library: return new ContentLibraryBody(parent);
  case ContentBankMode::bank: return new SyllabusBankBody(parent);
  // Leaves the switch for the shared return below, so the function returns a body for any value.
  case ContentBankMode::syllabus: break;
  }
  return new SyllabusNotesBody(parent);
}
} // namespace

ContentBankScreen::ContentBankScreen(ContentBankMode mode, QWidget *parent)
    : QWidget(parent), mode_(mode), body_(bodyFor(mode, this)) {
  setObjectName(u"contentBankScreen"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(body_);
  setFocusProxy(body_);
}

} // namespace kavrel::courses
