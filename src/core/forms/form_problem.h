#pragma once
#include "core/values/json.h"

#include <QString>
#include <exception>
#include <string>

namespace kavrel {

// What a submit callback raises for a problem of the entered values; the screen shows
// `message` unchanged. Service failures arrive as ApiError instead.
struct FormProblem : std::exception {
  explicit FormProblem(QString message) : message(std::move(message)), what_(this->message.toStdString()) {}
  // A press that saved part of its work before it stopped: `kept` (an object of hidden "_"
  // values) names what stands, and the form hands it to its next press, which goes on from there.
  FormProblem(QString message, Json kept) : FormProblem(std::move(message)) { this->kept = std::move(kept); }
  const char *what() const noexcept override { return what_.c_str(); }
  QString message;
  Json kept = Json::object();

private:
  std::string what_;
};

} // namespace kavrel
