#pragma once
// Reading a reply's numeric text straight from its bytes, for the figures that pass by the
// thousand (registers, exports).
#include <optional>
#include <string_view>

namespace kavrel {

// A text of nothing but a number's ASCII characters (no space, no grouping), read as readNumber
// reads it, without making a QString; nothing for any other text, which readNumber then decides.
std::optional<double> readPlainNumber(std::string_view text);

} // namespace kavrel
