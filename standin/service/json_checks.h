#pragma once
// Included before everything else in the stand-in: the JSON library's own checks (a member read
// from a read-only object that lacks it, above all) throw, so the router answers that request
// with a 500 where a failed assertion would have stopped the service for every user.
#include <stdexcept>

[[noreturn]] inline void standinJsonCheckFailed(const char *check) { throw std::logic_error(check); }

#define JSON_ASSERT(x) ((x) ? static_cast<void>(0) : standinJsonCheckFailed("JSON check failed: " #x))
