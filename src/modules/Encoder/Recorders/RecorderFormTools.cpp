/*
 * Builds and reads the controls that the recorder dialogs have in common. The check list ties a
 * row to an item type by position alone: row n stands for bit n of the type mask, both when checks
 * are set and when they are read back. Widgets are created with a Qt parent, which owns and frees
 * them.
 */
#include "modules/Encoder/Recorders/RecorderFormTools.h"

#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace RecorderForms {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QComboBox* NewInputCombo(const char* iCaption, QWidget* iParent)
{
    auto* combo = new QComboBox(iParent);
    for (int n = 1; n <= 8; ++n)
        combo->addItem(Translated(iCaption).arg(n));
    return combo;
}

void SelectInput(QComboBox* iCombo, int iNumber)
{
    // Input numbers start at 1 and rows at 0. With the eight entries of NewInputCombo, 3 selects
    // row 2, 0 selects row 0 and 12 selects row 7.
    iCombo->setCurrentIndex(qBound(0, iNumber - 1, iCombo->count() - 1));
}

QListWidget* NewItemTypeCheckList(IInstanceData* iInstance, QWidget* iParent)
{
    const TEnumTable& types = EnumTable(EnumTypeInfo<TPlaylistItemType>());
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    // Without an instance or configuration the enum's own captions are used. Their order must stay
    // that of the enum, because the rows carry no other mark of their type.
    const QStringList captions =
        config ? ReadEnumCustomCaptions(types, config, QStringLiteral("gui"), QStringLiteral("PlaylistItemTypeCaptions"))
               : types.Captions({});
    auto* list = new QListWidget(iParent);
    for (const QString& caption : captions) {
        auto* item = new QListWidgetItem(caption, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so the flag alone would not
        // do.
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

void CheckItemTypes(QListWidget* iList, TPlaylistItemTypes iTypes)
{
    // A mask of 5 checks rows 0 and 2 and clears the others. The limit of 32 keeps the shift
    // within the mask's width.
    for (int row = 0; row < iList->count() && row < 32; ++row)
        iList->item(row)->setCheckState((iTypes.Mask() >> row) & 1 ? Qt::Checked : Qt::Unchecked);
}

TPlaylistItemTypes CheckedItemTypes(const QListWidget* iList)
{
    quint32 mask = 0;
    // The reverse of CheckItemTypes; the unsigned 1 lets row 31 use the top bit.
    for (int row = 0; row < iList->count() && row < 32; ++row)
        if (iList->item(row)->checkState() == Qt::Checked)
            mask |= quint32(1) << row;
    return TPlaylistItemTypes::FromMask(mask);
}

QString AskOutputFile(QWidget* iParent, const IFileEncoderSettings* iSettings, const QString& iFolder,
                      const QString& iName)
{
    // Without settings the extension is empty, and the dialog then has neither a default suffix
    // nor a name filter. With "mp3" the filter reads "MP3 files (*.mp3)".
    const QString extension = iSettings ? iSettings->GetEffectiveExtension() : QString();
    QFileDialog dialog(iParent, Translated("Select Output File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDefaultSuffix(extension);
    if (!extension.isEmpty())
        // "%s files (*.%s)" with the extension in upper case, then the extension.
        dialog.setNameFilter(Translated("%1 files (*.%2)").arg(extension.toUpper(), extension));
    if (!iFolder.isEmpty())
        dialog.setDirectory(iFolder);
    // Comes after the folder is set, so that a bare name is taken relative to it.
    if (!iName.isEmpty())
        dialog.selectFile(iName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void AddCueSheetPage(IInstanceData* iInstance, QTabWidget* iTabs, QCheckBox*& oCueSheet, QListWidget*& oItemTypes)
{
    auto* cue = new QWidget(iTabs);
    auto* cueLayout = new QVBoxLayout(cue);
    // Both controls belong to the page; the caller gets plain pointers that last as long as the
    // page does.
    oCueSheet = new QCheckBox(Translated("Create a cue sheet file including the following item types"), cue);
    cueLayout->addWidget(oCueSheet);
    oItemTypes = NewItemTypeCheckList(iInstance, cue);
    cueLayout->addWidget(oItemTypes, 1);
    iTabs->addTab(cue, Translated("Cue Sheet"));
}

}  // namespace RecorderForms
