#pragma once

// TEditCartwallPageForm ("Cartwall Page Properties"): edits the order in
// which the cartwall's NEXT walks through a page's carts. The left list is
// the sequence, the right one the carts not in it; entries move between
// and within them by drag and drop. Entries carry the index of their cart
// in the ID/caption map made at creation, so carts of the same caption
// stay apart; IDs of the stored sequence without a cart are dropped.
// "Apply" writes the sequence, "OK" applies and closes, "Cancel" closes.
//
// GUI thread only; the page is read under its read lock at creation.

#include "GUI/Windows/BaseInstanceForm.h"

#include <QList>
#include <QPair>
#include <QStringList>

class ICartwallPageControl;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TEditCartwallPageForm : public TBaseInstanceForm
{
    KV_CLASS(TEditCartwallPageForm, TBaseInstanceForm)

public:
    TEditCartwallPageForm(QWidget* iOwner, TRef<ICartwallPageControl> iPage, IInterface* iContext,
                          IInstanceData* iInstance);
    ~TEditCartwallPageForm() override;

    QListWidget* SequenceList() const { return fSequence; }
    QListWidget* AvailableList() const { return fAvailable; }
    QPushButton* ApplyButton() const { return fApply; }
    QPushButton* OKButton() const { return fOK; }
    QPushButton* CancelButton() const { return fCancel; }

    // The drops the lists take, as a drag would make them. iRow is the
    // entry under the mouse, -1 below the last one.
    void DropOnSequence(QListWidget* iSource, int iSourceRow, int iRow);
    void DropOnAvailable(int iSourceRow);
    // Replaces the page's sequence with the IDs of the sequence list.
    void Apply();
    // The IDs the sequence list holds, in order.
    QStringList SequenceIDs() const;

private:
    class TList;

    QListWidgetItem* MakeEntry(int iMapIndex) const;

    TRef<ICartwallPageControl> fPage;
    // ID, caption; in page order.
    QList<QPair<QString, QString>> fCartwallItems;
    QListWidget* fSequence = nullptr;
    QListWidget* fAvailable = nullptr;
    QPushButton* fOK = nullptr;
    QPushButton* fCancel = nullptr;
    QPushButton* fApply = nullptr;
};
