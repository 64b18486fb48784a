/*
 * Builds a small dialog around an editable combo box, so a name can be typed or picked from the
 * existing presets. Each text change goes through GetName to switch the OK button on or off.
 */
#include "GUI/Layout/SaveLayoutPresetForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSaveLayoutPresetForm::TSaveLayoutPresetForm(QWidget* iParent, const QString& iDefaultName,
                                             const QStringList& iPresets)
    : QDialog(iParent)
{
    setWindowTitle(QCoreApplication::translate("Kestrova", "Save Layout Preset"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QCoreApplication::translate("Kestrova", "Name:"), this));
    fName = new QComboBox(this);
    fName->setObjectName(QStringLiteral("cbName"));
    fName->setEditable(true);
    fName->addItems(iPresets);
    // Set after addItems, because filling an empty combo box selects its first entry and would
    // replace the default name.
    fName->setEditText(iDefaultName);
    layout->addWidget(fName);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fOk = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto update = [this] { fOk->setEnabled(!GetName().isEmpty()); };
    connect(fName, &QComboBox::editTextChanged, this, update);
    // The text was set before the connection existed, so the button's first state needs this
    // direct call.
    update();
}

TSaveLayoutPresetForm::~TSaveLayoutPresetForm() = default;

// For an editable box this is the text in the edit field, listed or not.
QString TSaveLayoutPresetForm::GetName() const { return fName->currentText(); }
