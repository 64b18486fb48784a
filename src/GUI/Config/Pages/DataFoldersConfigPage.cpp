/*
 * Shows where the instance keeps its data and its configuration, as two read-only paths with a
 * button each. The constructor does all the work: one local helper builds both folder boxes, then
 * the paths are filled in from the instance. A click passes the path shown at that moment to a
 * replaceable callback.
 */
#include "GUI/Config/Pages/DataFoldersConfigPage.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/SystemTools.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDataFoldersConfigPageForm, [](TClassInfoBuilder<TDataFoldersConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Advanced\\Data Folders")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TDataFoldersConfigPageForm::TDataFoldersConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    OpenFolder = [](const QString& iFolder) { ShellOpen(iFolder, QString()); };
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        PageText("The software stores its data and configuration files in two folders whose locations depend on the "
                 "way you installed the software. The folder locations are determined automatically and are "
                 "displayed here for reference only. We recommend that you do not open or edit data or "
                 "configuration files unless you are an advanced user."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // Builds one titled box and hands the new edit and button back through the reference
    // parameters, which are the page's fields.
    const auto addFolder = [this, layout](const char* iTitle, const char* iNote, QLineEdit*& oEdit,
                                          QPushButton*& oButton) {
        auto* group = new QGroupBox(PageText(iTitle), this);
        auto* groupLayout = new QVBoxLayout(group);
        auto* note = new QLabel(PageText(iNote), group);
        note->setWordWrap(true);
        groupLayout->addWidget(note);
        auto* row = new QHBoxLayout;
        oEdit = new QLineEdit(group);
        oEdit->setReadOnly(true);
        oButton = new QPushButton(PageText("Explore Folder..."), group);
        row->addWidget(oEdit, 1);
        row->addWidget(oButton);
        groupLayout->addLayout(row);
        layout->addWidget(group);
        // The click handler outlives this call, so it captures a copy of the pointer and not the
        // reference parameter oEdit.
        QLineEdit* edit = oEdit;
        connect(oButton, &QPushButton::clicked, this, [this, edit] {
            if (OpenFolder)
                OpenFolder(edit->text());
        });
    };
    addFolder("Root Data Folder", "This folder contains all other data folders.", fRootFolder, fExploreRoot);
    addFolder("Config Folder", "This folder contains all the configuration files (*.ini).", fConfigFolder,
              fExploreConfig);
    layout->addStretch(1);

    // Without an instance both edits stay empty.
    if (iInstance) {
        const QString root = iInstance->GetRootFolder();
        fRootFolder->setText(root);
        // The path is composed as text, with no check that the folder exists. A root of "D:/Radio"
        // gives "D:/Radio/config", and the slash added below makes it "D:/Radio/config/".
        QString config = QDir(root).filePath(QStringLiteral("config"));
        if (!config.endsWith(u'/'))
            config += u'/';
        fConfigFolder->setText(config);
    }
}

TDataFoldersConfigPageForm::~TDataFoldersConfigPageForm() = default;
