#pragma once
#include <QString>
#include <exception>
#include <string>

namespace kavrel {

// What a submit callback raises for a problem of the entered values; the screen shows
// `message` unchanged. Service failures arrive as ApiError instead.
struct FormProblem : std::exception {
  explicit FormProblem(QString message) : message(std::move(message)), what_(this->message.toStdString()) {}
  const char *what() const noexcept override { return what_.c_str(); }
  QString message;

private:
  std::string what_;
};

} // namespace kavrel
