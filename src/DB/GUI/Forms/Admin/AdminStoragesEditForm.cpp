/*
 * Runs the dialog that edits one storage's name, description and default location. The constructor
 * fills the fields from fData, and accept writes them back, so cancelling leaves the object
 * untouched. OK depends on a default location being present, which UpdateOk rechecks at each text
 * change. The user's rights are read once, at construction, and then live on in the enabled state
 * of the controls; for a new storage, the first showing opens the folder choice by itself.
 */
#include "DB/GUI/Forms/Admin/AdminStoragesEditForm.h"

#include "DB/Auth/DBPermissionsIntf.h"
#include "Foundation/PersistentStorage.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TAdminStoragesEditForm, [](TClassInfoBuilder<TAdminStoragesEditForm>&) {})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The last element of a folder path, either kind of delimiter.
QString LastPathElement(QString iPath)
{
    // Trailing delimiters go first, or "D:/Audio/Jingles/" would give an empty name instead of
    // "Jingles".
    while (iPath.endsWith(u'/') || iPath.endsWith(u'\\'))
        iPath.chop(1);
    // Without a delimiter both searches give -1, so the cut starts at 0 and the whole text is
    // returned.
    const qsizetype cut = std::max(iPath.lastIndexOf(u'/'), iPath.lastIndexOf(u'\\'));
    return iPath.mid(cut + 1);
}

bool MayEditStorages(IDBAccess* iDBAccess)
{
    if (!iDBAccess)
        return false;
    try {
        const TRef<IDBPermissions> permissions = iDBAccess->GetPermissions();
        // The level must exceed 5: 5 is refused and 6 is enough. Missing permissions also count as
        // a refusal.
        return permissions && int(permissions->GetUserLevel()) > 5;
    } catch (const std::exception&) {
        // Rights that cannot be read give none.
        return false;
    }
}

} // namespace

// Kept in a replaceable function object, so the folder choice can be swapped for all forms at
// once. It must hold something callable, and an empty result means that nothing was chosen.
std::function<QString(QWidget*, const QString&)> TAdminStoragesEditForm::ChooseFolder =
    [](QWidget* iParent, const QString& iStart) {
        return QFileDialog::getExistingDirectory(iParent, Tr("Default location"), iStart);
    };

// One value for all forms, kept until the program ends and empty at first. It is returned by
// reference so that ChooseLocation can assign to it.
QString& TAdminStoragesEditForm::LastChosenLocation()
{
    static QString location;
    return location;
}

TAdminStoragesEditForm::TAdminStoragesEditForm(QWidget* iOwner, bool iIsNew, IPersistentObject* iData,
                                               IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fData(iData)
    , fIsNew(iIsNew)
{
    setWindowTitle(Tr("Edit Storage"));
    // The form is the parent of the widgets, and the nested layouts are taken over by the outer
    // one, so nothing here needs deleting by hand.
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout();
    edName = new QLineEdit(this);
    edDescription = new QLineEdit(this);
    edDefaultLocation = new QLineEdit(this);
    btnChoose = new QPushButton(QStringLiteral("..."), this);
    auto* locationRow = new QHBoxLayout();
    locationRow->addWidget(edDefaultLocation, 1);
    locationRow->addWidget(btnChoose);
    edOverrideLocation = new QLineEdit(this);
    edBackupLocation = new QLineEdit(this);
    edCacheLocation = new QLineEdit(this);
    fields->addRow(Tr("Name:"), edName);
    fields->addRow(Tr("Description:"), edDescription);
    fields->addRow(Tr("Default location:"), locationRow);
    fields->addRow(Tr("Redirect to:"), edOverrideLocation);
    fields->addRow(Tr("Backup location:"), edBackupLocation);
    fields->addRow(Tr("Cache location:"), edCacheLocation);
    layout->addLayout(fields);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fOkButton = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    connect(btnChoose, &QPushButton::clicked, this, [this] { ChooseLocation(); });
    for (QLineEdit* edit : {edDefaultLocation, edOverrideLocation, edBackupLocation, edCacheLocation})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });

    // Without a database, or with rights that do not suffice, the fields can be read but not
    // changed.
    const bool editable = MayEditStorages(iDBAccess);
    // The state of btnChoose also serves as the permission flag that showEvent and ChooseLocation
    // test.
    for (QWidget* control : std::initializer_list<QWidget*>{edName, edDescription, edDefaultLocation, btnChoose})
        control->setEnabled(editable);
    for (QLineEdit* edit : {edOverrideLocation, edBackupLocation, edCacheLocation})
        edit->setEnabled(false);
    // fData may be null; the fields then start blank and accept stores nothing.
    if (fData) {
        edName->setText(fData->FindString(QStringLiteral("Name"), QString()));
        edDescription->setText(fData->FindString(QStringLiteral("Description"), QString()));
        edDefaultLocation->setText(fData->FindString(QStringLiteral("DefaultLocation"), QString()));
    }
    // Needed even after the fields were filled: setting an empty text on an empty field sends no
    // textChanged, and OK would stay enabled without a location.
    UpdateOk();
}

TAdminStoragesEditForm::~TAdminStoragesEditForm() = default;

// Neither the constructor nor accept exchanges the redirect, backup and cache texts with fData;
// they pass through these accessors.
QString TAdminStoragesEditForm::OverrideLocation() const { return edOverrideLocation->text(); }
void TAdminStoragesEditForm::SetOverrideLocation(const QString& iValue) { edOverrideLocation->setText(iValue); }
QString TAdminStoragesEditForm::BackupLocation() const { return edBackupLocation->text(); }
void TAdminStoragesEditForm::SetBackupLocation(const QString& iValue) { edBackupLocation->setText(iValue); }
QString TAdminStoragesEditForm::CacheLocation() const { return edCacheLocation->text(); }
void TAdminStoragesEditForm::SetCacheLocation(const QString& iValue) { edCacheLocation->setText(iValue); }

void TAdminStoragesEditForm::UpdateOk()
{
    // Any text will do, even a path that does not exist; the folder itself is not looked up.
    fOkButton->setEnabled(!edDefaultLocation->text().isEmpty());
}

void TAdminStoragesEditForm::showEvent(QShowEvent* iEvent)
{
    TBaseDBAccessForm::showEvent(iEvent);
    // A show event comes again whenever the window is hidden and shown anew, but the folder choice
    // should open by itself just once.
    if (fShownOnce)
        return;
    fShownOnce = true;
    // A new storage starts with its folder; after the dialog is up.
    if (fIsNew && btnChoose->isEnabled())
        QTimer::singleShot(0, this, [this] { ChooseLocation(); });
}

void TAdminStoragesEditForm::ChooseLocation()
{
    if (!btnChoose->isEnabled())
        return;
    // A location already entered takes precedence over the remembered one as the starting folder.
    const QString start = edDefaultLocation->text().isEmpty() ? LastChosenLocation() : edDefaultLocation->text();
    const QString chosen = ChooseFolder(this, start);
    // A cancelled choice changes neither the fields nor the remembered folder.
    if (chosen.isEmpty())
        return;
    if (LastChosenLocation().isEmpty())
        LastChosenLocation() = chosen;
    // Sends textChanged, which runs UpdateOk, so OK becomes available without a call here.
    edDefaultLocation->setText(chosen);
    // A name already typed is kept; an empty one is taken from the folder, so "D:\Audio\News"
    // suggests "News".
    if (edName->text().isEmpty())
        edName->setText(LastPathElement(chosen));
}

void TAdminStoragesEditForm::accept()
{
    // accept can also be called without a click on the button, so the condition for OK is enforced
    // here too.
    if (!fOkButton->isEnabled())
        return;
    // Stored before the base class's accept, so the data is complete by the time the dialog
    // reports success.
    if (fData) {
        fData->SetString(QStringLiteral("Name"), edName->text());
        fData->SetString(QStringLiteral("Description"), edDescription->text());
        fData->SetString(QStringLiteral("DefaultLocation"), edDefaultLocation->text());
    }
    TBaseDBAccessForm::accept();
}
