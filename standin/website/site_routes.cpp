// The school website: its settings document, pages and menu, templates, publishing and the
// draft preview's token. A school's site is laid down the first time any of it is read.
#include "service/held_streams.h"
#include "ai/ai_plan.h"
#include "service/routes.h"
#include "website/preview_tokens.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Keeps each school's website as a settings document and a set of page documents, both JSON text
// in the database, and renders the draft as HTML for a preview token. Staff handlers reach their
// school through schoolOf, which lays down the starting site if there is none, then read a
// document, change it in memory and write it back. The preview is open to callers without a
// sign-in, so the token alone decides which school's draft is shown. The assistant edits the same
// page documents and reports through events held per session in memory. Tokens, new sessions and
// events take effect only after the request's database work is committed.
Json startingSettings() {
  return Json{{"status", "published"},
              {"template_key", "heritage"},
              {"theme", {{"accent", "#1d4ed8"}, {"ink", "#0f172a"}, {"surface", "#f8fafc"}}},
              {"content",
               {{"tagline", "Learning for life since 1998"},
                {"logo_url", ""},
                {"address", "14 Lake Road, Sector 9\nJaipur 302017"},
                {"phone", "+91 141 270 4455"},
                {"email", "office@demo.edu.in"},
                {"flash_news",
                 Json::array({{{"id", "fn-1"}, {"text", "Admissions for 2027-28 are open"}, {"link", "/admissions"}, {"enabled", true}},
                              {{"id", "fn-2"}, {"text", "Annual sports day on the last Saturday of January"}, {"link", ""}, {"enabled", true}},
                              {{"id", "fn-3"}, {"text", "Winter uniform from 1 November"}, {"link", ""}, {"enabled", false}}})},
                {"site.ticker", "Admissions for 2027-28 are open  ·  Annual sports day on the last Saturday of January"}}}};
}

// A page of the starting site. `parent` holds the key of another entry, not an id, since ids are
// made only when the page is stored.
struct StartingPage {
  const char *key, *title, *slug, *status, *parent;
  bool home, edited;
};

// A parent must stand before its sub-pages, because ensureSite looks up the parent's new id as it
// goes: "admissions" comes before "fees" for that reason. The array order also becomes the stored
// order.
const StartingPage startingPages[] = {
    {"home", "Home", "home", "published", nullptr, true, false},
    {"about", "About Us", "about-us", "published", nullptr, false, true},
    {"admissions", "Admissions", "admissions", "published", nullptr, false, false},
    {"fees", "Fee Structure", "fee-structure", "draft", "admissions", false, false},
    {"academics", "Academics", "academics", "draft", nullptr, false, false},
    {"contact", "Contact Us", "contact-us", "published", nullptr, false, false},
};

// Can run on each start, as tables that exist are left alone. A page's order of creation has its
// own column so that SQL can sort by it; the rest of the page is one JSON text.
void ensureSiteTables(Db &db) {
  db.run(u"CREATE TABLE IF NOT EXISTS site_settings (school_id TEXT PRIMARY KEY, data TEXT NOT NULL)"_s);
  db.run(u"CREATE TABLE IF NOT EXISTS site_pages (id TEXT PRIMARY KEY, school_id TEXT NOT NULL, seq INTEGER NOT NULL, "
         "data TEXT NOT NULL)"_s);
}

void ensureSite(Service &s, const QString &school) {
  // The settings row marks the site as laid down. A school that later deletes all its pages still
  // has that row, so the starting pages don't come back.
  if (s.db.scalar(u"SELECT 1 FROM site_settings WHERE school_id = ?"_s, {school}).isValid()) return;
  s.db.run(u"INSERT INTO site_settings (school_id, data) VALUES (?, ?)"_s, {school, jsonText(startingSettings())});
  QHash<QString, QString> ids;
  // `seq` counts all pages, while `order` counts top-level ones only. Home, About Us and
  // Admissions get sort orders 0, 1 and 2, Fee Structure gets 0 under its parent, and Academics
  // follows with 3.
  int seq = 0, order = 0;
  for (const StartingPage &p : startingPages) {
    const QString id = newId();
    ids.insert(QString::fromLatin1(p.key), id);
    Json page{{"id", str(id)},
              {"title", p.title},
              {"slug", p.slug},
              {"status", p.status},
              {"has_unpublished_changes", p.edited},
              {"is_home", p.home},
              {"show_in_nav", true},
              {"parent_id", p.parent ? Json(str(ids.value(QString::fromLatin1(p.parent)))) : Json()},
              {"sort_order", p.parent ? 0 : order++},
              {"path", p.home ? "" : p.slug},
              {"content", {{"hero", {{"heading", p.title}, {"sub", ""}}}, {"body", ""}}}};
    s.db.run(u"INSERT INTO site_pages (id, school_id, seq, data) VALUES (?, ?, ?, ?)"_s, {id, school, seq++, jsonText(page)});
  }
}

// The usual way for a staff handler to get its school: the update helpers below change existing
// rows only, so the site has to be laid down before they are used. The account must belong to a
// school, as the id is read without a check.
QString schoolOf(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  ensureSite(s, school);
  return school;
}

// A school without a settings row gives an empty object, so callers can look up keys without a
// null check.
Json settingsOf(Service &s, const QString &school) {
  QSqlQuery q = s.db.run(u"SELECT data FROM site_settings WHERE school_id = ?"_s, {school});
  return q.next() ? jsonColumn(q.value(0)) : Json::object();
}

// Replaces the whole document, so pass one that was read through settingsOf and then changed, not
// just the changed keys.
void keepSettings(Service &s, const QString &school, const Json &doc) {
  s.db.run(u"UPDATE site_settings SET data = ? WHERE school_id = ?"_s, {jsonText(doc), school});
}

// Pages come in the order they were created. That is not the menu's order, which previewPage works
// out from sort_order.
std::vector<Json> pagesOf(Service &s, const QString &school) {
  std::vector<Json> out;
  QSqlQuery q = s.db.run(u"SELECT data FROM site_pages WHERE school_id = ? ORDER BY seq"_s, {school});
  while (q.next()) out.push_back(jsonColumn(q.value(0)));
  return out;
}

// Both the school and the id must match, so another school's page gives the same 404 as an unknown
// id.
Json pageOf(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT data FROM site_pages WHERE school_id = ? AND id = ?"_s, {school, id});
  if (!q.next()) fail(404, u"Page not found."_s);
  return jsonColumn(q.value(0));
}

// Finds the row by the id inside the document, which must therefore be present as a string and
// unchanged. The `seq` column isn't touched, so an edited page keeps its place.
void keepPage(Service &s, const QString &school, const Json &page) {
  s.db.run(u"UPDATE site_pages SET data = ? WHERE school_id = ? AND id = ?"_s,
           {jsonText(page), school, qstr(page["id"].get<std::string>())});
}

// Lower-case words of letters and digits joined by single hyphens.
void checkSlug(const QString &slug) {
  // Accepts "fee-structure" and "2027"; refuses "Fees", "a--b", "-a" and an empty text. The
  // pattern is static so that it is built once.
  static const QRegularExpression shape(u"^[a-z0-9]+(-[a-z0-9]+)*$"_s);
  if (!shape.match(slug).hasMatch())
    invalid(422, u"A page address is lower-case letters and digits joined by single hyphens."_s, u"invalid_field"_s,
            Json{{"field", "slug"}});
}

Reply readSettings(Service &s, const Request &r) { return {200, settingsOf(s, schoolOf(s, r)), std::nullopt}; }

Reply writeSettings(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = schoolOf(s, r);
  // Changes are made on a copy of the stored document, so a bad key found halfway through the body
  // leaves the stored settings as they were.
  Json doc = settingsOf(s, school);
  // the keys the body holds; the others stay as they are
  for (const auto &[key, value] : body.items()) {
    // previewPage reads both as objects and looks up keys in them, which would throw on a text or
    // a number. A sent theme or content replaces the old one whole: a theme with just an accent
    // loses its ink and surface, and the preview then uses its fallback colours.
    if ((key == "theme" || key == "content") && !value.is_object())
      invalid(422, qstr(key) + u" must be an object."_s, u"invalid_field"_s, Json{{"field", key}});
    if (key == "status") continue; // publishing has its own routes
    doc[key] = value;
  }
  keepSettings(s, school, doc);
  return {200, doc, std::nullopt};
}

Reply listPages(Service &s, const Request &r) {
  Json items = Json::array();
  for (Json &p : pagesOf(s, schoolOf(s, r))) items.push_back(std::move(p));
  // Taken after the list is filled. The reply carries all pages at once, so the limit equals the
  // total and the offset is 0.
  const qint64 n = qint64(items.size());
  return {200, Json{{"items", items}, {"meta", {{"total", n}, {"limit", n}, {"offset", 0}}}}, std::nullopt};
}

Reply addPage(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = schoolOf(s, r);
  const QString title = requiredText(body, "title").trimmed();
  if (title.isEmpty()) invalid(422, u"A page needs a title."_s, u"invalid_field"_s, Json{{"field", "title"}});
  const QString slug = requiredText(body, "slug").trimmed();
  checkSlug(slug);
  const std::vector<Json> pages = pagesOf(s, school);
  // Highest sort order among the top-level pages, starting at -1 so that the first page of an
  // empty site gets 0. After the untouched starting pages it is 4, and a new page lands at 5.
  qint64 last = -1;
  for (const Json &p : pages) {
    // The address is compared with those of top-level pages; sub-pages are passed over.
    if (valueText(p.value("slug", Json())) == slug && valueText(p.value("parent_id", Json())).isEmpty())
      invalid(409, u"Another page already has the address /"_s + slug + u'.', u"slug_taken"_s, Json{{"field", "slug"}});
    if (valueText(p.value("parent_id", Json())).isEmpty())
      last = std::max(last, qint64(valueNumber(p.value("sort_order", Json())).value_or(0)));
  }
  const QString id = newId();
  Json page{{"id", str(id)},
            {"title", str(title)},
            {"slug", str(slug)},
            {"status", "draft"},
            {"has_unpublished_changes", false},
            {"is_home", false},
            {"show_in_nav", true},
            {"parent_id", body.value("parent_id", Json())},
            {"sort_order", body.contains("sort_order") ? body["sort_order"] : Json(last + 1)},
            {"path", str(slug)},
            {"content", {{"hero", {{"heading", str(title)}, {"sub", ""}}}, {"body", ""}}}};
  // One past the highest number in use, so the new page is read last. After the six starting
  // pages, numbered 0 to 5, it gets 6.
  const int seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM site_pages WHERE school_id = ?"_s, {school}).toInt();
  s.db.run(u"INSERT INTO site_pages (id, school_id, seq, data) VALUES (?, ?, ?, ?)"_s, {id, school, seq, jsonText(page)});
  return {201, page, std::nullopt};
}

Reply changePage(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = schoolOf(s, r);
  Json page = pageOf(s, school, r.params[0]);
  // The page before the edit, kept so that the comparison after the loop can tell a real change
  // from a repeated save.
  const Json was = page;
  for (const auto &[key, value] : body.items()) {
    // The id is what keepPage finds the row by, and the other two are worked out by publishing and
    // by the check below, so a body that sends them is not refused but they are ignored.
    if (key == "id" || key == "status" || key == "has_unpublished_changes") continue;
    // The path follows the slug, because previewPage finds a page by its path. A bad slug ends the
    // request before anything is saved.
    if (key == "slug") {
      checkSlug(valueText(value));
      page["path"] = value;
    }
    // The preview sorts the menu by this number and would count anything else as 0.
    if (key == "sort_order" && !valueNumber(value))
      invalid(422, u"sort_order must be a number."_s, u"invalid_field"_s, Json{{"field", "sort_order"}});
    page[key] = value;
  }
  // a page saved as it stands has nothing new to publish
  if (page.value("status", Json()) == Json("published") && page != was) page["has_unpublished_changes"] = true;
  keepPage(s, school, page);
  return {200, page, std::nullopt};
}

// The page and its sub-pages at every level ("Any sub-pages are deleted too."), so no page is
// left naming a parent that is gone. A parent chain that loops ends where it began.
Reply deletePage(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = schoolOf(s, r);
  // Called only for its 404 when the page isn't this school's.
  pageOf(s, school, r.params[0]);
  const std::vector<Json> pages = pagesOf(s, school);
  QSet<QString> gone{r.params[0]};
  // Each pass adds the pages whose parent is already in the set and the loop ends when a pass adds
  // none. If a grandchild C is stored before its parent B, deleting A takes B in the first pass, C
  // in the second, and stops after the third. The set can only grow as far as the number of pages,
  // so a looped chain ends too.
  for (qsizetype before = 0; before != gone.size();) {
    before = gone.size();
    for (const Json &p : pages)
      if (gone.contains(valueText(p.value("parent_id", Json())))) gone.insert(valueText(p.value("id", Json())));
  }
  for (const QString &id : std::as_const(gone))
    s.db.run(u"DELETE FROM site_pages WHERE school_id = ? AND id = ?"_s, {school, id});
  return {200, Json{{"deleted", true}}, std::nullopt};
}

Reply publish(Service &s, const Request &r, bool live) {
  requireStaff(r.who());
  const QString school = schoolOf(s, r);
  Json doc = settingsOf(s, school);
  // Going offline changes the site's status alone; the pages keep theirs.
  doc["status"] = live ? "published" : "draft";
  keepSettings(s, school, doc);
  if (live)
    for (Json &p : pagesOf(s, school)) {
      // Going live publishes drafts as well as edited pages, and clears the mark that changePage
      // and the assistant set.
      p["status"] = "published";
      p["has_unpublished_changes"] = false;
      keepPage(s, school, p);
    }
  return {200, Json{{"status", doc["status"]}}, std::nullopt};
}

Reply templates(Service &s, const Request &r) {
  // Called so that the site is laid down on this read as on the others; the school itself isn't
  // needed, since the list is the same for all.
  schoolOf(s, r);
  // The keys are also listed in previewPage and given their styles in templateStyle. A template
  // added here alone would not be accepted there and would show in the school's own look.
  Json items = Json::array({
      {{"key", "heritage"}, {"name", "Heritage"}, {"description", "Deep colours and serif headings, with a crest at the top."},
       {"best_for", "Established schools"}, {"bilingual", false}},
      {{"key", "modern"}, {"name", "Modern"}, {"description", "White space, crisp type and large photographs."},
       {"best_for", "City schools"}, {"bilingual", false}},
      {{"key", "bright"}, {"name", "Bright"}, {"description", "Colourful and welcoming, with rounded cards."},
       {"best_for", "Primary schools"}, {"bilingual", true}},
      {{"key", "scholar"}, {"name", "Scholar"}, {"description", "Restrained and formal, with a results-first home page."},
       {"best_for", "Senior schools and colleges"}, {"bilingual", true}},
  });
  return {200, Json{{"items", items}}, std::nullopt};
}

// Draft preview tokens and the school each opens.
PreviewTokens &previewTokens() {
  // One store for the whole process, made on first use and held in memory, so tokens end with the
  // process.
  static PreviewTokens tokens;
  return tokens;
}

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

Reply previewToken(Service &s, const Request &r) {
  const QString school = schoolOf(s, r);
  const QString slug = s.db.scalar(u"SELECT slug FROM schools WHERE id = ?"_s, {school}).toString();
  const QString token = newId().remove(u'-');
  // Issued after the commit, so a request that is undone leaves no working token. With the clock
  // at 1000 when this runs, the token opens the draft up to 2799 and is refused from 2800.
  s.db.afterCommit([token, school] { previewTokens().issue(token, school, nowSeconds()); });
  return {200, Json{{"token", str(token)}, {"slug", str(slug)}, {"expires_in", PreviewTokens::lifetimeSeconds}}, std::nullopt};
}

// Returns an empty text for a missing key or a value that isn't an object. Testing contains()
// first matters because indexing a const JSON object needs the key to be there.
QString textOf(const Json &j, const char *key) {
  return j.is_object() && j.contains(key) ? valueText(j[key]) : QString();
}

// Carries the page as raw UTF-8 bytes with their content type, beside an empty JSON body.
Reply htmlReply(int status, const QString &html) {
  Reply reply{status, Json::object(), std::nullopt};
  reply.raw = std::pair{html.toUtf8(), QByteArray("text/html; charset=utf-8")};
  return reply;
}

// A colour as the settings hold it, if it is one a style sheet may take as it stands (a hex
// colour or a colour's name); anything else would write into the style sheet, so it gives way.
QString cssColour(const Json &theme, const char *key, const QString &fallback) {
  // "#1d4ed8" and "navy" pass; "red;}" holds characters outside the pattern and gives the
  // fallback. This test is what guards the colours, as they go into the style block without HTML
  // escaping.
  static const QRegularExpression shape(u"^(#[0-9A-Fa-f]{3,8}|[A-Za-z]{3,20})$"_s);
  const QString given = textOf(theme, key).trimmed();
  return shape.match(given).hasMatch() ? given : fallback;
}

// An address a visitor's browser may follow: the web's own, or one of the school's pages.
bool followable(const QString &href) {
  // The second slash is ruled out because a browser reads "//host/page" as an address on another
  // host, not as a page of this site. Other schemes, such as "javascript:", match none of the
  // prefixes.
  return href.startsWith(u"https://"_s) || href.startsWith(u"http://"_s) || (href.startsWith(u'/') && !href.startsWith(u"//"_s));
}

// How each template sets the page apart, over the colours the settings give.
QString templateStyle(const QString &key) {
  // The rules returned here are placed after the common ones in the page's style block, so at
  // equal weight they win: modern's 960px main width replaces the common 760px. A key that matches
  // no branch gets the heritage style.
  if (key == u"modern"_s)
    return u"header{background:#fff;color:var(--ink);border-bottom:4px solid var(--accent)}header small{color:var(--accent)}"
           "h1{font-size:40px;font-weight:300;letter-spacing:-.5px}main{max-width:960px}"_s;
  if (key == u"bright"_s)
    return u"body{font-family:'Nunito','Trebuchet MS',sans-serif}header{border-radius:0 0 24px 24px}"
           "main{background:#fff;border-radius:20px;margin-top:20px;box-shadow:0 6px 20px rgba(0,0,0,.08)}"
           "nav a{background:var(--accent);color:#fff;border-radius:999px;padding:4px 14px}"_s;
  if (key == u"scholar"_s)
    return u"body{font-family:Georgia,'Times New Roman',serif}header{text-align:center;border-bottom:1px solid var(--ink)}"
           "nav{justify-content:center;text-transform:uppercase;font-size:12px;letter-spacing:2px}"
           "main{max-width:680px}h1{text-align:center}"_s;
  // heritage: deep colours, serif headings and the crest
  return u"h1,header b{font-family:Georgia,'Times New Roman',serif}header{border-bottom:6px double #fff3}"
         "header .crest{display:inline-block;width:34px;height:34px;border-radius:50%;border:2px solid #fff;"
         "margin-right:12px;vertical-align:middle}"_s;
}

// The draft site as a visitor would see it, in the template the chooser asks for (else the
// school's own): the flash news strip, the header with the logo, the menu, the page at the path
// (the home page when none) and the contact details, in the settings' colours. Everything
// shown is escaped.
Reply previewPage(Service &s, const Request &r) {
  // A missing token becomes an empty text and is looked up like any other.
  const QString token = r.arg(u"preview"_s).value_or(QString());
  const QString school = previewTokens().schoolOf(token, nowSeconds());
  if (school.isEmpty())
    return htmlReply(404, u"<!doctype html><html><body><p>This preview has ended. Open it again from the app.</p></body></html>"_s);
  ensureSite(s, school);
  // Two addresses lead here: the one without a parameter means the home page.
  const QString path = r.params.isEmpty() ? QString() : r.params[0];
  const Json settings = settingsOf(s, school);
  const Json theme = settings.value("theme", Json::object());
  const Json content = settings.value("content", Json::object());
  const QString name = s.db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {school}).toString();
  const auto esc = [](const QString &t) { return t.toHtmlEscaped(); };
  static const QStringList templates{u"heritage"_s, u"modern"_s, u"bright"_s, u"scholar"_s};
  const QString asked = r.arg(u"template"_s).value_or(QString()).trimmed();
  const QString own = textOf(settings, "template_key");
  // A known template in the request wins, then the school's own, then heritage. With "modern"
  // stored, asking for "bright" shows bright, and asking for an unlisted name shows modern.
  const QString look = templates.contains(asked) ? asked : templates.contains(own) ? own : templates.front();
  // the preview's own links keep its token and the template it was opened in
  const QString query = u"?preview="_s + esc(token) + (templates.contains(asked) ? u"&amp;template="_s + asked : QString());
  // a text, not a builder: the escaped part is a temporary the builder would outlive
  const auto previewLink = [&](const QString &at) -> QString { return u"/app/site-preview/"_s + esc(at) + query; };
  // the menu as the office orders it: top-level pages by their sort order, those taken out of
  // the menu left out (their own addresses still open)
  std::vector<Json> pages = pagesOf(s, school), top;
  // Stays null until a page matches, which is how the 404 further down knows there is nothing to
  // show.
  Json shown;
  for (const Json &p : pages) {
    const bool home = p.value("is_home", false) == true;
    // The home page is found by an empty path and the others by their stored one. The status isn't
    // looked at, so drafts open here too.
    if (home ? path.isEmpty() : textOf(p, "path") == path) shown = p;
    // Only top-level pages enter the menu, and a page that doesn't say whether it is in the menu
    // counts as in it.
    if (valueText(p.value("parent_id", Json())).isEmpty() && p.value("show_in_nav", Json(true)) != Json(false)) top.push_back(p);
  }
  // The stable sort keeps pages with equal numbers in their order of creation, so the menu doesn't
  // shuffle between reads. A page without a number sorts as 0.
  std::stable_sort(top.begin(), top.end(), [](const Json &a, const Json &b) {
    return valueNumber(a.value("sort_order", Json())).value_or(0) < valueNumber(b.value("sort_order", Json())).value_or(0);
  });
  QString menu;
  for (const Json &p : top) {
    const bool home = p.value("is_home", false) == true;
    menu += u"<a href=\"%1\">%2</a>"_s.arg(previewLink(home ? QString() : textOf(p, "path")), esc(textOf(p, "title")));
  }
  if (shown.is_null())
    return htmlReply(404, u"<!doctype html><html><body><p>This page is not on the site.</p></body></html>"_s);
  // the strip carries the enabled items in their order; an item with no text is none
  QStringList news;
  for (const Json &item : content.value("flash_news", Json::array())) {
    // An item that doesn't mention "enabled" is shown; only an explicit false hides it.
    if (!item.is_object() || item.value("enabled", Json(true)) == Json(false)) continue;
    const QString text = textOf(item, "text");
    if (text.trimmed().isEmpty()) continue;
    const QString link = textOf(item, "link").trimmed();
    // A link that can't be followed costs the item its link, not its place in the strip. A link
    // within the site is sent through the preview: "/admissions" loses its slash and becomes
    // /app/site-preview/admissions with the token attached, while a web address is used as it is.
    if (!followable(link))
      news << u"<span>"_s + esc(text) + u"</span>"_s;
    else
      news << u"<a href=\"%1\">%2</a>"_s.arg(link.startsWith(u'/') ? previewLink(link.mid(1)) : esc(link), esc(text));
  }
  const QString strip = news.isEmpty() ? QString() : u"<div class=\"flash\">"_s + news.join(u"<i>\u00b7</i>"_s) + u"</div>"_s;
  const QString logoUrl = textOf(content, "logo_url").trimmed();
  // A usable logo address comes first; without one heritage draws its crest and the other
  // templates show the name alone.
  const QString logo = followable(logoUrl) ? u"<img class=\"logo\" src=\""_s + esc(logoUrl) + u"\" alt=\"\">"_s
                       : look == u"heritage"_s ? u"<span class=\"crest\"></span>"_s
                                               : QString();
  QString contact;
  const auto addContact = [&](const char *key, const QString &label) {
    const QString v = textOf(content, key).trimmed();
    if (v.isEmpty()) return;
    QString lines;
    // Each line is escaped before the breaks go in, since escaping the joined text would turn the
    // breaks into visible characters. The starting address becomes "14 Lake Road, Sector 9", a
    // line break, then "Jaipur 302017". A blank detail adds no paragraph.
    for (const QString &line : v.split(u'\n', Qt::SkipEmptyParts)) lines += (lines.isEmpty() ? QString() : u"<br>"_s) + esc(line);
    contact += u"<p><b>"_s + label + u"</b> "_s + lines + u"</p>"_s;
  };
  addContact("address", u"Address"_s);
  addContact("phone", u"Phone"_s);
  addContact("email", u"E-mail"_s);
  const Json page = shown.value("content", Json::object());
  const Json hero = page.value("hero", Json::object());
  QString body;
  // Each line of the body is a paragraph and blank lines are skipped, so "A", an empty line and
  // "B" give two paragraphs. assistantMessage relies on this when it adds text after a newline.
  for (const QString &para : textOf(page, "body").split(u'\n', Qt::SkipEmptyParts))
    body += u"<p>"_s + esc(para) + u"</p>"_s;
  const QString accent = cssColour(theme, "accent", u"#1d4ed8"_s), ink = cssColour(theme, "ink", u"#0f172a"_s),
                surface = cssColour(theme, "surface", u"#f8fafc"_s);
  // The values go in through one arg() call, which fills the places in a single pass. Chained
  // calls would search text already filled in, so a tagline containing "%11" would be replaced by
  // the menu. The order of the arguments must match the numbers, and text from the school must be
  // escaped before it gets here.
  const QString html =
      u"<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>%1</title><style>"
      ":root{--accent:%2;--ink:%3;--surface:%4}"
      "body{font-family:Inter,sans-serif;margin:0;background:var(--surface);color:var(--ink)}"
      ".flash{background:var(--ink);color:var(--surface);padding:6px 24px;font-size:13px}"
      ".flash a{color:inherit}.flash i{font-style:normal;margin:0 10px;opacity:.6}"
      "header{background:var(--accent);color:#fff;padding:18px 24px}header b{font-size:20px}header small{display:block;opacity:.85}"
      "header .logo{height:40px;margin-right:12px;vertical-align:middle}"
      "nav{display:flex;gap:18px;padding:10px 24px;background:#fff;border-bottom:1px solid #e2e8f0}"
      "nav a{color:var(--ink);text-decoration:none}main{max-width:760px;margin:0 auto;padding:28px 24px}"
      "h1{font-size:28px;margin:0 0 6px}.sub{opacity:.75;margin:0 0 18px}"
      "footer{max-width:760px;margin:0 auto;padding:18px 24px;border-top:1px solid var(--accent);font-size:14px}"
      "%5</style></head><body class=\"tpl-%6\">%7"
      "<header>%8<b>%9</b><small>%10</small></header><nav>%11</nav><main><h1>%12</h1><p class=\"sub\">%13</p>%14</main>"
      "%15</body></html>"_s.arg(esc(textOf(shown, "title")), accent, ink, surface, templateStyle(look), look, strip, logo,
                                esc(name), esc(textOf(content, "tagline")), menu, esc(textOf(hero, "heading")),
                                esc(textOf(hero, "sub")), body,
                                contact.isEmpty() ? QString() : u"<footer class=\"contact\">"_s + contact + u"</footer>"_s);
  return htmlReply(200, html);
}

// The website assistant: one session per school at a time. Its stream is held open: events go
// out as they are said, and those said while no reader holds it wait for the next one.
struct AssistantSession {
  // Also the name under which the open stream is addressed when events are sent.
  QString id;
  QString school;
  // Whole events, already in wire form, that no reader has been given yet.
  QByteArray pending;
};

// Sessions live in this process's memory, apart from the database, so undoing a transaction
// doesn't restore them. That is why the handlers change them in afterCommit callbacks.
QHash<QString, AssistantSession> &assistantSessions() {
  static QHash<QString, AssistantSession> sessions;
  return sessions;
}

// A session of another school gives the same 404 as an unknown id. The reference points into the
// hash, and a later insert or removal can make it invalid, so use it within the request and let
// callbacks look the session up again by id.
AssistantSession &sessionOf(const Request &r) {
  auto it = assistantSessions().find(r.params[0]);
  if (it == assistantSessions().end() || it->school != *r.who().schoolId) fail(404, u"No such assistant session."_s);
  return *it;
}

QByteArray eventBytes(const char *event, const Json &data) {
  // One server-sent event: a name line, a data line and a blank line that ends it. The JSON is
  // dumped without indentation and its newlines are escaped, so it stays on the single data line
  // the format needs.
  return "event: " + QByteArray(event) + "\r\ndata: " + QByteArray::fromStdString(data.dump()) + "\r\n\r\n";
}

// What is said goes out only once the request's work is kept: an undone one says nothing.
void say(Db &db, const AssistantSession &session, const char *event, const Json &data) {
  // The bytes are built now, and the id is copied rather than the session held, because the
  // session may be closed before the commit. If the stream doesn't take the event, it joins the
  // pending bytes; if the session is gone, it is dropped.
  db.afterCommit([id = session.id, bytes = eventBytes(event, data)] {
    auto it = assistantSessions().find(id);
    if (it != assistantSessions().end() && !streams::send(id, bytes)) it->pending += bytes;
  });
}

Reply openAssistant(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = schoolOf(s, r);
  ai::use(s.db, r, u"site_builder"_s);
  const QString id = newId();
  AssistantSession session{id, school, {}};
  // Put straight into the pending bytes, since no reader can have opened the stream of a session
  // whose id hasn't been returned yet. The first reader receives it at once.
  session.pending = eventBytes("ready", Json::object());
  s.db.afterCommit([session] { assistantSessions().insert(session.id, session); });
  return {200, Json{{"session_id", str(id)}, {"resumed", false}}, std::nullopt};
}

Reply assistantStream(Service &s, const Request &r) {
  AssistantSession &session = sessionOf(r);
  Reply reply{200, Json::object(), std::nullopt};
  // The reply starts with a copy of what is waiting. The waiting bytes themselves are cleared only
  // after the commit, so a request that is undone loses no events.
  reply.raw = std::pair{session.pending, QByteArray("text/event-stream")};
  // Removes just as many bytes as the reply carried. If 120 bytes were copied and 30 more arrived
  // before the commit, those 30 stay for the next reader.
  s.db.afterCommit([id = session.id, sent = session.pending.size()] {
    if (auto it = assistantSessions().find(id); it != assistantSessions().end()) it->pending.remove(0, sent);
  });
  // Keeps the stream open under the session's id, the same id that say() sends to and
  // closeAssistant ends.
  reply.held = session.id;
  return reply;
}

Reply assistantMessage(Service &s, const Request &r) {
  AssistantSession &session = sessionOf(r);
  const Json &body = requiredObject(r.body);
  const QString message = requiredText(body, "message").trimmed();
  ai::use(s.db, r, u"site_builder"_s);
  // A blank message is answered as not accepted, with a reason, instead of an error; no event is
  // sent and no page is changed.
  if (message.isEmpty()) return {200, Json{{"accepted", false}, {"reason", "Say what you would like changed."}}, std::nullopt};
  const Json context = body.value("context", Json::object());
  // Without a context the page is an empty path, which is the home page's path on the starting
  // site.
  const QString page = context.is_object() ? valueText(context.value("page", Json())) : QString();
  // These events are only queued here. They go out after the commit, by which time the page change
  // further down is stored as well.
  say(s.db, session, "acting", Json{{"tool", "read_page_html"}});
  say(s.db, session, "acting", Json{{"tool", "write_page"}});
  say(s.db, session, "delta", Json{{"text", "Done — I have updated the page. "}});
  say(s.db, session, "delta", Json{{"text", str(u"You asked: \u201c"_s + message + u"\u201d.")}});
  // the change lands in the draft, where the preview shows it: what was asked becomes a
  // paragraph of the page (this stand-in writes no more than that), and a live page is edited
  for (Json &p : pagesOf(s, session.school))
    if (valueText(p.value("path", Json())) == page) {
      Json &content = p["content"];
      // A page can have been given content that isn't an object, and adding a key to a text or a
      // number would throw.
      if (!content.is_object()) content = Json::object();
      const QString had = content.contains("body") ? valueText(content["body"]) : QString();
      // The message goes after the existing text on a new line, which the preview shows as a
      // paragraph of its own. Nothing is escaped here; previewPage does that when it renders.
      content["body"] = str(had.isEmpty() ? message : QString(had + u"\n"_s + message));
      if (p.value("status", Json()) == Json("published")) p["has_unpublished_changes"] = true;
      keepPage(s, session.school, p);
      // The first page with the path is changed and the search ends there.
      break;
    }
  say(s.db, session, "refresh", Json{{"path", str(page)}});
  say(s.db, session, "done", Json::object());
  return {200, Json{{"accepted", true}}, std::nullopt};
}

Reply assistantBuild(Service &s, const Request &r) {
  AssistantSession &session = sessionOf(r);
  const Json &body = requiredObject(r.body);
  const QString url = valueText(body.value("existing_url", Json()));
  const QString name = valueText(body.value("school_name", Json()));
  ai::use(s.db, r, u"site_builder"_s);
  Json pages = Json::array();
  // Anything but a list of pages leaves the plan empty: the events still run from start to finish,
  // with a count of 0.
  if (body.value("pages", Json()).is_array())
    for (const Json &p : body["pages"]) pages.push_back(Json{{"title", p}, {"is_home", p == Json("Home")}});
  say(s.db, session, "import_started", Json{{"url", str(url)}, {"site_title", str(name)}});
  say(s.db, session, "import_plan", Json{{"site_title", str(name)}, {"pages", pages}, {"skipped", Json::array()}});
  int done = 0;
  // Read once before the loop and changed in place, so a title that appears twice in the plan
  // works on the page as the first turn left it.
  std::vector<Json> stored = pagesOf(s, session.school);
  for (const Json &p : pages) {
    // `done` is the number of titles finished before this one. For three titles the steps report
    // 0, 1 and 2 of 3, and import_done reports 3.
    say(s.db, session, "import_step", Json{{"stage", "page"}, {"title", p["title"]}, {"done", done}, {"total", pages.size()}});
    // the built page lands in the draft with words of its own
    for (Json &page : stored)
      if (page.value("title", Json()) == p["title"]) {
        // The indexing creates the content and hero objects if they are missing. The school's name
        // replaces the old sub-heading, and the line below replaces the body instead of adding to
        // it as assistantMessage does.
        page["content"]["hero"]["sub"] = str(name);
        page["content"]["body"] = str(u"Welcome to "_s + name + u". This page was written from your answers; "
                                                                "ask the assistant for any change."_s);
        page["has_unpublished_changes"] = true;
        keepPage(s, session.school, page);
      }
    ++done;
  }
  say(s.db, session, "import_done", Json{{"ok", true}, {"built", done}, {"failed", Json::array()}});
  say(s.db, session, "refresh", Json{{"path", ""}});
  say(s.db, session, "done", Json::object());
  schoolOf(s, r);
  return {200, Json{{"accepted", true}}, std::nullopt};
}

// Answers both "keepalive" and "stop". It checks that the session exists and belongs to the
// caller's school, and changes nothing.
Reply assistantQuiet(const Request &r) {
  sessionOf(r);
  return {200, Json{{"ok", true}}, std::nullopt};
}

Reply closeAssistant(Service &s, const Request &r) {
  // Checked before the callback is set up, so closing a session a second time gives a 404.
  sessionOf(r);
  // The session goes first and its stream after it. An event queued by another request then finds
  // no session and is dropped instead of being kept for a reader who won't come.
  s.db.afterCommit([id = r.params[0]] {
    assistantSessions().remove(id);
    streams::end(id);
  });
  return {200, Json{{"closed", true}}, std::nullopt};
}

} // namespace

void addSiteRoutes(Router &router, Service &s) {
  // The tables must exist before the first request, because ensureSite queries them straight away.
  // The lambdas below hold the service by reference, so it must outlive the router.
  ensureSiteTables(s.db);
  router.add("GET", u"/api/erp/site/settings"_s, office(), [&s](const Request &r) { return readSettings(s, r); });
  router.add("PUT", u"/api/erp/site/settings"_s, office(), [&s](const Request &r) { return writeSettings(s, r); });
  router.add("GET", u"/api/erp/site/pages"_s, office(), [&s](const Request &r) { return listPages(s, r); });
  router.add("POST", u"/api/erp/site/pages"_s, office(), [&s](const Request &r) { return addPage(s, r); });
  router.add("PATCH", u"/api/erp/site/pages/{}"_s, office(), [&s](const Request &r) { return changePage(s, r); });
  router.add("DELETE", u"/api/erp/site/pages/{}"_s, office(), [&s](const Request &r) { return deletePage(s, r); });
  router.add("POST", u"/api/erp/site/publish"_s, office(), [&s](const Request &r) { return publish(s, r, true); });
  router.add("POST", u"/api/erp/site/unpublish"_s, office(), [&s](const Request &r) { return publish(s, r, false); });
  router.add("GET", u"/api/erp/site/templates"_s, office(), [&s](const Request &r) { return templates(s, r); });
  router.add("POST", u"/api/erp/site/preview-token"_s, office(),
             [&s](const Request &r) { return previewToken(s, r); });
  // Open without a sign-in, so that a plain browser can show the draft; previewPage takes the
  // school from the token and not from an account.
  router.add("GET", u"/app/site-preview"_s, Access::open, [&s](const Request &r) { return previewPage(s, r); });
  router.add("GET", u"/app/site-preview/{}"_s, Access::open, [&s](const Request &r) { return previewPage(s, r); });
  router.add("POST", u"/api/ai/site/session"_s, office(), [&s](const Request &r) { return openAssistant(s, r); });
  router.add("GET", u"/api/ai/site/session/{}/stream"_s, office(), [&s](const Request &r) { return assistantStream(s, r); });
  router.add("POST", u"/api/ai/site/session/{}/message"_s, office(),
             [&s](const Request &r) { return assistantMessage(s, r); });
  router.add("POST", u"/api/ai/site/session/{}/build"_s, office(),
             [&s](const Request &r) { return assistantBuild(s, r); });
  // Registers one address for each of the two words, both leading to the same handler.
  for (const char16_t *what : {u"keepalive", u"stop"})
    router.add("POST", u"/api/ai/site/session/{}/"_s + QString::fromUtf16(what), office(),
               [](const Request &r) { return assistantQuiet(r); });
  router.add("DELETE", u"/api/ai/site/session/{}"_s, office(), [&s](const Request &r) { return closeAssistant(s, r); });
}

} // namespace kavrel::standin
