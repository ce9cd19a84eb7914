#pragma once
// Texts from the server or a file (messages, school names, profile values) are shown exactly as
// they are: a label never reads them as markup, so a link, a heading or an image tag in them
// stays visible text.
#include <QLabel>
#include <QString>

namespace kavrel {

// A label that shows `text` as plain text.
QLabel *plainLabel(const QString &text = {}, QWidget *parent = nullptr);
// Makes `label` plain text and sets `text`.
void setPlainText(QLabel *label, const QString &text);

} // namespace kavrel
