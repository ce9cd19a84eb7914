/*
 * Creates one line edit per initial text, each owned by the dialog, then hands them to the builder
 * while the constructor is still running.
 */
#include "features/common/kv_fields_dialog.h"

namespace kavrel {

using namespace Qt::StringLiterals;

KvFieldsDialog::KvFieldsDialog(const QStringList &initial, Builder builder, QWidget *parent)
    : QDialog(parent) {
  setObjectName(u"fieldsDialog"_s);
  for (int i = 0; i < initial.size(); ++i) {
    auto *field = new QLineEdit(initial[i], this);
    field->setObjectName(u"field%1"_s.arg(i));
    fields_.append(field);
  }
  // Without a builder the fields exist, but no layout places them.
  if (builder) builder(this, fields_);
}

QStringList KvFieldsDialog::texts() const {
  QStringList out;
  for (const QLineEdit *f : fields_)
    out << f->text();
  return out;
}

} // namespace kavrel
