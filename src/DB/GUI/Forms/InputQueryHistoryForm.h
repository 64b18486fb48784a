#pragma once

// A one-line text prompt whose combo box remembers earlier answers:
// category "preferences", one section per use, keys Item0, Item1 ... most
// recent first. A confirmed answer moves to the front (an equal entry,
// compared without case, is dropped); an empty answer leaves the history
// as it was.

#include "GUI/Windows/BaseInstanceForm.h"

#include <functional>

class IPlaylistItem;
class QComboBox;
class QLabel;

class TInputQueryHistoryForm : public TBaseInstanceForm
{
    KV_CLASS(TInputQueryHistoryForm, TBaseInstanceForm)

public:
    TInputQueryHistoryForm(QWidget* iOwner, const QString& iDefaultValue, const QString& iPrompt,
                           const QString& iFormCaption, const QString& iPreferencesSection, IInterface* iContext,
                           IInstanceData* iInstance);
    ~TInputQueryHistoryForm() override;

    QString GetValue() const;
    QComboBox* ValueBox() const { return cbValue; }
    QLabel* PromptLabel() const { return lblPrompt; }

    void accept() override;

private:
    const QString fPreferencesSection;
    QLabel* lblPrompt = nullptr;
    QComboBox* cbValue = nullptr;
};

// How the prompts are run (default exec()), so tests can answer them.
using TInputQueryShow = std::function<int(TInputQueryHistoryForm&)>;

// The prompt with ioValue as its default; on OK the text becomes ioValue
// and the result is true, otherwise ioValue stays.
bool InputQueryWithHistory(IInstanceData* iInstance, IInterface* iContext, const QString& iSection, QString& ioValue,
                           const QString& iPrompt, const QString& iCaption, const TInputQueryShow& iShow = {});
// For a stream item asks "New Stream" for its URL (section "StreamURLs")
// and sets it; false on Cancel. Any other item: true at once.
bool QueryNewStreamURL(IInstanceData* iInstance, IInterface* iContext, IPlaylistItem* iItem,
                       const TInputQueryShow& iShow = {});
