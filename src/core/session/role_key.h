#pragma once
// The role key by which route tables, module lists, homes and assistant texts are looked up,
// and the assistant's introduction and sample questions per key.
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrel {

// "principal", "student", "parent" and "superadmin" stay; every other role is "teacher".
QString roleKey(const std::optional<QString> &role);
// The principal and the roles that act for the principal over every member's work.
bool actsAsPrincipal(const std::optional<QString> &role);

QString assistantBlurb(const QString &key);
QStringList assistantPrompts(const QString &key);

} // namespace kavrel
