/*
 * Lets the user edit a window's layout live, through handles on the controls and number fields in
 * a separate window, both acting on the same widgets. Each registered control has one
 * TControlPosition with its section name, stacking number, detached mark and, unless it started
 * detached, nine handles. The positions stand in the same order as the list rows, so a row number
 * finds its position. Handle drags report through OnSelect and OnResize, which keep row and fields
 * up to date. Edits reach the configuration only through WriteLayout; layout files and presets
 * pass through ExportTo and ImportFrom.
 */
#include "GUI/Layout/LayoutDesignerForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/AutoSaveMemIniFile.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/TextTools.h"
#include "GUI/Layout/SaveLayoutPresetForm.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/SelectItemForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Held untranslated and shared by SaveConfirmation and SaveLayout, which translate it when they
// ask.
const char* const cSaveQuestion = "Do you want to save the layout into layout.ini?";

// The handles are numbered clockwise from the top left corner: 0 top left, 1 top, 2 top right, 3
// right, 4 bottom right, 5 bottom, 6 bottom left, 7 left. Opposite ones differ by 4 and share a
// cursor. Number 8 is the centre, which moves the whole control.
Qt::CursorShape NodeCursor(int iIndex)
{
    switch (iIndex) {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    case 3:
    case 7:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeAllCursor;
    }
}

} // namespace

// ---- handles ----

TResizeNode::TResizeNode(QWidget* iParent, TControlPosition& iOwner, int iIndex)
    : QWidget(iParent), fOwner(iOwner), fIndex(iIndex)
{
    // The centre handle is 8 pixels wide and the others 5. The offsets of 4 and 2 in PlaceNodes
    // centre them, so sizes and offsets must change together.
    const int size = iIndex == 8 ? 8 : 5;
    setFixedSize(size, size);
    setCursor(NodeCursor(iIndex));
    setObjectName(QStringLiteral("Node%1").arg(iIndex));
}

void TResizeNode::paintEvent(QPaintEvent* /*iEvent*/)
{
    QPainter painter(this);
    // SetNodesActive sets the property, so the handles of the selected control are black and the
    // rest dark grey.
    painter.fillRect(rect(), property("active").toBool() ? Qt::black : Qt::darkGray);
}

void TResizeNode::mousePressEvent(QMouseEvent* iEvent)
{
    // Screen coordinates, because the handle itself moves during the drag and a position relative
    // to it would shift along.
    if (iEvent->button() == Qt::LeftButton)
        fOwner.NodePressed(fIndex, iEvent->globalPosition().toPoint());
}

void TResizeNode::mouseMoveEvent(QMouseEvent* iEvent)
{
    if (iEvent->buttons() & Qt::LeftButton)
        fOwner.NodeMoved(fIndex, iEvent->globalPosition().toPoint());
}

void TResizeNode::mouseReleaseEvent(QMouseEvent* /*iEvent*/) { fOwner.NodeReleased(); }

// ---- TControlPosition ----

TControlPosition::TControlPosition(QString iSection, QWidget* iControl, bool iOriginalDetached, int iZOrder)
    : fSection(std::move(iSection)), fControl(iControl), fZOrder(iZOrder), fDetached(iOriginalDetached),
      fOriginalDetached(iOriginalDetached)
{
    QWidget* parent = iControl ? iControl->parentWidget() : nullptr;
    // A control that started detached sits in a window of its own and gets no handles. For the
    // others the handles become siblings of the control, not children, so they can overlap its
    // edges without being clipped by it.
    if (iOriginalDetached || !parent)
        return;
    for (int i = 0; i < 9; ++i) {
        fNodes[size_t(i)] = new TResizeNode(parent, *this, i);
        fNodes[size_t(i)]->show();
    }
    SetNodesActive(false);
    PlaceNodes();
}

TControlPosition::~TControlPosition()
{
    // The control's parent widget owns the handles too and may have deleted them already; those
    // pointers then read as null.
    for (const QPointer<TResizeNode>& node : fNodes)
        delete node.data();
}

void TControlPosition::PlaceNodes()
{
    if (!HasNodes() || !fControl)
        return;
    const QRect r = fControl->geometry();
    const int left = r.x();
    const int top = r.y();
    const int right = left + r.width();
    const int bottom = top + r.height();
    const int cx = left + r.width() / 2;
    const int cy = top + r.height() / 2;
    // For example, a control at 100, 50 of 200 x 100 gets its top left handle at 98, 48, the
    // bottom right one at 298, 148 and the centre one at 196, 96.
    const QPoint places[9] = {
        {left - 2, top - 2}, {cx - 2, top - 2},    {right - 2, top - 2}, {right - 2, cy - 2}, {right - 2, bottom - 2},
        {cx - 2, bottom - 2}, {left - 2, bottom - 2}, {left - 2, cy - 2},  {cx - 4, cy - 4},
    };
    for (int i = 0; i < 9; ++i)
        fNodes[size_t(i)]->move(places[i]);
}

void TControlPosition::SetNodesActive(bool iValue)
{
    fActive = iValue;
    for (const QPointer<TResizeNode>& node : fNodes)
        if (node) {
            // paintEvent reads the property, and a changed dynamic property does not repaint by
            // itself, hence the update.
            node->setProperty("active", iValue);
            node->update();
        }
}

void TControlPosition::SetNodesVisible(bool iValue)
{
    for (const QPointer<TResizeNode>& node : fNodes)
        if (node)
            node->setVisible(iValue);
}

void TControlPosition::NodePressed(int /*iIndex*/, const QPoint& iGlobal)
{
    // Marks a drag that began on a handle; NodeMoved ignores moves without it. The position kept
    // here is the base for the first step of a centre drag.
    fNodePositioning = true;
    fOldPos = iGlobal;
    if (OnSelect)
        OnSelect(*this);
}

void TControlPosition::NodeMoved(int iIndex, const QPoint& iGlobal)
{
    if (!fNodePositioning || !fControl || !fControl->parentWidget())
        return;
    // The control's geometry is in its parent's coordinates, so the pointer is mapped there.
    // Handles 0 to 7 put their edges right at the pointer, while the centre handle adds the
    // distance moved since the last event.
    const QPoint p = fControl->parentWidget()->mapFromGlobal(iGlobal);
    const QRect r = fControl->geometry();
    int left = r.x();
    int top = r.y();
    // Right and bottom lie one past the last pixel, unlike QRect::right and QRect::bottom, so
    // right - left is exactly the width.
    int right = left + r.width();
    int bottom = top + r.height();
    switch (iIndex) {
    case 0:
        left = p.x();
        top = p.y();
        break;
    case 1:
        top = p.y();
        break;
    case 2:
        right = p.x();
        top = p.y();
        break;
    case 3:
        right = p.x();
        break;
    case 4:
        right = p.x();
        bottom = p.y();
        break;
    case 5:
        bottom = p.y();
        break;
    case 6:
        left = p.x();
        bottom = p.y();
        break;
    case 7:
        left = p.x();
        break;
    default: {
        // A move from 400, 300 to 410, 295 gives 10, -5; all four edges shift by it, so the size
        // stays the same.
        const QPoint delta = iGlobal - fOldPos;
        left += delta.x();
        right += delta.x();
        top += delta.y();
        bottom += delta.y();
        break;
    }
    }
    // Renewed on every move, so that the next distance counts from here. Measured from the press
    // each time, the shifts would add up and the control would run ahead of the pointer.
    fOldPos = iGlobal;
    // An edge dragged across the opposite one leaves a control one pixel wide.
    fControl->setGeometry(left, top, std::max(1, right - left), std::max(1, bottom - top));
    PlaceNodes();
    if (OnResize)
        OnResize(*this);
}

void TControlPosition::NodeReleased() { fNodePositioning = false; }

// ---- TLayoutDesignerForm ----

KV_DEFINE_CLASS(TLayoutDesignerForm, [](TClassInfoBuilder<TLayoutDesignerForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("LayoutDesigner")));
})

TLayoutDesignerForm::TLayoutDesignerForm(QWidget* iOwner, QWidget* iMainForm, IInterface* iContext,
                                         IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance), fMainForm(iMainForm)
{
    setWindowTitle(Translated("Layout Designer"));
    setWindowFlag(Qt::Tool, iOwner != nullptr);
    auto* layout = new QVBoxLayout(this);
    fObjects = new QListWidget(this);
    fObjects->setObjectName(QStringLiteral("lbObjects"));
    layout->addWidget(fObjects, 1);

    auto* numbers = new QGridLayout();
    // Mnemonics let the keyboard reach every edit and button.
    const char* const captions[5] = {"Le&ft:", "&Top:", "&Width:", "&Height:", "&Z-Order:"};
    const char* const names[5] = {"edLeft", "edTop", "edWidth", "edHeight", "edZOrder"};
    // Row i means the same number throughout the class: 0 left, 1 top, 2 width, 3 height, 4
    // stacking number. FillEdits and ApplyNumber depend on this order.
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(Translated(captions[i]), this);
        numbers->addWidget(label, i, 0);
        auto* edit = new QLineEdit(this);
        label->setBuddy(edit);
        edit->setObjectName(QString::fromLatin1(names[i]));
        fEdits[size_t(i)] = edit;
        numbers->addWidget(edit, i, 1);
        auto* up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        numbers->addWidget(up, i, 2);
        numbers->addWidget(down, i, 3);
        // Typed text takes effect on Return, or through an arrow that steps from it; just leaving
        // the field applies nothing.
        connect(edit, &QLineEdit::returnPressed, this, [this, i] { ApplyEditText(i); });
        connect(up, &QToolButton::clicked, this, [this, i] { StepNumber(i, 1); });
        connect(down, &QToolButton::clicked, this, [this, i] { StepNumber(i, -1); });
    }
    layout->addLayout(numbers);

    fDetach = new QCheckBox(Translated("Detach (requires restart)"), this);
    fDetach->setObjectName(QStringLiteral("cbDetach"));
    fResizing = new QCheckBox(Translated("Enable mouse resizing"), this);
    fResizing->setObjectName(QStringLiteral("cbResizing"));
    layout->addWidget(fDetach);
    layout->addWidget(fResizing);

    const struct
    {
        const char* Caption;
        void (TLayoutDesignerForm::*Action)();
    } buttons[] = {
        {"&Automatic layout", &TLayoutDesignerForm::AutomaticLayout},
        {"&Discard layout", &TLayoutDesignerForm::DiscardLayout},
        {"&Save layout", &TLayoutDesignerForm::SaveLayout},
        {"&Export...", &TLayoutDesignerForm::ExportLayout},
        {"&Import...", &TLayoutDesignerForm::ImportLayout},
        {"Save P&reset...", &TLayoutDesignerForm::SavePreset},
        {"&Load Preset...", &TLayoutDesignerForm::ChoosePreset},
    };
    auto* buttonGrid = new QGridLayout();
    int n = 0;
    for (const auto& button : buttons) {
        auto* widget = new QPushButton(Translated(button.Caption), this);
        // Push buttons in a dialog are otherwise auto-default, and Return in a number field would
        // press one of them as well.
        widget->setAutoDefault(false);
        const auto action = button.Action;
        connect(widget, &QPushButton::clicked, this, [this, action] {
            // Errors raised by the actions, such as an unreadable import file, end here as a
            // message, since an exception must not travel through Qt's event handling.
            try {
                (this->*action)();
            } catch (const Exception& error) {
                ShowError(error.Message());
            }
        });
        // Two buttons to a row: the third one, n = 2, goes to row 1, column 0.
        buttonGrid->addWidget(widget, n / 2, n % 2);
        fButtons.append(widget);
        ++n;
    }
    layout->addLayout(buttonGrid);

    connect(fObjects, &QListWidget::currentRowChanged, this, [this](int iRow) { Select(iRow); });
    connect(fDetach, &QCheckBox::toggled, this, [this](bool iValue) {
        // FillEdits sets this box too; fFilling keeps that from counting as a change by the user.
        if (fFilling || SelectedIndex() < 0)
            return;
        Position(SelectedIndex()).SetDetached(iValue);
        fChanged = true;
    });
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    // On when there is no configuration or no stored value. No positions exist yet at this point;
    // AddControl reads the box for each one it adds.
    fResizing->setChecked(
        !config || config->ReadOnOff(QStringLiteral("preferences"), QStringLiteral("LayoutDesigner"),
                                     QStringLiteral("MouseResizing"), true));
    connect(fResizing, &QCheckBox::toggled, this, [this](bool iValue) {
        for (const auto& position : fPositions)
            position->SetNodesVisible(iValue);
    });
}

// The mouse resizing choice is stored only here, so it lasts for the next designer once this one
// is destroyed.
TLayoutDesignerForm::~TLayoutDesignerForm()
{
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        config->WriteOnOff(QStringLiteral("preferences"), QStringLiteral("LayoutDesigner"),
                           QStringLiteral("MouseResizing"), fResizing->isChecked());
}

// Compares the text on the buttons, which is translated, without the mnemonic mark: the button
// "Save P&reset..." is found as "Save Preset...". Null when none matches.
QPushButton* TLayoutDesignerForm::Button(const QString& iCaption) const
{
    for (QPushButton* button : fButtons)
        if (QString(button->text()).remove(u'&') == iCaption)
            return button;
    return nullptr;
}

void TLayoutDesignerForm::AddControl(const QString& iSection, QWidget* iControl, bool iOriginalDetached, int iZOrder)
{
    auto position = std::make_unique<TControlPosition>(iSection, iControl, iOriginalDetached, iZOrder);
    // Pressing a handle selects the control's row. The index is looked up at that moment, because
    // controls added later can shift it.
    position->OnSelect = [this](TControlPosition& iPosition) {
        for (size_t i = 0; i < fPositions.size(); ++i)
            if (fPositions[i].get() == &iPosition && SelectedIndex() != int(i))
                fObjects->setCurrentRow(int(i));
    };
    // A drag counts as an unsaved change and shows its numbers while it runs.
    position->OnResize = [this](TControlPosition& /*iPosition*/) {
        fChanged = true;
        FillEdits();
    };
    position->SetNodesVisible(fResizing->isChecked());
    // Finds the first entry that does not sort before the new section, which keeps the list in
    // order; a section that compares equal goes ahead of the one already there.
    const auto at = std::find_if(fPositions.begin(), fPositions.end(), [&](const auto& iEntry) {
        return CompareTextNatural(iEntry->Section(), iSection) >= 0;
    });
    const int index = int(at - fPositions.begin());
    // The position goes in at the same index as the list row below; the two must stay parallel, as
    // the row is used to index fPositions.
    fPositions.insert(at, std::move(position));
    QString line = iSection;
    if (auto* form = qobject_cast<QDialog*>(iControl); form && !form->windowTitle().isEmpty())
        line = QStringLiteral("%1 - %2").arg(iSection, form->windowTitle());
    fObjects->insertItem(index, line);
}

// Each handle enters with the stacking number of its control, so it is raised along with it.
// Restacking goes over all positions, because the numbers only have meaning relative to each
// other.
void TLayoutDesignerForm::ZOrderChanged()
{
    QList<TZOrderEntry> entries;
    for (const auto& position : fPositions) {
        entries.append(TZOrderEntry{position->Control(), position->ZOrder()});
        for (int i = 0; i < 9; ++i)
            if (QWidget* node = position->Node(i))
                entries.append(TZOrderEntry{node, position->ZOrder()});
    }
    ApplyZOrder(entries);
    for (const auto& position : fPositions)
        position->PlaceNodes();
}

// Lets handles and fields catch up after a control was changed from outside, as
// TLayoutControls::ExecuteCommand does. A widget not registered here moves no handles.
void TLayoutDesignerForm::ControlMoved(QWidget* iControl)
{
    for (const auto& position : fPositions)
        if (position->Control() == iControl)
            position->PlaceNodes();
    FillEdits();
}

int TLayoutDesignerForm::SelectedIndex() const
{
    const int row = fObjects->currentRow();
    // A row without a position counts as no selection.
    return row >= 0 && row < int(fPositions.size()) ? row : -1;
}

void TLayoutDesignerForm::Select(int iIndex)
{
    // Setting the row emits currentRowChanged, which calls Select again, now with the row already
    // current; that second call does the work below.
    if (iIndex != fObjects->currentRow()) {
        fObjects->setCurrentRow(iIndex);
        return;
    }
    for (int i = 0; i < int(fPositions.size()); ++i)
        fPositions[size_t(i)]->SetNodesActive(i == iIndex);
    FillEdits();
}

void TLayoutDesignerForm::FillEdits()
{
    const int index = SelectedIndex();
    // Setting the check box emits toggled, whose handler would otherwise mark the layout as
    // changed.
    fFilling = true;
    if (index < 0) {
        for (QLineEdit* edit : fEdits)
            edit->clear();
        fDetach->setChecked(false);
    } else {
        const TControlPosition& position = Position(index);
        // With the control gone the fields show an empty rectangle, that is 0 for position and
        // size.
        const QRect r = position.Control() ? position.Control()->geometry() : QRect();
        const int values[5] = {r.x(), r.y(), r.width(), r.height(), position.ZOrder()};
        for (int i = 0; i < 5; ++i)
            fEdits[size_t(i)]->setText(QString::number(values[i]));
        fDetach->setChecked(position.Detached());
    }
    fFilling = false;
}

void TLayoutDesignerForm::ApplyNumber(int iEdit, int iValue)
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    TControlPosition& position = Position(index);
    QWidget* control = position.Control();
    if (!control)
        return;
    QRect r = control->geometry();
    switch (iEdit) {
    case 0:
        // moveLeft and moveTop shift the rectangle and keep its size, whereas setLeft would move
        // one edge and change the width.
        r.moveLeft(iValue);
        break;
    case 1:
        r.moveTop(iValue);
        break;
    case 2:
        // At least one pixel, as when dragging: an entry of -5 gives a width of 1.
        r.setWidth(std::max(1, iValue));
        break;
    case 3:
        r.setHeight(std::max(1, iValue));
        break;
    default:
        position.SetZOrder(iValue);
        break;
    }
    if (iEdit < 4)
        control->setGeometry(r);
    position.PlaceNodes();
    fChanged = true;
    // Only a new stacking number affects the order among the controls.
    if (iEdit == 4)
        ZOrderChanged();
    // Shows what was really applied, such as a width raised to 1.
    FillEdits();
}

void TLayoutDesignerForm::ApplyEditText(int iEdit)
{
    bool ok = false;
    const int value = fEdits[size_t(iEdit)]->text().trimmed().toInt(&ok);
    if (!ok) {
        // Text that is no integer, such as 12a, is replaced by the control's current numbers.
        FillEdits();
        return;
    }
    ApplyNumber(iEdit, value);
}

// Steps from the text in the field, not from the control: with 120 typed but not yet applied, the
// up arrow gives 121. Text that is no integer makes the arrow do nothing.
void TLayoutDesignerForm::StepNumber(int iEdit, int iStep)
{
    bool ok = false;
    const int value = fEdits[size_t(iEdit)]->text().trimmed().toInt(&ok);
    if (ok)
        ApplyNumber(iEdit, value + iStep);
}

QMessageBox::StandardButton TLayoutDesignerForm::Ask(const QString& iText, QMessageBox::StandardButtons iButtons,
                                                     QMessageBox::StandardButton iDefault)
{
    // A handler that has been set answers in place of the message box.
    if (fQuestion)
        return fQuestion(iText, iButtons, iDefault);
    return QMessageBox::question(this, QStringLiteral("Kestrova"), iText, iButtons, iDefault);
}

void TLayoutDesignerForm::ShowError(const QString& iText)
{
    if (fMessage) {
        fMessage(iText);
        return;
    }
    QMessageBox::critical(this, QStringLiteral("Kestrova"), iText);
}

// Tells the caller whether it may go on. True when nothing has changed, on No, and on Yes unless
// writing raised; false on Cancel and when writing raised, after the error was shown. No leaves
// fChanged set.
bool TLayoutDesignerForm::SaveConfirmation()
{
    if (!fChanged)
        return true;
    switch (Ask(Translated(cSaveQuestion), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        try {
            WriteLayout();
            return true;
        } catch (const Exception& error) {
            ShowError(error.Message());
            return false;
        }
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void TLayoutDesignerForm::SaveLayout()
{
    if (Ask(Translated(cSaveQuestion), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    // Errors are not caught here but by the handler of the button that called.
    WriteLayout();
}

void TLayoutDesignerForm::WriteLayout()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    for (int i = 0; i < PositionCount(); ++i) {
        const TControlPosition& position = Position(i);
        if (QWidget* control = position.Control())
            WriteLayoutEntry(*config, position.Section(),
                             TLayoutEntry{control->geometry(), position.ZOrder(), position.Detached()});
    }
    // The change mark is cleared only after the flush, so an exception in between leaves the
    // layout marked as unsaved.
    config->Flush();
    fChanged = false;
}

// Shared by discarding and importing: iRead overlays the stored values on each control's present
// state, so what it does not set stays as it is. Controls already gone are passed over.
void TLayoutDesignerForm::ReadEntries(const std::function<void(const QString&, TLayoutEntry&)>& iRead)
{
    for (int i = 0; i < PositionCount(); ++i) {
        TControlPosition& position = Position(i);
        QWidget* control = position.Control();
        if (!control)
            continue;
        // The stacking number is the exception: it starts from the row index and not from the
        // number held so far.
        TLayoutEntry entry{control->geometry(), i, position.Detached()};
        iRead(position.Section(), entry);
        control->setGeometry(entry.Rect);
        position.SetZOrder(entry.ZOrder);
        position.SetDetached(entry.Detached);
    }
    // Done once after the loop, when all numbers are known; it also puts the handles back on the
    // moved controls.
    ZOrderChanged();
    FillEdits();
}

void TLayoutDesignerForm::DiscardLayout()
{
    // No is the default answer, so a bare Return discards nothing.
    if (Ask(Translated("Do you want discard the layout and load the current layout.ini file?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    ReadEntries([config](const QString& iSection, TLayoutEntry& ioEntry) { ReadLayoutEntry(*config, iSection, ioEntry); });
    fChanged = false;
}

void TLayoutDesignerForm::AutomaticLayout()
{
    if (Ask(Translated("Do you want discard the current layout and switch to automatic layout? This will delete your "
                       "layout.ini file."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    config->EraseCategory(QString::fromLatin1(cLayoutCategory));
    // Keeps SaveConfirmation from offering to write back the layout just erased. The controls stay
    // where they are for now.
    fChanged = false;
    const QString text = Translated("Layout file has been deleted. Restart %1 to enable automatic layout.")
                             .arg(QStringLiteral("Kestrova"));
    if (fMessage)
        fMessage(text);
    else
        QMessageBox::information(this, QStringLiteral("Kestrova"), text);
}

void TLayoutDesignerForm::ExportTo(const QString& iFileName) const
{
    // The layout file's form, written whole through the atomic save.
    QString text;
    for (int i = 0; i < PositionCount(); ++i) {
        const TControlPosition& position = Position(i);
        const QWidget* control = position.Control();
        // A control that no longer exists gets no section in the file.
        if (!control)
            continue;
        const QRect r = control->geometry();
        text += QStringLiteral("[%1]\r\nLeft=%2\r\nTop=%3\r\nWidth=%4\r\nHeight=%5\r\nZOrder=%6\r\nDetached=%7\r\n\r\n")
                    .arg(position.Section())
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(position.ZOrder())
                    .arg(position.Detached() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    // The three leading bytes are the UTF-8 byte order mark.
    WriteFileBytes(iFileName, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

void TLayoutDesignerForm::ImportFrom(const QString& iFileName)
{
    const TAutoSaveMemIniFile file(iFileName);
    // The lambda refers to the local file, which is fine because ReadEntries runs it only before
    // returning.
    ReadEntries([&file](const QString& iSection, TLayoutEntry& ioEntry) { ReadLayoutEntry(file, iSection, ioEntry, true); });
    // The imported values are so far only on screen and not in the configuration, so they count as
    // unsaved.
    fChanged = true;
}

void TLayoutDesignerForm::ExportLayout()
{
    TFileDialogRequest request;
    request.Title = Translated("Export Layout");
    request.Filters = {Translated("Layout files (*.ini)")};
    request.Save = true;
    request.DefaultSuffix = QStringLiteral("ini");
    const TFileDialogResult result = (fFileDialog ? fFileDialog : StandardFileDialog(this))(request);
    if (result.Accepted && !result.Files.isEmpty())
        ExportTo(result.Files.first());
}

void TLayoutDesignerForm::ImportLayout()
{
    TFileDialogRequest request;
    request.Title = Translated("Import Layout");
    request.Filters = {Translated("Layout files (*.ini)")};
    const TFileDialogResult result = (fFileDialog ? fFileDialog : StandardFileDialog(this))(request);
    if (result.Accepted && !result.Files.isEmpty())
        ImportFrom(result.Files.first());
}

void TLayoutDesignerForm::SavePreset()
{
    if (!Instance())
        return;
    const QStringList presets = ListLayoutPresetNames(Instance()->GetConfigFolder());
    // Offers the name last saved or loaded; the dialog or the handler then puts the user's choice
    // into the same variable.
    QString name = fLastPresetName;
    bool accepted = false;
    if (fPresetName) {
        accepted = fPresetName(name, presets);
    } else {
        TSaveLayoutPresetForm dialog(this, name, presets);
        accepted = dialog.exec() == QDialog::Accepted;
        name = dialog.GetName();
    }
    if (!accepted)
        return;
    const QString fileName = LayoutPresetFileName(Instance()->GetConfigFolder(), name);
    // An empty file name means the preset name cannot be used; nothing has been written by then.
    if (fileName.isEmpty()) {
        ShowError(Translated("Invalid preset name: %1").arg(name));
        return;
    }
    ExportTo(fileName);
    // Reached only when ExportTo did not raise, so a failed save keeps the earlier name.
    fLastPresetName = name;
}

void TLayoutDesignerForm::ChoosePreset()
{
    if (!Instance())
        return;
    const QStringList presets = ListLayoutPresetNames(Instance()->GetConfigFolder());
    int index = -1;
    const bool chosen = fPresetChoice ? fPresetChoice(presets, index)
                                      : SelectSingleItem(Translated("Load Layout Preset"), presets, index, -1, this);
    // The index comes back from the dialog or a handler, so it is checked against the list before
    // use.
    if (chosen && index >= 0 && index < presets.size())
        LoadPreset(presets[index]);
}

void TLayoutDesignerForm::LoadPreset(const QString& iName)
{
    if (!Instance())
        return;
    const QString fileName = LayoutPresetFileName(Instance()->GetConfigFolder(), iName);
    if (fileName.isEmpty()) {
        ShowError(Translated("Invalid preset name: %1").arg(iName));
        return;
    }
    // Remembered before the file is looked for, so SavePreset offers this name even when no such
    // preset exists yet.
    fLastPresetName = iName;
    if (!QFileInfo(fileName).isFile())
        return;
    ImportFrom(fileName);
}

void TLayoutDesignerForm::closeEvent(QCloseEvent* iEvent)
{
    // The designer lives as long as the main window: the user's close (a
    // spontaneous one) is refused, the application's own close on quitting
    // is not, whichever window the quit reaches first.
    if (iEvent->spontaneous())
        iEvent->ignore();
    else
        TBaseInstanceForm::closeEvent(iEvent);
}
