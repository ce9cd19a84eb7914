#pragma once
// The "Add member" dialog of a school's page: the e-mail of an existing login and a role.
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <utility>

class QWidget;

namespace kavrel::superadmin {

// (e-mail, role), or nothing when cancelled; an e-mail of the wrong form keeps the dialog open.
QCoro::Task<std::optional<std::pair<QString, QString>>> askNewMember(QWidget *context);

} // namespace kavrel::superadmin
