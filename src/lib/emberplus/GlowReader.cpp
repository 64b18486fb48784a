/*
 * Reassembles Glow packages from a byte stream and reports their elements through the reader's
 * hooks. ReadBytes feeds the unframer, HandleMessage joins the payloads of consecutive packets,
 * and ReadPayload walks the finished package with a TPayloadWalker. The walker descends
 * recursively, carrying path and depth, and calls a hook as soon as an element is complete,
 * parents before children. A decoding fault is thrown from any depth and caught in HandleMessage,
 * which reports it as a package error; elements reported before it stay reported.
 */
#include "emberplus/GlowReader.h"

#include "emberplus/EmberBer.h"
#include "emberplus/GlowTags.h"

#include <limits>
#include <optional>

namespace {

// Ends the walk of the whole package, not just of the current element.
[[noreturn]] void Fail(const char* iWhat)
{
    throw EEmberDecodeError(QStringLiteral("Bad Glow data: %1").arg(QLatin1String(iWhat)));
}

qint32 Int32(const TBerElement& iElement)
{
    // Decoded in 64 bits and checked before narrowing: 2147483648 is refused here, where a plain
    // cast would turn it into -2147483648.
    const qint64 value = BerDecode::Integer(iElement);
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        Fail("number outside 32 bits");
    return qint32(value);
}

// Returns the raw bytes; no character conversion happens here.
QByteArray Text(const TBerElement& iElement)
{
    if (!iElement.Tag.Is(bcUniversal, BerUniversal::cUTF8String))
        Fail("text expected");
    return BerDecode::Bytes(iElement);
}

TGlowValue Value(const TBerElement& iElement)
{
    TGlowValue result;
    // Tag numbers repeat between classes, so the class must be checked before the number is
    // switched on.
    if (iElement.Tag.Class != bcUniversal)
        Fail("value expected");
    switch (iElement.Tag.Number) {
    case BerUniversal::cInteger:
        result.Type = GlowParameterType_Integer;
        result.Integer = BerDecode::Integer(iElement);
        break;
    case BerUniversal::cReal:
        result.Type = GlowParameterType_Real;
        result.Real = BerDecode::Real(iElement);
        break;
    case BerUniversal::cUTF8String:
        result.Type = GlowParameterType_String;
        result.String = BerDecode::Bytes(iElement);
        break;
    case BerUniversal::cBoolean:
        result.Type = GlowParameterType_Boolean;
        result.Boolean = BerDecode::Boolean(iElement);
        break;
    case BerUniversal::cOctetString:
        result.Type = GlowParameterType_Octets;
        result.Octets = BerDecode::Bytes(iElement);
        break;
    // Null is a valid value and leaves the result as constructed.
    case BerUniversal::cNull:
        break;
    default:
        Fail("unknown value type");
    }
    return result;
}

TGlowMinMax MinMax(const TBerElement& iElement)
{
    // A Null limit passes and leaves the result as constructed; other tags are refused.
    TGlowMinMax result;
    if (iElement.Tag.Is(bcUniversal, BerUniversal::cInteger)) {
        result.Type = GlowParameterType_Integer;
        result.Integer = BerDecode::Integer(iElement);
    } else if (iElement.Tag.Is(bcUniversal, BerUniversal::cReal)) {
        result.Type = GlowParameterType_Real;
        result.Real = BerDecode::Real(iElement);
    } else if (!iElement.Tag.Is(bcUniversal, BerUniversal::cNull)) {
        Fail("minimum or maximum of unknown type");
    }
    return result;
}

// iField(number, inner element, its depth) for each [n] field of iContainer.
template <class F>
void ForEachField(const TBerElement& iContainer, int iDepth, F&& iField)
{
    TBerReader fields(iContainer, iDepth);
    while (!fields.AtEnd()) {
        const TBerElement field = fields.Next();
        // Fields of another class are skipped, not refused. The inner element lies one level below
        // its field, hence the depth plus one.
        if (field.Tag.Class == bcContext)
            iField(field.Tag.Number, BerDecode::Inner(field, fields.Depth()), fields.Depth() + 1);
    }
}

// The same for the fields of a contents SET.
template <class F>
void ForEachContentsField(const std::optional<TBerElement>& iContents, int iDepth, F&& iField)
{
    // Missing contents are allowed and mean no fields: the calling method then reports its record
    // with no field flags set.
    if (!iContents)
        return;
    if (!iContents->Tag.Is(bcUniversal, BerUniversal::cSet))
        Fail("contents expected");
    ForEachField(*iContents, iDepth, [&](quint32 iNumber, const TBerElement& iInner, int) { iField(iNumber, iInner); });
}

// Walks the elements of one package.
class TPayloadWalker
{
public:
    // Keeps a reference to the reader for its hooks, so the walker must not outlive it.
    // ReadPayload creates one on the stack for each payload.
    explicit TPayloadWalker(const TGlowReader& iHooks)
        : fHooks(iHooks)
    {
    }

    void Root(const TBerElement& iRoot)
    {
        if (!iRoot.Tag.Is(bcApplication, GlowTag::cRoot))
            Fail("root expected");
        TBerReader choice(iRoot, 0);
        while (!choice.AtEnd()) {
            const TBerElement inner = choice.Next();
            // Streams and invocation results carry nothing the tree keeps.
            if (!inner.Tag.Is(bcApplication, GlowTag::cRootElementCollection))
                continue;
            // The empty path is the root; elements in this collection get paths of one number
            // unless they are qualified.
            Collection(inner, {}, choice.Depth());
        }
    }

private:
    // A collection of [0] elements; iParent is the path they live under.
    void Collection(const TBerElement& iCollection, const TGlowPath& iParent, int iDepth)
    {
        TBerReader items(iCollection, iDepth);
        while (!items.AtEnd()) {
            const TBerElement item = items.Next();
            if (!item.Tag.Is(bcContext, 0))
                Fail("collection item expected");
            // Element leads through Contained back to Collection for the children, so the
            // recursion follows the nesting of the data.
            Element(BerDecode::Inner(item, items.Depth()), iParent, items.Depth() + 1);
        }
    }

    void Element(const TBerElement& iElement, const TGlowPath& iParent, int iDepth)
    {
        // The element kinds are application tags, so the number says nothing in another class.
        if (iElement.Tag.Class != bcApplication)
            Fail("element expected");
        switch (iElement.Tag.Number) {
        case GlowTag::cParameter:
        case GlowTag::cQualifiedParameter:
        case GlowTag::cNode:
        case GlowTag::cQualifiedNode:
        case GlowTag::cMatrix:
        case GlowTag::cQualifiedMatrix:
            Contained(iElement, iParent, iDepth);
            break;
        case GlowTag::cCommand:
            // A command has no path of its own: it addresses the element whose collection it
            // stands in, so the parent path is passed on unchanged. Directly in the root
            // collection that path is empty.
            Command(iElement, iParent, iDepth);
            break;
        default:
            // Functions, templates and the like are not kept.
            break;
        }
    }

    void Command(const TBerElement& iElement, const TGlowPath& iPath, int iDepth)
    {
        TGlowCommandRecord command;
        bool hasNumber = false;
        ForEachField(iElement, iDepth, [&](quint32 iNumber, const TBerElement& iInner, int) {
            if (iNumber == 0) {
                command.Number = Int32(iInner);
                hasNumber = true;
            } else if (iNumber == 1) {
                // Without this field the mask keeps the record's default.
                command.DirFieldMask = Int32(iInner);
            }
        });
        // Tested after the loop because the fields may come in any order. The hook is not called
        // for a command that lacks its number.
        if (!hasNumber)
            Fail("command without number");
        if (fHooks.OnCommand)
            fHooks.OnCommand(command, iPath);
    }

    // Parameters, nodes and matrices, plain or qualified.
    void Contained(const TBerElement& iElement, const TGlowPath& iParent, int iDepth)
    {
        const quint32 tag = iElement.Tag.Number;
        const bool qualified =
            tag == GlowTag::cQualifiedParameter || tag == GlowTag::cQualifiedNode || tag == GlowTag::cQualifiedMatrix;
        // The fields are only gathered in the loop and evaluated afterwards: contents and children
        // need the path, and the data may bring them in any order. If a field comes twice, the
        // last one counts.
        TGlowPath path;
        bool hasPath = false;
        std::optional<TBerElement> contents;
        std::optional<TBerElement> children;
        std::optional<TBerElement> connections;
        int depth = iDepth + 2;
        ForEachField(iElement, iDepth, [&](quint32 iNumber, const TBerElement& iInner, int iInnerDepth) {
            // All fields of one element lie at the same depth, so the value from the last one
            // holds for contents, children and connections alike.
            depth = iInnerDepth;
            switch (iNumber) {
            case 0:
                // A qualified element carries its full path, and iParent plays no part. A plain
                // one carries only its own number: 3 under parent 1.2 gives 1.2.3.
                if (qualified) {
                    path = BerDecode::RelativeOID(iInner);
                } else {
                    const qint32 number = Int32(iInner);
                    // Checked before the cast, which would turn -1 into 4294967295.
                    if (number < 0)
                        Fail("negative element number");
                    path = iParent;
                    path.append(quint32(number));
                }
                hasPath = true;
                break;
            case 1:
                contents = iInner;
                break;
            case 2:
                children = iInner;
                break;
            case 5:
                connections = iInner;
                break;
            default:
                // A matrix's targets and sources follow from its counts.
                break;
            }
        });
        // A qualified element may bring an empty path, which would stand for the root, so the
        // presence of the field is not enough.
        if (!hasPath || path.isEmpty())
            Fail("element without number");
        // Plain elements lengthen the path by one number per level, so this also bounds how deep
        // they can nest. 1024 numbers pass, 1025 do not.
        if (path.size() > 1024)
            Fail("path too long");
        // An element without contents that only leads to its children (a
        // command's address, a change deeper down) is no news of its own.
        const bool wrapper = !contents && (children || connections);
        // An element with neither contents nor children is still reported, with no flags. The
        // provider's answer for a childless node arrives that way.
        if (!wrapper) {
            if (tag == GlowTag::cParameter || tag == GlowTag::cQualifiedParameter)
                Parameter(contents, path, depth);
            else if (tag == GlowTag::cNode || tag == GlowTag::cQualifiedNode)
                Node(contents, path, depth);
            else
                Matrix(contents, path, depth);
        }
        // Comes after the element's own report and before the children, so a receiver hears of the
        // matrix first if the same element carries its contents.
        if (connections)
            Connections(*connections, path, depth);
        if (children) {
            if (!children->Tag.Is(bcApplication, GlowTag::cElementCollection))
                Fail("children expected");
            // The path just found becomes the parent path for everything in this collection.
            Collection(*children, path, depth);
        }
    }

    void Node(const std::optional<TBerElement>& iContents, const TGlowPath& iPath, int iDepth)
    {
        TGlowNodeRecord node;
        // The flags tell a field that was sent from one that merely has its default, so they are
        // set only after the decoding has succeeded. Unknown field numbers are skipped.
        GlowFieldFlags flags = 0;
        ForEachContentsField(iContents, iDepth, [&](quint32 iNumber, const TBerElement& iInner) {
            switch (iNumber) {
        case 0: node.Identifier = Text(iInner); flags |= GlowField::cIdentifier; break;
        case 1: node.Description = Text(iInner); flags |= GlowField::cDescription; break;
        case 2: node.IsRoot = BerDecode::Boolean(iInner); flags |= GlowField::cIsRoot; break;
        case 3: node.IsOnline = BerDecode::Boolean(iInner); flags |= GlowField::cIsOnline; break;
        default: break;
            }
        });
        if (fHooks.OnNode)
            fHooks.OnNode(node, flags, iPath);
    }

    void Parameter(const std::optional<TBerElement>& iContents, const TGlowPath& iPath, int iDepth)
    {
        // Works like Node, with one flag per field. The hook is called only after all fields are
        // read, so a fault in one of them keeps the whole parameter from being reported.
        TGlowParameterRecord parameter;
        GlowFieldFlags flags = 0;
        ForEachContentsField(iContents, iDepth, [&](quint32 iNumber, const TBerElement& iInner) {
            switch (iNumber) {
        case 0: parameter.Identifier = Text(iInner); flags |= GlowField::cIdentifier; break;
        case 1: parameter.Description = Text(iInner); flags |= GlowField::cDescription; break;
        case 2: parameter.Value = Value(iInner); flags |= GlowField::cValue; break;
        case 3: parameter.Minimum = MinMax(iInner); flags |= GlowField::cMinimum; break;
        case 4: parameter.Maximum = MinMax(iInner); flags |= GlowField::cMaximum; break;
        case 5: {
            const qint32 access = Int32(iInner);
            // The range is tested before the cast, so the enum does not get a number from the wire
            // that is out of its range. The type below is treated the same way.
            if (access < 0 || access > 3)
                Fail("unknown access");
            parameter.Access = EGlowAccess(access);
            flags |= GlowField::cAccess;
            break;
        }
        case 6: parameter.Format = Text(iInner); flags |= GlowField::cFormat; break;
        case 7: parameter.Enumeration = Text(iInner); flags |= GlowField::cEnumeration; break;
        case 8: parameter.Factor = Int32(iInner); flags |= GlowField::cFactor; break;
        case 9: parameter.IsOnline = BerDecode::Boolean(iInner); flags |= GlowField::cIsOnline; break;
        case 10: parameter.Formula = Text(iInner); flags |= GlowField::cFormula; break;
        case 11: parameter.Step = Int32(iInner); flags |= GlowField::cStep; break;
        case 12: parameter.DefaultValue = Value(iInner); flags |= GlowField::cDefaultValue; break;
        case 13: {
            const qint32 type = Int32(iInner);
            // 0 to 7 are accepted.
            if (type < 0 || type > 7)
                Fail("unknown parameter type");
            parameter.Type = EGlowParameterType(type);
            flags |= GlowField::cType;
            break;
        }
        default: break;
            }
        });
        if (fHooks.OnParameter)
            fHooks.OnParameter(parameter, flags, iPath);
    }

    void Matrix(const std::optional<TBerElement>& iContents, const TGlowPath& iPath, int iDepth)
    {
        // Unlike nodes and parameters, the matrix carries its flags in the record itself, and only
        // identifier and description set one. For the other fields the receiver sees just the
        // value.
        TGlowMatrixRecord matrix;
        ForEachContentsField(iContents, iDepth, [&](quint32 iNumber, const TBerElement& iInner) {
            switch (iNumber) {
        case 0: matrix.Identifier = Text(iInner); matrix.Fields |= GlowField::cIdentifier; break;
        case 1: matrix.Description = Text(iInner); matrix.Fields |= GlowField::cDescription; break;
        case 2: {
            const qint32 type = Int32(iInner);
            if (type < 0 || type > 2)
                Fail("unknown matrix type");
            matrix.MatrixType = EGlowMatrixType(type);
            break;
        }
        case 3: {
            const qint32 mode = Int32(iInner);
            if (mode < 0 || mode > 1)
                Fail("unknown addressing mode");
            matrix.AddressingMode = EGlowMatrixAddressingMode(mode);
            break;
        }
        case 4: matrix.TargetCount = Int32(iInner); break;
        case 5: matrix.SourceCount = Int32(iInner); break;
        case 6: matrix.MaximumTotalConnects = Int32(iInner); break;
        case 7: matrix.MaximumConnectsPerTarget = Int32(iInner); break;
        case 8:
            // The location is either a path or a single number, told apart by the tag; Kind
            // records which of the two members is filled. Anything that is not a relative OID goes
            // to Int32.
            if (iInner.Tag.Is(bcUniversal, BerUniversal::cRelativeOID)) {
                matrix.ParametersLocation.Kind = TGlowParametersLocation::plBasePath;
                matrix.ParametersLocation.BasePath = BerDecode::RelativeOID(iInner);
            } else {
                matrix.ParametersLocation.Kind = TGlowParametersLocation::plInline;
                matrix.ParametersLocation.Inline = Int32(iInner);
            }
            break;
        default: break;
            }
        });
        if (fHooks.OnMatrix)
            fHooks.OnMatrix(matrix, iPath);
    }

    void Connections(const TBerElement& iCollection, const TGlowPath& iPath, int iDepth)
    {
        // Each connection is reported on its own with the matrix's path, as soon as its fields are
        // read. A fault in a later one does not take back the earlier ones.
        TBerReader items(iCollection, iDepth);
        while (!items.AtEnd()) {
            const TBerElement item = items.Next();
            if (!item.Tag.Is(bcContext, 0))
                Fail("connection item expected");
            const TBerElement element = BerDecode::Inner(item, items.Depth());
            if (!element.Tag.Is(bcApplication, GlowTag::cConnection))
                Fail("connection expected");
            TGlowConnectionRecord connection;
            // The connection lies one level inside its [0] item, hence the depth plus one.
            ForEachField(element, items.Depth() + 1, [&](quint32 iNumber, const TBerElement& inner, int) {
                switch (iNumber) {
                case 0: connection.Target = Int32(inner); break;
                case 1:
                    // The sources come packed as the numbers of one relative OID, so 1.4.7 means
                    // the sources 1, 4 and 7. They are stored signed, so numbers above 2147483647
                    // are refused.
                    for (quint32 source : BerDecode::RelativeOID(inner)) {
                        if (source > quint32(std::numeric_limits<qint32>::max()))
                            Fail("source number outside 32 bits");
                        connection.Sources.append(qint32(source));
                    }
                    break;
                case 2: {
                    // Only 0, 1 and 2 are accepted, again tested before the cast.
                    const qint32 operation = Int32(inner);
                    if (operation < 0 || operation > 2)
                        Fail("unknown connection operation");
                    connection.Operation = EGlowConnectionOperation(operation);
                    break;
                }
                case 3: connection.Disposition = Int32(inner); break;
                default: break;
                }
            });
            if (fHooks.OnConnection)
                fHooks.OnConnection(connection, iPath);
        }
    }

    const TGlowReader& fHooks;
};

} // namespace

TGlowReader::TGlowReader()
{
    // The unframer is a member, so capturing this holds as long as the reader stays at its
    // address.
    fUnframer.OnMessage = [this](const QByteArray& iMessage) { HandleMessage(iMessage); };
    fUnframer.OnError = [this](TS101Unframer::TError iError) {
        // Indexed by the value of TError: the texts must keep the order of that enum, and a new
        // error needs a text here.
        static const char* const cTexts[] = {"bad frame checksum", "frame too long", "bad escape in frame",
                                             "frame too short"};
        if (OnPackageError)
            OnPackageError(QStringLiteral("Bad Ember+ frame: %1").arg(QLatin1String(cTexts[iError])));
    };
}

// Forgets a half-received frame as well as a half-joined package, so the next bytes are read as a
// fresh stream. The hooks stay set.
void TGlowReader::Reset()
{
    fUnframer.Reset();
    fPackage.clear();
    fPackageOpen = false;
    fPackageOverflow = false;
}

void TGlowReader::ReadBytes(const quint8* iData, std::size_t iSize)
{
    // The data may be cut anywhere: a rest of a frame waits in fUnframer and a rest of a package
    // in fPackage until the next call.
    fUnframer.Feed(iData, iSize);
}

void TGlowReader::ReadBytes(const QByteArray& iData)
{
    ReadBytes(reinterpret_cast<const quint8*>(iData.constData()), std::size_t(iData.size()));
}

// Takes a complete, unframed payload and may find several roots in a row. It does not catch
// decoding errors: a direct caller gets the exception, while HandleMessage turns it into
// OnPackageError.
void TGlowReader::ReadPayload(const QByteArray& iPayload)
{
    const auto* data = reinterpret_cast<const quint8*>(iPayload.constData());
    TBerReader top(data, std::size_t(iPayload.size()));
    TPayloadWalker walker(*this);
    while (!top.AtEnd())
        walker.Root(top.Next());
}

void TGlowReader::HandleMessage(const QByteArray& iMessage)
{
    using namespace EmberFraming;
    const auto byteAt = [&iMessage](qsizetype i) { return quint8(iMessage.at(i)); };
    // The size is tested first because bytes 1 and 2 are read. Messages that are not Ember data,
    // such as keep-alive requests, go to OnOtherPackage unchanged.
    if (iMessage.size() < 3 || byteAt(1) != cMessageEmber || byteAt(2) != cCommandEmber) {
        if (OnOtherPackage)
            OnOtherPackage(iMessage);
        return;
    }
    // slot, type, command, version, flags, DTD, count of app bytes, app bytes.
    if (iMessage.size() < 7 || byteAt(5) != cDTDGlow) {
        if (OnPackageError)
            OnPackageError(QStringLiteral("Bad Ember+ packet header"));
        return;
    }
    const quint8 flags = byteAt(4);
    // The payload follows the app bytes: with a count of 2 it starts at index 9. A start equal to
    // the message size is valid and means no payload.
    const qsizetype payloadStart = 7 + byteAt(6);
    if (payloadStart > iMessage.size()) {
        if (OnPackageError)
            OnPackageError(QStringLiteral("Bad Ember+ packet header"));
        return;
    }
    // A first packet starts over, even if the previous package never got its last one; those bytes
    // are dropped without an error.
    if (flags & cFlagFirstPacket) {
        fPackage.clear();
        fPackageOpen = true;
        fPackageOverflow = false;
    }
    // Packets in the middle of a package whose start was not seen are ignored up to the next first
    // packet.
    if (!fPackageOpen)
        return;
    if (!fPackageOverflow && (flags & cFlagEmptyPacket) == 0) {
        // Tested before appending, so fPackage does not grow beyond cMaxPackageSize. After an
        // overflow the remaining packets are skipped but still followed to the last one, so the
        // error is reported once per package.
        if (fPackage.size() + (iMessage.size() - payloadStart) > cMaxPackageSize) {
            fPackageOverflow = true;
            fPackage.clear();
        } else {
            fPackage.append(iMessage.constData() + payloadStart, iMessage.size() - payloadStart);
        }
    }
    // A single packet with both the first and last flag passes straight through to the decoding
    // below.
    if ((flags & cFlagLastPacket) == 0)
        return;
    // The state is closed and the bytes are moved to a local before any hook runs, so a hook that
    // calls Reset does not take away the data being walked.
    fPackageOpen = false;
    QByteArray package;
    package.swap(fPackage);
    if (fPackageOverflow) {
        fPackageOverflow = false;
        if (OnPackageError)
            OnPackageError(QStringLiteral("Ember+ package too large"));
        return;
    }
    // A package of empty packets only holds nothing to decode and is no error.
    if (package.isEmpty())
        return;
    // Only decoding errors are caught here; another exception thrown by a hook goes on to the
    // caller of ReadBytes. Since the package is already closed, the next one starts normally after
    // a fault.
    try {
        ReadPayload(package);
    } catch (const EEmberDecodeError& e) {
        if (OnPackageError)
            OnPackageError(e.Message());
    }
}
