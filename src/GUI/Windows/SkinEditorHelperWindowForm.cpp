#include "GUI/Windows/SkinEditorHelperWindowForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/MessageDialogEx.h"
#include "GUI/Skins/EditColorConfigForm.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHideEvent>
#include <QInputDialog>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Sections, names and comments of an INI text.
class TIniHighlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& iText) override
    {
        const QString trimmed = iText.trimmed();
        if (trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
            QTextCharFormat comment;
            comment.setForeground(QColor(0x80, 0x80, 0x80));
            comment.setFontItalic(true);
            setFormat(0, int(iText.size()), comment);
            return;
        }
        if (trimmed.startsWith(u'[')) {
            QTextCharFormat section;
            section.setFontWeight(QFont::Bold);
            section.setForeground(QColor(0x00, 0x55, 0xAA));
            setFormat(0, int(iText.size()), section);
            return;
        }
        const qsizetype equals = iText.indexOf(u'=');
        if (equals > 0) {
            QTextCharFormat name;
            name.setForeground(QColor(0x80, 0x00, 0x80));
            setFormat(0, int(equals), name);
        }
    }
};

class TGutter : public QWidget
{
public:
    explicit TGutter(TLineNumberEditor* iEditor) : QWidget(iEditor), fEditor(iEditor) {}
    QSize sizeHint() const override { return {fEditor->GutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* iEvent) override { fEditor->PaintGutter(iEvent); }

private:
    TLineNumberEditor* fEditor;
};

bool DefaultEditColor(TColorConfig& ioColor, ISkinManager* iSkin, QWidget* iParent)
{
    return ShowEditColorConfig(ioColor, iSkin, iParent);
}

} // namespace

// ---- TLineNumberEditor ----

TLineNumberEditor::TLineNumberEditor(QWidget* iParent) : QPlainTextEdit(iParent), fGutter(new TGutter(this))
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(GutterWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& iRect, int iDy) {
        if (iDy)
            fGutter->scroll(0, iDy);
        else
            fGutter->update(0, iRect.y(), fGutter->width(), iRect.height());
    });
    setViewportMargins(GutterWidth(), 0, 0, 0);
}

int TLineNumberEditor::GutterWidth() const
{
    int digits = 1;
    for (int count = std::max(1, blockCount()); count >= 10; count /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(u'9') * std::max(digits, 3);
}

void TLineNumberEditor::SetGutterColors(const QColor& iBackground, const QColor& iText)
{
    fGutterBackground = iBackground;
    fGutterText = iText;
    fGutter->update();
}

void TLineNumberEditor::PaintGutter(QPaintEvent* iEvent)
{
    QPainter painter(fGutter);
    painter.fillRect(iEvent->rect(), fGutterBackground.isValid() ? fGutterBackground : palette().button().color());
    painter.setPen(fGutterText.isValid() ? fGutterText : palette().windowText().color());
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= iEvent->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible())
            painter.drawText(0, top, fGutter->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        top += height;
        block = block.next();
    }
}

void TLineNumberEditor::resizeEvent(QResizeEvent* iEvent)
{
    QPlainTextEdit::resizeEvent(iEvent);
    const QRect area = contentsRect();
    fGutter->setGeometry(area.left(), area.top(), GutterWidth(), area.height());
}

bool SplitIniLine(const QString& iLine, QString& oName, QString& oValue)
{
    const qsizetype equals = iLine.indexOf(u'=');
    if (equals < 0)
        return false;
    oName = iLine.left(equals).trimmed();
    oValue = iLine.mid(equals + 1).trimmed();
    return !oName.isEmpty();
}

// ---- TSkinEditorHelperWindowForm ----

KV_DEFINE_CLASS(TSkinEditorHelperWindowForm, [](TClassInfoBuilder<TSkinEditorHelperWindowForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SkinEditor")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Skin Editor")));
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("SkinEditor")));
    b.Attribute(UserTaskAttribute(utSkinEditor));
})

TSkinEditorHelperWindowForm::TSkinEditorHelperWindowForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseHelperWindowForm(iOwner, iContext, iInstance), fSkinManager(SkinManager())
{
    setWindowTitle(Translated("Skin Editor"));
    EditColor = [this](TColorConfig& ioColor) { return DefaultEditColor(ioColor, fSkinManager.Get(), this); };
    AskSave = [](const QString& iText) { return ConfirmYesNo(iText, true); };

    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    fEditor = new TLineNumberEditor(MainPanel());
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    fEditor->setFont(font);
    new TIniHighlighter(fEditor->document());
    layout->addWidget(fEditor);

    fSaveAction = ToolBar()->addAction(Translated("Save"));
    fSaveAction->setShortcut(QKeySequence::Save);
    fSelectColorAction = ToolBar()->addAction(Translated("Select Color..."));
    fFindAction = new QAction(Translated("Find..."), this);
    fFindAction->setShortcut(QKeySequence::Find);
    addAction(fFindAction);
    connect(fSaveAction, &QAction::triggered, this, [this] {
        try {
            Save();
        } catch (const Exception& e) {
            ShowTaskDialog(Translated("Error"), e.Message(), {Translated("OK")}, tdiError, 0);
        }
    });
    connect(fSelectColorAction, &QAction::triggered, this, &TSkinEditorHelperWindowForm::SelectColor);
    connect(fFindAction, &QAction::triggered, this, [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, Translated("Find"), Translated("Find:"), QLineEdit::Normal,
                                                   fEditor->textCursor().selectedText(), &ok);
        if (ok && !text.isEmpty() && !fEditor->find(text)) {
            fEditor->moveCursor(QTextCursor::Start);
            fEditor->find(text);
        }
    });
    fEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fEditor, &QWidget::customContextMenuRequested, this, [this](const QPoint& iPoint) {
        std::unique_ptr<QMenu> menu(fEditor->createStandardContextMenu());
        menu->addSeparator();
        menu->addAction(fFindAction);
        menu->exec(fEditor->viewport()->mapToGlobal(iPoint));
    });
    connect(fEditor, &QPlainTextEdit::modificationChanged, this, &TSkinEditorHelperWindowForm::UpdateActions);
    connect(fEditor, &QPlainTextEdit::cursorPositionChanged, this, &TSkinEditorHelperWindowForm::UpdateActions);
    resize(720, 560);

    const QString file = fSkinManager ? fSkinManager->GetFilename() : QString();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        try {
            fEditor->setPlainText(QString::fromUtf8(ReadFileBytes(file)));
        } catch (const Exception&) {
            fEditor->clear();
        }
    }
    fEditor->document()->setModified(false);
    UpdateActions();
}

TSkinEditorHelperWindowForm::~TSkinEditorHelperWindowForm() = default;

void TSkinEditorHelperWindowForm::UpdateActions()
{
    fSaveAction->setEnabled(fEditor->document()->isModified());
    QString name, value;
    fSelectColorAction->setEnabled(SplitIniLine(fEditor->textCursor().block().text(), name, value));
}

void TSkinEditorHelperWindowForm::Save()
{
    if (!fSkinManager)
        throw EMessage(Translated("No skin is loaded"));
    const QString file = fSkinManager->GetFilename();
    if (file.isEmpty())
        throw EMessage(Translated("The skin has no file"));
    WriteFileBytes(file, fEditor->toPlainText().toUtf8());
    fEditor->document()->setModified(false);
    fSkinManager->Reload();
}

void TSkinEditorHelperWindowForm::SelectColor()
{
    QTextCursor cursor = fEditor->textCursor();
    const QString line = cursor.block().text();
    QString name, value;
    if (!SplitIniLine(line, name, value))
        return;
    TColorConfig color;
    if (!color.TryFromString(value))
        color = TColorConfig(clNone);
    if (EditColor && EditColor(color)) {
        const qsizetype equals = line.indexOf(u'=');
        cursor.select(QTextCursor::LineUnderCursor);
        cursor.insertText(line.left(equals + 1) + color.ToString());
    }
    fEditor->document()->setModified(true);
    UpdateActions();
}

void TSkinEditorHelperWindowForm::LoadSkin()
{
    TBaseHelperWindowForm::LoadSkin();
    if (!fSkinManager)
        return;
    const auto color = [&](TSystemColor iColor) {
        return TColorToQColor(fSkinManager->GetEffectiveColor(TColorConfig(iColor)));
    };
    QPalette palette = fEditor->palette();
    palette.setColor(QPalette::Base, color(syscolWindow));
    palette.setColor(QPalette::Text, color(syscolWindowText));
    fEditor->setPalette(palette);
    fEditor->SetGutterColors(color(syscolBtnFace), color(syscolWindowText));
}

void TSkinEditorHelperWindowForm::hideEvent(QHideEvent* iEvent)
{
    TBaseHelperWindowForm::hideEvent(iEvent);
    if (iEvent->spontaneous() || !fEditor->document()->isModified())
        return;
    if (!AskSave || !AskSave(Translated("Save changes to skin.ini?")))
        return;
    try {
        Save();
    } catch (const Exception& e) {
        ShowTaskDialog(Translated("Error"), e.Message(), {Translated("OK")}, tdiError, 0);
    }
}

void TSkinEditorHelperWindowForm::changeEvent(QEvent* iEvent)
{
    TBaseHelperWindowForm::changeEvent(iEvent);
    // The shortcuts act only while the editor is the active window.
    if (iEvent->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        fSaveAction->setShortcutContext(active ? Qt::WindowShortcut : Qt::WidgetShortcut);
        fFindAction->setEnabled(active);
    }
}
