/*
 * Puts a reports tab into a database window through an extension callback and finds it again by
 * its object name. AddReportsPage builds the page only when the instance's module list holds the
 * reports module. It then subscribes the page to the window's station changes. The object name is
 * the one link between creating the page and looking it up, so both sides must use the same
 * constant.
 */
#include "modules/DBReports/Forms/DBReportsWindowEntries.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "modules/DBReports/DBReportsModule.h"
#include "modules/DBReports/Forms/DBReportsForm.h"

#include <QCoreApplication>
#include <QTabWidget>

namespace {

const char* const cPageName = "ReportsPage";

void AddReportsPage(TDBMainForm& iForm)
{
    IModuleList* modules = iForm.Instance() ? iForm.Instance()->GetModules() : nullptr;
    if (!modules || !modules->Find<IDBReportsModule>(false))
        return;
    auto* page = new TDBReportsForm(iForm.Pages(), iForm.CurrentStation(), iForm.DBAccess(), iForm.FormContext(),
                                    iForm.Instance());
    page->setObjectName(QLatin1String(cPageName));
    page->setWindowFlags(Qt::Widget);
    iForm.Pages()->addTab(page, QCoreApplication::translate("TDBMainForm", "Reports"));
    // The callback list belongs to the window and may outlast the page; QPointer turns null when
    // the page is destroyed.
    QPointer<TDBReportsForm> guarded(page);
    iForm.OnStationChange.append([guarded](const QString& iStation) {
        if (guarded)
            guarded->SetCurrentStation(iStation);
    });
}

} // namespace

void RegisterDBReportsWindowEntries()
{
    // Program start-up may run more than once in a process (tests).
    static const bool registered = [] {
        TDBMainForm::RegisterExtension(AddReportsPage);
        return true;
    }();
    Q_UNUSED(registered);
}

TDBReportsForm* DBReportsPage(const TDBMainForm& iForm)
{
    return iForm.Pages()->findChild<TDBReportsForm*>(QLatin1String(cPageName));
}
