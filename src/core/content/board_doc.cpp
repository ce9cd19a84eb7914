/*
 * Builds, edits, stores and views a whiteboard kept as pages of JSON elements. The element makers
 * all finish in boardElement, which supplies the common members; an image also yields a file
 * record, tied to its element by fileId. Later edits go through touch or tombstone, and live()
 * hides what was erased. toJson and asBoard carry a document out and back, with current naming the
 * shown page by id. BoardView maps between screen and scene.
 */
#include "core/content/board_doc.h"

#include "core/values/clock.h"
#include "core/values/month_names.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace kavrel {

namespace {

// One generator, seeded on first use, serves all ids and nonces. It has no lock, so concurrent
// calls from several threads would race.
std::mt19937_64 &rand() {
  static std::mt19937_64 gen{std::random_device{}()};
  return gen;
}

qint64 nowMs() { return Clock::now().toMSecsSinceEpoch(); }

// The id is the prefix, the time in milliseconds in base 36, then random characters. Ids of one
// kind made in the same millisecond differ only in that random tail, so its length decides how
// unlikely a clash is.
QString makeId(QChar prefix, int randomChars) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::uniform_int_distribution<int> pick(0, 35);
  QString id = QString(prefix) + QString::number(nowMs(), 36);
  for (int i = 0; i < randomChars; ++i) id += QChar::fromLatin1(digits[pick(rand())]);
  return id;
}

Json pair(double x, double y) { return Json::array({x, y}); }

} // namespace

// Accepts opposite corners in any order: (5, 1) and (2, 9) give left 2, top 1, right 5, bottom 9.
Box Box::fromPoints(Pt a, Pt b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Box Box::united(const Box &o) const {
  return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

// ---- elements ---------------------------------------------------------------------------

QString newElementId() { return makeId(u'e', 12); }
QString newFileId() { return makeId(u'f', 6); }
QString newPageId() { return makeId(u'p', 4); }

qint64 boardNonce() {
  // Both ends are included, so the result is never negative and fits a signed 32-bit integer.
  std::uniform_int_distribution<qint64> pick(0, 2147483647);
  return pick(rand());
}

Json boardElement(const QString &type, double x, double y, double width, double height, ElementStyle style) {
  Json e = Json::object();
  e["id"] = ss(newElementId());
  e["type"] = ss(type);
  e["x"] = x;
  e["y"] = y;
  e["width"] = width;
  e["height"] = height;
  e["angle"] = 0.0;
  e["strokeColor"] = ss(style.strokeColor);
  e["backgroundColor"] = ss(style.backgroundColor);
  e["fillStyle"] = "solid";
  e["strokeWidth"] = style.strokeWidth;
  e["strokeStyle"] = "solid";
  e["roundness"] = style.roundness;
  e["roughness"] = 0;
  e["opacity"] = style.opacity;
  e["groupIds"] = Json::array();
  e["frameId"] = nullptr;
  e["boundElements"] = nullptr;
  e["seed"] = boardNonce();
  e["version"] = 1;
  e["versionNonce"] = boardNonce();
  e["index"] = nullptr;
  e["isDeleted"] = false;
  e["updated"] = nowMs();
  e["link"] = nullptr;
  e["locked"] = style.locked;
  // Merged last, so a key in extra replaces the common member of the same name.
  if (style.extra.is_object())
    for (auto it = style.extra.begin(); it != style.extra.end(); ++it) e[it.key()] = it.value();
  return e;
}

Json textElement(const QString &colour, const QString &text, double fontSize, double x, double y) {
  // The size is estimated without measuring a font: 0.55 of the font size for each UTF-16 unit of
  // the longest line. "ab\nabcd" at size 20 gives 4 * 20 * 0.55 = 44 wide and 2 * 20 * 1.25 = 50
  // high. The 1.25 must match lineHeight above it in the element.
  const QStringList lines = text.split(u'\n');
  qsizetype longest = 0;
  for (const QString &l : lines) longest = std::max(longest, l.size());
  Json extra = Json::object();
  extra["text"] = ss(text);
  extra["originalText"] = ss(text);
  extra["fontSize"] = fontSize;
  extra["fontFamily"] = 2;
  extra["textAlign"] = "left";
  extra["verticalAlign"] = "top";
  extra["containerId"] = nullptr;
  extra["autoResize"] = true;
  extra["lineHeight"] = 1.25;
  return boardElement(u"text"_s, x, y, double(longest) * fontSize * 0.55, double(lines.size()) * fontSize * 1.25,
                      {.strokeColor = colour, .opacity = 100, .extra = std::move(extra)});
}

RelativePoints relativePoints(const std::vector<Pt> &points) {
  RelativePoints out;
  if (points.empty()) return out;
  const Pt first = points.front();
  // Starting at 0 is right because the first point is its own origin. Points (10, 10), (7, 14),
  // (12, 9) become (0, 0), (-3, 4), (2, -1), with width 5 and height 5.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const Pt &p : points) {
    const double dx = p.x - first.x, dy = p.y - first.y;
    out.points.push_back(pair(dx, dy));
    minX = std::min(minX, dx), maxX = std::max(maxX, dx);
    minY = std::min(minY, dy), maxY = std::max(maxY, dy);
  }
  out.width = maxX - minX;
  out.height = maxY - minY;
  return out;
}

Json freedrawElement(const std::vector<Pt> &points, const QString &colour, double strokeWidth) {
  // front() and back() below need at least one point. A single point is allowed and gives a stroke
  // of zero width and height.
  if (points.empty()) throw std::invalid_argument("a stroke needs a point");
  RelativePoints rel = relativePoints(points);
  Json extra = Json::object();
  extra["points"] = rel.points;
  extra["pressures"] = Json::array();
  extra["simulatePressure"] = true;
  extra["lastCommittedPoint"] = rel.points.back();
  // x and y are the first point, not the top left corner of the stroke, because the stored points
  // are offsets from it and may be negative.
  return boardElement(u"freedraw"_s, points.front().x, points.front().y, rel.width, rel.height,
                      {.strokeColor = colour, .strokeWidth = strokeWidth, .opacity = 100, .extra = std::move(extra)});
}

Json shapeElement(const QString &colour, const QString &type, double x, double y, double width, double height,
                  double strokeWidth, const QString &backgroundColor, double opacity) {
  Json roundness = nullptr;
  if (type == u"rectangle") roundness = Json{{"type", 3}};
  return boardElement(type, x, y, width, height,
                      {.strokeColor = colour, .backgroundColor = backgroundColor, .strokeWidth = strokeWidth,
                       .opacity = opacity, .roundness = std::move(roundness)});
}

Json linearElement(const QString &colour, const QString &type, double strokeWidth, Pt from, Pt to,
                   const Json &endArrowhead) {
  // The offset keeps its sign while width and height do not: from (10, 5) to (4, 5) gives the
  // points (0, 0) and (-6, 0), width 6 and height 0.
  const double dx = to.x - from.x, dy = to.y - from.y;
  Json extra = Json::object();
  extra["points"] = Json::array({pair(0.0, 0.0), pair(dx, dy)});
  extra["lastCommittedPoint"] = nullptr;
  extra["startBinding"] = nullptr;
  extra["endBinding"] = nullptr;
  extra["startArrowhead"] = nullptr;
  extra["endArrowhead"] = endArrowhead;
  if (type == u"arrow") extra["elbowed"] = false;
  // + 0.0 turns a -0 into 0
  return boardElement(type, from.x, from.y, std::abs(dx) + 0.0, std::abs(dy) + 0.0,
                      {.strokeColor = colour, .strokeWidth = strokeWidth, .opacity = 100,
                       .roundness = Json{{"type", 2}}, .extra = std::move(extra)});
}

// Returns two halves that belong together: the caller adds element to a page's elements and file
// to its files under fileId, as picturePage does.
BoardImage imageElement(const QString &dataUrl, double x, double y, double width, double height, bool locked) {
  BoardImage out;
  out.fileId = newFileId();
  // In "data:image/png;base64,..." the semicolon is at 14, so mid(5, 9) yields "image/png". The
  // bound of 6 demands at least one character of type; without a semicolon the generic type is
  // used.
  const qsizetype semi = dataUrl.indexOf(u';');
  const QString mime = dataUrl.startsWith(u"data:"_s) && semi >= 6 ? dataUrl.mid(5, semi - 5)
                                                                    : u"application/octet-stream"_s;
  out.file = Json::object();
  out.file["id"] = ss(out.fileId);
  out.file["dataURL"] = ss(dataUrl);
  out.file["mimeType"] = ss(mime);
  out.file["created"] = nowMs();
  Json extra = Json::object();
  extra["fileId"] = ss(out.fileId);
  extra["status"] = "saved";
  extra["scale"] = Json::array({1, 1});
  extra["crop"] = nullptr;
  out.element = boardElement(u"image"_s, x, y, width, height, {.locked = locked, .extra = std::move(extra)});
  return out;
}

// Call after changing an element, so that its version, nonce and time tell of the change. Version
// 4 becomes 5; a missing or non-numeric version becomes 1.
void touch(Json &element) {
  if (!element.is_object()) return;
  const Json &v = element.contains("version") ? element["version"] : Json();
  qint64 version = 0;
  if (v.is_number()) version = readWhole(v).value_or(0);
  element["version"] = version + 1;
  element["versionNonce"] = boardNonce();
  element["updated"] = nowMs();
}

// The element stays in the page's array, marked as deleted, and live() passes over it from then
// on.
void tombstone(Json &element) {
  if (!element.is_object()) return;
  element["isDeleted"] = true;
  touch(element);
}

// ---- pages and documents ----------------------------------------------------------------

namespace {
// Only a boolean true counts; the type test keeps get<bool>() from throwing on other values.
bool erased(const Json &e) {
  auto it = e.find("isDeleted");
  return it != e.end() && it->is_boolean() && it->get<bool>();
}
} // namespace

// The pointers lead into elements itself, so adding or removing an element may leave them
// dangling.
std::vector<Json *> BoardPage::live() {
  std::vector<Json *> out;
  if (elements.is_array())
    for (Json &e : elements)
      if (!erased(e)) out.push_back(&e);
  return out;
}

std::vector<const Json *> BoardPage::live() const {
  std::vector<const Json *> out;
  if (elements.is_array())
    for (const Json &e : elements)
      if (!erased(e)) out.push_back(&e);
  return out;
}

// A page whose elements have all been tombstoned counts as empty.
bool BoardPage::isEmpty() const { return live().empty(); }

// Keeps only the files that a live image refers to. The file of a tombstoned image goes too, so
// clearing isDeleted afterwards would not bring its picture back.
void BoardPage::pruneFiles() {
  if (!files.is_object()) return;
  QSet<QString> used;
  for (const Json *e : live())
    if (strOf(*e, "type") == u"image" && e->contains("fileId") && (*e)["fileId"].is_string())
      used.insert(strOf(*e, "fileId"));
  Json kept = Json::object();
  for (auto it = files.begin(); it != files.end(); ++it)
    if (used.contains(qs(it.key()))) kept[it.key()] = std::move(it.value());
  files = std::move(kept);
}

Json BoardPage::toJson() const {
  return Json{{"id", ss(id)}, {"name", ss(name)}, {"elements", elements}, {"files", files}};
}

BoardDoc BoardDoc::empty() {
  BoardDoc doc;
  doc.pages.push_back(makePage(1));
  doc.current = doc.pages.front().id;
  return doc;
}

// Falls back to 0 when current matches no page, and also when there are no pages, so callers must
// test for emptiness before indexing.
int BoardDoc::index() const {
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].id == current) return int(i);
  return 0;
}

// A document without pages is first replaced by one with a blank page, so this call can change it.
// The reference may dangle once pages are added or removed.
BoardPage &BoardDoc::page() {
  if (pages.empty()) *this = empty();
  return pages[size_t(index())];
}

const BoardPage &BoardDoc::page() const {
  // A const document cannot be given a page, so an empty one answers with this shared blank page.
  static const BoardPage none;
  return pages.empty() ? none : pages[size_t(index())];
}

QString BoardDoc::freePageName() const {
  // after a removal "Page <count + 1>" may still be on the board
  for (int n = int(pages.size()) + 1;; ++n) {
    // With Page 1 and Page 3 left, the count of 2 makes the search start at Page 3, which is
    // taken, and end at Page 4.
    const QString name = u"Page "_s + QString::number(n);
    if (std::none_of(pages.begin(), pages.end(), [&](const BoardPage &p) { return p.name == name; })) return name;
  }
}

BoardPage &BoardDoc::addPage() {
  BoardPage page = makePage(1);
  page.name = freePageName();
  pages.push_back(std::move(page));
  current = pages.back().id;
  return pages.back();
}

void BoardDoc::append(BoardDoc later) {
  // Taken through the non-const page(), so appending a document without pages still adds one blank
  // page.
  QString shown = later.page().id;
  for (BoardPage &p : later.pages) {
    const auto taken = [&](auto same) { return std::any_of(pages.begin(), pages.end(), same); };
    if (taken([&](const BoardPage &q) { return q.id == p.id; })) {
      // Compared before the id is replaced, so that shown can follow the page to its new id.
      const bool wasShown = p.id == shown;
      p.id = newPageId();
      if (wasShown) shown = p.id;
    }
    // Checked against the pages already moved in. Appending Page 1 and Page 2 to a board that
    // holds Page 1 yields Page 1, Page 2, Page 3.
    if (taken([&](const BoardPage &q) { return q.name == p.name; })) p.name = freePageName();
    pages.push_back(std::move(p));
  }
  current = shown;
}

bool BoardDoc::removePage(const QString &id) {
  // The last page cannot be removed, which keeps the document from becoming empty here.
  if (pages.size() <= 1) return false;
  auto it = std::find_if(pages.begin(), pages.end(), [&](const BoardPage &p) { return p.id == id; });
  if (it == pages.end()) return false;
  const size_t at = size_t(it - pages.begin());
  // Worked out before the erase, while the positions still match.
  const bool wasCurrent = int(at) == index();
  pages.erase(it);
  // Shows the page before the removed one, or the new first page when the first was removed.
  // Otherwise current stays as it is, since it is an id and not a position.
  if (wasCurrent) current = pages[at == 0 ? 0 : at - 1].id;
  return true;
}

Json BoardDoc::toJson() const {
  Json list = Json::array();
  for (const BoardPage &p : pages) list.push_back(p.toJson());
  return Json{{"v", 1}, {"pages", list}, {"current", ss(current)}};
}

// Reads leniently: an entry without a text id is dropped, as are elements and files that are not
// objects. Only a value without a pages array, or with no usable page in it, yields nothing.
std::optional<BoardDoc> asBoard(const Json &value) {
  if (!value.is_object() || !value.contains("pages") || !value["pages"].is_array()) return std::nullopt;
  BoardDoc doc;
  for (const Json &entry : value["pages"]) {
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) continue;
    BoardPage page;
    page.id = strOf(entry, "id");
    // A page without a name is numbered by the pages kept so far: if the second of three entries
    // was dropped, an unnamed third becomes Page 2.
    const auto name = entry.find("name");
    page.name = name != entry.end() && name->is_string() ? qs(name->get<std::string>())
                                                         : u"Page "_s + QString::number(doc.pages.size() + 1);
    if (const auto els = entry.find("elements"); els != entry.end() && els->is_array())
      for (const Json &e : *els)
        if (e.is_object()) page.elements.push_back(e);
    // keys of a JSON object are always text
    if (const auto files = entry.find("files"); files != entry.end() && files->is_object())
      for (auto it = files->begin(); it != files->end(); ++it)
        if (it.value().is_object()) page.files[it.key()] = it.value();
    doc.pages.push_back(std::move(page));
  }
  if (doc.pages.empty()) return std::nullopt;
  const auto cur = value.find("current");
  const QString wanted = cur != value.end() && cur->is_string() ? qs(cur->get<std::string>()) : QString();
  // The first page is the default; the stored id is adopted only if a page with it was kept.
  doc.current = doc.pages.front().id;
  for (const BoardPage &p : doc.pages)
    if (cur != value.end() && cur->is_string() && p.id == wanted) {
      doc.current = wanted;
      break;
    }
  return doc;
}

BoardPage makePage(int n) { return BoardPage{newPageId(), u"Page "_s + QString::number(n)}; }

BoardPage picturePage(const QString &dataUrl, const QString &name, double pixelWidth, double pixelHeight) {
  // The picture is scaled to 1000 units wide: 1600 by 900 pixels gives 562.5, rounded to 563.
  // Without a positive width it becomes a 1000 by 1000 square.
  const double height = pixelWidth > 0 ? std::round(pixelHeight * 1000 / pixelWidth) : 1000;
  BoardImage image = imageElement(dataUrl, 0, 0, 1000, height, true);
  BoardPage page{newPageId(), name};
  page.elements.push_back(std::move(image.element));
  page.files[ss(image.fileId)] = std::move(image.file);
  return page;
}

QString boardNoteTitle(const QDate &day) {
  return u"Board, "_s + dayMonthYear(day, true);
}

QString stripExtension(const QString &fileName) {
  // Only the last ending goes: "unit.1.pdf" becomes "unit.1", and a name without a dot is
  // unchanged.
  static const QRegularExpression ext(u"\\.[A-Za-z0-9]+$"_s);
  QString out = fileName;
  return out.remove(ext);
}

// ---- view -------------------------------------------------------------------------------

namespace {
double limitScale(double s) { return std::clamp(s, 0.1, 8.0); }
} // namespace

BoardView BoardView::fit(const std::optional<Box> &bounds, double viewWidth, double viewHeight) {
  // A box without area, such as that of a level line, cannot be scaled to the view and gets the
  // default one. The negated comparisons also catch NaN.
  if (!bounds || !(bounds->left < bounds->right) || !(bounds->top < bounds->bottom) || viewWidth <= 0 ||
      viewHeight <= 0)
    return {};
  // Leaves 40 units free on each side. A box from (0, 0) to (1000, 500) in a 1080 by 580 view
  // gives scale 1 and offset (40, 40). A view smaller than 80 makes the quotient negative, and the
  // limit raises it to 0.1.
  const double s = limitScale(std::min((viewWidth - 80) / bounds->width(), (viewHeight - 80) / bounds->height()));
  const Pt c = bounds->center();
  return {{viewWidth / 2 - c.x * s, viewHeight / 2 - c.y * s}, s};
}

// Undoes the mapping screen = scene * scale + offset.
Pt BoardView::toScene(Pt screen) const { return {(screen.x - offset.x) / scale, (screen.y - offset.y) / scale}; }

BoardView BoardView::panned(Pt by) const { return {{offset.x + by.x, offset.y + by.y}, scale}; }

BoardView BoardView::zoomed(Pt focal, double factor) const {
  const double s = limitScale(scale * factor);
  if (s == scale) return *this;
  // Uses the limited scale, not factor, so the scene point under focal stays put even at the
  // limit. From offset 0 and scale 1, zooming by 2 at (100, 50) gives offset (-100, -50), and that
  // screen point still maps to scene (100, 50).
  const double k = s / scale;
  return {{focal.x - (focal.x - offset.x) * k, focal.y - (focal.y - offset.y) * k}, s};
}

} // namespace kavrel
