/*
 * Encodes Glow records as nested BER, from the inside out. Each Write method builds its fields,
 * wraps them with the element's path and appends the result to fElements, while fCount tells
 * whether there is anything to send. FinishPackage puts the root tags around the collected bytes
 * and has them cut into framed packets. The field numbers are the wire format and must stay equal
 * to those TPayloadWalker in the reader looks for.
 */
#include "emberplus/GlowOutput.h"

#include "Foundation/Exceptions.h"
#include "emberplus/EmberBer.h"
#include "emberplus/EmberFraming.h"
#include "emberplus/GlowTags.h"

namespace {

QByteArray Field(quint32 iNumber, const QByteArray& iInner)
{
    return BerEncode::Context(iNumber, iInner);
}

// Field 0 is the full path, 1 the contents SET, 2 the child collection. Empty parts are left out,
// not written as empty sets: the reader takes an element with children but no contents as a mere
// address.
QByteArray Qualified(quint32 iTag, const TGlowPath& iPath, const QByteArray& iContents, const QByteArray& iChildren)
{
    QByteArray body = Field(0, BerEncode::RelativeOID(iPath));
    if (!iContents.isEmpty())
        body += Field(1, BerEncode::Set(iContents));
    if (!iChildren.isEmpty())
        body += Field(2, BerEncode::Application(GlowTag::cElementCollection, iChildren));
    return BerEncode::Application(iTag, body);
}

} // namespace

namespace GlowEncode {

// An enum travels as its integer, so the reader gets it back as type Integer. A trigger or a
// missing value becomes Null.
QByteArray Value(const TGlowValue& iValue)
{
    switch (iValue.Type) {
    case GlowParameterType_Integer:
    case GlowParameterType_Enum:
        return BerEncode::Integer(iValue.Integer);
    case GlowParameterType_Real:
        return BerEncode::Real(iValue.Real);
    case GlowParameterType_String:
        return BerEncode::UTF8String(iValue.String);
    case GlowParameterType_Boolean:
        return BerEncode::Boolean(iValue.Boolean);
    case GlowParameterType_Octets:
        return BerEncode::OctetString(iValue.Octets);
    case GlowParameterType_Trigger:
    case GlowParameterType_None:
        break;
    }
    return BerEncode::Null();
}

// Limits exist only as integer or real; with any other type a Null is written.
QByteArray MinMax(const TGlowMinMax& iValue)
{
    switch (iValue.Type) {
    case GlowParameterType_Integer:
        return BerEncode::Integer(iValue.Integer);
    case GlowParameterType_Real:
        return BerEncode::Real(iValue.Real);
    default:
        return BerEncode::Null();
    }
}

} // namespace GlowEncode

TGlowOutput::TGlowOutput(quint8 iSlot)
    : fSlot(iSlot)
{
}

void TGlowOutput::BeginPackage()
{
    // Drops whatever an unfinished package had collected.
    fElements.clear();
    fCount = 0;
}

void TGlowOutput::WriteQualifiedNode(const TGlowNodeRecord& iNode, GlowFieldFlags iFields, const TGlowPath& iPath)
{
    // A field is present exactly when its flag is set, even if its text is empty. With no flags
    // the contents stay empty and only the path is written.
    QByteArray contents;
    if (iFields & GlowField::cIdentifier)
        contents += Field(0, BerEncode::UTF8String(iNode.Identifier));
    if (iFields & GlowField::cDescription)
        contents += Field(1, BerEncode::UTF8String(iNode.Description));
    if (iFields & GlowField::cIsRoot)
        contents += Field(2, BerEncode::Boolean(iNode.IsRoot));
    if (iFields & GlowField::cIsOnline)
        contents += Field(3, BerEncode::Boolean(iNode.IsOnline));
    fElements += Field(0, Qualified(GlowTag::cQualifiedNode, iPath, contents, {}));
    ++fCount;
}

void TGlowOutput::WriteQualifiedParameter(const TGlowParameterRecord& iParameter, GlowFieldFlags iFields,
                                          const TGlowPath& iPath)
{
    using namespace GlowField;
    // As for nodes, the flags alone decide what is written. The numbers 0 to 13 are matched case
    // by case in the reader's Parameter method.
    QByteArray contents;
    if (iFields & cIdentifier)
        contents += Field(0, BerEncode::UTF8String(iParameter.Identifier));
    if (iFields & cDescription)
        contents += Field(1, BerEncode::UTF8String(iParameter.Description));
    if (iFields & cValue)
        contents += Field(2, GlowEncode::Value(iParameter.Value));
    if (iFields & cMinimum)
        contents += Field(3, GlowEncode::MinMax(iParameter.Minimum));
    if (iFields & cMaximum)
        contents += Field(4, GlowEncode::MinMax(iParameter.Maximum));
    if (iFields & cAccess)
        contents += Field(5, BerEncode::Integer(iParameter.Access));
    if (iFields & cFormat)
        contents += Field(6, BerEncode::UTF8String(iParameter.Format));
    if (iFields & cEnumeration)
        contents += Field(7, BerEncode::UTF8String(iParameter.Enumeration));
    if (iFields & cFactor)
        contents += Field(8, BerEncode::Integer(iParameter.Factor));
    if (iFields & cIsOnline)
        contents += Field(9, BerEncode::Boolean(iParameter.IsOnline));
    if (iFields & cFormula)
        contents += Field(10, BerEncode::UTF8String(iParameter.Formula));
    if (iFields & cStep)
        contents += Field(11, BerEncode::Integer(iParameter.Step));
    if (iFields & cDefaultValue)
        contents += Field(12, GlowEncode::Value(iParameter.DefaultValue));
    if (iFields & cType)
        contents += Field(13, BerEncode::Integer(iParameter.Type));
    fElements += Field(0, Qualified(GlowTag::cQualifiedParameter, iPath, contents, {}));
    ++fCount;
}

void TGlowOutput::WriteQualifiedCommand(qint32 iCommand, const TGlowPath& iPath, qint32 iDirFieldMask,
                                        bool iForMatrix)
{
    if (iPath.size() > cGlowMaxPathLength)
        throw EAssertionFailed(QStringLiteral("Ember+ path of %1 numbers is too deep").arg(iPath.size()));
    QByteArray body = Field(0, BerEncode::Integer(iCommand));
    // Only -1 leaves the mask out; 0 is written as a number of its own.
    if (iDirFieldMask != -1)
        body += Field(1, BerEncode::Integer(iDirFieldMask));
    // The command is already a [0] collection item here. For the root it goes straight into the
    // root collection. For path 1.2 it becomes the single child of a qualified element with path
    // 1.2 and no contents, which the reader unpacks as a command for 1.2.
    const QByteArray command = Field(0, BerEncode::Application(GlowTag::cCommand, body));
    if (iPath.isEmpty())
        fElements += command;
    else
        fElements += Field(0, Qualified(iForMatrix ? GlowTag::cQualifiedMatrix : GlowTag::cQualifiedNode, iPath, {},
                                        command));
    ++fCount;
}

QByteArray TGlowOutput::FinishPackage()
{
    // Without this test an empty root would be framed and sent.
    if (fCount == 0)
        return {};
    const QByteArray root =
        BerEncode::Application(GlowTag::cRoot, BerEncode::Application(GlowTag::cRootElementCollection, fElements));
    // Cleared only after root has been built from it, so the object can take the next package even
    // without BeginPackage.
    fElements.clear();
    fCount = 0;
    return EmberFraming::EmberPackets(root, fSlot);
}
