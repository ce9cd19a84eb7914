/*
 * Lets a user edit the school's card template with a live preview, and keeps it as one settings
 * document. The loaded document becomes a design map and a field list; the setters behind the
 * controls change one of them and call redraw, which rebuilds the preview and the control groups
 * from that state. Edits stay in memory until a save, which works on copies taken at its start and
 * merges them into a freshly read document. A snapshot of what was last loaded or saved tells
 * whether leaving must ask first.
 */
#include "features/id_cards/id_card_template_screen.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/choice_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/id_cards/id_card_sample.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::school_config {

namespace {
const QString documentKey = u"id_card_template"_s;

// Null when the widget is in no AppScope. The callers carry on without one: fetch yields an empty
// document, sample leaves the school blank and save answers false.
Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

QLabel *text(const QString &t, double size, int weight, Argb color, QWidget *parent) {
  auto *l = new QLabel(t, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  return l;
}

// The accent's colours as the card draws them.
IdCardTemplate accentOf(const QString &accent, const QString &customHex) {
  return IdCardTemplate::resolve(u"modern"_s, accent, customHex, Json());
}

// A round swatch of an accent; the chosen one ringed dark with a check mark.
class Swatch : public QAbstractButton {
public:
  // The chosen state is fixed for the swatch's life: painting reads chosen_, not isChecked(). A
  // click goes to setDesign, and the redraw there replaces the swatch with one built for the new
  // accent.
  Swatch(Argb color, bool chosen, QWidget *parent) : QAbstractButton(parent), color_(color), chosen_(chosen) {
    setFixedSize(42, 42);
    setCheckable(true);
    setChecked(chosen);
    setFocusPolicy(Qt::StrongFocus);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 42 pixels are shared out from the edge: 3 are kept free for the focus ring, leaving a 36
    // wide box. The circle inside is 33 wide, so the 3 wide ring of a chosen swatch reaches just
    // to the box's edge.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(kvColor(chosen_ ? Kv::ink : Kv::white), chosen_ ? 3 : 2));
    p.setBrush(kvColor(color_));
    p.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
    if (chosen_) {
      p.setPen(QPen(kvColor(Kv::white), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      const QPointF c = box.center();
      p.drawPolyline(QPolygonF({c + QPointF(-6, 0), c + QPointF(-2, 4), c + QPointF(6, -4)}));
    }
    if (hasFocus()) {
      p.setPen(QPen(kvColor(Kv::brand), 1.5, Qt::DashLine));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
  }

private:
  Argb color_;
  bool chosen_;
};

// A preset's chip: a gradient dot of the accent and the name.
class PresetChip : public QAbstractButton {
public:
  PresetChip(const IdCardPreset &preset, bool selected, QWidget *parent)
      : QAbstractButton(parent), preset_(preset), selected_(selected) {
    setText(preset.name);
    setCheckable(true);
    setChecked(selected);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(preset.name);
    setToolTip(plainToolTip(preset.name));
  }
  QSize sizeHint() const override {
    // The extra 56 covers the 38 before the text, the 12 after it and the 1 lost on each side to
    // the outline, with 4 to spare. A name 80 wide gives a chip of 136 and a text area of 84.
    // paintEvent draws with the same font, which the sum depends on.
    return {int(QFontMetrics(kvFont(13, 600)).horizontalAdvance(text())) + 56, 36};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const Argb rim = hasFocus() ? Kv::brand : selected_ ? Kv::brand : Kv::rim;
    paintRoundedBox(p, box, 18, selected_ ? Kv::brandTint : Kv::white, rim, selected_ || hasFocus() ? 1.5 : 1);
    const IdCardTemplate t = accentOf(preset_.accent, QString());
    QLinearGradient g(box.left() + 12, 0, box.left() + 30, 0);
    g.setColorAt(0, kvColor(t.light));
    g.setColorAt(1, kvColor(t.dark));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(box.left() + 12, box.center().y() - 9, 18, 18));
    p.setFont(kvFont(13, 600));
    p.setPen(kvColor(isEnabled() ? Kv::ink : Kv::muted));
    p.drawText(box.adjusted(38, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
  }

private:
  IdCardPreset preset_;
  bool selected_;
};

// Clears a box's layout, remembering which child had the focus so a redraw can give it back.
QString emptyBox(QWidget *box) {
  QString focused;
  // Read before the children are hidden, because Qt moves the focus on when the focused widget
  // goes out of sight. The focused widget may sit deeper than a direct child, hence isAncestorOf.
  if (QWidget *f = QApplication::focusWidget(); f && box->isAncestorOf(f)) focused = f->objectName();
  QLayout *l = box->layout();
  while (QLayoutItem *item = l->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // A layout item does not own its widget, so both are disposed of. The widget may be the
      // button whose click led to this redraw; deleteLater lets its signal finish first, and
      // hiding takes it off the screen in the meantime.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  return focused;
}

// A drop-down that may be narrower than its longest option (a phone's width).
void narrowCombo(QComboBox *combo) {
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(12);
}

void refocus(QWidget *box, const QString &name) {
  if (name.isEmpty()) return;
  for (QWidget *w : box->findChildren<QWidget *>(name))
    if (!w->isHidden()) {
      w->setFocus();
      return;
    }
}
} // namespace

IdCardTemplateScreen::IdCardTemplateScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"idCardTemplateScreen"_s);
  // Made before build(), whose redraw ends in syncSave and uses this button.
  save_ = new QToolButton(this);
  save_->setObjectName(u"saveTemplate"_s);
  save_->setText(u"Save"_s);
  save_->setIcon(kvKeyIcon(u"check"_s, kvColor(Kv::brand)));
  save_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  save_->setAccessibleName(u"Save"_s);
  save_->setAutoRaise(true);
  connect(save_, &QToolButton::clicked, this, [this] { save(); });
  setHeader(new KvAppBar({.title = u"ID Card Templates"_s, .actions = {save_}}, this));
  connect(this, &LoadingScreen::failed, this, [this] { syncSave(); });
  build();
  syncSave();
}

QString IdCardTemplateScreen::failureText(const QString &message) const {
  return u"Could not load the template.\n"_s + message;
}

// Reads the stored document for present. No session, no stored entry, or a value that is not an
// object all come back as an empty object, so the screen then starts from what the logic functions
// make of an empty document.
QCoro::Task<Json> IdCardTemplateScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::object();
  ApiClient &client = freshRead() ? session->client.fresh() : session->client;
  auto read = ErpApi(client).setting(documentKey);
  const std::optional<Json> stored = co_await std::move(read);
  if (stored && stored->is_object())
    if (auto v = stored->find("value"); v != stored->end() && v->is_object()) co_return *v;
  co_return Json::object();
}

void IdCardTemplateScreen::present(const Json &doc) {
  design_ = idDesignFrom(doc);
  fields_ = normaliseIdFields(doc.contains("fields") ? doc["fields"] : Json());
  // setText does not emit textEdited, so filling the line edit here does not run typeCustomColour.
  customHex_->setText(design_.value(u"customHex"_s));
  loaded_ = true;
  // Taken from the normalised values, not from the raw document, so changes made by normalising do
  // not count as unsaved edits.
  saved_ = snapshot();
  redraw();
}

// False until the first load, so an unloaded screen can be left without a question. The snapshot
// covers design and fields; the card type and side on show do not count as edits.
bool IdCardTemplateScreen::dirty() const { return loaded_ && snapshot() != saved_; }

void IdCardTemplateScreen::syncSave() {
  save_->setEnabled(loaded_ && !saving_ && !error() && !busy());
  save_->setText(saving_ ? u"Saving…"_s : u"Save"_s);
}

QString IdCardTemplateScreen::caption() const {
  // Counts the fields switched on, photo and name among them, so eight fields with just address
  // off read "7 Fields".
  int on = 0;
  for (const IdField &f : fields_) on += f.second ? 1 : 0;
  return idThemeLabel(design_.value(u"theme"_s)) + u" • "_s + idAccentName(design_.value(u"accent"_s)) + u" Accent • "_s +
         (side_ == IdCardSide::front ? QString::number(on) + u" Fields"_s : u"Back"_s);
}

IdCardTemplate IdCardTemplateScreen::cardTemplate() const {
  return IdCardTemplate::resolve(design_.value(u"theme"_s), design_.value(u"accent"_s), design_.value(u"customHex"_s),
                                 idFieldsToJson(fields_));
}

IdCardData IdCardTemplateScreen::sample() const {
  Session *session = sessionOf(this);
  // One branch is a temporary optional, so the expression as a whole is a temporary; binding it to
  // a const reference keeps it alive until the function returns. With no membership the sample
  // gets empty school names.
  const auto &m = session ? session->membership() : std::optional<Membership>();
  return idCardSample(staff_, m ? m->schoolName : QString(), m ? m->schoolSlug : QString());
}

void IdCardTemplateScreen::setDesign(const QString &key, const QString &value) {
  design_[key] = value;
  redraw();
}

void IdCardTemplateScreen::setStaffCard(bool staff) {
  staff_ = staff;
  redraw();
}

void IdCardTemplateScreen::setSide(IdCardSide side) {
  side_ = side;
  redraw();
}

void IdCardTemplateScreen::setFields(IdFields fields) {
  fields_ = std::move(fields);
  redraw();
}

void IdCardTemplateScreen::typeCustomColour(const QString &typed) {
  // The colour may come with or without the hash: " 6C4BFF" is trimmed and becomes "#6C4BFF".
  // Half-typed text that parseHex rejects changes nothing.
  QString hex = typed.trimmed();
  if (!hex.startsWith(u'#')) hex.prepend(u'#');
  if (!parseHex(hex)) return; // the field keeps what was typed; the stored colour stays valid
  design_[u"customHex"_s] = hex;
  redraw();
}

// Makes the parts that live as long as the screen and leaves four named boxes empty, which redraw
// finds by object name and fills. column_, preview_, caption_ and the boxes must exist before the
// closing redraw() uses them.
void IdCardTemplateScreen::build() {
  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 16, 16, 24);
  column_->setSpacing(0);
  QScrollArea *scroll = readableScroll(page, 960 + 32);
  scroll->setObjectName(u"idCardBody"_s);
  setContent(scroll);
  QPointer self(this);

  auto *type = new PlatformSegments({u"Student ID"_s, u"Staff ID"_s}, 0, [self](int i) {
    if (self) self->setStaffCard(i == 1);
  }, page);
  type->setObjectName(u"cardType"_s);
  type->setAccessibleName(u"Template Type"_s);
  column_->addWidget(new KvCard(type, u"Template Type"_s, {14, 14, 14, 14}, page));

  auto *previewBox = new QWidget(page);
  auto *previewColumn = new QVBoxLayout(previewBox);
  previewColumn->setContentsMargins(0, 0, 0, 0);
  previewColumn->setSpacing(10);
  auto *side = new PlatformSegments({u"Front"_s, u"Back"_s}, 0, [self](int i) {
    if (self) self->setSide(i == 1 ? IdCardSide::back : IdCardSide::front);
  }, previewBox);
  side->setObjectName(u"cardSide"_s);
  side->setAccessibleName(u"Side"_s);
  previewColumn->addWidget(side);
  preview_ = new IdCardPreview(previewBox);
  previewColumn->addWidget(preview_);
  caption_ = text(QString(), 12.5, 500, Kv::muted, previewBox);
  caption_->setObjectName(u"previewCaption"_s);
  caption_->setAlignment(Qt::AlignHCenter);
  previewColumn->addWidget(caption_);
  column_->addWidget(new KvCard(previewBox, u"Live Preview"_s, {14, 14, 14, 14}, page));

  auto *presets = new QWidget(page);
  presets->setObjectName(u"presetsBox"_s);
  new QVBoxLayout(presets);
  presets->layout()->setContentsMargins(0, 0, 0, 0);
  column_->addWidget(new KvCard(presets, u"Ready-made Designs"_s, {14, 14, 14, 14}, page));

  auto *fields = new QWidget(page);
  fields->setObjectName(u"fieldsBox"_s);
  new QVBoxLayout(fields);
  fields->layout()->setContentsMargins(0, 0, 0, 0);
  column_->addWidget(new KvCard(fields, QString(), {14, 14, 14, 14}, page));

  auto *settingsCard = new QWidget(page);
  auto *settingsColumn = new QVBoxLayout(settingsCard);
  settingsColumn->setContentsMargins(0, 0, 0, 0);
  settingsColumn->setSpacing(12);
  auto *settings = new QWidget(settingsCard);
  settings->setObjectName(u"settingsBox"_s);
  new QVBoxLayout(settings);
  settings->layout()->setContentsMargins(0, 0, 0, 0);
  settingsColumn->addWidget(settings);
  // Kept outside the boxes that redraw empties: typing a valid colour causes a redraw, and a
  // rebuilt line edit would lose the cursor in the middle of the typing.
  customHex_ = new QLineEdit(settingsCard);
  customHex_->setObjectName(u"customHex"_s);
  customHex_->setPlaceholderText(u"#6C4BFF"_s);
  connect(customHex_, &QLineEdit::textEdited, this, [this](const QString &t) { typeCustomColour(t); });
  auto *customLabel = new FieldLabel(u"Custom colour (hex)"_s, customHex_, settingsCard);
  customLabel->setObjectName(u"customHexRow"_s);
  settingsColumn->addWidget(customLabel);
  auto *sizes = new QWidget(settingsCard);
  sizes->setObjectName(u"choicesBox"_s);
  new QVBoxLayout(sizes);
  sizes->layout()->setContentsMargins(0, 0, 0, 0);
  settingsColumn->addWidget(sizes);
  column_->addWidget(new KvCard(settingsCard, u"Template Settings"_s, {14, 14, 14, 14}, page));
  column_->addWidget(text(u"Changes you save here are used when printing student and staff ID cards."_s, 12.5, 400,
                          Kv::muted, page));
  column_->addStretch(1);
  redraw();
}

// Rebuilds the controls from the state instead of updating them one by one, so a setter has only
// to change its member first. It also runs inside handlers of widgets it removes, which emptyBox
// allows for.
void IdCardTemplateScreen::redraw() {
  QWidget *page = column_->parentWidget();
  QPointer self(this);
  preview_->show(cardTemplate(), sample(), side_);
  caption_->setText(caption());

  // ready-made designs
  auto *presets = page->findChild<QWidget *>(u"presetsBox"_s);
  const QString presetFocus = emptyBox(presets);
  auto *presetColumn = static_cast<QVBoxLayout *>(presets->layout());
  presetColumn->setSpacing(8);
  presetColumn->addWidget(text(u"Tap a design to apply & save it as the active ID-card template."_s, 12.5, 400, Kv::muted, presets));
  for (const QString &type : {u"Student"_s, u"Staff"_s}) {
    presetColumn->addWidget(text(type + u" ID"_s, 13, 700, Kv::ink, presets));
    auto *chips = new QWidget(presets);
    auto *flow = new FlowLayout(chips, 8);
    for (const IdCardPreset &preset : idCardPresets()) {
      if (preset.type != type) continue;
      // Theme and accent must match and so must the card type on show, so a Student and a Staff
      // preset with equal looks are not marked together. The custom hex, size and orientation play
      // no part.
      const bool selected = (staff_ ? u"Staff"_s : u"Student"_s) == preset.type &&
                            design_.value(u"theme"_s) == preset.theme && design_.value(u"accent"_s) == preset.accent;
      auto *chip = new PresetChip(preset, selected, chips);
      chip->setObjectName(u"preset "_s + preset.name);
      chip->setEnabled(!saving_);
      connect(chip, &QAbstractButton::clicked, this, [self, preset] {
        if (self) self->applyPreset(preset);
      });
      flow->addWidget(chip);
    }
    presetColumn->addWidget(chips);
  }
  refocus(presets, presetFocus);

  // the fields on the card
  auto *fields = page->findChild<QWidget *>(u"fieldsBox"_s);
  const QString fieldFocus = emptyBox(fields);
  auto *fieldColumn = static_cast<QVBoxLayout *>(fields->layout());
  fieldColumn->setSpacing(6);
  auto *head = new QWidget(fields);
  auto *headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(0, 0, 0, 0);
  headRow->addWidget(text(u"Fields on the Card"_s, 15, 700, Kv::ink, head), 1);
  auto *reset = new QPushButton(kvIcon(KvIcon::refresh, Kv::brand, 18), u"Reset to Default"_s, head);
  reset->setObjectName(u"resetFields"_s);
  reset->setProperty("kind", u"text"_s);
  connect(reset, &QPushButton::clicked, this, [self] {
    if (!self) return;
    self->setFields(defaultIdFields());
    showSnack(self, u"Reset to default"_s);
  });
  headRow->addWidget(reset);
  fieldColumn->addWidget(head);
  fieldColumn->addWidget(text(u"Switch a field on to show it; use the arrows to reorder."_s, 12.5, 400, Kv::muted, fields));
  for (int i = 0; i < fields_.size(); ++i) {
    const auto [key, on] = fields_[i];
    const QString label = idFieldLabel(key, staff_);
    auto *row = new QWidget(fields);
    row->setObjectName(u"fieldRow"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(4);
    QLabel *name = text(label, 14, 600, on ? Kv::ink : Kv::muted, row);
    name->setObjectName(u"fieldLabel"_s);
    line->addWidget(name, 1);
    // Runs at once, so it may capture by reference. The click handler inside runs after this pass
    // is over and copies key and step; it reads the field list from self at that time, so it moves
    // the field as the list stands then.
    const auto arrow = [&](const QString &tip, const QString &glyph, int step, bool enabled) {
      auto *b = new QToolButton(row);
      b->setObjectName((step < 0 ? u"up "_s : u"down "_s) + key);
      b->setText(glyph);
      b->setToolTip(plainToolTip(tip));
      b->setAccessibleName(tip + u" "_s + label);
      b->setAutoRaise(true);
      b->setEnabled(enabled);
      connect(b, &QToolButton::clicked, this, [self, key = key, step] {
        if (self) self->setFields(moveIdField(self->fields_, key, step));
      });
      line->addWidget(b);
    };
    arrow(u"Move up"_s, u"▲"_s, -1, i > 0);
    arrow(u"Move down"_s, u"▼"_s, 1, i < fields_.size() - 1);
    auto *toggle = new QCheckBox(row);
    toggle->setObjectName(u"on "_s + key);
    toggle->setChecked(on);
    toggle->setAccessibleName(label);
    connect(toggle, &QCheckBox::clicked, this, [self, key = key] {
      if (self) self->setFields(toggleIdField(self->fields_, key));
    });
    line->addWidget(toggle);
    fieldColumn->addWidget(row);
  }
  refocus(fields, fieldFocus);

  // the design
  auto *settings = page->findChild<QWidget *>(u"settingsBox"_s);
  const QString settingsFocus = emptyBox(settings);
  auto *settingsColumn = static_cast<QVBoxLayout *>(settings->layout());
  settingsColumn->setSpacing(12);
  std::vector<Choice> themes;
  for (const IdTheme &t : idThemes()) themes.push_back({t.id, t.label + u" — "_s + t.description});
  auto *theme = new KvPicker({.label = u"Template"_s,
                              .value = design_.value(u"theme"_s),
                              .choices = themes,
                              .onChanged = [self](QString id) {
                                if (self) self->setDesign(u"theme"_s, id.isEmpty() ? u"modern"_s : id);
                              },
                              .hint = u"Select…"_s,
                              .labelAbove = true},
                             settings);
  theme->setObjectName(u"themePicker"_s);
  theme->combo()->setObjectName(u"themeField"_s);
  theme->combo()->setAccessibleName(u"Template"_s);
  narrowCombo(theme->combo());
  settingsColumn->addWidget(theme);
  settingsColumn->addWidget(text(u"Colour"_s, 13, 600, Kv::secondary, settings));
  auto *swatches = new QWidget(settings);
  auto *flow = new FlowLayout(swatches, 6);
  QStringList accents;
  for (const IdCardAccent &a : idCardPalette()) accents << a.id;
  // custom is added by hand after the palette's accents. Its swatch shows the hex held in the
  // design, which accentOf is given below.
  accents << u"custom"_s;
  for (const QString &id : accents) {
    const IdCardTemplate t = accentOf(id, design_.value(u"customHex"_s));
    auto *swatch = new Swatch(t.primary, design_.value(u"accent"_s) == id, swatches);
    swatch->setObjectName(u"swatch "_s + id);
    swatch->setToolTip(plainToolTip(idAccentName(id)));
    swatch->setAccessibleName(idAccentName(id));
    connect(swatch, &QAbstractButton::clicked, this, [self, id] {
      if (self) self->setDesign(u"accent"_s, id);
    });
    flow->addWidget(swatch);
  }
  settingsColumn->addWidget(swatches);
  refocus(settings, settingsFocus);
  page->findChild<QWidget *>(u"customHexRow"_s)->setVisible(design_.value(u"accent"_s) == u"custom");

  auto *choices = page->findChild<QWidget *>(u"choicesBox"_s);
  const QString choiceFocus = emptyBox(choices);
  auto *choiceColumn = static_cast<QVBoxLayout *>(choices->layout());
  choiceColumn->setSpacing(12);
  const auto choice = [&](const QString &label, const QString &key, QStringList options) {
    const QString value = design_.value(key);
    // A stored value missing from the known options is added at the end, so the box can show it as
    // the current choice. options is a copy, which leaves the shared list as it was.
    if (!options.contains(value)) options << value;
    auto *c = new KvChoice({.label = label,
                            .value = value,
                            .options = options,
                            .onChanged = [self, key](QString v) {
                              if (self) self->setDesign(key, v);
                            },
                            .labelAbove = true},
                           choices);
    c->setObjectName(key + u"Choice"_s);
    c->combo()->setObjectName(key + u"Field"_s);
    c->combo()->setAccessibleName(label);
    narrowCombo(c->combo());
    choiceColumn->addWidget(c);
  };
  choice(u"Card Size"_s, u"cardSize"_s, idCardSizes());
  choice(u"Orientation"_s, u"orientation"_s, idOrientations());
  refocus(choices, choiceFocus);
  syncSave();
}

// Reads the document afresh, lays the design and fields over it and writes it back. Answers true
// only when the write went through, and false at once when there is no session, no loaded template
// or a save still running. The optional message replaces the usual notice.
QCoro::Task<bool> IdCardTemplateScreen::save(std::optional<QString> message) {
  Session *session = sessionOf(this);
  if (!session || saving_ || !loaded_) co_return false;
  QPointer self(this);
  // Set before the redraw, which shows Saving… and disables the preset chips, and before the first
  // wait, so a second click finds it set.
  saving_ = true;
  redraw();
  // The other controls stay usable during the waits, so the write uses copies. An edit made
  // meanwhile is not in taken and therefore still counts as unsaved afterwards.
  const IdDesign design = design_;
  const IdFields fields = fields_;
  const QString taken = idTemplateSnapshot(design, fields);
  std::exception_ptr failure;
  try {
    // read again just before writing, so what other screens keep in the document survives
    auto read = ErpApi(session->client.fresh()).setting(documentKey);
    const std::optional<Json> stored = co_await std::move(read);
    Json fresh = Json::object();
    if (stored && stored->is_object())
      if (auto v = stored->find("value"); v != stored->end() && v->is_object()) fresh = *v;
    if (!self) co_return false;
    ErpApi onceApi(once(this, session->client));
    auto write = onceApi.putSetting(documentKey, mergeIdTemplate(fresh, design, fields));
    co_await std::move(write);
  } catch (...) {
    failure = std::current_exception();
  }
  // With the screen gone there is nothing left to update, but the answer still tells whether the
  // write worked.
  if (!self) co_return !failure;
  saving_ = false;
  if (failure) {
    QString why;
    try {
      std::rethrow_exception(failure);
    } catch (const ApiError &e) {
      why = e.message;
    } catch (const std::exception &e) {
      why = QString::fromUtf8(e.what());
    } catch (...) {
      why = u"Something went wrong."_s;
    }
    redraw();
    showSnack(this, u"Could not save: "_s + why);
    co_return false;
  }
  saved_ = taken;
  redraw();
  showSnack(this, message.value_or(u"Template saved"_s));
  co_return true;
}

// Unlike the other controls, a preset is saved straight away. If that save fails, the preset stays
// on screen unsaved. The argument is a copy, since the redraw discards the chip whose handler
// passed it.
QCoro::Task<void> IdCardTemplateScreen::applyPreset(IdCardPreset preset) {
  if (saving_) co_return;
  staff_ = preset.type == u"Staff";
  design_ = applyIdPreset(design_, preset);
  // The type control is not rebuilt by redraw, so it has to be told about the new card type.
  if (auto *type = findChild<PlatformSegments *>(u"cardType"_s)) type->setSelected(staff_ ? 1 : 0);
  redraw();
  co_await save(u"Applied & saved \""_s + preset.name + u"\""_s);
}

// Discard answers true without undoing the edits, and Save answers what save does, so a failed
// save keeps the screen open. Whatever else the dialog returns counts as Keep editing.
QCoro::Task<bool> IdCardTemplateScreen::confirmLeave() {
  if (!dirty()) co_return true;
  QPointer self(this);
  ChoiceArgs ask{.title = u"Unsaved changes"_s,
                 .text = u"Save the template before leaving?"_s,
                 .dismiss = u"Keep editing"_s,
                 .confirm = u"Discard"_s,
                 .alternative = u"Save"_s};
  const ChoiceAnswer answer = co_await askChoice(this, std::move(ask));
  if (!self) co_return false;
  if (answer == ChoiceAnswer::confirmed) co_return true;
  if (answer == ChoiceAnswer::alternative) co_return co_await save();
  co_return false;
}

bool IdCardTemplateScreen::handleBack() {
  // False leaves the step back to the caller. After a discard dirty() is still true, so leaving_
  // is what keeps a second call from asking again.
  if (leaving_ || !dirty()) return false;
  QPointer self(this);
  // The lambda object is gone as soon as this call returns, while its coroutine waits for the
  // answer. The pointer is therefore a parameter, which lives in the coroutine's frame; a capture
  // would not survive.
  [](QPointer<IdCardTemplateScreen> s) -> QCoro::Task<void> {
    const bool leave = co_await s->confirmLeave();
    if (!s || !leave) co_return;
    s->leaving_ = true;
    AppScope *scope = AppScope::of(s);
    if (scope && scope->navigator) scope->navigator->pop(s);
  }(self);
  return true;
}

} // namespace kavrel::school_config
