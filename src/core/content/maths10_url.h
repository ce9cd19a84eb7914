#pragma once
// The student web portal's maths page, which has no screen of its own in the app.
#include <QString>

namespace kavrel {

// The origin of the student portal's address (the address itself when it has none) + "/maths-10/".
QString maths10Url();

} // namespace kavrel
