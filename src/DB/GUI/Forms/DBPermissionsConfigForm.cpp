/*
 * Fills a few controls from an IDBPermissions object and writes their state back to the same kind
 * of object. The constructor builds the controls, DoLoad fills them and DoSave reads them. The
 * controls themselves are the only working copy between those two steps. Row numbers carry the
 * meaning: a combo index is the user level's ordinal, and a check list row is a bit number in a
 * permission mask. Station and sub-playlist lists pass through one line of text, joined on load
 * and split by SplitEntries on save.
 */
#include "DB/GUI/Forms/DBPermissionsConfigForm.h"

#include "DB/Auth/DBPermissionsIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QVBoxLayout>

// The class info carries an attribute naming IDBPermissions as the interface of the objects this
// form edits, the same one DoLoad and DoSave query for.
KV_DEFINE_CLASS(TDBPermissionsConfigForm, [](TClassInfoBuilder<TDBPermissionsConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDBPermissions::InterfaceID()));
})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// The captions must stay in ordinal order without gaps, because callers turn a caption's position
// straight into an enum value or a bit number.
template <class E>
QStringList CaptionsOf()
{
    return EnumTable(EnumTypeInfo<E>()).Captions({});
}

QListWidget* NewCheckList(QGroupBox* iGroup)
{
    // The list starts without rows; LoadCheckList adds them on the first load.
    auto* list = new QListWidget(iGroup);
    auto* layout = new QVBoxLayout(iGroup);
    layout->addWidget(list);
    return list;
}

// The list filled once with the captions, then checked bit by bit.
void LoadCheckList(QListWidget* iList, const QStringList& iCaptions, quint32 iMask)
{
    // A second load finds the rows present and only resets their check marks, so the captions are
    // not added twice.
    if (iList->count() == 0)
        for (const QString& caption : iCaptions) {
            auto* item = new QListWidgetItem(caption, iList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    // Every row is set, checked or not, so marks of an earlier load do not linger. A mask of 5
    // (binary 101) checks rows 0 and 2 and clears the rest. The shift needs row numbers below 32.
    for (int row = 0; row < iList->count(); ++row)
        iList->item(row)->setCheckState((iMask & (1u << row)) ? Qt::Checked : Qt::Unchecked);
}

// The reverse of LoadCheckList: rows 0 and 2 checked give 1 + 4 = 5. The mask is built from the
// rows alone, so a bit without a row is not carried from load to save.
quint32 CheckedMask(const QListWidget* iList)
{
    quint32 mask = 0;
    for (int row = 0; row < iList->count(); ++row)
        if (iList->item(row)->checkState() == Qt::Checked)
            mask |= 1u << row;
    return mask;
}

QLineEdit* NewLineGroup(QWidget* iParent, QVBoxLayout* iLayout, const QString& iCaption, const char* iName)
{
    auto* group = new QGroupBox(iCaption, iParent);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(QString::fromLatin1(iName));
    (new QVBoxLayout(group))->addWidget(edit);
    iLayout->addWidget(group);
    return edit;
}

// Wraps the entries in a new IStrings. DoSave passes it on as a temporary, which keeps its
// reference until the setter call has returned.
TRef<IStrings> ToStrings(const QStringList& iEntries)
{
    const TRef<TStringsAdapter> strings = MakeRef<TStringsAdapter>();
    strings->AddStringArray(iEntries);
    return strings;
}

} // namespace

TDBPermissionsConfigForm::TDBPermissionsConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Edit Permissions"));
    QWidget* main = CreateStandardPanels();
    auto* layout = new QVBoxLayout(main);
    auto* general = new QGroupBox(Tr("General Settings"), main);
    auto* generalLayout = new QHBoxLayout(general);
    cbUserLevel = new QComboBox(general);
    cbUserLevel->setObjectName(QStringLiteral("cbUserLevel"));
    cbUserLevel->addItems(CaptionsOf<TDBUserLevel>());
    generalLayout->addWidget(new QLabel(Tr("User Level:"), general));
    generalLayout->addWidget(cbUserLevel, 1);
    layout->addWidget(general);
    auto* lists = new QHBoxLayout;
    auto* generalPermissions = new QGroupBox(Tr("General Permissions"), main);
    clbGeneralPermissions = NewCheckList(generalPermissions);
    clbGeneralPermissions->setObjectName(QStringLiteral("clbGeneralPermissions"));
    auto* libraryPermissions = new QGroupBox(Tr("Library Permissions"), main);
    clbLibraryPermissions = NewCheckList(libraryPermissions);
    clbLibraryPermissions->setObjectName(QStringLiteral("clbLibraryPermissions"));
    lists->addWidget(generalPermissions);
    lists->addWidget(libraryPermissions);
    // The stretch of 1 gives spare height to the two check lists, while the groups around them
    // keep their natural height.
    layout->addLayout(lists, 1);
    edStations = NewLineGroup(main, layout, Tr("Permitted Stations (empty = all)"), "edStations");
    edSubPlaylists = NewLineGroup(main, layout, Tr("Permitted Sub-Playlists (empty = all)"), "edSubPlaylists");
}

TDBPermissionsConfigForm::~TDBPermissionsConfigForm() = default;

QStringList TDBPermissionsConfigForm::SplitEntries(const QString& iText)
{
    // A separator is a non-empty run of blanks with at most one comma; an
    // empty match would split every character apart.
    static const QRegularExpression separator(QStringLiteral("\\s*,?\\s*"));
    QStringList entries;
    qsizetype start = 0;
    // For "A1, B2  C3" the non-empty matches are ", " and the two blanks, which gives A1 and B2 in
    // the loop and C3 after it.
    QRegularExpressionMatchIterator matches = separator.globalMatch(iText);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength() == 0)
            continue;
        entries << iText.mid(start, match.capturedStart() - start);
        start = match.capturedEnd();
    }
    // The text after the last separator, or the whole text when there was none.
    entries << iText.mid(start);
    // Leading, trailing or doubled separators leave empty pieces: "A,,B" is cut into A, an empty
    // string and B. Removing them also makes an empty field an empty list.
    entries.removeAll(QString());
    return entries;
}

// The permissions are a value object, not an update object: the base's
// linked controls have nothing to bind, so the base steps are left out.
void TDBPermissionsConfigForm::DoLoad(IInterface* iObject)
{
    const TRef<IDBPermissions> permissions = QueryForced<IDBPermissions>(iObject);
    cbUserLevel->setCurrentIndex(int(permissions->GetUserLevel()));
    LoadCheckList(clbGeneralPermissions, CaptionsOf<TDBGeneralPermission>(),
                  permissions->GetGeneralPermissions().Mask());
    LoadCheckList(clbLibraryPermissions, CaptionsOf<TDBLibraryPermission>(),
                  permissions->GetLibraryPermissions().Mask());
    // Joined by blanks, which SplitEntries accepts as separators when the line is saved.
    edStations->setText(permissions->GetStations()->ToStringArray().join(u' '));
    edSubPlaylists->setText(permissions->GetSubPlaylists()->ToStringArray().join(u' '));
}

void TDBPermissionsConfigForm::DoSave(IInterface* iObject)
{
    const TRef<IDBPermissions> permissions = QueryForced<IDBPermissions>(iObject);
    // The index is -1 when no level is selected; the object then keeps the level it has.
    if (cbUserLevel->currentIndex() >= 0)
        permissions->SetUserLevel(TDBUserLevel(cbUserLevel->currentIndex()));
    permissions->SetGeneralPermissions(TDBGeneralPermissions::FromMask(CheckedMask(clbGeneralPermissions)));
    permissions->SetLibraryPermissions(TDBLibraryPermissions::FromMask(CheckedMask(clbLibraryPermissions)));
    permissions->SetStations(ToStrings(SplitEntries(edStations->text())).Get());
    permissions->SetSubPlaylists(ToStrings(SplitEntries(edSubPlaylists->text())).Get());
}
