/*
 * Builds a dialog with one list per template kind and hands back the chosen template IDs for one
 * slot. The constructor fills each list from the database, keeps the template objects and selects
 * the one assigned to the slot. GetTemplateID() later maps the selected row back to those objects,
 * so a list and its stored templates must stay in the same order. UpdateOK() ties the OK button to
 * the hour list.
 */
#include "DB/GUI/Forms/Scheduling/DBSelectTemplatesForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/Scheduling/DBAdminManageTemplatesForm.h"
#include "Foundation/EnumHelpers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBSelectTemplatesForm, [](TClassInfoBuilder<TDBSelectTemplatesForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
const QString cSection = QStringLiteral("DBSelectTemplates");

} // namespace

TDBSelectTemplatesForm::TDBSelectTemplatesForm(QWidget* iOwner, int iSubPlaylist, TDateTime iSlot,
                                               const QString& iStation, IDBAccess* iDatabase, IInterface* iContext,
                                               IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDatabase, iContext, iInstance)
    , fStation(iStation)
    , fSlot(iSlot)
    , fSubPlaylist(iSubPlaylist)
{
    setWindowTitle(Tr("Select Templates"));
    setModal(true);
    resize(780, 420);
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    const TDateTime weekReference = ReadWeekReference(iDatabase);
    const TDBSeasonConfigArray seasons = ReadStationSeasons(iDatabase, fStation);

    for (const TDBTemplateKind kind : {tkHour, tkMusic, tkTransitions}) {
        TTemplateInfo& info = fKinds[int(kind)];
        info.GroupBox = new QGroupBox(TEnum<TDBTemplateKind>::ToCaption(kind), this);
        auto* boxLayout = new QVBoxLayout(info.GroupBox);
        info.ListBox = new QListWidget(info.GroupBox);
        boxLayout->addWidget(info.ListBox);
        columns->addWidget(info.GroupBox, 1);
        // Only the hour template is mandatory. The extra row shifts the other two lists by one
        // against info.Templates, which GetTemplateID() undoes, and it stays selected when no
        // assigned template is found.
        if (kind != tkHour) {
            info.ListBox->addItem(Tr("(none)"));
            info.ListBox->setCurrentRow(0);
        }
        const QString assigned = GetAssignedTemplate(ReadTemplateAssignment(iDatabase, fStation, kind, fSubPlaylist),
                                                     seasons, false, weekReference, fSlot);
        info.Templates = ReadTemplateObjects(iDatabase, fStation, kind);
        for (const TRef<IPersistentObject>& object : info.Templates) {
            info.ListBox->addItem(object->FindString(QStringLiteral("Name"), QString()));
            // An object without an ID reads as an empty string, so without the isEmpty() test it
            // would be preselected for a slot that has no assignment.
            if (!assigned.isEmpty() && object->FindString(QStringLiteral("ID"), QString()) == assigned)
                info.ListBox->setCurrentRow(info.ListBox->count() - 1);
        }
        // Connected after filling, so the preselection does not call UpdateOK(). itemClicked is
        // needed too: clicking a row that is current but not selected selects it without changing
        // the current row.
        connect(info.ListBox, &QListWidget::currentRowChanged, this, [this] { UpdateOK(); });
        connect(info.ListBox, &QListWidget::itemClicked, this, [this] { UpdateOK(); });
    }

    auto* bottom = new QHBoxLayout;
    fDebugLog = new QCheckBox(Tr("Generate debug log file"), this);
    bottom->addWidget(fDebugLog);
    layout->addLayout(bottom);
    fOK = AddOKCancelButtons(this, layout);
    if (IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr)
        fDebugLog->setChecked(config->ReadOnOff(cPreferences, cSection, QStringLiteral("DebugLog"), false));
    UpdateOK();
}

// The child widgets are deleted by a base class destructor, after this body, so fDebugLog can
// still be read here.
TDBSelectTemplatesForm::~TDBSelectTemplatesForm()
{
    // Kept whether the dialog ended with OK or Cancel.
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        config->WriteOnOff(cPreferences, cSection, QStringLiteral("DebugLog"), fDebugLog->isChecked());
}

void TDBSelectTemplatesForm::UpdateOK()
{
    // The current row alone is not enough, because keyboard focus can make a row current without
    // selecting it.
    if (fOK)
        fOK->setEnabled(fKinds[int(tkHour)].ListBox->currentRow() >= 0 &&
                        !fKinds[int(tkHour)].ListBox->selectedItems().isEmpty());
}

QString TDBSelectTemplatesForm::GetTemplateID(TDBTemplateKind iKind) const
{
    const TTemplateInfo& info = fKinds[int(iKind)];
    if (info.ListBox->selectedItems().isEmpty())
        return {};
    // Music and transitions have "(none)" in front.
    const int index = info.ListBox->currentRow() - (iKind == tkHour ? 0 : 1);
    // In the music list row 0 gives -1 and so an empty ID, and row 3 gives Templates[2]; in the
    // hour list row 3 gives Templates[3].
    if (index < 0 || index >= info.Templates.size())
        return {};
    return info.Templates[index]->FindString(QStringLiteral("ID"), QString());
}

bool TDBSelectTemplatesForm::GetDebugLogEnabled() const { return fDebugLog->isChecked(); }
