#pragma once

// The layout designer: a tool window over the free-layout main window that
// lists every registered control and lets the user move and resize them
// with the mouse (nine handles per control, TControlPosition) or by
// numbers, change their stacking order and detached state, save the layout
// to "layout.ini", export and import layout files, save and load presets,
// or drop the layout for the automatic window.
//
// Questions and file dialogs go through replaceable runners, so the rules
// are tested without a user; by default they are message boxes and file
// dialogs on the designer.
//
// GUI thread only.

#include "GUI/Layout/LayoutFile.h"
#include "GUI/Tools/PlaylistDialogs.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QMouseEvent;
class QPushButton;
class TControlPosition;

// One of the nine handles of a control (0 to 7 the corners and edges
// clockwise from the top left, 8 the centre that moves the whole control).
class TResizeNode : public QWidget
{
public:
    TResizeNode(QWidget* iParent, TControlPosition& iOwner, int iIndex);
    int Index() const { return fIndex; }

protected:
    void paintEvent(QPaintEvent* iEvent) override;
    void mousePressEvent(QMouseEvent* iEvent) override;
    void mouseMoveEvent(QMouseEvent* iEvent) override;
    void mouseReleaseEvent(QMouseEvent* iEvent) override;

private:
    TControlPosition& fOwner;
    const int fIndex;
};

// A control of the layout with its handles. Handles exist only for a
// control that was not detached at start; they live on the control's
// parent (the main window).
class TControlPosition
{
public:
    TControlPosition(QString iSection, QWidget* iControl, bool iOriginalDetached, int iZOrder);
    ~TControlPosition();
    TControlPosition(const TControlPosition&) = delete;
    TControlPosition& operator=(const TControlPosition&) = delete;

    const QString& Section() const { return fSection; }
    QWidget* Control() const { return fControl.data(); }
    int ZOrder() const { return fZOrder; }
    void SetZOrder(int iValue) { fZOrder = iValue; }
    bool Detached() const { return fDetached; }
    void SetDetached(bool iValue) { fDetached = iValue; }
    bool OriginalDetached() const { return fOriginalDetached; }
    bool HasNodes() const { return fNodes[0] != nullptr; }
    // Null without handles.
    QWidget* Node(int iIndex) const { return fNodes[size_t(iIndex)].data(); }

    // Puts the handles around the control's rectangle.
    void PlaceNodes();
    // Active handles are black, the others grey.
    void SetNodesActive(bool iValue);
    void SetNodesVisible(bool iValue);

    // After the control's rectangle changed by a drag; when a drag starts.
    std::function<void(TControlPosition&)> OnResize;
    std::function<void(TControlPosition&)> OnSelect;

    // From the handles.
    void NodePressed(int iIndex, const QPoint& iGlobal);
    void NodeMoved(int iIndex, const QPoint& iGlobal);
    void NodeReleased();

private:
    QString fSection;
    QPointer<QWidget> fControl;
    int fZOrder = 0;
    bool fDetached = false;
    bool fOriginalDetached = false;
    bool fActive = false;
    std::array<QPointer<TResizeNode>, 9> fNodes{};
    bool fNodePositioning = false;
    QPoint fOldPos;
};

class TLayoutDesignerForm : public TBaseInstanceForm
{
    KV_CLASS(TLayoutDesignerForm, TBaseInstanceForm)

public:
    // The answer to a question: the text, the buttons, the default button.
    using TQuestionRunner = std::function<QMessageBox::StandardButton(const QString&, QMessageBox::StandardButtons,
                                                                      QMessageBox::StandardButton)>;
    // The preset name to save under (ioName holds the default); false on Cancel.
    using TPresetNameRunner = std::function<bool(QString& ioName, const QStringList& iPresets)>;
    // The chosen preset's index; false on Cancel.
    using TPresetChoiceRunner = std::function<bool(const QStringList& iPresets, int& oIndex)>;

    // iMainForm is the window whose controls are laid out.
    TLayoutDesignerForm(QWidget* iOwner, QWidget* iMainForm, IInterface* iContext, IInstanceData* iInstance);
    ~TLayoutDesignerForm() override;

    // Keeps the list sorted by section in natural order.
    void AddControl(const QString& iSection, QWidget* iControl, bool iOriginalDetached, int iZOrder);
    // Brings every control and its handles to the front in ascending order
    // of their numbers, and re-places the handles.
    void ZOrderChanged();
    // A command moved iControl: its handles and the edits follow.
    void ControlMoved(QWidget* iControl);
    // Without changes true; else asks to save: Yes saves (true), No true,
    // Cancel false.
    bool SaveConfirmation();
    // Imports the preset "layout-" + iName + ".ini"; a name that may not be
    // a file name shows an error and changes nothing.
    void LoadPreset(const QString& iName);

    bool HasChanges() const { return fChanged; }
    int PositionCount() const { return int(fPositions.size()); }
    TControlPosition& Position(int iIndex) const { return *fPositions[size_t(iIndex)]; }
    // -1 without a selection.
    int SelectedIndex() const;
    void Select(int iIndex);

    // The buttons' work, each after its question.
    void SaveLayout();
    void DiscardLayout();
    void AutomaticLayout();
    void ExportLayout();
    void ImportLayout();
    void SavePreset();
    void ChoosePreset();
    // Writes every control in the layout file's form; raises on failure.
    void ExportTo(const QString& iFileName) const;
    // Reads every control from a layout file; raises when it cannot be read.
    void ImportFrom(const QString& iFileName);

    void SetQuestionRunner(TQuestionRunner iValue) { fQuestion = std::move(iValue); }
    void SetMessageRunner(std::function<void(const QString&)> iValue) { fMessage = std::move(iValue); }
    void SetFileDialogRunner(TFileDialogRunner iValue) { fFileDialog = std::move(iValue); }
    void SetPresetNameRunner(TPresetNameRunner iValue) { fPresetName = std::move(iValue); }
    void SetPresetChoiceRunner(TPresetChoiceRunner iValue) { fPresetChoice = std::move(iValue); }

    // The edits: left, top, width, height, Z-order.
    QLineEdit* NumberEdit(int iIndex) const { return fEdits[size_t(iIndex)]; }
    QListWidget* ObjectList() const { return fObjects; }
    QCheckBox* DetachBox() const { return fDetach; }
    QCheckBox* ResizingBox() const { return fResizing; }
    // By caption without its mnemonic ("Save layout").
    QPushButton* Button(const QString& iCaption) const;

protected:
    // Refuses the user's close (a spontaneous one), not the application's.
    void closeEvent(QCloseEvent* iEvent) override;

private:
    // Every control into category "layout", then the flush; raises when it fails.
    void WriteLayout();
    void ApplyNumber(int iEdit, int iValue);
    void ApplyEditText(int iEdit);
    void StepNumber(int iEdit, int iStep);
    void FillEdits();
    void ShowError(const QString& iText);
    QMessageBox::StandardButton Ask(const QString& iText, QMessageBox::StandardButtons iButtons,
                                    QMessageBox::StandardButton iDefault);
    void ReadEntries(const std::function<void(const QString&, TLayoutEntry&)>& iRead);

    QPointer<QWidget> fMainForm;
    std::vector<std::unique_ptr<TControlPosition>> fPositions;
    bool fChanged = false;
    QString fLastPresetName;
    QListWidget* fObjects = nullptr;
    std::array<QLineEdit*, 5> fEdits{};
    QCheckBox* fDetach = nullptr;
    QCheckBox* fResizing = nullptr;
    QList<QPushButton*> fButtons;
    bool fFilling = false;
    TQuestionRunner fQuestion;
    std::function<void(const QString&)> fMessage;
    TFileDialogRunner fFileDialog;
    TPresetNameRunner fPresetName;
    TPresetChoiceRunner fPresetChoice;
};
