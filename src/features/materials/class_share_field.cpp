/*
 * Fills a combo box with an "only me" entry, whose data is an empty string, and the user's own
 * sections, then keeps the chosen section id in step with a hint below it. The constructor builds
 * the list once from its own copy of the sections. A pick updates the id first, then the hint,
 * then calls the owner's callback.
 */
#include "features/materials/class_share_field.h"

#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/materials/material_rules.h"
#include "features/teacher/desk_kit.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::materials {

using namespace Qt::StringLiterals;
using teacher::deskText;

ClassShareField::ClassShareField(const std::optional<TeacherSections> &sections, QString selected,
                                 std::function<void(QString)> onChange, QWidget *parent)
    : QWidget(parent), sections_(sections), selected_(std::move(selected)), onChange_(std::move(onChange)) {
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  box_ = new QComboBox(this);
  box_->setObjectName(u"classShare"_s);
  box_->setAccessibleName(u"Which class sees it"_s);
  box_->addItem(u"Only me (not shared with a class)"_s, QString());
  if (sections_) {
    std::vector<std::pair<QString, QString>> taught; // label, id
    for (const Json &s : sections_->sections) {
      const QString id = materialText(s, "id");
      if (!sections_->own.contains(id)) continue;
      taught.emplace_back(sections_->of(id), id);
    }
    // The stable sort leaves sections with equal labels in the order they arrived.
    std::stable_sort(taught.begin(), taught.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[label, id] : taught) box_->addItem(label, id);
  }
  const int at = box_->findData(selected_);
  box_->setCurrentIndex(at < 0 ? 0 : at);
  // activated fires only for a user's pick, so the setCurrentIndex call above never reaches
  // onChange_.
  connect(box_, &QComboBox::activated, this, [this](int i) {
    selected_ = box_->itemData(i).toString();
    refreshHint();
    if (onChange_) onChange_(selected_);
  });
  col->addWidget(new FieldLabel(u"Which class sees it"_s, box_, this));
  hint_ = deskText(QString(), 12, 400, Kv::muted, this);
  hint_->setObjectName(u"classShareHint"_s);
  hint_->setWordWrap(true);
  col->addWidget(hint_);
  refreshHint();
}

QString ClassShareField::hint() const { return hint_->text(); }

void ClassShareField::refreshHint() {
  QString text;
  // This test must come first: while sections are absent the box also holds a single entry, and
  // the next branch would say that no class is assigned.
  if (!sections_) text = u"Loading your classes…"_s;
  else if (box_->count() <= 1) text = u"No class is assigned to you yet, so only you see it."_s;
  else if (!selected_.isEmpty()) text = u"Students of this class see it under Study Material."_s;
  else text = u"No student sees it."_s;
  hint_->setText(text);
}

} // namespace kavrel::materials
