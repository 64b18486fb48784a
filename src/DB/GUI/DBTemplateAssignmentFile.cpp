/*
 * Writes the day and hour grid of one condition as XML and reads it back. Saving leaves out empty
 * cells, so loading first clears the condition's cells and a missing entry then means an empty
 * one. Loading works on a copy that replaces the caller's array at the very end, after the error
 * check.
 */
#include "DB/GUI/DBTemplateAssignmentFile.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString cRootElement = QStringLiteral("TemplateAssignments");
const QString cEntryElement = QStringLiteral("TemplateAssignment");

} // namespace

QByteArray SaveAssignmentFile(const TDBTemplateAssignmentArray& iArray, TDBTemplateAssignmentCondition iCondition)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(cRootElement);
    // Days count from 1 and hours from 0, hence the different loop bounds.
    for (int day = 1; day <= cDBWeekdays; ++day)
        for (int hour = 0; hour < cDBHours; ++hour) {
            const QString& id = iArray.At(iCondition, day, hour);
            if (id.isEmpty())
                continue;
            writer.writeStartElement(cEntryElement);
            writer.writeAttribute(QStringLiteral("Day"), QString::number(day));
            writer.writeAttribute(QStringLiteral("Hour"), QString::number(hour));
            writer.writeAttribute(QStringLiteral("Template"), id);
            writer.writeEndElement();
        }
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

bool LoadAssignmentFile(const QByteArray& iBytes, TDBTemplateAssignmentArray& ioArray,
                        TDBTemplateAssignmentCondition iCondition)
{
    QXmlStreamReader reader(iBytes);
    if (!reader.readNextStartElement() || reader.name() != cRootElement)
        return false;
    // The copy also carries the cells of the other conditions through unchanged.
    TDBTemplateAssignmentArray result = ioArray;
    for (int day = 1; day <= cDBWeekdays; ++day)
        for (int hour = 0; hour < cDBHours; ++hour)
            result.At(iCondition, day, hour).clear();
    // A file holds at most one entry per cell; what lies beyond that many is not read.
    int entries = 0;
    while (reader.readNextStartElement()) {
        // Foreign elements are skipped with their content and do not count towards the limit of 7
        // * 24 = 168 entries.
        if (reader.name() != cEntryElement || entries >= cDBWeekdays * cDBHours) {
            reader.skipCurrentElement();
            continue;
        }
        ++entries;
        const QXmlStreamAttributes attributes = reader.attributes();
        bool ok = false;
        int day = attributes.value(QStringLiteral("Day")).toInt(&ok);
        if (!ok)
            day = 0;
        // A failed toInt returns 0, which is a valid hour. Without the -1, an entry with Hour="x"
        // would land in hour 0.
        int hour = attributes.value(QStringLiteral("Hour")).toInt(&ok);
        if (!ok)
            hour = -1;
        // Entries outside the grid are dropped. When two name the same cell, the later one wins.
        if (day >= 1 && day <= cDBWeekdays && hour >= 0 && hour < cDBHours)
            result.At(iCondition, day, hour) = attributes.value(QStringLiteral("Template")).toString();
        // Moves past the entry's end tag. Otherwise the next readNextStartElement would meet that
        // tag, return false and end the loop after one entry.
        reader.skipCurrentElement();
    }
    // The loop ends in the same way at the root's end tag and at broken XML; this tells them
    // apart.
    if (reader.hasError())
        return false;
    ioArray = result;
    return true;
}
