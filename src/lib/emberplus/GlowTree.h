#pragma once

// TGlowTree: the in-memory copy of an Ember+ provider's elements (nodes,
// parameters, matrices), addressed by number paths (the wire form) and by
// identifier paths such as "Ruby/Sources/MIC 1/States/PFL1 active" (the
// form users and rules write). A consumer link fills it from received
// packages, a provider builds it and writes it out. The tree has no lock of
// its own: its owner guards it. Failures raise EGlowTreeError.

#include "emberplus/GlowTreeValue.h"
#include "emberplus/GlowTypes.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <memory>

class TGlowOutput;
class TGlowTree;
class TGlowTreeNode;

class TGlowTreeElement
{
public:
    virtual ~TGlowTreeElement();
    TGlowTreeElement(const TGlowTreeElement&) = delete;
    TGlowTreeElement& operator=(const TGlowTreeElement&) = delete;

    TGlowTree* Tree() const { return fTree; }
    TGlowTreeNode* Parent() const { return fParent; }
    quint32 Number() const { return fNumber; }
    const TGlowPath& Path() const { return fPath; }
    GlowFieldFlags Fields() const { return fFields; }
    const QString& Identifier() const { return fIdentifier; }
    bool IsOnline() const { return fIsOnline; }
    const QString& Description() const { return fDescription; }
    // The identifier, with "_" before it unless it begins with a letter or
    // "_" (so "3rd" goes out as "_3rd").
    const QString& EscapedIdentifier() const { return fEscapedIdentifier; }
    // "/"-separated identifiers from below the root.
    const QString& IdentifierPath() const { return fIdentifierPath; }

    void SetDescription(const QString& iValue);
    void SetIsOnline(bool iValue);

    // Writes the element as a qualified element with the fields that are
    // both known and in iFieldMask.
    virtual void WriteGlowOutput(TGlowOutput& iOutput, GlowFieldFlags iFieldMask) const = 0;

protected:
    TGlowTreeElement(TGlowTree* iTree, const QString& iIdentifier, const TGlowPath& iPath, TGlowTreeNode* iParent);

    TGlowTree* fTree;
    TGlowTreeNode* fParent;
    quint32 fNumber = 0;
    TGlowPath fPath;
    GlowFieldFlags fFields = GlowField::cIdentifier | GlowField::cIsOnline;
    QString fIdentifier;
    bool fIsOnline = true;
    QString fDescription;
    QString fEscapedIdentifier;
    QString fIdentifierPath;
};

class TGlowTreeParameter;
class TGlowTreeMatrix;

class TGlowTreeNode final : public TGlowTreeElement
{
public:
    TGlowTreeNode(TGlowTree* iTree, const QString& iIdentifier, const TGlowPath& iPath, TGlowTreeNode* iParent);
    ~TGlowTreeNode() override;

    bool IsRoot() const { return fIsRoot; }
    quint32 NextFreeNumber() const { return fNextFreeNumber; }

    // At the next free number: the first child gets 0, the others follow
    // creation order.
    TGlowTreeNode* AddNode(const QString& iIdentifier);
    TGlowTreeParameter* AddParameter(const QString& iIdentifier);
    // Raise "Duplicate number: %d" or "Duplicate identifier: %s/%s".
    TGlowTreeNode* AddNodeWithNumber(quint32 iNumber, const QString& iIdentifier);
    TGlowTreeParameter* AddParameterWithNumber(quint32 iNumber, const QString& iIdentifier);
    TGlowTreeMatrix* AddMatrixWithNumber(quint32 iNumber, const QString& iIdentifier);

    TGlowTreeElement* TryFindElementByNumber(quint32 iNumber) const;
    TGlowTreeElement* TryFindElementByIdentifier(const QString& iIdentifier) const;
    // In no defined order.
    QList<TGlowTreeElement*> GetChildren() const;
    void Clear();

    // Copies the fields named in iFields (identifier, description,
    // is-online, is-root).
    void ReadGlowNode(const TGlowNodeRecord& iNode, GlowFieldFlags iFields);
    void WriteGlowOutput(TGlowOutput& iOutput, GlowFieldFlags iFieldMask) const override;

private:
    void AddChild(std::unique_ptr<TGlowTreeElement> iChild);
    void CheckFree(quint32 iNumber, const QString& iIdentifier) const;
    TGlowPath ChildPath(quint32 iNumber) const;

    bool fIsRoot = false;
    std::map<quint32, std::unique_ptr<TGlowTreeElement>> fChildren;
    QHash<QString, TGlowTreeElement*> fChildrenByIdentifier;
    quint32 fNextFreeNumber = 0;
};

class TGlowTreeParameter final : public TGlowTreeElement
{
public:
    TGlowTreeParameter(TGlowTree* iTree, const QString& iIdentifier, const TGlowPath& iPath, TGlowTreeNode* iParent)
        : TGlowTreeElement(iTree, iIdentifier, iPath, iParent)
    {
    }

    const TGlowTreeValue& Value() const { return fValue; }
    const TGlowMinMax& Minimum() const { return fMinimum; }
    const TGlowMinMax& Maximum() const { return fMaximum; }
    EGlowAccess Access() const { return fAccess; }
    const QString& Format() const { return fFormat; }
    qint32 Factor() const { return fFactor; }
    qint32 Step() const { return fStep; }
    const TGlowTreeValue& DefaultValue() const { return fDefaultValue; }
    EGlowParameterType ParameterType() const { return fParameterType; }
    const QString& Formula() const { return fFormula; }
    const QString& Enumeration() const { return fEnumeration; }

    // Each sets its field's flag. A value takes the parameter's type when
    // one is known and the value's form allows it (an Integer of an Enum
    // parameter becomes the Enum); setting the type does the same to a
    // known value.
    void SetValue(const TGlowTreeValue& iValue);
    void SetMinimum(const TGlowMinMax& iValue);
    void SetMaximum(const TGlowMinMax& iValue);
    void SetAccess(EGlowAccess iValue);
    void SetFormat(const QString& iValue);
    void SetFactor(qint32 iValue);
    void SetStep(qint32 iValue);
    void SetDefaultValue(const TGlowTreeValue& iValue);
    void SetParameterType(EGlowParameterType iValue);
    void SetFormula(const QString& iValue);
    void SetEnumeration(const QString& iValue);

    // The value's type if the value is known, else the type field if
    // known, else None.
    EGlowParameterType GetEffectiveParameterType() const;
    // The factor if known, else 1.
    qint32 GetEffectiveFactor() const;

    void ReadGlowParameter(const TGlowParameterRecord& iParameter, GlowFieldFlags iFields);
    void WriteGlowOutput(TGlowOutput& iOutput, GlowFieldFlags iFieldMask) const override;

private:
    TGlowTreeValue Retyped(const TGlowTreeValue& iValue) const;

    TGlowTreeValue fValue;
    TGlowMinMax fMinimum;
    TGlowMinMax fMaximum;
    EGlowAccess fAccess = GlowAccess_Read;
    QString fFormat;
    qint32 fFactor = 1;
    qint32 fStep = 1;
    TGlowTreeValue fDefaultValue;
    EGlowParameterType fParameterType = GlowParameterType_None;
    QString fFormula;
    QString fEnumeration;
};

class TGlowTreeMatrix final : public TGlowTreeElement
{
public:
    TGlowTreeMatrix(TGlowTree* iTree, const QString& iIdentifier, const TGlowPath& iPath, TGlowTreeNode* iParent)
        : TGlowTreeElement(iTree, iIdentifier, iPath, iParent)
    {
    }

    EGlowMatrixType MatrixType() const { return fMatrixType; }
    EGlowMatrixAddressingMode AddressingMode() const { return fAddressingMode; }
    qint32 TargetCount() const { return fTargetCount; }
    qint32 SourceCount() const { return fSourceCount; }
    qint32 MaximumTotalConnects() const { return fMaximumTotalConnects; }
    qint32 MaximumConnectsPerTarget() const { return fMaximumConnectsPerTarget; }
    const TGlowParametersLocation& ParametersLocation() const { return fParametersLocation; }
    // Target number to its connected sources.
    const std::map<qint32, QList<qint32>>& Connections() const { return fConnections; }

    // The whole record.
    void ReadGlowMatrix(const TGlowMatrixRecord& iMatrix);
    // Absolute replaces the target's sources, Connect adds those not yet
    // there, Disconnect removes them.
    void ReadGlowConnection(const TGlowConnectionRecord& iConnection);
    // A matrix has no output form: raises EAssertionFailed.
    void WriteGlowOutput(TGlowOutput& iOutput, GlowFieldFlags iFieldMask) const override;

private:
    EGlowMatrixType fMatrixType = GlowMatrixType_OneToN;
    EGlowMatrixAddressingMode fAddressingMode = GlowMatrixAddressingMode_Linear;
    qint32 fTargetCount = 0;
    qint32 fSourceCount = 0;
    qint32 fMaximumTotalConnects = 0;
    qint32 fMaximumConnectsPerTarget = 0;
    TGlowParametersLocation fParametersLocation;
    std::map<qint32, QList<qint32>> fConnections;
};

class TGlowTree
{
public:
    TGlowTree();
    ~TGlowTree();
    TGlowTree(const TGlowTree&) = delete;
    TGlowTree& operator=(const TGlowTree&) = delete;

    TGlowTreeNode* RootNode() const { return fRootNode.get(); }
    TGlowTextEncoding Encoding() const { return fEncoding; }
    void SetEncoding(TGlowTextEncoding iValue) { fEncoding = iValue; }

    // Adds the missing nodes of the path; raises "Element "%s" exists but
    // is not a node".
    TGlowTreeNode* FindOrCreateNode(const QString& iIdentifierPath);
    // Raises "Element "%s" exists but is not a parameter".
    TGlowTreeParameter* FindOrCreateParameter(const QString& iIdentifierPath);
    // Empty paths give the root.
    TGlowTreeElement* TryFindElementByPath(const TGlowPath& iPath) const;
    TGlowTreeElement* TryFindElementByIdentifierPath(const QString& iIdentifierPath) const;

private:
    std::unique_ptr<TGlowTreeNode> fRootNode;
    TGlowTextEncoding fEncoding = gteUTF8;
};
