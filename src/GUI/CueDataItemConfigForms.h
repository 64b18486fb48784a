#pragma once

// The small configuration forms of the item editor:
// - TBaseCueDataItemConfigForm ("Edit Cue Data"): a marker's position as a
//   time of day (hours, minutes, seconds) and milliseconds shown with three
//   digits; a position beyond a day keeps only the time of day.
// - TTrackCueDataItemConfigForm: a track marker's title, artist, file,
//   database ID and item type, and on tab "Attributes" its free
//   attributes beside the instance's standard ones.
// - TStandardAttributeConfigForm ("Edit Standard Attribute"): the name, the
//   kind and the values of a standard attribute, one value per line.

#include "GUI/BaseConfigForm.h"

#include <QComboBox>
#include <QList>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

// A spin box that always shows three digits ("007").
class TMillisecondsSpinBox : public QSpinBox
{
public:
    explicit TMillisecondsSpinBox(QWidget* iParent);

protected:
    QString textFromValue(int iValue) const override;
};

class TBaseCueDataItemConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseCueDataItemConfigForm, TBaseConfigForm)

public:
    TBaseCueDataItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseCueDataItemConfigForm() override;

    QTabWidget* Tabs() const { return fTabs; }
    QTimeEdit* TimeEdit() const { return fTimeEdit; }
    QSpinBox* MillisecondsEdit() const { return fMillisecondsEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QTabWidget* fTabs = nullptr;
    QTimeEdit* fTimeEdit = nullptr;
    TMillisecondsSpinBox* fMillisecondsEdit = nullptr;
};

class TEditAttributesForm;

class TTrackCueDataItemConfigForm : public TBaseCueDataItemConfigForm
{
    KV_CLASS(TTrackCueDataItemConfigForm, TBaseCueDataItemConfigForm)

public:
    TTrackCueDataItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TTrackCueDataItemConfigForm() override;

    QLineEdit* TitleEdit() const { return fTitleEdit; }
    QLineEdit* ArtistEdit() const { return fArtistEdit; }
    QLineEdit* FilenameEdit() const { return fFilenameEdit; }
    QLineEdit* DatabaseIDEdit() const { return fDatabaseIDEdit; }
    QComboBox* ItemTypeCombo() const { return fItemTypeCombo; }
    TEditAttributesForm* AttributesEditor() const { return fAttributesEditor; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* fTitleEdit = nullptr;
    QLineEdit* fArtistEdit = nullptr;
    QLineEdit* fFilenameEdit = nullptr;
    QLineEdit* fDatabaseIDEdit = nullptr;
    QComboBox* fItemTypeCombo = nullptr;
    TEditAttributesForm* fAttributesEditor = nullptr;
};

class TStandardAttributeConfigForm : public TBaseConfigForm
{
    KV_CLASS(TStandardAttributeConfigForm, TBaseConfigForm)

public:
    TStandardAttributeConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TStandardAttributeConfigForm() override;

    QLineEdit* NameEdit() const { return fNameEdit; }
    QComboBox* KindCombo() const { return fKindCombo; }
    QPlainTextEdit* ValuesEdit() const { return fValuesEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* fNameEdit = nullptr;
    QComboBox* fKindCombo = nullptr;
    QPlainTextEdit* fValuesEdit = nullptr;
};

// The forms of this unit, for the module that provides the item model.
QList<TClass> ItemEditorFormClasses();
