/*
 * Builds SettingField values by chaining: a factory function fixes the type text, key and label,
 * the setters add options, and the conversion at the end yields the finished field. A field list
 * can so be written as one expression per entry.
 */
#pragma once
// Short builders for the field lists of the form tables.
#include "core/forms/setting_field.h"

namespace kavrel::forms {

class FieldBuilder {
public:
  // Not explicit, so that the factory functions below can return a braced list.
  FieldBuilder(QString type, QString key, QString label) {
    f_.type = std::move(type);
    f_.key = std::move(key);
    f_.label = std::move(label);
  }
  // The setters return the same builder, not a copy. On a temporary from a factory that reference
  // is good only until the end of the full expression, so convert to SettingField there instead of
  // keeping it.
  FieldBuilder &required() {
    f_.required = true;
    return *this;
  }
  FieldBuilder &fromToday() {
    f_.fromToday = true;
    return *this;
  }
  FieldBuilder &choices(QStringList c) {
    f_.choices = std::move(c);
    return *this;
  }
  FieldBuilder &source(QString s) {
    f_.source = std::move(s);
    return *this;
  }
  FieldBuilder &hint(QString h) {
    f_.hint = std::move(h);
    return *this;
  }
  FieldBuilder &byDefault(Json v) {
    f_.defaultValue = std::move(v);
    return *this;
  }
  // Implicit, so a chain can stand where a SettingField is expected; the field is copied and the
  // builder keeps its own.
  operator SettingField() const { return f_; }

private:
  SettingField f_;
};

inline FieldBuilder textField(QString key, QString label) {
  return {u"text"_s, std::move(key), std::move(label)};
}
inline FieldBuilder areaField(QString key, QString label) {
  return {u"textarea"_s, std::move(key), std::move(label)};
}
inline FieldBuilder numberField(QString key, QString label) {
  return {u"number"_s, std::move(key), std::move(label)};
}
inline FieldBuilder selectField(QString key, QString label) {
  return {u"select"_s, std::move(key), std::move(label)};
}
inline FieldBuilder multiField(QString key, QString label) {
  return {u"multiselect"_s, std::move(key), std::move(label)};
}
inline FieldBuilder checkField(QString key, QString label) {
  return {u"checkbox"_s, std::move(key), std::move(label)};
}
inline FieldBuilder dateField(QString key, QString label) {
  return {u"date"_s, std::move(key), std::move(label)};
}
inline FieldBuilder photoField(QString key, QString label) {
  return {u"photo"_s, std::move(key), std::move(label)};
}
inline FieldBuilder documentsField(QString key, QString label) {
  return {u"documents"_s, std::move(key), std::move(label)};
}
inline FieldBuilder rowsField(QString key, QString label) {
  return {u"rows"_s, std::move(key), std::move(label)};
}
inline FieldBuilder passwordField(QString key, QString label) {
  return {u"newPassword"_s, std::move(key), std::move(label)};
}

} // namespace kavrel::forms
