/*
 * Loads the standard action lists into page-owned copies and lets the inherited editor work on one
 * of them at a time. Choosing an entry in the box calls ShowList, which only points the editor at
 * another copy. ApplyConfig saves the copies and renews the snapshot that tells an edited list
 * from an untouched one.
 */
#include "GUI/Config/Pages/StandardActionsConfigPage.h"

#include "Foundation/EnumHelpers.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "logging/SystemLogIntf.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

KV_DEFINE_CLASS(TStandardActionsConfigPageForm, [](TClassInfoBuilder<TStandardActionsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Actions")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TStandardActionsConfigPageForm::TStandardActionsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TEditActionListForm(iParent, iInstance)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(PageText("Action list:"), this));
    cbActionList = new QComboBox(this);
    row->addWidget(cbActionList, 1);
    // Puts the selector above the editor's own controls, which the base class has already laid
    // out.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertLayout(0, row);

    // Ties the array size to the last enum value, since the loops here and in ApplyConfig turn
    // indexes into list kinds.
    static_assert(std::tuple_size_v<decltype(fLists)> == size_t(salExtPFLOff) + 1);
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    for (int i = 0; i <= int(salExtPFLOff); ++i) {
        const auto kind = TStandardActionList(i);
        TLoadedList& loaded = fLists.at(size_t(i));
        cbActionList->addItem(TEnum<TStandardActionList>::ToCaption(kind));
        if (!factory)
            continue;
        loaded.List = factory->CreateActionList();
        const QString fileName = GetStandardActionListFileName(iInstance, kind);
        if (QFileInfo::exists(fileName)) {
            try {
                loaded.List->LoadFromFile(fileName);
            } catch (const Exception& e) {
                // A failed load is logged and the loop goes on, so one bad file does not keep the
                // other lists from being edited.
                loaded.LoadFailed = true;
                if (ISystemLog* log = iInstance->GetSystemLog())
                    log->Log(lcWarning, PageText("Error loading %1: %2").arg(fileName, e.Message()));
            }
        }
        // Taken after a failed load too, as ApplyConfig compares against it.
        loaded.LoadedContent = ContentOf(loaded.List.Get());
    }
    connect(cbActionList, &QComboBox::currentIndexChanged, this, [this](int iIndex) { ShowList(iIndex); });
    cbActionList->setCurrentIndex(0);
    // The box selected entry 0 when its first item was added, so the call above emits no signal
    // and the first list must be shown directly.
    ShowList(0);
}

TStandardActionsConfigPageForm::~TStandardActionsConfigPageForm()
{
    // The editor lets go of the list before the page's copies go.
    SetActionList(nullptr);
}

QStringList TStandardActionsConfigPageForm::ContentOf(const IActionList* iList)
{
    QStringList content;
    for (int i = 0; iList && i < iList->GetCount(); ++i)
        content.append(iList->GetItemHash(i, 0, true));
    return content;
}

void TStandardActionsConfigPageForm::ShowList(int iIndex)
{
    if (iIndex < 0 || iIndex >= int(fLists.size()))
        return;
    SetActionList(fLists.at(size_t(iIndex)).List.Get());
}

void TStandardActionsConfigPageForm::ApplyConfig()
{
    IInstanceData* instance = Instance();
    if (!instance)
        return;
    for (int i = 0; i < int(fLists.size()); ++i) {
        TLoadedList& loaded = fLists.at(size_t(i));
        if (!loaded.List)
            continue;
        // Skips a list whose load failed and whose content is still the snapshot. One added action
        // makes the two differ, and the file is then written.
        if (loaded.LoadFailed && ContentOf(loaded.List.Get()) == loaded.LoadedContent)
            continue;
        SaveStandardActionList(instance, TStandardActionList(i), loaded.List.Get());
        // The file now holds this content, so later calls treat the list like any loaded one.
        loaded.LoadFailed = false;
        loaded.LoadedContent = ContentOf(loaded.List.Get());
    }
}
