#pragma once
// A page with a history of its own: the shell asks it first when back is requested.
namespace kavrel {

class BackHandler {
public:
  virtual ~BackHandler() = default;
  // True when the page went back inside itself and stays shown.
  virtual bool handleBack() = 0;
};

} // namespace kavrel
