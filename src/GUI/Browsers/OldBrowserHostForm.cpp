/*
 * Shows browser panes as the tabs of a QTabWidget, one tab per pane. The base class keeps the list
 * of panes, while the current tab serves as the active index, so tabs and list must stay in the
 * same order.
 */
#include "GUI/Browsers/OldBrowserHostForm.h"

#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TOldBrowserHostForm, [](TClassInfoBuilder<TOldBrowserHostForm>&) {})

TOldBrowserHostForm::TOldBrowserHostForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseBrowserHostForm(iOwner, iContext, iInstance)
{
    fPageControl = new QTabWidget(this);
    fPageControl->setObjectName(QStringLiteral("pcMain"));
    fPageControl->tabBar()->setExpanding(false);
    // Many tabs scroll rather than widen the side panel.
    fPageControl->setUsesScrollButtons(true);
    fPageControl->tabBar()->setElideMode(Qt::ElideRight);
    fPageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fPageControl->tabBar(), &QTabBar::customContextMenuRequested, this, [this](const QPoint& iAt) {
        // The clicked tab becomes current before the menu opens. Beside the tabs tabAt gives -1,
        // and the menu opens with the current tab unchanged.
        const int tab = fPageControl->tabBar()->tabAt(iAt);
        if (tab >= 0)
            fPageControl->setCurrentIndex(tab);
        HeaderMenu()->popup(fPageControl->tabBar()->mapToGlobal(iAt));
    });
    MainPanel()->addWidget(fPageControl);
}

// Clears here, while virtual calls still reach this class's overrides.
TOldBrowserHostForm::~TOldBrowserHostForm() { Clear(); }

void TOldBrowserHostForm::UpdateCaption(int iIndex)
{
    // Checked against the base list, which AddBrowser extends only after adding the tab.
    if (iIndex >= 0 && iIndex < GetCount())
        fPageControl->setTabText(iIndex, GetBrowser(iIndex)->GetCaption());
}

int TOldBrowserHostForm::GetIndex() const { return fPageControl->currentIndex(); }

void TOldBrowserHostForm::SetIndex(int iIndex) { fPageControl->setCurrentIndex(iIndex); }

void TOldBrowserHostForm::AddBrowser(TBaseBrowserForm* iForm)
{
    // Caption, icon and hint are set here directly, as the pane is not yet in the base list.
    const int index = fPageControl->addTab(iForm, BrowserImageIcon(iForm->GetImage()), iForm->GetCaption());
    fPageControl->setTabToolTip(index, iForm->GetHintCaption());
    iForm->show();
    fPageControl->setCurrentIndex(index);
    TBaseBrowserHostForm::AddBrowser(iForm);
}

void TOldBrowserHostForm::DeleteBrowser(int iIndex)
{
    // Freeing the pane takes its tab away.
    TBaseBrowserHostForm::DeleteBrowser(iIndex);
}
