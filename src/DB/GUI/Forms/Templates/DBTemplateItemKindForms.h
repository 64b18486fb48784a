#pragma once

// The "Edit Template Item" dialogs of the hour-template item kinds, each
// adding its kind's fields to the base dialog (DBTemplateItemConfigForm.h):
// folder, random, specific, external, dummy and music items; the region
// container, the sub-playlist kinds and the include item. The form
// registry picks the dialog whose supported interfaces the item has, the
// most specific first.
//
// GUI thread.

#include "DB/GUI/Forms/Templates/DBTemplateItemConfigForm.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>

class IPlaylist;
class IStrings;
class QSpinBox;
class QTabBar;
class TColorBox;
class TPlaylistEditorForm;

// The captions of the item types 0..31, "(any)" first when iAnyFirst.
QStringList DBTemplateItemTypeCaptions(bool iAnyFirst);
// iPairs sorted by name in natural order (digit runs as numbers).
QList<QPair<QString, QString>> SortedTemplateNames(QList<QPair<QString, QString>> iPairs);

class TBaseFolderDBTemplateItemConfigForm : public TBaseDBTemplateItemConfigForm
{
    KV_CLASS(TBaseFolderDBTemplateItemConfigForm, TBaseDBTemplateItemConfigForm)

public:
    TBaseFolderDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QLineEdit* FolderEdit() const { return edFolder; }
    QCheckBox* RecursiveBox() const { return cbRecursive; }
    QString Folder() const { return fFolder; }
    // "...": "Select Folder" on the current folder.
    void SelectFolder();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QString fFolder;
    QLineEdit* edFolder = nullptr;
    QCheckBox* cbRecursive = nullptr;
};

class TRandomDBTemplateItemConfigForm : public TBaseFolderDBTemplateItemConfigForm
{
    KV_CLASS(TRandomDBTemplateItemConfigForm, TBaseFolderDBTemplateItemConfigForm)

public:
    // The values an attribute has in the library (for the filter editor).
    using TAttributeValues = std::function<QStringList(const QString& iName)>;

    TRandomDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TRandomDBTemplateItemConfigForm() override;

    QComboBox* TypeBox() const { return cbType; }
    QTableWidget* FilterGrid() const { return vstFilters; }
    QWidget* FiltersPage() const { return fFiltersPage; }
    // The rows' names and the filter of a row.
    const QStringList& AttributeNames() const { return fAttributeNames; }
    QString FilterOf(const QString& iName) const;
    // A new filter text of a row; empty removes the row's filter.
    void SetFilter(int iRow, const QString& iText);
    // What the filter editor offers for a row: GET "/items" with
    // "attributevalues" for the station.
    QStringList ValuesOfAttribute(const QString& iName) const;

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void FillFilterGrid();

    QStringList fAttributeNames;
    TRef<IStrings> fAttributeValues;
    QWidget* fFiltersPage = nullptr;
    QComboBox* cbType = nullptr;
    QTableWidget* vstFilters = nullptr;
    bool fFilling = false;
};

class TSpecificDBTemplateItemConfigForm : public TBaseDBTemplateItemConfigForm
{
    KV_CLASS(TSpecificDBTemplateItemConfigForm, TBaseDBTemplateItemConfigForm)

public:
    TSpecificDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QLineEdit* ItemEdit() const { return edItem; }
    QString ItemID() const { return fItemID; }
    // "Select Item"; on OK the item's duration becomes the estimate.
    void SelectItem();
    void ClearItem();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QString fItemID;
    QLineEdit* edItem = nullptr;
};

class TExternalDBTemplateItemConfigForm : public TBaseDBTemplateItemConfigForm
{
    KV_CLASS(TExternalDBTemplateItemConfigForm, TBaseDBTemplateItemConfigForm)

public:
    TExternalDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TExternalDBTemplateItemConfigForm() override;

    // The dialog's own copy of the item's playlist.
    IPlaylist* Items() const { return fItems.Get(); }
    TPlaylistEditorForm* PlaylistEditor() const { return fPlaylistEditor; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TRef<IPlaylist> fItems;
    TPlaylistEditorForm* fPlaylistEditor = nullptr;
};

class TDummyDBTemplateItemConfigForm : public TBaseDBTemplateItemConfigForm
{
    KV_CLASS(TDummyDBTemplateItemConfigForm, TBaseDBTemplateItemConfigForm)

public:
    TDummyDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QLineEdit* ArtistEdit() const { return edArtist; }
    QLineEdit* TitleEdit() const { return edTitle; }
    QComboBox* TypeBox() const { return cbType; }
    QComboBox* ColorBox() const { return cbColor; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* edArtist = nullptr;
    QLineEdit* edTitle = nullptr;
    QComboBox* cbType = nullptr;
    QComboBox* cbColor = nullptr;
};

class TBaseMusicDBTemplateItemConfigForm : public TBaseDBTemplateItemConfigForm
{
    KV_CLASS(TBaseMusicDBTemplateItemConfigForm, TBaseDBTemplateItemConfigForm)

public:
    TBaseMusicDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QLineEdit* BlockEdit() const { return edBlock; }
    QSpinBox* BlockUpDown() const { return udBlock; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* edBlock = nullptr;
    QSpinBox* udBlock = nullptr;
};

class TRegionContainerDBTemplateItemConfigForm : public TBaseDBTemplateItemConfigForm
{
    KV_CLASS(TRegionContainerDBTemplateItemConfigForm, TBaseDBTemplateItemConfigForm)

public:
    TRegionContainerDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QLineEdit* TitleEdit() const { return edTitle; }
    QLineEdit* ArtistEdit() const { return edArtist; }
    QComboBox* TypeBox() const { return cbType; }
    QComboBox* AutoFillBox() const { return cbAutoFill; }
    QLineEdit* FillerEdit() const { return edFiller; }
    QTabBar* RegionTabs() const { return tsRegions; }
    QComboBox* SubPlaylistBox() const { return cbSubPlaylist; }
    // Region 1..255.
    qint32 SubPlaylistOfRegion(int iRegion) const { return fSubPlaylists[iRegion - 1]; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void ShowRegion();

    std::array<qint32, 255> fSubPlaylists{};
    QString fFillerID;
    QLineEdit* edTitle = nullptr;
    QLineEdit* edArtist = nullptr;
    QComboBox* cbType = nullptr;
    QComboBox* cbAutoFill = nullptr;
    QLineEdit* edFiller = nullptr;
    QTabBar* tsRegions = nullptr;
    QComboBox* cbSubPlaylist = nullptr;
    bool fShowing = false;
};

class TBaseSubPlaylistDBTemplateItemConfigForm : public TBaseDBTemplateItemConfigForm
{
    KV_CLASS(TBaseSubPlaylistDBTemplateItemConfigForm, TBaseDBTemplateItemConfigForm)

public:
    TBaseSubPlaylistDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QLineEdit* StationEdit() const { return edStation; }
    QComboBox* SubPlaylistBox() const { return cbSubPlaylist; }
    QSpinBox* HourOffsetBox() const { return seHourOffset; }
    QLineEdit* RegionMappingEdit() const { return edRegionMapping; }
    QCheckBox* ResetBox() const { return cbReset; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    // The stored index, kept unless another sub-playlist is chosen.
    qint32 fLoadedSubPlaylist = 0;
    bool fSubPlaylistChosen = false;
    QLineEdit* edStation = nullptr;
    QComboBox* cbSubPlaylist = nullptr;
    QSpinBox* seHourOffset = nullptr;
    QLineEdit* edRegionMapping = nullptr;
    QCheckBox* cbReset = nullptr;
};

class TSubPlaylistContainerDBTemplateItemConfigForm : public TBaseSubPlaylistDBTemplateItemConfigForm
{
    KV_CLASS(TSubPlaylistContainerDBTemplateItemConfigForm, TBaseSubPlaylistDBTemplateItemConfigForm)

public:
    TSubPlaylistContainerDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QLineEdit* TitleEdit() const { return edTitle; }
    QLineEdit* ArtistEdit() const { return edArtist; }
    QComboBox* TypeBox() const { return cbType; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* edTitle = nullptr;
    QLineEdit* edArtist = nullptr;
    QComboBox* cbType = nullptr;
};

class TIncludeDBTemplateItemConfigForm : public TBaseDBTemplateItemConfigForm
{
    KV_CLASS(TIncludeDBTemplateItemConfigForm, TBaseDBTemplateItemConfigForm)

public:
    TIncludeDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QComboBox* TemplateBox() const { return cbTemplate; }
    const QList<QPair<QString, QString>>& Templates() const { return fTemplates; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QList<QPair<QString, QString>> fTemplates;
    QComboBox* cbTemplate = nullptr;
};

// The dialogs above and the base, for the form registry.
QList<TClass> DBTemplateItemConfigFormClasses();
