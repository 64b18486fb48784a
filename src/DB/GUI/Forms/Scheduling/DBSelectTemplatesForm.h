#pragma once

// TDBSelectTemplatesForm ("Select Templates"): the hour, music and
// transition template with which one slot (an hour of a sub-playlist of a
// station) is generated, preselected from the template assignment of that
// slot, and whether the generator writes a decision log.
//
// GUI thread.

#include "DB/DBTypes.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/PersistentStorage.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

class TDBSelectTemplatesForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBSelectTemplatesForm, TBaseDBAccessForm)

public:
    struct TTemplateInfo
    {
        QList<TRef<IPersistentObject>> Templates; // in the database's order
        QGroupBox* GroupBox = nullptr;
        QListWidget* ListBox = nullptr;
    };

    TDBSelectTemplatesForm(QWidget* iOwner, int iSubPlaylist, TDateTime iSlot, const QString& iStation,
                           IDBAccess* iDatabase, IInterface* iContext, IInstanceData* iInstance);
    ~TDBSelectTemplatesForm() override;

    // Empty when nothing or "(none)" is chosen.
    QString GetTemplateID(TDBTemplateKind iKind) const;
    bool GetDebugLogEnabled() const;

    QListWidget* ListBox(TDBTemplateKind iKind) const { return fKinds[int(iKind)].ListBox; }
    QGroupBox* GroupBox(TDBTemplateKind iKind) const { return fKinds[int(iKind)].GroupBox; }
    QCheckBox* DebugLogBox() const { return fDebugLog; }
    QPushButton* OKButton() const { return fOK; }

private:
    void UpdateOK();

    const QString fStation;
    const TDateTime fSlot;
    const int fSubPlaylist;
    std::array<TTemplateInfo, 3> fKinds;
    QCheckBox* fDebugLog = nullptr;
    QPushButton* fOK = nullptr;
};
