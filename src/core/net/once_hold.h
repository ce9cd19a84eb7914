#pragma once
// Writes a form holds back: while the owner of a set of write keys says why (text past a field's
// limit, for one), every write made through those keys is refused with that sentence and
// nothing is sent. Kept beside the keys rather than in them, so the keys stay a plain value.
#include <QString>
#include <functional>
#include <optional>

namespace kavrel {

class OnceKey;
class OnceKeys;

// Set by the owner of `key` for as long as it lives; a later call replaces the reason.
void holdBackWrites(const OnceKey &key, std::function<std::optional<QString>()> why);
// Why a write through `keys` is held back now; nothing when it may go.
std::optional<QString> heldBack(const OnceKeys &keys);

} // namespace kavrel
