/*
 * Shows one storage's read-only details above three editable locations, each with a button that
 * picks a folder. The locations start empty: the caller fills them through the setters and reads
 * them back after the dialog is accepted, as nothing is written to the storage object here. The
 * field numbers 0, 1 and 2 tie the captions, edits, buttons and picker titles together, so their
 * order must agree everywhere.
 */
#include "DB/GUI/Forms/DBDBStorageOverrideEditForm.h"

#include "DB/GUI/Forms/DBDialogTools.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A null storage and a missing value both give an empty string, so the dialog opens in either
// case.
QString Text(const IPersistentObject* iStorage, const char* iName)
{
    return iStorage ? iStorage->FindString(QString::fromLatin1(iName), QString()) : QString();
}

} // namespace

TDBDBStorageOverrideEditForm::TDBDBStorageOverrideEditForm(const IPersistentObject* iStorage,
                                                           IInstanceData* /*iInstance*/, QWidget* iParent)
    : QDialog(iParent)
{
    setWindowTitle(Tr("Edit Storage"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto readOnly = [this, form](const QString& iCaption, const QString& iText) {
        auto* edit = new QLineEdit(iText, this);
        edit->setReadOnly(true);
        form->addRow(iCaption, edit);
        return edit;
    };
    edName = readOnly(Tr("Name:"), Text(iStorage, "Name"));
    edDescription = readOnly(Tr("Description:"), Text(iStorage, "Description"));
    edDefaultLocation = readOnly(Tr("Default location:"), Text(iStorage, "DefaultLocation"));
    const char* captions[3] = {"Redirect to:", "Backup location:", "Cache location:"};
    // Pointers to the members, so that the loop can create each edit and store it in its own
    // field; the order is the one Field uses.
    QLineEdit** edits[3] = {&edOverride, &edBackup, &edCache};
    for (int field = 0; field < 3; ++field) {
        auto* row = new QHBoxLayout;
        *edits[field] = new QLineEdit(this);
        fPickers[field] = new QPushButton(QStringLiteral("..."), this);
        row->addWidget(*edits[field], 1);
        row->addWidget(fPickers[field]);
        form->addRow(Tr(captions[field]), row);
        // The field number is captured by value because the loop variable is gone by the time a
        // button is clicked.
        connect(fPickers[field], &QPushButton::clicked, this, [this, field] { Pick(field); });
    }
    layout->addLayout(form);
    AddOKCancelButtons(this, layout);
}

TDBDBStorageOverrideEditForm::~TDBDBStorageOverrideEditForm() = default;

QString TDBDBStorageOverrideEditForm::GetOverrideLocation() const
{
    return edOverride->text();
}

void TDBDBStorageOverrideEditForm::SetOverrideLocation(const QString& iValue)
{
    edOverride->setText(iValue);
}

QString TDBDBStorageOverrideEditForm::GetBackupLocation() const
{
    return edBackup->text();
}

void TDBDBStorageOverrideEditForm::SetBackupLocation(const QString& iValue)
{
    edBackup->setText(iValue);
}

QString TDBDBStorageOverrideEditForm::GetCacheLocation() const
{
    return edCache->text();
}

void TDBDBStorageOverrideEditForm::SetCacheLocation(const QString& iValue)
{
    edCache->setText(iValue);
}

QLineEdit* TDBDBStorageOverrideEditForm::Field(int iField) const
{
    // Any number other than 0 and 1 means the cache field.
    return iField == 0 ? edOverride : iField == 1 ? edBackup : edCache;
}

QString TDBDBStorageOverrideEditForm::PickerStart(int iField) const
{
    if (!Field(iField)->text().isEmpty())
        return Field(iField)->text();
    // With an empty backup field and "/mnt/a" as redirection, the backup picker starts at
    // "/mnt/a"; the redirection's own picker skips this step and goes to the default location.
    if (iField != 0 && !edOverride->text().isEmpty())
        return edOverride->text();
    return edDefaultLocation->text();
}

void TDBDBStorageOverrideEditForm::Pick(int iField)
{
    static const char* const titles[3] = {"Local folder", "Backup location", "Cache location"};
    const QString title = Tr(titles[iField]);
    const QString start = PickerStart(iField);
    const QString chosen =
        PickFolder ? PickFolder(title, start) : QFileDialog::getExistingDirectory(this, title, start);
    // An empty answer means Cancel and must not wipe the location already entered.
    if (!chosen.isEmpty())
        Field(iField)->setText(chosen);
}
