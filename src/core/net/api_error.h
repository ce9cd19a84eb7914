#pragma once
#include "core/values/json.h"

#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace kavrel {

// The one error of service calls; `message` is fit to show to the user.
struct ApiError : std::exception {
  int status = 0;
  QString message;
  std::optional<Json> details;

  ApiError(int status, QString message, std::optional<Json> details = std::nullopt)
      : status(status), message(std::move(message)), details(std::move(details)),
        what_(this->message.toStdString()) {}
  const char *what() const noexcept override { return what_.c_str(); }

  static const QString noAnswer;   // status 0
  static const QString timedOut;   // status 0
  static const QString silent;     // status 0, the lesson stream went quiet
  static const QString expired;    // 401
  static const QString forbidden;  // 403
  static const QString insecure;   // status 0: the request would have gone over plain http
  static const QString tooLarge;   // the reply passed the size cap of its kind
  static const QString badFileType; // status 0: a content type that would break the upload
  static QString wentWrong(int status);

private:
  std::string what_;
};

// A 2xx reply whose body is not UTF-8 JSON. Kept an ApiError so every screen that shows
// service failures shows this one too instead of failing unseen.
struct ApiFormatError : ApiError {
  explicit ApiFormatError(int status)
      : ApiError(status, u"The server sent a reply that could not be read."_s) {}
};

} // namespace kavrel
