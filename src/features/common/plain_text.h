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
// What to hand to setToolTip, a ToolTipRole or QToolTip::showText for `text`: Qt reads a tooltip
// that looks like markup as rich text, so such a text comes back escaped to show as typed.
QString plainToolTip(const QString &text);

} // namespace kavrel
