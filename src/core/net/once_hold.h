#pragma once
// Writes a form holds back: while the owner of a set of write keys says why a write's body may
// not go (it carries text past a field's limit, for one), that write is refused with the
// sentence and nothing is sent. Kept beside the keys rather than in them, so the keys stay a plain value.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace kavrel {

class OnceKey;
class OnceKeys;

// Set by the owner of `key` for as long as it lives; a later call replaces the reason.
void holdBackWrites(const OnceKey &key, std::function<std::optional<QString>(const QByteArray &body)> why);
// Why a write through `keys` with `body` is held back now; nothing when it may go.
std::optional<QString> heldBack(const OnceKeys &keys, const QByteArray &body);

} // namespace kavrel
