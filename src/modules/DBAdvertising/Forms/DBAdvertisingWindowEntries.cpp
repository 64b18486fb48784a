/*
 * Connects the advertising page and the settings dialog to the database window. Registration hands
 * AddEntries() to the window class, and that function builds the page and wires station changes,
 * campaign creation and reports to it. Other code finds the page again by its object name through
 * DBAdvertisingPage(). The tab is never removed, only hidden, so its visibility is worked out
 * again when the page is added, when the station changes and after the settings dialog is
 * accepted.
 */
#include "modules/DBAdvertising/Forms/DBAdvertisingWindowEntries.h"

#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBMainFormDialogs.h"
#include "modules/DBAdvertising/Forms/AdvertisingDBTemplateItemConfigForm.h"
#include "modules/DBAdvertising/Forms/DBAdvertisingMainForm.h"
#include "modules/DBAdvertising/Forms/DBAdvertisingSettingsForm.h"
#include "modules/DBReports/Forms/DBReportsForm.h"
#include "modules/DBReports/Forms/DBReportsWindowEntries.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>

namespace {

// Set on the page in AddEntries() and searched for in DBAdvertisingPage(); both must use the same
// name.
const char* const cPageName = "AdvertisingPage";

// The page is there only while the campaigns fill a block.
void UpdatePageVisibility(TDBMainForm& iForm)
{
    if (TDBAdvertisingMainForm* page = DBAdvertisingPage(iForm)) {
        const int index = iForm.Pages()->indexOf(page);
        iForm.Pages()->setTabVisible(index, page->AdConfig().GetInternalBlockCount() > 0);
    }
}

void AddEntries(TDBMainForm& iForm)
{
    auto* page = new TDBAdvertisingMainForm(iForm.Pages(), iForm.CurrentStation(), iForm.DBAccess(),
                                            iForm.FormContext(), iForm.Instance());
    page->setObjectName(QLatin1String(cPageName));
    // Replaces the window flags of a form, so that the page is embedded in the tab widget and does
    // not open as a window of its own.
    page->setWindowFlags(Qt::Widget);
    iForm.Pages()->addTab(page, QCoreApplication::translate("TDBMainForm", "Advertising"));
    UpdatePageVisibility(iForm);
    // The callbacks are stored in the window and its item list and may outlive the page. The
    // QPointer becomes null when the page is destroyed, which the callbacks test first.
    QPointer<TDBAdvertisingMainForm> guarded(page);
    iForm.OnStationChange.append([guarded, &iForm](const QString& iStation) {
        if (!guarded)
            return;
        guarded->SetCurrentStation(iStation);
        UpdatePageVisibility(iForm);
    });
    // "Create Advertising Campaign..." of the library list: a new campaign
    // for the first selected item, on this page.
    iForm.ItemList()->OnCreateCampaign = [guarded, &iForm](TDBItemTreeView* iList) {
        const QStringList ids = iList->GetSelectedIDs();
        if (!guarded || ids.isEmpty())
            return;
        iForm.Pages()->setCurrentWidget(guarded);
        guarded->CreateCampaignForItem(ids.first());
    };
    // A report of the campaign's spot over its period on the reports page.
    page->OnReport = [&iForm](QObject*, const TDBCampaign& iCampaign) {
        TDBReportsForm* reports = DBReportsPage(iForm);
        if (!reports)
            return;
        // A limit that is not set has no positive value and is replaced by the current time. A
        // campaign with only a start is thus reported from that start until now.
        const TDateTime first = iCampaign.NotBefore.Value() > 0 ? iCampaign.NotBefore : TDateTime::Now();
        const TDateTime last = iCampaign.NotAfter.Value() > 0 ? iCampaign.NotAfter : TDateTime::Now();
        reports->SetParameters(rtLog, first, last, iCampaign.Item, QString(), 0);
        iForm.Pages()->setCurrentWidget(reports);
        reports->GenerateReport();
    };
}

} // namespace

void RegisterDBAdvertisingWindowEntries()
{
    // Program start-up may run more than once in a process (tests).
    static const bool registered = [] {
        TDBMainForm::RegisterExtension(AddEntries);
        RegisterDBMainFormDialog(dmdAdvertisingSettings, RunAdvertisingSettings);
        RegisterAdvertisingDBTemplateItemConfigForm();
        return true;
    }();
    Q_UNUSED(registered);
}

bool RunAdvertisingSettings(TDBMainForm& iForm)
{
    TDBAdvertisingSettingsForm form(&iForm, iForm.CurrentStation(), iForm.DBAccess(), iForm.FormContext(),
                                    iForm.Instance());
    if (form.exec() != QDialog::Accepted)
        return false;
    // The window drops the station configuration's cache after a confirmed dialog.
    iForm.DBAccess()->InvalidateConfigCache({ccpStationConfig});
    // Reached only after OK. The page reloads its settings before its data, and the visibility is
    // updated last because it reads the page's reloaded block count.
    if (TDBAdvertisingMainForm* page = DBAdvertisingPage(iForm)) {
        page->ReloadAdConfig();
        page->ReloadAll();
    }
    UpdatePageVisibility(iForm);
    return true;
}

TDBAdvertisingMainForm* DBAdvertisingPage(const TDBMainForm& iForm)
{
    return iForm.Pages()->findChild<TDBAdvertisingMainForm*>(QLatin1String(cPageName));
}
