/*
 * Lets the user edit two Json maps, theme_ and content_, through text fields that write back on
 * each change. The constructor copies the maps out of the settings and groups the fields into
 * cards. Saving passes body(), built from the original settings and both maps, to the caller's
 * callback. The form does not track the request itself: the caller reports it through setSaving().
 */
#include "features/website/site_settings_form.h"

#include "core/academic/json_read.h"
#include "core/site/site_logic.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::website {

using academic::member;

SiteSettingsForm::SiteSettingsForm(Json settings, bool saving, std::function<void(Json)> onSave, QWidget *parent)
    : QWidget(parent), settings_(std::move(settings)), onSave_(std::move(onSave)) {
  setObjectName(u"siteSettingsForm"_s);
  // a theme or content that is not a map is edited as an empty one; its keys go back as they were
  if (const Json &t = member(settings_, "theme"); t.is_object()) theme_ = t;
  // Read from the member settings_, because the constructor's parameter has already been moved
  // from.
  if (const Json &c = member(settings_, "content"); c.is_object()) content_ = c;
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto card = [&](const QString &title, QList<QWidget *> fields) {
    auto *box = new QWidget;
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(10);
    for (QWidget *f : fields) bl->addWidget(f);
    col->addWidget(new KvCard(box, title));
  };
  card(u"Identity"_s, {field(content_, "tagline", u"Tagline"_s, {}, {}, 1),
                       field(content_, "logo_url", u"Logo image URL"_s, {}, u"A hosted image address"_s, 1)});
  card(u"Colours"_s,
       {field(theme_, "accent", u"Accent"_s, site::defaultThemeColour("accent"), u"Buttons, links, highlights"_s, 1),
        field(theme_, "ink", u"Text"_s, site::defaultThemeColour("ink"), u"Headings and body copy"_s, 1),
        field(theme_, "surface", u"Background"_s, site::defaultThemeColour("surface"), u"Section grounds"_s, 1)});
  card(u"Contact"_s, {field(content_, "address", u"Address"_s, {}, {}, 2), field(content_, "phone", u"Phone"_s, {}, {}, 1),
                      field(content_, "email", u"Email"_s, {}, {}, 1)});
  save_ = new QPushButton;
  save_->setObjectName(u"saveSettings"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setIcon(kvKeyIcon(u"save"_s, kvColor(Kv::white)));
  save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The body is built at the click, so it carries the latest text; without a callback the click
  // does nothing.
  connect(save_, &QPushButton::clicked, this, [this] {
    if (onSave_) onSave_(body());
  });
  col->addWidget(save_);
  setSaving(saving);
}

void SiteSettingsForm::setSaving(bool saving) {
  save_->setText(saving ? u"Saving…"_s : u"Save settings"_s);
  // Disabling also blocks the Return key, since click() on a disabled button has no effect.
  save_->setEnabled(!saving);
}

Json SiteSettingsForm::body() const { return site::siteSettingsBody(settings_, theme_, content_); }

// The change handlers keep a reference to map and the bare key pointer, so map must be a member of
// this form and key a string literal.
QWidget *SiteSettingsForm::field(Json &map, const char *key, const QString &label, const QString &fallback,
                                 const QString &hint, int lines) {
  const Json &stored = member(map, key);
  // The fallback is used only when the key is absent. With {} the accent field starts at the
  // default colour; with {"accent": null} the key exists, so the stored value goes through textOr
  // instead. A fallback is only displayed: it enters the map once the text is changed.
  const QString start = stored.is_null() && !map.contains(key) ? fallback : academic::textOr(stored);
  auto *holder = new QWidget;
  auto *hl = new QVBoxLayout(holder);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(4);
  const QString name = QString::fromLatin1(key);
  // every change keeps the whole text, untrimmed; the fields check nothing
  if (lines > 1) {
    auto *edit = new QPlainTextEdit(start);
    edit->setObjectName(u"site-"_s + name);
    // Tab moves to the next field instead of typing a tab character.
    edit->setTabChangesFocus(true);
    // With a line spacing of 16 and two lines this gives 16 * 2 + 18 = 50 pixels.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 18);
    // Connected after the starting text is set, so filling the field does not count as an edit.
    connect(edit, &QPlainTextEdit::textChanged, this, [&map, key, edit] { map[key] = ss(edit->toPlainText()); });
    hl->addWidget(new FieldLabel(label, edit));
  } else {
    auto *edit = new QLineEdit(start);
    edit->setObjectName(u"site-"_s + name);
    connect(edit, &QLineEdit::textChanged, this, [&map, key](const QString &t) { map[key] = ss(t); });
    // save_ is not yet created while the fields are being built; the handler reads it through this
    // only when Return is pressed.
    connect(edit, &QLineEdit::returnPressed, this, [this] { save_->click(); });
    hl->addWidget(new FieldLabel(label, edit));
  }
  if (!hint.isEmpty()) hl->addWidget(plainLine(hint, nullptr, Kv::muted, 11.5));
  return holder;
}

} // namespace kavrel::website
