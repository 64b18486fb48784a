#pragma once

// The controls the DHD remotes' dialogs share: digits-only number fields
// that show "not assigned" as an empty field, the logic field with its
// "..." picker (TLogicEditLink, also the cell editor of logic columns),
// the grid of a player's state logics, the grid of the cart players, the
// grid of numbered commands and the "Logic" page of the global states and
// the logics' commands.
//
// GUI objects: create and use them on the GUI thread.

#include "Foundation/StringsAdapter.h"
#include "GUI/Controls/InputAndButtonEditLink.h"
#include "Remotes/Forms/CommandGrid.h"
#include "modules/DHD/DHDConfigRecords.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>

#include <array>

class QVBoxLayout;

#include <functional>

// The name=value lines the logic picker describes its logics with, asked
// when the picker opens.
using TDHDLogicDescriptionSource = std::function<QStringList()>;

QLineEdit* NewDHDNumberEdit(QWidget* iParent);
// iNone shows as an empty field, and an empty or unparsable entry reads as it.
void ShowDHDNumber(QLineEdit* iEdit, qint32 iValue, qint32 iNone = 0);
qint32 DHDNumber(const QLineEdit* iEdit, qint32 iNone = 0);

// A logic number with "..." opening the logic picker over it: as a field
// of a page and as the cell editor of logic columns.
class TLogicEditLink : public TInputAndButtonEditLink
{
public:
    TLogicEditLink(QWidget* iParent, TDHDLogicDescriptionSource iDescriptions);

protected:
    void ButtonClick() override;

private:
    TDHDLogicDescriptionSource fDescriptions;
};

// The cell editor of logic columns.
QAbstractItemDelegate* NewLogicEditDelegate(TDHDLogicDescriptionSource iDescriptions, QObject* iParent);

// "Options": a check list of iCaptions in a group, added to iLayout.
QListWidget* AddDHDOptionsGroup(QWidget* iPage, QVBoxLayout* iLayout, const QStringList& iCaptions);
// The single-choice "Select Item" dialog titled iCaption: the index chosen
// of iItems, iCurrent preselected; -1 on cancel.
int ChooseDHDItem(QWidget* iParent, const QString& iCaption, const QStringList& iItems, int iCurrent);

// Rows of a table of numbers: empty cells for iNone.
void ShowDHDNumberCell(QTableWidget* iGrid, int iRow, int iColumn, qint32 iValue, qint32 iNone = 0);
qint32 DHDNumberCell(const QTableWidget* iGrid, int iRow, int iColumn, qint32 iNone = 0);

// "State Indication Logics": a row per player state, the column "Logic".
class TDHDStateLogicsGrid : public QTableWidget
{
public:
    TDHDStateLogicsGrid(TDHDLogicDescriptionSource iDescriptions, QWidget* iParent);

    void Show(const TDHDStateLogics& iLogics);
    TDHDStateLogics Logics() const;
};

// "Player Logic IDs": a row per cart player of the playout, the columns
// "#", "Start" and "Type", then, with state logics, one per player state.
class TDHDCartPlayerGrid : public QTableWidget
{
public:
    static constexpr int cStartColumn = 1;
    static constexpr int cTypeColumn = 2;
    static constexpr int cFirstStateColumn = 3;

    // iDescriptions: the logic picker of the start and state columns; none
    // makes "Start" a plain text field and leaves the state columns out.
    TDHDCartPlayerGrid(int iCartPlayers, TDHDLogicDescriptionSource iDescriptions, QWidget* iParent);

    void ShowType(int iRow, TDHDLogicType iType);
    TDHDLogicType Type(int iRow) const;
    void ShowCartPlayers(const TDHDCartPlayerConfigs& iConfigs);
    void ReadCartPlayers(TDHDCartPlayerConfigs& ioConfigs) const;
};

// The commands of numbered console elements iFirst..iLast: a fixed
// column with the number, then "On" and "Off".
class TDHDNumberedCommandGrid : public TCommandGrid
{
public:
    TDHDNumberedCommandGrid(const QString& iNumberHeader, int iFirst, int iLast, IStrings* iCommandList,
                            QWidget* iParent);

    void ShowCommands(const TDHDNumberedCommands& iCommands);
    void ReadCommands(TDHDNumberedCommands& ioCommands);

private:
    int fFirst;
};

// The "Logic" page: "States", a tab per global state with "Logic:", (when
// wanted) "Outgoing Logic:" and "Options", and "Commands", the commands of
// logics 0..4095. The console can be master only of "ON AIR" and
// "AUTOMATION 1 active", so the option is enabled on those tabs alone.
class TDHDLogicPage : public QTabWidget
{
public:
    static constexpr int cStateCount = 5;

    TDHDLogicPage(bool iOutgoingLogic, TDHDLogicDescriptionSource iDescriptions, IStrings* iCommandList,
                  QWidget* iParent);

    QTabWidget* StateTabs() const { return fStateTabs; }
    TLogicEditLink* LogicEdit(TRemoteGlobalState iState) const { return fLogic[std::size_t(iState)]; }
    // Null without outgoing logics.
    TLogicEditLink* OutLogicEdit(TRemoteGlobalState iState) const { return fOutLogic[std::size_t(iState)]; }
    QListWidget* OptionList(TRemoteGlobalState iState) const { return fOptions[std::size_t(iState)]; }
    TDHDNumberedCommandGrid* CommandGrid() const { return fCommands; }

    void Show(const TDHDGlobalStateConfigs& iStates, const TDHDLogicCommands& iCommands);
    void Read(TDHDGlobalStateConfigs& ioStates, TDHDLogicCommands& ioCommands);

private:
    QTabWidget* fStateTabs = nullptr;
    std::array<TLogicEditLink*, cStateCount> fLogic{};
    std::array<TLogicEditLink*, cStateCount> fOutLogic{};
    std::array<QListWidget*, cStateCount> fOptions{};
    TDHDNumberedCommandGrid* fCommands = nullptr;
};
