#pragma once

// A check list of an option set's members: one line per shown member in
// member order, captioned by the member's translated caption (or a custom
// one), with the select-all / select-none / reset popup menu. The set goes
// in and out as a bit mask; members not shown are cleared on the way out.

#include "Foundation/EnumHelpers.h"

#include <QListWidget>
#include <QStringList>

#include <functional>

class TCheckListBoxPopupMenu;

class TOptionCheckList : public QListWidget
{
public:
    explicit TOptionCheckList(QWidget* iParent);

    // iShown: the members listed; iCaptions: custom captions by ordinal.
    void SetMembers(const TEnumTable& iTable, quint32 iShown, const QStringList& iCaptions = {});
    template <class S>
    void SetMembersOf(S iShown = TEnumSet<S>::AllValues(), const QStringList& iCaptions = {})
    {
        SetMembers(TEnumSet<S>::Table(), iShown.Mask(), iCaptions);
    }
    // Fills the checks without firing OnChange; they become the reset state.
    void SetMask(quint32 iMask);
    quint32 Mask() const;
    // Each check change the user (or the popup menu) makes.
    void SetOnChange(std::function<void()> iHandler) { fOnChange = std::move(iHandler); }
    // The ordinal each line stands for.
    int OrdinalAt(int iRow) const;
    // The line of iOrdinal; -1 when not shown.
    int RowOf(int iOrdinal) const;

private:
    QList<int> fOrdinals;
    TCheckListBoxPopupMenu* fMenu = nullptr;
    std::function<void()> fOnChange;
    bool fFilling = false;
};
