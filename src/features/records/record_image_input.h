#pragma once
// The two picture controls of the record form: "image" uploads at once and keeps the address
// the service returns; "imageFile" keeps the picture inside the record as a data URL.
#include "core/records/record_module.h"

#include <QWidget>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QToolButton;

namespace kavrel::records {

class RecordImageInput : public QWidget {
  Q_OBJECT
public:
  RecordImageInput(const RecordField &field, const QString &value, std::function<void(QString)> onChanged,
                   QWidget *parent = nullptr);
  QCoro::Task<void> pick();
  bool uploading() const { return uploading_; }
  QString errorText() const;
  QString value() const { return value_; }

private:
  void redraw();
  RecordField field_;
  QString value_;
  std::function<void(QString)> onChanged_;
  bool uploading_ = false;
  QString error_;
  QWidget *thumb_ = nullptr;
  QWidget *row_;
  QLabel *status_;
  QLabel *errorLabel_;
  QPushButton *button_;
  QToolButton *remove_;
};

class RecordInlineImageInput : public QWidget {
  Q_OBJECT
public:
  RecordInlineImageInput(const RecordField &field, const QString &fileName, const QString &imageData,
                         std::function<void(QString, QString)> onChanged, QWidget *parent = nullptr);
  QCoro::Task<void> pick();
  QString errorText() const;
  QString fileName() const { return fileName_; }

private:
  void redraw();
  RecordField field_;
  QString fileName_;
  QString data_;
  std::function<void(QString, QString)> onChanged_;
  QString error_;
  QWidget *thumb_ = nullptr;
  QWidget *row_;
  QLabel *name_;
  QLabel *errorLabel_;
  QPushButton *button_;
  QToolButton *remove_;
};

} // namespace kavrel::records
