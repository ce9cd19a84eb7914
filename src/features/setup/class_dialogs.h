#pragma once
// The three dialogs of the classes screen: add a class with its sections, rename a class, and
// a section's class teacher and capacity. They change only the draft; nothing is sent.
#include "core/values/kv_rules.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace kavrel::setup {

// Tries the add; a refusal sentence keeps the dialog open.
using AddClassFn = std::function<std::optional<QString>(QString name, int capacity, int sections, QString teacher)>;

struct SectionEdit {
  int capacity = 0;
  QString teacher;
};

// The six options "1 (A)" … "6 (A, B, C, D, E, F)".
QStringList sectionCountOptions();

// True when a class was added.
QCoro::Task<bool> addClassDialog(QWidget *context, std::vector<Choice> teachers, AddClassFn add);
QCoro::Task<std::optional<QString>> renameClassDialog(QWidget *context, QString fullLabel, QString name);
QCoro::Task<std::optional<SectionEdit>> editSectionDialog(QWidget *context, QString title, int capacity,
                                                          QString teacher, std::vector<Choice> teachers);

} // namespace kavrel::setup
