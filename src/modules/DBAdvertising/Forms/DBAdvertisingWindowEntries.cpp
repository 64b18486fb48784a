#include "modules/DBAdvertising/Forms/DBAdvertisingWindowEntries.h"

#include "DB/GUI/Window/DBMainForm.h"
#include "modules/DBAdvertising/Forms/DBAdvertisingSettingsForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {

void AddEntries(TDBMainForm& iForm)
{
    QAction* settings = iForm.AdministrationMenu()->addAction(
        QCoreApplication::translate("TDBMainForm", "Advertising Settings..."));
    settings->setObjectName(QStringLiteral("actAdvertisingSettings"));
    QObject::connect(settings, &QAction::triggered, &iForm, [&iForm] { RunAdvertisingSettings(iForm); });
}

} // namespace

void RegisterDBAdvertisingWindowEntries()
{
    // Program start-up may run more than once in a process (tests).
    static const bool registered = [] {
        TDBMainForm::RegisterExtension(AddEntries);
        return true;
    }();
    Q_UNUSED(registered);
}

void RunAdvertisingSettings(TDBMainForm& iForm)
{
    TDBAdvertisingSettingsForm form(&iForm, iForm.CurrentStation(), iForm.DBAccess(), iForm.FormContext(),
                                    iForm.Instance());
    if (form.exec() == QDialog::Accepted)
        iForm.DBAccess()->InvalidateConfigCache(AllDBCacheConfigParts);
}
