#pragma once

// TSaveLayoutPresetForm: asks for the name of a layout preset, offering the
// existing ones; OK is enabled only while the name is not empty.
//
// GUI thread only.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;

class TSaveLayoutPresetForm : public QDialog
{
public:
    TSaveLayoutPresetForm(QWidget* iParent, const QString& iDefaultName, const QStringList& iPresets);
    ~TSaveLayoutPresetForm() override;

    QString GetName() const;
    QComboBox* NameBox() const { return fName; }
    QPushButton* OkButton() const { return fOk; }

private:
    QComboBox* fName = nullptr;
    QPushButton* fOk = nullptr;
};
