#pragma once

// TEditAttributesForm ("Edit Attributes"): edits the free attributes of an
// item or a playlist. Every standard attribute gets a control of its kind
// (text, option list, check box, date, number, database item, season ...);
// all other attributes are name=value rows of a grid. It runs as a dialog or
// embedded in another form (no border, no buttons).
//
// Values the user did not touch read back as they were given, also those a
// typed control cannot show (a thirteenth month, say): opening and saving
// the dialog changes nothing. Check boxes store the untranslated "yes", so
// instances in other languages read them alike.

#include "Classes/Persistence/AttributeKind.h"
#include "Foundation/Interface.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class IDBAccess;
class IInstanceData;
class IPlaylistItem;
class IStandardAttributeList;
class IStrings;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QShowEvent;
class QSplitter;
class QTableWidget;
class QWidget;

// Picks a library item for a "Database Item" attribute: true with ioID set
// and iEdit showing it. The database dialogs register theirs; without one
// the row is a plain edit.
struct TAttributeItemPicker
{
    std::function<bool(IInstanceData*, IInterface*, IDBAccess*, QString&, QLineEdit*)> Select;
    std::function<void(IDBAccess*, QLineEdit*, const QString&)> Display;
};
void SetAttributeItemPicker(TAttributeItemPicker iPicker);

// The caption of each kind ("Single-line text field", ...), translated.
QString AttributeKindCaption(TAttributeKind iKind);

// A multi-checkbox value: entries joined with ";"; an entry with a blank,
// ";" or '"' (or an empty one) is put in double quotes, inner quotes doubled.
QString JoinAttributeEntries(const QStringList& iEntries);
QStringList SplitAttributeEntries(const QString& iText);

struct TAttributeInfo
{
    QString Name;
    TAttributeKind Kind = akSingleLine;
    QLabel* NameLabel = nullptr;
    QWidget* EditControl = nullptr;
    bool FixedWidth = false;
    QWidget* EditControl2 = nullptr;
    int EditControl2Offset = 0;
    // The item ID of a database item reference.
    QString TempValue;
    // The value as given, read back while the user did not edit the row.
    QString GivenValue;
    bool Edited = false;
};

class TEditAttributesForm : public QDialog
{
public:
    // iContext may hold "DBAccess", "DBStation" and "DBFolder"; with
    // iAutoLoadDBContext the database's (and folder's) standard attributes
    // are merged into a copy of iStandardAttributes (which may be null).
    TEditAttributesForm(QWidget* iParent, bool iAutoLoadDBContext, IStandardAttributeList* iStandardAttributes,
                        IInterface* iContext, IInstanceData* iInstance);
    ~TEditAttributesForm() override;

    // For a form inside another: no frame, no buttons.
    void SetEmbedded(bool iValue);
    void Clear();
    void SetValues(const IStrings* iValues);
    // One pair per standard attribute in list order, then the grid's pairs
    // (a grid pair of a standard attribute's name replaces its value);
    // empty values are left out.
    TRef<IStrings> GetValues() const;

    IPlaylistItem* Item() const { return fItem.Get(); }
    // Enables the "Search..." buttons while an item is set.
    void SetItem(IPlaylistItem* iItem);

    // Message boxes and the result list of the catalogue search; tests answer them.
    std::function<void(const QString&)> ShowMessage;
    std::function<bool(const QStringList&, int&)> SelectSearchResult;

    const QList<TAttributeInfo>& Attributes() const { return fAttributes; }
    QTableWidget* Table() const { return fTable; }
    QDialogButtonBox* Buttons() const { return fButtons; }
    QLabel* NoAttributesLabel() const { return fNoAttributesLabel; }
    QGroupBox* StandardGroup() const { return fStandardGroup; }
    // The catalogue search of row iIndex (what its "Search..." button does).
    void SearchCatalogueFor(int iIndex);

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void BuildRows(IStandardAttributeList* iList);
    QWidget* CreateControls(TAttributeInfo& ioInfo, int iIndex, const IStrings* iOptions);
    void LayoutRows();
    void MarkEdited(int iIndex);
    void CheckNumber(int iIndex);
    void SetControlValue(TAttributeInfo& ioInfo, const QString& iValue);
    QString ControlValue(const TAttributeInfo& iInfo) const;
    void ResetControl(TAttributeInfo& ioInfo);
    QStringList SeasonNames() const;
    void Message(const QString& iText) const;

    IInstanceData* fInstance = nullptr;
    IInterface* fContext = nullptr;
    bool fAutoLoadDBContext = false;
    TRef<IStandardAttributeList> fStandardAttributes;
    TRef<IDBAccess> fDBAccess;
    QString fDBStation;
    TRef<IPlaylistItem> fItem;
    QList<TAttributeInfo> fAttributes;
    int fMaxLabelWidth = 0;
    bool fLoading = false;
    bool fShown = false;
    QSplitter* fSplitter = nullptr;
    QGroupBox* fStandardGroup = nullptr;
    QScrollArea* fScrollBox = nullptr;
    QWidget* fPanel = nullptr;
    QLabel* fNoAttributesLabel = nullptr;
    QTableWidget* fTable = nullptr;
    QDialogButtonBox* fButtons = nullptr;
};
