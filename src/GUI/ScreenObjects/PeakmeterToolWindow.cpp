/*
 * Shows the level of one audio source on a meter and lets the user switch sources from a context
 * menu. The form takes a list of sources when it is built; the menu and the check for a known
 * source both work from that list. ApplyConfig and SelectSource each set the current source ID and
 * then call ShowSource, which turns the ID into a level object for the meter. Once a source has
 * been picked by hand, ApplyConfig leaves the ID alone but still applies orientation and skin.
 */
#include "GUI/ScreenObjects/PeakmeterToolWindow.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Peakmeter.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"

#include <QActionGroup>
#include <algorithm>
#include <QMenu>
#include <QVBoxLayout>

// Each step passes a null on to the next, so a missing instance, module list or audio module ends
// in null, which callers must check.
TRef<ILevelDistributor> LevelDistributorOf(IInstanceData* iInstance)
{
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    const TRef<IBassAudioModule> audio = modules ? modules->Find<IBassAudioModule>(false) : nullptr;
    return audio ? audio->GetLevelDistributor() : nullptr;
}

KV_DEFINE_CLASS(TPeakmeterToolWindowConfigObject, [](TClassInfoBuilder<TPeakmeterToolWindowConfigObject>& b) {
    using C = TPeakmeterToolWindowConfigObject;
    b.Attribute(ClassIDAttribute(QStringLiteral("Peakmeter")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Peakmeter")));
    b.Attribute(FormClassAttribute(ClassOf<TPeakmeterToolWindowForm>()));
    b.Implements<IPeakmeterToolWindow>();
    // The default text matches the member's initial poHorizontal; change both together, or a new
    // object and one read without this key would differ.
    b.Field("fOrientation", &C::fOrientation,
            PersistentEnumAttribute(QStringLiteral("Orientation"), QStringLiteral("Horizontal")));
    b.Field("fSourceID", &C::fSourceID, PersistentStringAttribute(QStringLiteral("SourceID"), QString()));
    b.Field("fSkinID", &C::fSkinID, PersistentStringAttribute(QStringLiteral("SkinID"), QString()));
})

TPeakmeterToolWindowConfigObject::TPeakmeterToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
}

TPeakmeterToolWindowConfigObject::~TPeakmeterToolWindowConfigObject() = default;

TPeakmeterOrientation TPeakmeterToolWindowConfigObject::GetOrientation() const { return LockedRead(fOrientation); }
void TPeakmeterToolWindowConfigObject::SetOrientation(TPeakmeterOrientation iValue) { LockedWrite(fOrientation, iValue); }
QString TPeakmeterToolWindowConfigObject::GetSourceID() const { return LockedRead(fSourceID); }
void TPeakmeterToolWindowConfigObject::SetSourceID(const QString& iValue) { LockedWrite(fSourceID, iValue); }
QString TPeakmeterToolWindowConfigObject::GetSkinID() const { return LockedRead(fSkinID); }
void TPeakmeterToolWindowConfigObject::SetSkinID(const QString& iValue) { LockedWrite(fSkinID, iValue); }

KV_DEFINE_CLASS(TPeakmeterToolWindowForm, [](TClassInfoBuilder<TPeakmeterToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Peakmeter")));
})

TPeakmeterToolWindowForm::TPeakmeterToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                   IInterface* iContext, IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    fMeter = new TPeakmeter(MainPanel(), iInstance);
    layout->addWidget(fMeter);
    fMenu = new QMenu(this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Form and meter are connected separately because the request arrives with a position relative
    // to the widget that was clicked. Each handler maps it with that same widget; mixing them up
    // would shift the menu by the meter's offset in the window.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& iPosition) { SourceMenu()->popup(mapToGlobal(iPosition)); });
    fMeter->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fMeter, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& iPosition) { SourceMenu()->popup(fMeter->mapToGlobal(iPosition)); });
    // Read once: sources that appear later are offered by a new window.
    if (const TRef<ILevelDistributor> levels = LevelDistributorOf(iInstance))
        fAvailableSources = levels->GetAvailableLevelSources();
}

TPeakmeterToolWindowForm::~TPeakmeterToolWindowForm() = default;

void TPeakmeterToolWindowForm::ApplyConfig()
{
    TBaseToolWindowForm::ApplyConfig();
    const TRef<IPeakmeterToolWindow> object = Query<IPeakmeterToolWindow>(ConfigObject());
    if (!object)
        return;
    fMeter->SetOrientation(object->GetOrientation());
    const QString skinID = object->GetSkinID();
    // ApplyConfig can run many times, so a section is added only if its ID differs from the last
    // one applied. Applying the same ID three times in a row adds it once.
    if (!skinID.isEmpty() && skinID != fSkinID)
        fMeter->AddSkinSection(skinID, QString());
    fSkinID = skinID;
    // Guards the user's choice: without it, any later change to the settings would switch the
    // meter back to the configured source.
    if (!fSourceIDOverridden) {
        fSourceID = object->GetSourceID();
        ShowSource();
    }
}

void TPeakmeterToolWindowForm::ShowSource()
{
    TRef<ILevelInfo> info;
    if (!fSourceID.isEmpty()) {
        // An ID may be left over from a source that does not exist in this session. It is looked
        // up in the form's list first, so the distributor is not asked for an ID the list does not
        // hold.
        const bool known = std::any_of(fAvailableSources.cbegin(), fAvailableSources.cend(),
                                       [&](const TLevelSourceInfo& iSource) { return iSource.ID == fSourceID; });
        const TRef<ILevelDistributor> levels = LevelDistributorOf(Instance());
        if (known && levels)
            info = levels->GetLevelInfo(fSourceID);
    }
    // Called with null as well, so that changing to an empty or unknown ID takes the previous
    // source off the meter.
    fMeter->SetLevelInfo(info);
}

QMenu* TPeakmeterToolWindowForm::SourceMenu()
{
    // The one menu is refilled at every opening, which keeps the check mark in step with
    // fSourceID. Clearing also deletes the old actions, so no pointer to them may be kept.
    fMenu->clear();
    auto* group = new QActionGroup(fMenu);
    for (const TLevelSourceInfo& source : fAvailableSources) {
        QString caption = source.Description;
        // Qt menus read a single & as the mark of a shortcut letter. A source called "R&B" is
        // passed as "R&&B" and appears as "R&B".
        caption.replace(u'&', QStringLiteral("&&"));
        QAction* action = fMenu->addAction(caption);
        action->setCheckable(true);
        // If the current ID is empty or not in the list, no item is checked.
        action->setChecked(source.ID == fSourceID);
        group->addAction(action);
        const QString id = source.ID;
        // The ID is captured by value because the action fires long after this loop and its
        // reference have ended.
        connect(action, &QAction::triggered, this, [this, id] { SelectSource(id); });
    }
    return fMenu;
}

void TPeakmeterToolWindowForm::SelectSource(const QString& iID)
{
    if (iID == fSourceID)
        return;
    // The ID has to be set before ShowSource, which takes no argument and reads the field.
    fSourceID = iID;
    fSourceIDOverridden = true;
    ShowSource();
}
