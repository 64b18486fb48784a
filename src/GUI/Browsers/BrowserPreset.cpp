/*
 * Turns the bytes of a preset into a list of pane elements and an active index, creating no panes
 * itself.
 */
#include "GUI/Browsers/BrowserPreset.h"

#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"

#include <QCoreApplication>

namespace {

const QString cBrowsers = QStringLiteral("Browsers");
const QString cActivePage = QStringLiteral("ActivePage");

} // namespace

TBrowserPreset ParseBrowserPreset(const QByteArray& iBytes)
{
    const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
    document->SetXMLUTF8(iBytes);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    if (!root || root->GetNodeName() != cBrowsers)
        throw EMessage(QCoreApplication::translate("TBaseBrowserHostForm",
                                                   "This is no browser preset (no \"Browsers\" element)"));
    TBrowserPreset preset;
    const TRef<ISXMLNodeList> children = root->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) {
        const TRef<ISXMLNode> child = children->GetItem(i);
        // Text and "#" nodes such as comments are left out so that list positions count panes
        // only: text, A, a comment, B gives {A, B}, and ActivePage 1 means B.
        if (child && !child->IsTextElement() && !child->GetNodeName().startsWith(u'#'))
            preset.Panes.append(child);
    }
    if (root->HasAttribute(cActivePage)) {
        // " 2 " gives 2 and "x" gives -1. The number is not compared with the pane count, so the
        // caller must check its range.
        bool ok = false;
        const int active = root->GetAttribute(cActivePage).trimmed().toInt(&ok);
        preset.ActivePage = ok ? active : -1;
    }
    return preset;
}
