#pragma once
// The temporary password an office user may generate for a new staff account: a word, "@" and
// digits, easy to read out, drawn from the system's cryptographic random source.
#include <QString>

namespace kavrel {

QString generateStaffPassword();

} // namespace kavrel
