/*
 * Holds the rules that turn a stored website page into form values and back into a page body, and
 * that pick a free address for a new page. The edit form makes a round trip:
 * websitePageEditPrefill keeps the whole content map under _content, and pageContent starts from
 * that copy, so content keys the form does not show survive a save.
 */
#include "core/forms/website_form_rules.h"

#include "core/academic/json_read.h"
#include "core/forms/form_input.h"
#include "core/tenancy/school_rules.h"

#include <QRegularExpression>
#include <QSet>

namespace kavrel::forms {

using academic::member;

QString slugify(const QString &text) { return schoolSlug(text).left(120); }

QString uniqueTopLevelSlug(const QString &base, const std::vector<Json> &pages) {
  QSet<QString> taken;
  for (const Json &p : pages)
    if (member(p, "parent_id").is_null()) taken.insert(academic::textAt(p, "slug"));
  QString slug = base;
  // Counting starts at 2: with "about" and "about-2" taken, the result is "about-3". The list is
  // finite, so the loop ends.
  for (int n = 2; taken.contains(slug); ++n)
    slug = base + u'-' + QString::number(n);
  return slug;
}

Json websitePageEditPrefill(const Json &page) {
  const Json &content = member(page, "content");
  // Content that is not a map is treated as an empty one, so the lookups below and the later save
  // have a map to work on.
  const Json contentMap = content.is_object() ? content : Json::object();
  const Json &hero = member(contentMap, "hero");
  Json out = Json::object();
  out["_id"] = member(page, "id");
  out["_parent_id"] = member(page, "parent_id");
  out["_content"] = contentMap;
  out["title"] = member(page, "title");
  out["slug"] = member(page, "slug");
  out["nav_label"] = member(page, "nav_label");
  // The two flags default in opposite ways: a page is home only when is_home is true, and it is in
  // the menu unless show_in_nav is false.
  out["is_home"] = academic::isTrueAt(page, "is_home");
  out["show_in_nav"] = !academic::isFalseAt(page, "show_in_nav");
  out["heading"] = hero.is_object() ? member(hero, "heading") : Json(nullptr);
  out["sub"] = hero.is_object() ? member(hero, "sub") : Json(nullptr);
  out["body"] = member(contentMap, "body");
  return out;
}

Json pageContent(const Json &values) {
  const Json &stored = member(values, "_content");
  Json content = stored.is_object() ? stored : Json::object();
  content["hero"] = Json{{"heading", ss(formText(values, "heading"))}, {"sub", ss(formText(values, "sub"))}};
  content["body"] = ss(formText(values, "body"));
  return content;
}

bool isTopLevelPage(const Json &row) {
  const Json &p = member(row, "parent_id");
  return p.is_null() || (p.is_string() && p.get<std::string>().empty());
}

QString templateKey(const Json &row) {
  const QString key = formText(row, "key");
  return key.isEmpty() ? formText(row, "id") : key;
}

QString pageMovedText(const Json &row, int offset) {
  const Json &title = member(row, "title");
  // Only the sign of the offset matters; a missing title leaves empty quotes.
  return u"\""_s + (title.is_null() ? QString() : textOf(title)) + u"\" moved "_s + (offset < 0 ? u"up"_s : u"down"_s) +
         u" the menu — publish to make it live"_s;
}

} // namespace kavrel::forms
