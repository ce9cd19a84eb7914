#pragma once
// A dialog over text fields: one line edit per initial text, in order, living as long as the
// dialog. The builder lays out the dialog around them; the opener reads them before it closes.
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <functional>

namespace kavrel {

class KvFieldsDialog : public QDialog {
  Q_OBJECT
public:
  using Builder = std::function<void(KvFieldsDialog *dialog, const QList<QLineEdit *> &fields)>;
  KvFieldsDialog(const QStringList &initial, Builder builder, QWidget *parent = nullptr);

  const QList<QLineEdit *> &fields() const { return fields_; }
  QStringList texts() const;

private:
  QList<QLineEdit *> fields_;
};

} // namespace kavrel
