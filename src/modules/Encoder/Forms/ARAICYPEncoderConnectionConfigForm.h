#pragma once

// The Advanced ICY connection's dialog: page "Server" with the connection
// parameters (the password masked) and the sixteen bitrates (on/off, stereo
// mode, quality), page "Metadata" with the station and the Advanced ICY
// type sent for each item type (the empty entry sends none). The bitrates
// and the mapping are edited on copies that Save puts back; a quality that
// is no number keeps the one before.
//
// GUI thread only.

#include "modules/Encoder/Forms/BaseEncoderConnectionConfigForm.h"
#include "modules/Encoder/YbridInterfaces.h"

#include <QStringList>

class QTreeWidget;

class TARAICYPEncoderConnectionConfigForm : public TBaseEncoderConnectionConfigForm
{
    KV_CLASS(TARAICYPEncoderConnectionConfigForm, TBaseEncoderConnectionConfigForm)

public:
    TARAICYPEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TARAICYPEncoderConnectionConfigForm() override;

    QTreeWidget* BitrateTree() const { return vstBitrateConfig; }
    QTreeWidget* ItemTypeTree() const { return vstItemTypeMapping; }
    QLineEdit* PasswordEdit() const { return edPassword; }
    const TARAICBitrateConfigArray& EditedBitrates() const { return fBitrateConfig; }
    const TARAICItemTypeMapping& EditedMapping() const { return fItemTypeMapping; }
    const QStringList& StereoModes() const { return fStereoModeList; }
    const QStringList& ItemTypes() const { return fItemTypeList; }

    // What the trees' editors commit: the mode by its caption, the quality
    // as text, the mapping of an item type row.
    void vstBitrateConfigNewText(int iRow, int iColumn, const QString& iText);
    void vstItemTypeMappingNewText(int iRow, const QString& iText);

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void ShowBitrateRow(int iRow);
    void ShowMappingRow(int iRow);

    QLineEdit* edHost = nullptr;
    QLineEdit* edPort = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edMountpoint = nullptr;
    QLineEdit* edBlockDuration = nullptr;
    QLineEdit* edStationName = nullptr;
    QLineEdit* edStationGenre = nullptr;
    QTreeWidget* vstBitrateConfig = nullptr;
    QTreeWidget* vstItemTypeMapping = nullptr;
    QStringList fStereoModeList;
    QStringList fItemTypeList;
    TARAICBitrateConfigArray fBitrateConfig;
    TARAICItemTypeMapping fItemTypeMapping;
    bool fUpdating = false;
};
