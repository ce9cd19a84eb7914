/*
 * Wraps a ClassShareField in a bottom sheet and holds the pending section id until Save ends the
 * sheet with it. Picking a class only changes that pending value.
 */
#include "features/materials/material_class_sheet.h"
#include "features/common/plain_text.h"

#include "features/common/kv_theme.h"
#include "features/materials/class_share_field.h"
#include "features/teacher/desk_kit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::materials {

using namespace Qt::StringLiterals;
using teacher::deskText;
using teacher::sheetHeading;

MaterialClassSheet::MaterialClassSheet(const QString &title, QString current,
                                       const std::optional<TeacherSections> &sections, QWidget *parent)
    : BottomSheet(parent, 0.8), value_(std::move(current)) {
  setObjectName(u"materialClassSheet"_s);
  auto *col = new QVBoxLayout(body());
  col->setContentsMargins(20, 12, 20, 16);
  col->setSpacing(10);
  col->addWidget(sheetHeading(u"Which class sees it"_s, this));
  auto *name = deskText(QString(), 13, 600, Kv::secondary, body());
  // The title is cut once to 520 pixels, and the tooltip keeps it whole.
  name->setText(name->fontMetrics().elidedText(title, Qt::ElideRight, 520));
  name->setToolTip(plainToolTip(title));
  col->addWidget(name);
  // The field gets a copy of value_ and reports later picks through the callback, so saving
  // without a pick finishes with the id the sheet was opened with.
  field_ = new ClassShareField(sections, value_, [this](QString id) { value_ = std::move(id); }, body());
  col->addWidget(field_);
  col->addStretch(1);
  auto *save = new QPushButton(u"Save"_s, body());
  save->setObjectName(u"classSave"_s);
  connect(save, &QPushButton::clicked, this, [this] { finishWith(value_); });
  col->addWidget(save);
}

} // namespace kavrel::materials
