/*
 * Builds configuration pages that load in their constructors and write back in SaveConfig. Option
 * sets travel as bit masks between TEnumSetConfig and a TOptionCheckList, and the quick folders as
 * a string list through the numbered-item helpers. The screen objects page differs: it hands a
 * loaded list object to its base class for editing and writes that object's configuration back.
 * Without an instance or configuration, the two option pages show defaults or blanks, and their
 * SaveConfig does nothing.
 */
#include "GUI/Config/Pages/Options/GUIOptionPages.h"

#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "GUI/Config/Pages/Options/NumberedItems.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Windows/ToolWindowList.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString cGUI = QStringLiteral("gui");

// Null when there is no instance or it has no configuration; callers test the result before using
// it.
IConfiguration* ConfigOf(IInstanceData* iInstance) { return iInstance ? iInstance->GetConfig() : nullptr; }

} // namespace

KV_DEFINE_CLASS(TScreenObjectsConfigPageForm, [](TClassInfoBuilder<TScreenObjectsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("GUI\\Screen Objects")));
})

TScreenObjectsConfigPageForm::TScreenObjectsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    // The TRef member holds the list while the base class works on it through the raw pointer.
    fObjects = LoadToolWindowList(iInstance);
    SetList(fObjects.Get());
}

// Members are destroyed before the base class part, so the base lets go of the list here, while
// fObjects still holds it.
TScreenObjectsConfigPageForm::~TScreenObjectsConfigPageForm() { SetList(nullptr); }

void TScreenObjectsConfigPageForm::SaveConfig()
{
    if (IConfiguration* config = ConfigOf(Instance()))
        config->WriteMultiSectionValues(QString::fromLatin1(cScreenObjectsCategory), fObjects->GetSectionPrefix(),
                                        fObjects->GetConfig().Get());
}

KV_DEFINE_CLASS(TGlobalProgressBarConfigPageForm, [](TClassInfoBuilder<TGlobalProgressBarConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("GUI\\Progress Bar")));
})

namespace {

const QString cProgressBar = QStringLiteral("ProgressBar");
// Serves both as the options shown without a configuration and as the default handed to
// FromConfig.
const TProgressBarOptions cProgressBarDefault{pboRamp, pboSplit};

} // namespace

TGlobalProgressBarConfigPageForm::TGlobalProgressBarConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(PageText("Global Progress Bar"), this);
    auto* groupLayout = new QVBoxLayout(group);
    fOptions = new TOptionCheckList(group);
    // The same set type is used here, in the load and in SaveConfig, so that a mask bit means the
    // same option in all three.
    fOptions->SetMembersOf<TProgressBarOptions>();
    IConfiguration* config = ConfigOf(iInstance);
    fOptions->SetMask((config ? TEnumSetConfig<TProgressBarOptions>::FromConfig(config, cGUI, cProgressBar,
                                                                               cProgressBarDefault, {}, {})
                              : cProgressBarDefault)
                          .Mask());
    groupLayout->addWidget(fOptions);
    layout->addWidget(group);
    layout->addStretch(1);
}

void TGlobalProgressBarConfigPageForm::SaveConfig()
{
    if (IConfiguration* config = ConfigOf(Instance()))
        TEnumSetConfig<TProgressBarOptions>::ToConfig(config, cGUI, cProgressBar,
                                                      TProgressBarOptions::FromMask(fOptions->Mask()), {}, {});
}

KV_DEFINE_CLASS(TBrowserConfigPageForm, [](TClassInfoBuilder<TBrowserConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("GUI\\Browser")));
})

namespace {

const QString cBrowser = QStringLiteral("Browser");
const QString cHotDirs = QStringLiteral("HotDirs");
// The file extensions are stored in this category, apart from the "gui" category that holds the
// rest of the page.
const QString cMain = QStringLiteral("Kestrova");
const QString cOptions = QStringLiteral("Options");
const QString cExtraFileExtensions = QStringLiteral("ExtraFileExtensions");
const TBrowserOptions cBrowserDefault{boVisibleAtStartup, boFileDuration, boDirectoryAutoUpdate, boSearchHistory,
                                      boSearchAutoComplete};

} // namespace

TBrowserConfigPageForm::TBrowserConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IConfiguration* config = ConfigOf(iInstance);
    auto* layout = new QVBoxLayout(this);
    auto* optionsGroup = new QGroupBox(PageText("Browser Options"), this);
    auto* optionsLayout = new QVBoxLayout(optionsGroup);
    fOptions = new TOptionCheckList(optionsGroup);
    fOptions->SetMembersOf<TBrowserOptions>();
    // The set is reduced to its mask because the check list knows bits, not the set type;
    // SaveConfig goes the other way with FromMask.
    fOptions->SetMask(
        (config ? TEnumSetConfig<TBrowserOptions>::FromConfig(config, cGUI, cBrowser, cBrowserDefault, {}, {})
                : cBrowserDefault)
            .Mask());
    optionsLayout->addWidget(fOptions);
    layout->addWidget(optionsGroup, 1);

    auto* extensionsGroup = new QGroupBox(PageText("Additional File Extensions"), this);
    auto* extensionsLayout = new QVBoxLayout(extensionsGroup);
    fExtensions = new QLineEdit(extensionsGroup);
    if (config)
        fExtensions->setText(config->ReadString(cMain, cOptions, cExtraFileExtensions, QString()));
    extensionsLayout->addWidget(fExtensions);
    layout->addWidget(extensionsGroup);

    auto* foldersGroup = new QGroupBox(PageText("Quick Folders"), this);
    auto* foldersLayout = new QHBoxLayout(foldersGroup);
    fQuickFolders = new QListWidget(foldersGroup);
    if (config)
        fQuickFolders->addItems(ReadNumberedItems(config, cGUI, cHotDirs));
    foldersLayout->addWidget(fQuickFolders, 1);
    auto* buttons = new QVBoxLayout;
    fAdd = new QPushButton(PageText("Add..."), foldersGroup);
    fRemove = new QPushButton(PageText("Remove"), foldersGroup);
    buttons->addWidget(fAdd);
    buttons->addWidget(fRemove);
    buttons->addStretch(1);
    foldersLayout->addLayout(buttons);
    layout->addWidget(foldersGroup, 1);

    connect(fAdd, &QPushButton::clicked, this, [this] {
        const QString folder = SelectFolder ? SelectFolder()
                                            : QFileDialog::getExistingDirectory(this, PageText("Add folder"));
        // Besides Cancel, this keeps empty rows out of the list: ReadNumberedItems stops at an
        // empty value, so one would hide the folders after it at the next load.
        if (!folder.isEmpty())
            fQuickFolders->addItem(folder);
    });
    // Deleting a QListWidgetItem takes it out of its list. With no current row currentItem() is
    // null and the delete does nothing.
    connect(fRemove, &QPushButton::clicked, this, [this] { delete fQuickFolders->currentItem(); });
}

void TBrowserConfigPageForm::SaveConfig()
{
    IConfiguration* config = ConfigOf(Instance());
    if (!config)
        return;
    TEnumSetConfig<TBrowserOptions>::ToConfig(config, cGUI, cBrowser, TBrowserOptions::FromMask(fOptions->Mask()), {},
                                              {});
    // Only this one key is written. The hook page keeps its defaults in the same section, so the
    // section must not be erased here.
    config->WriteString(cMain, cOptions, cExtraFileExtensions, fExtensions->text());
    // The list widget holds the only working copy of the folders, and its row order becomes the
    // stored order.
    QStringList folders;
    for (int i = 0; i < fQuickFolders->count(); ++i)
        folders.append(fQuickFolders->item(i)->text());
    // Numbers are given out anew on each save: after the first of three folders is removed, the
    // other two become Item0 and Item1, and the old Item2 is gone.
    WriteNumberedItems(config, cGUI, cHotDirs, folders);
}
