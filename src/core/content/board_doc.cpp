#include "core/content/board_doc.h"

namespace kavrel {

Json BoardPage::toJson() const {
  return Json{{"id", ss(id)}, {"name", ss(name)}, {"elements", elements}, {"files", files}};
}

Json BoardDoc::toJson() const {
  Json list = Json::array();
  for (const BoardPage &p : pages) list.push_back(p.toJson());
  return Json{{"v", 1}, {"pages", list}, {"current", ss(current)}};
}

} // namespace kavrel
