// The website page entries of the entity form table.
#include "core/forms/website_forms.h"

namespace kavrel::forms {

// The two forms share the keys title and slug; the remaining page settings and the content are
// offered on the edit form alone.
std::vector<EntityForm> websiteForms() {
  // The title starts as New page, so it is filled in before the user types anything.
  EntityForm add{
      .href = u"/website/pages/new"_s,
      .title = u"Add Page"_s,
      .subtitle = u"A new page on the school site. It stays private until you publish."_s,
      .submitLabel = u"Add page"_s,
      .sections = {{u"Page"_s,
                    {{.key = u"title"_s, .label = u"Title"_s, .defaultValue = Json("New page")},
                     {.key = u"slug"_s,
                      .label = u"Address"_s,
                      .required = true,
                      .hint = u"Left blank, made from the title — about-us"_s}},
                    {}}},
      .submit = createSitePage};

  // The two checkboxes have no default, unlike the ticked ones in other areas, because a fixed
  // true would misstate a page that is not the home page or not in the menu. A blank parent means
  // no change, so clearing the select is not a way to move a page to the top level. The content
  // fields are all optional.
  EntityForm edit{
      .href = u"/website/pages/edit"_s,
      .title = u"Edit Page"_s,
      .subtitle = u"Saved changes stay private until you publish."_s,
      .submitLabel = u"Save changes"_s,
      .sections = {{u"Page"_s,
                    {{.key = u"title"_s, .label = u"Title"_s, .required = true},
                     {.key = u"slug"_s, .label = u"Address"_s, .required = true, .hint = u"about-us"_s},
                     {.key = u"nav_label"_s, .label = u"Menu label"_s, .hint = u"Left blank, the title is used"_s},
                     {.key = u"parent"_s,
                      .label = u"Parent page"_s,
                      .type = u"select"_s,
                      .source = u"sitePages"_s,
                      .hint = u"Left blank, it stays where it is"_s},
                     {.key = u"is_home"_s, .label = u"This is the home page"_s, .type = u"checkbox"_s},
                     {.key = u"show_in_nav"_s, .label = u"Show in the menu"_s, .type = u"checkbox"_s}},
                    {}},
                   {u"Content"_s,
                    {{.key = u"heading"_s, .label = u"Heading"_s},
                     {.key = u"sub"_s, .label = u"Sub-heading"_s},
                     {.key = u"body"_s, .label = u"Body"_s, .type = u"textarea"_s}},
                    {}}},
      .submit = updateSitePage};

  return {add, edit};
}

} // namespace kavrel::forms
