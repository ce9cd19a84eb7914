#pragma once
// Side data whose absence must not fail a screen: any failure of the load becomes nothing.
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

template <typename T> QCoro::Task<std::optional<T>> tryLoad(std::function<QCoro::Task<T>()> load) {
  std::optional<T> out;
  try {
    out.emplace(co_await load());
  } catch (...) {
    out.reset();
  }
  co_return out;
}

} // namespace kavrel
