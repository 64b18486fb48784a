#include "DB/GUI/Forms/AdvancedDatabaseSearchForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/GUI/Forms/EditItemSearchQueryForm.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TAdvancedDatabaseSearchForm, [](TClassInfoBuilder<TAdvancedDatabaseSearchForm>&) {})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TAdvancedDatabaseSearchForm::TAdvancedDatabaseSearchForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Advanced Search"));
    setWindowFlag(Qt::Tool);
    setModal(false);
    setSizeGripEnabled(true);
    fQuery = iInstance->GetFactory()->CreateItemSearchQuery(QString());
    auto* layout = new QVBoxLayout(this);
    fSearchForm = new TEditItemSearchQueryForm(this, nullptr, iInstance);
    fSearchForm->Load(fQuery.Get());
    fSearchForm->SetEmbedded(true);
    fSearchForm->installEventFilter(this);
    layout->addWidget(fSearchForm, 1);
    auto* buttons = new QHBoxLayout;
    btnSearch = new QPushButton(Tr("Search"), this);
    btnSearch->setDefault(true);
    btnReset = new QPushButton(Tr("Reset"), this);
    buttons->addStretch();
    buttons->addWidget(btnReset);
    buttons->addWidget(btnSearch);
    layout->addLayout(buttons);
    connect(btnSearch, &QPushButton::clicked, this, [this] { Search(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { Reset(); });
}

TAdvancedDatabaseSearchForm::~TAdvancedDatabaseSearchForm() = default;

TRef<IItemSearchQuery> TAdvancedDatabaseSearchForm::GetSearchQuery()
{
    return fSearchForm->GetSearchQuery();
}

void TAdvancedDatabaseSearchForm::Search()
{
    if (OnSearch)
        OnSearch(this);
}

void TAdvancedDatabaseSearchForm::Reset()
{
    fSearchForm->Reset();
}

bool TAdvancedDatabaseSearchForm::HandleKey(int iKey)
{
    if (iKey == Qt::Key_Return || iKey == Qt::Key_Enter) {
        Search();
        return true;
    }
    if (iKey == Qt::Key_Escape) {
        hide();
        return true;
    }
    return false;
}

void TAdvancedDatabaseSearchForm::keyPressEvent(QKeyEvent* iEvent)
{
    if (HandleKey(iEvent->key()))
        iEvent->accept();
    else
        TBaseInstanceForm::keyPressEvent(iEvent);
}

bool TAdvancedDatabaseSearchForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    // The embedded editor's keys come here too.
    if (iWatched == fSearchForm && iEvent->type() == QEvent::KeyPress &&
        HandleKey(static_cast<QKeyEvent*>(iEvent)->key()))
        return true;
    return TBaseInstanceForm::eventFilter(iWatched, iEvent);
}
