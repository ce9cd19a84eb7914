#include "features/library/register_library.h"

#include "features/library/issue_screen.h"
#include "features/library/library_screen.h"
#include "features/library/scan_issue_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::library {

using namespace Qt::StringLiterals;

void registerLibraryScreens() {
  registerRoute(u"principal"_s, u"/library"_s, [](QWidget *) -> QWidget * { return new LibraryScreen(u"Library"_s); });
  // the teacher's table serves every staff role; page access lets only librarians open it
  for (const QString &role : {u"principal"_s, u"teacher"_s})
    registerRoute(role, u"/library/catalog"_s, [](QWidget *) -> QWidget * { return new LibraryScreen(u"Books"_s); });
  // the principal's desk lends the catalogue's books; the staff desk keeps its own register
  registerRoute(u"principal"_s, u"/library/issue"_s, [](QWidget *) -> QWidget * { return new LibraryScanScreen; });
  registerRoute(u"teacher"_s, u"/library/issue"_s, [](QWidget *) -> QWidget * { return new LibraryIssueScreen; });
}

} // namespace kavrel::library
