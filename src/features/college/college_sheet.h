#pragma once
// The base of the college's form sheets: a failed save shows the service's sentence as it is,
// since the college service already words its refusals for the user.
#include "features/common/form_sheet.h"

namespace kavrel::college_core {

class CollegeSheet : public FormSheet {
  Q_OBJECT
public:
  using FormSheet::FormSheet;

protected:
  QString failureText(const QString &message) const override { return message; }
};

} // namespace kavrel::college_core
