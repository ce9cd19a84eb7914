#pragma once
// The school's one ID card template ("id_card_template"): which fields a card shows and in
// which order, and how it looks. Plain rules that read, change and write the stored document;
// each returns a new value.
#include "core/values/json.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <vector>

namespace kavrel::school_config {

using IdField = QPair<QString, bool>; // key, on
using IdFields = QList<IdField>;
using IdDesign = QMap<QString, QString>; // theme, accent, customHex, orientation, cardSize

// The eight known field keys, in card order.
const QStringList &idFieldKeys();
// All eight, each on except "address".
IdFields defaultIdFields();
const QStringList &idDesignKeys();
IdDesign defaultIdDesign();

struct IdTheme {
  QString id, label, description;
};
const std::vector<IdTheme> &idThemes();
// The theme's label, "Modern Ribbon" for an id not in the list.
QString idThemeLabel(const QString &id);
// The palette's swatch name, "Custom" for custom and "Blue" for an id not in the palette.
QString idAccentName(const QString &id);
const QStringList &idCardSizes();
const QStringList &idOrientations();

struct IdCardPreset {
  QString name, type, theme, accent; // type "Student" or "Staff"
};
const std::vector<IdCardPreset> &idCardPresets();

IdFields normaliseIdFields(const Json &stored);
IdDesign idDesignFrom(const Json &document);
QString idFieldLabel(const QString &key, bool staff);
IdFields toggleIdField(const IdFields &fields, const QString &key);
IdFields moveIdField(const IdFields &fields, const QString &key, int step);
IdDesign applyIdPreset(const IdDesign &design, const IdCardPreset &preset);
// The stored form of the fields; entries of `stored` with unknown keys follow them.
Json idFieldsToJson(const IdFields &fields, const Json &stored = Json());
// The document to store: the fresh one with the design and the fields laid over it.
Json mergeIdTemplate(const Json &fresh, const IdDesign &design, const IdFields &fields);
// What tells unsaved edits: the design's five values and the fields' keys, order and flags.
QString idTemplateSnapshot(const IdDesign &design, const IdFields &fields);

} // namespace kavrel::school_config
