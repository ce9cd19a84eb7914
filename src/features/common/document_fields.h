#pragma once
// The required-documents field, the attachment chips and the editable table of rows. They show
// the value they are given and report each change; the owner stores it and sends it with the
// record.
#include "core/values/json.h"

#include <QWidget>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel {

// `documents` without any map named `name`; anything that is not a list reads as none.
Json documentsWithout(const Json &documents, const QString &name);
// `documents` with the file attached under `name`, replacing what that name held.
Json documentsWith(const Json &documents, const QString &name, const QString &mimeType, const QByteArray &bytes);
bool documentAttached(const Json &documents, const QString &name);

class DocumentsField : public QWidget {
  Q_OBJECT
public:
  DocumentsField(const QString &label, QStringList names, Json documents, std::function<void(Json)> onChanged,
                 QWidget *parent = nullptr);
  // The owner's new value; the lines are drawn again from it.
  void setDocuments(Json documents);
  const Json &documents() const { return documents_; }
  bool isAttached(const QString &name) const { return documentAttached(documents_, name); }
  // The "Attach" button of a name not attached, the "Remove" button of one attached.
  QPushButton *attachButton(const QString &name) const;
  QToolButton *removeButton(const QString &name) const;
  // The "Attach" work for one name: pick, check, report (tests await it).
  QCoro::Task<void> attach(QString name);

private:
  void rebuild();
  void report(Json next);
  QStringList names_;
  Json documents_;
  std::function<void(Json)> onChanged_;
  QVBoxLayout *lines_ = nullptr;
};

class AttachmentChips : public QWidget {
  Q_OBJECT
public:
  explicit AttachmentChips(const Json &attachments, bool compact = false, QWidget *parent = nullptr);
  // The map items of a list, anything else gives none.
  static std::vector<Json> of(const Json &value);
  // "name", else "file_name", else "file".
  static QString nameOf(const Json &attachment);
  void setAttachments(const Json &attachments);
  QList<QAbstractButton *> chips() const { return chips_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  void rebuild();
  std::vector<Json> items_;
  bool compact_;
  QList<QAbstractButton *> chips_;
};

// A column of a rows field: its key in each row and its caption.
using RowColumn = std::pair<QString, QString>;

// Row `row` with `key` set to `text`, every other row as it was.
Json rowsEdited(const Json &rows, int row, const QString &key, const QString &text);
Json rowsRemoved(const Json &rows, int row);
// The rows followed by one holding an empty text under every column key.
Json rowsAdded(const Json &rows, const std::vector<RowColumn> &columns);

class RowsField : public QWidget {
  Q_OBJECT
public:
  RowsField(const QString &label, const QString &addLabel, std::vector<RowColumn> columns, Json rows,
            std::function<void(Json)> onChanged, QWidget *parent = nullptr);
  // The owner's new value. The text fields start over from it only when the number of rows
  // differs; while the count stays, they keep what the user is typing.
  void setRows(Json rows);
  const Json &rows() const { return rows_; }
  int rowCount() const;
  QLineEdit *cell(int row, const QString &key) const;
  QToolButton *removeButton(int row) const;
  QPushButton *addButton() const { return add_; }

private:
  void rebuild();
  void report(Json next);
  std::vector<RowColumn> columns_;
  Json rows_;
  std::function<void(Json)> onChanged_;
  QVBoxLayout *lines_ = nullptr;
  QPushButton *add_ = nullptr;
};

} // namespace kavrel
