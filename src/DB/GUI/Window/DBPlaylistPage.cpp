#include "DB/GUI/Window/DBPlaylistPage.h"

#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "Foundation/Exceptions.h"
#include "GUI/TextPlaylistTreeView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("DBMainForm", iText); }

} // namespace

TDBPlaylistPage::TDBPlaylistPage(QWidget* iParent, IInstanceData* iInstance, IDBAccess* iAccess,
                                 const QString& iStation)
    : QWidget(iParent)
    , fEditor(std::make_unique<TDBPlaylistEditor>(iInstance, iAccess, iStation))
{
    auto* layout = new QVBoxLayout(this);
    auto* navigation = new QHBoxLayout;
    const auto button = [&](const QString& iText, const QString& iHint, int iHours) {
        auto* step = new QToolButton(this);
        step->setText(iText);
        step->setToolTip(iHint);
        connect(step, &QToolButton::clicked, this, [this, iHours] { ShowNextHour(iHours); });
        navigation->addWidget(step);
    };
    button(QStringLiteral("<"), Tr("Previous hour"), -1);
    fHour = new QLabel(this);
    navigation->addWidget(fHour);
    button(QStringLiteral(">"), Tr("Next hour"), 1);
    navigation->addStretch(1);
    auto* import = new QToolButton(this);
    import->setText(Tr("Import"));
    import->setPopupMode(QToolButton::InstantPopup);
    fImportMenu = new QMenu(import);
    import->setMenu(fImportMenu);
    navigation->addWidget(import);
    layout->addLayout(navigation);

    // Shown, not edited: no drags, no in-place editing.
    fGrid = new TTextPlaylistTreeView(this, iInstance);
    fGrid->SetPlaylistOptions({poUnderruns, poExpandContainers, poItemColorsBackground, poShowTotalDuration});
    fGrid->SetPlaylist(fEditor->Content());
    layout->addWidget(fGrid, 1);
    fError = new QLabel(this);
    fError->setWordWrap(true);
    fError->hide();
    layout->addWidget(fError);
}

TDBPlaylistPage::~TDBPlaylistPage()
{
    fGrid->SetPlaylist(nullptr);
}

void TDBPlaylistPage::ShowHour(TDateTime iSlot)
{
    Load(iSlot, true);
}

void TDBPlaylistPage::ShowNextHour(int iHours)
{
    const TDateTime base = fShownSlot.Value() == 0 ? TDateTime::Now() : fShownSlot;
    Load(TDateTime(base.Value() + iHours / 24.0), true);
}

void TDBPlaylistPage::SetStation(const QString& iStation)
{
    try {
        fError->hide();
        fEditor->ChangeStation(iStation);
    } catch (const Exception& e) {
        fError->setText(e.Message());
        fError->show();
    }
    UpdateHourLabel();
}

void TDBPlaylistPage::Load(TDateTime iSlot, bool iForce)
{
    // The hour the time falls in, not the nearest one.
    const TDateTime hour(std::floor(iSlot.Value() * 24.0 + 1e-9) / 24.0);
    fShownSlot = hour;
    try {
        fError->hide();
        fEditor->LoadSlot(hour, 0, iForce);
    } catch (const Exception& e) {
        fError->setText(e.Message());
        fError->show();
    }
    UpdateHourLabel();
}

void TDBPlaylistPage::UpdateHourLabel()
{
    const TDateTime slot = fEditor->Slot().Value() == 0 ? fShownSlot : fEditor->Slot();
    fHour->setText(slot.ToQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:00")));
}
