/*
 * Builds the settings page on which the user names a script file, by typing it or by picking it in
 * a file dialog. The constructor creates the widgets and wires the button to SelectFile, which
 * takes the dialog as a callable and writes the answer into the same edit field that the class
 * table links to "Filename".
 */
#include "modules/Scripting/ScriptDatabaseConfigForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "scripting/ScriptDatabase.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TScriptDatabaseConfigForm, [](TClassInfoBuilder<TScriptDatabaseConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IScriptDatabase::InterfaceID()));
    b.Field("edFilename", &TScriptDatabaseConfigForm::edFilename, LinkToAttribute(QStringLiteral("Filename"), QString(), 0));
})

QString TScriptDatabaseConfigForm::DialogFilter()
{
    return QStringLiteral("Kestrova Scripts (*.kvs);;All Files (*)");
}

TScriptDatabaseConfigForm::TScriptDatabaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseDatabaseConfigForm(iOwner, iContext, iInstance)
{
    // The widgets are created with Qt parents that delete them, so the two member pointers own
    // nothing.
    auto* settings = new QWidget(this);
    auto* settingsLayout = new QVBoxLayout(settings);
    auto* fileGroup = new QGroupBox(QStringLiteral("Script Filename"), settings);
    auto* fileRow = new QHBoxLayout(fileGroup);
    edFilename = new QLineEdit(fileGroup);
    btnSelectDir = new QPushButton(QStringLiteral("..."), fileGroup);
    fileRow->addWidget(edFilename);
    fileRow->addWidget(btnSelectDir);
    settingsLayout->addWidget(fileGroup);
    settingsLayout->addStretch();
    AddPage(settings, QStringLiteral("Settings"));
    // With the form as context object, Qt drops the connection when the form goes, so the captured
    // pointer cannot outlive it.
    QObject::connect(btnSelectDir, &QPushButton::clicked, this, [this] {
        SelectFile([](QWidget* iParent, const QString& iCaption, const QString& iName, const QString& iFilter) {
            return QFileDialog::getOpenFileName(iParent, iCaption, iName, iFilter);
        });
    });
}

TScriptDatabaseConfigForm::~TScriptDatabaseConfigForm() = default;

void TScriptDatabaseConfigForm::SelectFile(
    const std::function<QString(QWidget*, const QString&, const QString&, const QString&)>& iDialog)
{
    const QString name = iDialog(this, QStringLiteral("Select File"), edFilename->text(), DialogFilter());
    // QFileDialog returns an empty string when the user cancels.
    if (!name.isEmpty())
        edFilename->setText(name);
}
