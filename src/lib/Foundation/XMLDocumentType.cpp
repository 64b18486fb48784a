/*
 * Steps over blanks, instructions and comments at the head of the text and decides by what comes
 * first after them, without parsing the document.
 */
#include "Foundation/XMLDocumentType.h"

#include <QString>

bool DeclaresDocumentType(QStringView iXML)
{
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < iXML.size() && (iXML.at(at).isSpace() || iXML.at(at) == QChar(0xFEFF)))
            ++at;
    };
    for (;;) {
        skipBlanks();
        const QStringView rest = iXML.mid(at);
        qsizetype end = -1;
        // Searching from 2 keeps the opening "?" from serving as part of the end: "<?>" counts as
        // unended.
        if (rest.startsWith(u"<?"))
            end = rest.indexOf(u"?>", 2) < 0 ? -1 : rest.indexOf(u"?>", 2) + 2;
        else if (rest.startsWith(u"<!--"))
            end = rest.indexOf(u"-->", 4) < 0 ? -1 : rest.indexOf(u"-->", 4) + 3;
        else
            return rest.startsWith(u"<!DOCTYPE", Qt::CaseInsensitive) || rest.startsWith(u"<!ENTITY", Qt::CaseInsensitive);
        // An unended instruction or comment is no document the parser takes.
        if (end < 0)
            return false;
        at += end;
    }
}

bool DeclaresDocumentType(const QByteArray& iXML)
{
    // The temporary string lives until the call returns, so the view into it stays valid.
    return DeclaresDocumentType(QString::fromUtf8(iXML));
}
