#pragma once
// The student's view of the school library: the books borrowed, with due dates, returns and
// fines, and the catalogue with each book's availability, searched in one field.
#include "core/values/json.h"
#include "features/portals/family_page.h"

#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::portals {

// Whether the values, joined by a blank, hold the trimmed search text (case ignored).
bool libraryMatches(const QStringList &values, const QString &search);
// The fine of a loan: a number or numeric text, else 0.
double loanFine(const Json &loan);
bool loanOpen(const Json &loan);
// An open loan whose due date sorts before today.
bool loanOverdue(const Json &loan, const QString &today);
// The line under a loan's title.
QString loanLine(const Json &loan);
bool bookAvailable(const Json &book);

class StudentLibraryScreen : public FamilyPage {
  Q_OBJECT
public:
  explicit StudentLibraryScreen(QWidget *parent = nullptr);
  void selectTab(int tab);
  void setSearch(const QString &text);

protected:
  QCoro::Task<void> read(bool fresh) override;
  void draw() override;

private:

  std::vector<Json> catalogue_, loans_;
  int tab_ = 0;
  QString search_;
  QWidget *searchField_ = nullptr;
};

} // namespace kavrel::portals
