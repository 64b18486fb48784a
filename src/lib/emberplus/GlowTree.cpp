/*
 * Builds, searches and updates a tree of Ember+ elements and turns each node or parameter back
 * into a record for output. Each node owns its children by number and keeps a second index by
 * identifier; additions go through a check of both and then one insertion, so the two stay in
 * step. Incoming records pass through the setters, which store a value and mark its field as known
 * in the flags. Writing sends only fields that are marked and that the caller asked for. Text is
 * held as QString and converted with the tree's encoding at the moment of reading or writing.
 */
#include "emberplus/GlowTree.h"

#include "emberplus/GlowOutput.h"


#include <algorithm>

namespace {

// Empty parts are dropped, so "A//B" and "/A/B/" give the same list as "A/B", and an empty path
// gives an empty list, which the lookups below resolve to the root.
QStringList SplitIdentifierPath(const QString& iIdentifierPath)
{
    return iIdentifierPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Only ASCII letters and the underscore count: "MIC" passes, while "3rd" and "État" do not and get
// the underscore prefix in the constructor.
bool StartsPlain(const QString& iIdentifier)
{
    // Must come before front(), which requires a non-empty string. The root node is built with an
    // empty identifier and takes this way out.
    if (iIdentifier.isEmpty())
        return false;
    const QChar first = iIdentifier.front();
    return first == QLatin1Char('_') || (first >= QLatin1Char('A') && first <= QLatin1Char('Z')) ||
           (first >= QLatin1Char('a') && first <= QLatin1Char('z'));
}

} // namespace

// ---- TGlowTreeElement ----

TGlowTreeElement::TGlowTreeElement(TGlowTree* iTree, const QString& iIdentifier, const TGlowPath& iPath,
                                   TGlowTreeNode* iParent)
    : fTree(iTree)
    , fParent(iParent)
    , fNumber(iPath.isEmpty() ? 0 : iPath.back())
    , fPath(iPath)
    , fIdentifier(iIdentifier)
    , fEscapedIdentifier(StartsPlain(iIdentifier) ? iIdentifier : QStringLiteral("_") + iIdentifier)
{
    // The root's own path is empty, so its children start without a slash: "Ruby" below the root,
    // then "Ruby/Sources" below that. The path is computed once here and uses the plain
    // identifier, not the escaped one, so lookups match what was passed in.
    if (iParent && !iParent->IdentifierPath().isEmpty())
        fIdentifierPath = iParent->IdentifierPath() + QLatin1Char('/') + iIdentifier;
    else
        fIdentifierPath = iIdentifier;
}

TGlowTreeElement::~TGlowTreeElement() = default;

void TGlowTreeElement::SetDescription(const QString& iValue)
{
    fDescription = iValue;
    // The flag is what makes the field go out in WriteGlowOutput. Flags are only ever added in
    // this file, so a field once known stays known, even when set to an empty text.
    fFields |= GlowField::cDescription;
}

void TGlowTreeElement::SetIsOnline(bool iValue)
{
    fIsOnline = iValue;
    fFields |= GlowField::cIsOnline;
}

// ---- TGlowTreeNode ----

TGlowTreeNode::TGlowTreeNode(TGlowTree* iTree, const QString& iIdentifier, const TGlowPath& iPath,
                             TGlowTreeNode* iParent)
    : TGlowTreeElement(iTree, iIdentifier, iPath, iParent)
{
}

TGlowTreeNode::~TGlowTreeNode() = default;

// Appends to a copy, leaving the node's own path as it is: child 2 of a node at 1.4 gets 1.4.2.
TGlowPath TGlowTreeNode::ChildPath(quint32 iNumber) const
{
    TGlowPath path = fPath;
    path.append(iNumber);
    return path;
}

// Runs before a child is built, so a refused addition leaves both indexes and the next free number
// untouched.
void TGlowTreeNode::CheckFree(quint32 iNumber, const QString& iIdentifier) const
{
    // Every kind of child is checked: a second element under a taken number
    // would replace the first while its identifier still pointed at it.
    if (fChildren.count(iNumber) != 0)
        throw EGlowTreeError(QStringLiteral("Duplicate number: %1").arg(iNumber));
    if (fChildrenByIdentifier.contains(iIdentifier))
        throw EGlowTreeError(QStringLiteral("Duplicate identifier: %1/%2").arg(fIdentifierPath, iIdentifier));
}

// Takes ownership; the caller must have passed CheckFree, because emplace would keep an existing
// entry and destroy the new child while the identifier index already pointed to it.
void TGlowTreeNode::AddChild(std::unique_ptr<TGlowTreeElement> iChild)
{
    // The number and the raw pointer are read before the move, after which iChild is null. The
    // identifier index owns nothing; the map does.
    const quint32 number = iChild->Number();
    fChildrenByIdentifier.insert(iChild->Identifier(), iChild.get());
    fChildren.emplace(number, std::move(iChild));
    // Stays above the highest number used: after 5 the next is 6, and adding 2 later leaves it at
    // 6. Gaps are not filled.
    fNextFreeNumber = std::max(fNextFreeNumber, number + 1);
}

TGlowTreeNode* TGlowTreeNode::AddNode(const QString& iIdentifier)
{
    return AddNodeWithNumber(fNextFreeNumber, iIdentifier);
}

TGlowTreeParameter* TGlowTreeNode::AddParameter(const QString& iIdentifier)
{
    return AddParameterWithNumber(fNextFreeNumber, iIdentifier);
}

TGlowTreeNode* TGlowTreeNode::AddNodeWithNumber(quint32 iNumber, const QString& iIdentifier)
{
    CheckFree(iNumber, iIdentifier);
    auto child = std::make_unique<TGlowTreeNode>(fTree, iIdentifier, ChildPath(iNumber), this);
    // The raw pointer is fetched while child still owns the object. It stays valid after the move,
    // since only ownership changes hands, until the parent is cleared or destroyed.
    TGlowTreeNode* result = child.get();
    AddChild(std::move(child));
    return result;
}

TGlowTreeParameter* TGlowTreeNode::AddParameterWithNumber(quint32 iNumber, const QString& iIdentifier)
{
    CheckFree(iNumber, iIdentifier);
    auto child = std::make_unique<TGlowTreeParameter>(fTree, iIdentifier, ChildPath(iNumber), this);
    TGlowTreeParameter* result = child.get();
    AddChild(std::move(child));
    return result;
}

TGlowTreeMatrix* TGlowTreeNode::AddMatrixWithNumber(quint32 iNumber, const QString& iIdentifier)
{
    CheckFree(iNumber, iIdentifier);
    auto child = std::make_unique<TGlowTreeMatrix>(fTree, iIdentifier, ChildPath(iNumber), this);
    TGlowTreeMatrix* result = child.get();
    AddChild(std::move(child));
    return result;
}

TGlowTreeElement* TGlowTreeNode::TryFindElementByNumber(quint32 iNumber) const
{
    const auto found = fChildren.find(iNumber);
    return found == fChildren.end() ? nullptr : found->second.get();
}

TGlowTreeElement* TGlowTreeNode::TryFindElementByIdentifier(const QString& iIdentifier) const
{
    return fChildrenByIdentifier.value(iIdentifier, nullptr);
}

QList<TGlowTreeElement*> TGlowTreeNode::GetChildren() const
{
    // The list holds borrowed pointers and is a snapshot: children added later do not appear in
    // it, and Clear() on this node leaves its pointers dangling.
    QList<TGlowTreeElement*> result;
    result.reserve(qsizetype(fChildren.size()));
    for (const auto& [number, child] : fChildren)
        result.append(child.get());
    return result;
}

// Destroys the whole subtree, so every pointer obtained to an element below this node becomes
// invalid. The node keeps its own fields, and numbering starts again at 0.
void TGlowTreeNode::Clear()
{
    // The borrowed pointers go first, so the index never refers to destroyed children.
    fChildrenByIdentifier.clear();
    fChildren.clear();
    fNextFreeNumber = 0;
}

// Fields not named in iFields keep their earlier values, so a package carrying only a description
// leaves the online state alone.
void TGlowTreeNode::ReadGlowNode(const TGlowNodeRecord& iNode, GlowFieldFlags iFields)
{
    const TGlowTextEncoding encoding = fTree->Encoding();
    if (iFields & GlowField::cIdentifier) {
        // The identifier names the node in its parent's index: it only
        // changes through a new element.
        fFields |= GlowField::cIdentifier;
    }
    if (iFields & GlowField::cDescription)
        SetDescription(DecodeGlowText(iNode.Description, encoding));
    if (iFields & GlowField::cIsOnline)
        SetIsOnline(iNode.IsOnline);
    if (iFields & GlowField::cIsRoot) {
        fIsRoot = iNode.IsRoot;
        fFields |= GlowField::cIsRoot;
    }
}

// The record is filled completely, but the flags decide what is sent: with identifier, online
// state and description known and a mask of description and is-root, only the description goes
// out.
void TGlowTreeNode::WriteGlowOutput(TGlowOutput& iOutput, GlowFieldFlags iFieldMask) const
{
    const TGlowTextEncoding encoding = fTree->Encoding();
    TGlowNodeRecord node;
    // The escaped form goes on the wire, whereas lookups in this tree use the plain one.
    node.Identifier = EncodeGlowText(fEscapedIdentifier, encoding);
    node.Description = EncodeGlowText(fDescription, encoding);
    node.IsRoot = fIsRoot;
    node.IsOnline = fIsOnline;
    iOutput.WriteQualifiedNode(node, fFields & iFieldMask, fPath);
}

// ---- TGlowTreeParameter ----

TGlowTreeValue TGlowTreeParameter::Retyped(const TGlowTreeValue& iValue) const
{
    // Without a known type there is nothing to convert to, and a value already of that type needs
    // no change.
    if ((fFields & GlowField::cType) == 0 || iValue.ParameterType == fParameterType)
        return iValue;
    // The wire has no form of its own for enumerations and triggers: an
    // Integer (or NULL) stands for them.
    if (fParameterType == GlowParameterType_Enum && iValue.ParameterType == GlowParameterType_Integer)
        return TGlowTreeValue::NewEnum(iValue.IntegerValue);
    // A trigger carries no value of its own, so whatever form arrived is replaced.
    if (fParameterType == GlowParameterType_Trigger)
        return TGlowTreeValue::NewTrigger();
    // An Integer 5 for a Real parameter becomes 5.0, so the value keeps the declared type.
    if (fParameterType == GlowParameterType_Real && iValue.ParameterType == GlowParameterType_Integer)
        return TGlowTreeValue::NewReal(double(iValue.IntegerValue));
    // Any other mismatch is kept as it came. SetValue then lets the value win: a String for an
    // Integer parameter changes the parameter's type to String.
    return iValue;
}

void TGlowTreeParameter::SetValue(const TGlowTreeValue& iValue)
{
    // Conversion has to precede the flags and the type update below, since Retyped compares
    // against the type known until now. With Enum known, Integer 3 is stored as Enum 3 and the
    // type stays Enum.
    fValue = Retyped(iValue);
    fFields |= GlowField::cValue | GlowField::cType;
    // A None value says nothing about the type, so the earlier one is kept.
    if (fValue.ParameterType != GlowParameterType_None)
        fParameterType = fValue.ParameterType;
}

void TGlowTreeParameter::SetMinimum(const TGlowMinMax& iValue)
{
    fMinimum = iValue;
    fFields |= GlowField::cMinimum;
}

void TGlowTreeParameter::SetMaximum(const TGlowMinMax& iValue)
{
    fMaximum = iValue;
    fFields |= GlowField::cMaximum;
}

void TGlowTreeParameter::SetAccess(EGlowAccess iValue)
{
    fAccess = iValue;
    fFields |= GlowField::cAccess;
}

void TGlowTreeParameter::SetFormat(const QString& iValue)
{
    fFormat = iValue;
    fFields |= GlowField::cFormat;
}

void TGlowTreeParameter::SetFactor(qint32 iValue)
{
    fFactor = iValue;
    fFields |= GlowField::cFactor;
}

void TGlowTreeParameter::SetStep(qint32 iValue)
{
    fStep = iValue;
    fFields |= GlowField::cStep;
}

void TGlowTreeParameter::SetDefaultValue(const TGlowTreeValue& iValue)
{
    fDefaultValue = iValue;
    fFields |= GlowField::cDefaultValue;
}

void TGlowTreeParameter::SetParameterType(EGlowParameterType iValue)
{
    fParameterType = iValue;
    fFields |= GlowField::cType;
    // Covers a type that arrives after the value: Integer 3 stored first becomes Enum 3 once the
    // type is set to Enum. The flag check keeps the default-constructed value from being converted
    // when none was received.
    if (fFields & GlowField::cValue)
        fValue = Retyped(fValue);
}

void TGlowTreeParameter::SetFormula(const QString& iValue)
{
    fFormula = iValue;
    fFields |= GlowField::cFormula;
}

void TGlowTreeParameter::SetEnumeration(const QString& iValue)
{
    fEnumeration = iValue;
    fFields |= GlowField::cEnumeration;
}

EGlowParameterType TGlowTreeParameter::GetEffectiveParameterType() const
{
    if (fFields & GlowField::cValue)
        return fValue.ParameterType;
    if (fFields & GlowField::cType)
        return fParameterType;
    return GlowParameterType_None;
}

qint32 TGlowTreeParameter::GetEffectiveFactor() const
{
    return (fFields & GlowField::cFactor) ? fFactor : 1;
}

// Merges an update into the parameter: only fields flagged in iFields are touched, each through
// its setter so that its known flag follows.
void TGlowTreeParameter::ReadGlowParameter(const TGlowParameterRecord& iParameter, GlowFieldFlags iFields)
{
    using namespace GlowField;
    const TGlowTextEncoding encoding = fTree->Encoding();
    // The type first, so that a value of the same package takes it.
    if (iFields & cType)
        SetParameterType(iParameter.Type);
    // Only the flag is taken; the text itself stays, because the parent's index is keyed by it.
    if (iFields & cIdentifier)
        fFields |= cIdentifier;
    if (iFields & cDescription)
        SetDescription(DecodeGlowText(iParameter.Description, encoding));
    if (iFields & cValue)
        SetValue(TGlowTreeValue::FromGlowValue(iParameter.Value, encoding));
    if (iFields & cMinimum)
        SetMinimum(iParameter.Minimum);
    if (iFields & cMaximum)
        SetMaximum(iParameter.Maximum);
    if (iFields & cAccess)
        SetAccess(iParameter.Access);
    if (iFields & cFormat)
        SetFormat(DecodeGlowText(iParameter.Format, encoding));
    if (iFields & cFactor)
        SetFactor(iParameter.Factor);
    if (iFields & cIsOnline)
        SetIsOnline(iParameter.IsOnline);
    if (iFields & cStep)
        SetStep(iParameter.Step);
    if (iFields & cDefaultValue)
        SetDefaultValue(TGlowTreeValue::FromGlowValue(iParameter.DefaultValue, encoding));
    if (iFields & cFormula)
        SetFormula(DecodeGlowText(iParameter.Formula, encoding));
    if (iFields & cEnumeration)
        SetEnumeration(DecodeGlowText(iParameter.Enumeration, encoding));
}

// Unknown fields are copied with their defaults too; masking with fFields keeps those from being
// sent as if they had been set.
void TGlowTreeParameter::WriteGlowOutput(TGlowOutput& iOutput, GlowFieldFlags iFieldMask) const
{
    const TGlowTextEncoding encoding = fTree->Encoding();
    TGlowParameterRecord parameter;
    parameter.Identifier = EncodeGlowText(fEscapedIdentifier, encoding);
    parameter.Description = EncodeGlowText(fDescription, encoding);
    parameter.Value = fValue.ToGlowValue(encoding);
    parameter.Minimum = fMinimum;
    parameter.Maximum = fMaximum;
    parameter.Access = fAccess;
    parameter.Format = EncodeGlowText(fFormat, encoding);
    parameter.Enumeration = EncodeGlowText(fEnumeration, encoding);
    parameter.Factor = fFactor;
    parameter.IsOnline = fIsOnline;
    parameter.Formula = EncodeGlowText(fFormula, encoding);
    parameter.Step = fStep;
    parameter.DefaultValue = fDefaultValue.ToGlowValue(encoding);
    // Taken from the value when one is known, so the type written matches the value written beside
    // it.
    parameter.Type = GetEffectiveParameterType();
    iOutput.WriteQualifiedParameter(parameter, fFields & iFieldMask, fPath);
}

// ---- TGlowTreeMatrix ----

void TGlowTreeMatrix::ReadGlowMatrix(const TGlowMatrixRecord& iMatrix)
{
    const TGlowTextEncoding encoding = fTree->Encoding();
    // Description is the only member taken by flag. Those below are copied unconditionally, so a
    // record must carry their full state; connections are left alone and change only through
    // ReadGlowConnection.
    if (iMatrix.Fields & GlowField::cDescription)
        SetDescription(DecodeGlowText(iMatrix.Description, encoding));
    fMatrixType = iMatrix.MatrixType;
    fAddressingMode = iMatrix.AddressingMode;
    fTargetCount = iMatrix.TargetCount;
    fSourceCount = iMatrix.SourceCount;
    fMaximumTotalConnects = iMatrix.MaximumTotalConnects;
    fMaximumConnectsPerTarget = iMatrix.MaximumConnectsPerTarget;
    fParametersLocation = iMatrix.ParametersLocation;
}

void TGlowTreeMatrix::ReadGlowConnection(const TGlowConnectionRecord& iConnection)
{
    // Creates an empty entry for a target seen for the first time, so after a Disconnect for an
    // unknown target Connections() lists it with no sources.
    QList<qint32>& sources = fConnections[iConnection.Target];
    switch (iConnection.Operation) {
    case GlowConnectionOperation_Absolute:
        sources = iConnection.Sources;
        break;
    case GlowConnectionOperation_Connect:
        // With sources 1 and 2 present, connecting 2 and 3 gives 1, 2, 3; disconnecting 2 then
        // leaves 1, 3. The contains check keeps repeated messages from adding duplicates.
        for (qint32 source : iConnection.Sources)
            if (!sources.contains(source))
                sources.append(source);
        break;
    case GlowConnectionOperation_Disconnect:
        for (qint32 source : iConnection.Sources)
            sources.removeAll(source);
        break;
    }
}

// Code that writes out the result of GetChildren() has to tell matrices apart before calling this.
void TGlowTreeMatrix::WriteGlowOutput(TGlowOutput&, GlowFieldFlags) const
{
    throw EAssertionFailed(QStringLiteral("An Ember+ matrix has no output form: %1").arg(fIdentifierPath));
}

// ---- TGlowTree ----

TGlowTree::TGlowTree()
    : fRootNode(std::make_unique<TGlowTreeNode>(this, QString(), TGlowPath(), nullptr))
{
}

// Destroying the root frees every element through the owning maps, so no element pointer may be
// used after the tree is gone.
TGlowTree::~TGlowTree() = default;

// Walks down one identifier at a time and creates what is missing; an empty path returns the root.
// A new node has no children, so once one is created the rest are created too. The error for a
// wrong kind can therefore only occur before anything was added.
TGlowTreeNode* TGlowTree::FindOrCreateNode(const QString& iIdentifierPath)
{
    TGlowTreeNode* node = fRootNode.get();
    for (const QString& identifier : SplitIdentifierPath(iIdentifierPath)) {
        TGlowTreeElement* child = node->TryFindElementByIdentifier(identifier);
        if (!child) {
            node = node->AddNode(identifier);
            continue;
        }
        // A parameter or matrix on the way gives null here, since neither can hold children.
        node = dynamic_cast<TGlowTreeNode*>(child);
        if (!node)
            throw EGlowTreeError(QStringLiteral("Element \"%1\" exists but is not a node").arg(child->IdentifierPath()));
    }
    return node;
}

TGlowTreeParameter* TGlowTree::FindOrCreateParameter(const QString& iIdentifierPath)
{
    // The last slash parts parent from parameter: "A/B/Gain" gives node "A/B" and identifier
    // "Gain", while "Gain" alone is placed directly under the root.
    const qsizetype slash = iIdentifierPath.lastIndexOf(QLatin1Char('/'));
    TGlowTreeNode* node = FindOrCreateNode(slash < 0 ? QString() : iIdentifierPath.left(slash));
    const QString identifier = slash < 0 ? iIdentifierPath : iIdentifierPath.mid(slash + 1);
    TGlowTreeElement* child = node->TryFindElementByIdentifier(identifier);
    if (!child)
        return node->AddParameter(identifier);
    auto* parameter = dynamic_cast<TGlowTreeParameter*>(child);
    if (!parameter)
        throw EGlowTreeError(
            QStringLiteral("Element \"%1\" exists but is not a parameter").arg(child->IdentifierPath()));
    return parameter;
}

// Follows one number per level: path 1.3 is child 3 of the root's child 1. A missing number gives
// null, as does a path that continues below a parameter or matrix; the last element may be of any
// kind.
TGlowTreeElement* TGlowTree::TryFindElementByPath(const TGlowPath& iPath) const
{
    TGlowTreeElement* element = fRootNode.get();
    for (quint32 number : iPath) {
        const auto* node = dynamic_cast<const TGlowTreeNode*>(element);
        if (!node)
            return nullptr;
        element = node->TryFindElementByNumber(number);
        if (!element)
            return nullptr;
    }
    return element;
}

// Matches plain identifiers exactly, including case, and unlike FindOrCreateNode never adds
// anything.
TGlowTreeElement* TGlowTree::TryFindElementByIdentifierPath(const QString& iIdentifierPath) const
{
    TGlowTreeElement* element = fRootNode.get();
    for (const QString& identifier : SplitIdentifierPath(iIdentifierPath)) {
        const auto* node = dynamic_cast<const TGlowTreeNode*>(element);
        if (!node)
            return nullptr;
        element = node->TryFindElementByIdentifier(identifier);
        if (!element)
            return nullptr;
    }
    return element;
}
