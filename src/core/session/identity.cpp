#include "core/session/identity.h"

namespace kavrel {

QCoro::Task<void> Identity::boot() {
  try {
    token_ = co_await storage_.read(u"identity_token"_s);
    email_ = co_await storage_.read(u"identity_email"_s);
    name_ = co_await storage_.read(u"identity_name"_s);
  } catch (...) {
    // what was read so far stays; the rest is none
  }
  client_.setIdentity(token_);
  Q_EMIT changed();
}

void Identity::forget() {
  token_.reset();
  email_.reset();
  name_.reset();
  client_.setIdentity(std::nullopt);
  Q_EMIT changed();
}

} // namespace kavrel
