#pragma once
// The whiteboard document shared by the smart board and the AI teacher: pages of element maps
// with the image files they use, and its stored form.
#include "core/values/json.h"

#include <vector>

namespace kavrel {

struct BoardPage {
  QString id;
  QString name;
  Json elements = Json::array(); // element maps, in drawing order
  Json files = Json::object();   // file id -> file entry

  Json toJson() const;
};

struct BoardDoc {
  std::vector<BoardPage> pages;
  QString current; // id of the page on show

  // {"v": 1, "pages": [...], "current": id}
  Json toJson() const;
};

} // namespace kavrel
