/*
 * Tests class descriptions: names, ancestry, attributes, field access and creation through a
 * class. A KV_DEFINE_CLASS lambda describes each class, and the tests then work through TClassInfo
 * and TClassField with what AddressOf returns, the most derived described class paired with the
 * object's address as that class. CopyValueFields moves whole objects this way, for a polymorphic
 * class as well as for a plain record. The expected lists and field indices follow the order of
 * the b.Field and b.Attribute calls, so reordering those calls changes results.
 */
#include "Foundation/ClassInfo.h"

#include "Foundation/KestrovaAttributes.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

// The ordinals run from 0 for smOff to 2 for smFade, and the mask of a set has the bit with that
// number for each member.
KV_ENUM(TSampleMode, quint8, smOff, smLoop, smFade)
using TSampleModes = TSet<TSampleMode>;

class TSampleTag : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// Derived from TSampleTag so that a query for the base attribute class has a descendant to find.
class TSpecialTag : public TSampleTag
{
public:
    using TSampleTag::TSampleTag;
};

// A nested object owned through a counted reference.
class TCountedNested : public TRefCounted
{
};

// A nested object owned by a unique_ptr (not counted).
class TOwnedNested : public virtual IInterface
{
public:
    ~TOwnedNested() override = default;
    // Counting does nothing here, because the unique_ptr alone decides when the object is deleted.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}
};

// ---- a hierarchy for names, attributes and field order ----

class TShape
{
    KV_ROOT_CLASS(TShape)

public:
    virtual ~TShape() = default;

    QString fName;
    qint32 fLayer = 0;
};

KV_DEFINE_CLASS(TShape, [](TClassInfoBuilder<TShape>& b) {
    b.Attribute(TSampleTag(QStringLiteral("shape")));
    b.Field("fName", &TShape::fName, PersistentStringAttribute(QStringLiteral("Name"), QString()));
    b.Field("fLayer", &TShape::fLayer, PersistentIntegerAttribute(QStringLiteral("Layer"), 0));
})

class TBox : public TShape
{
    KV_CLASS(TBox, TShape)

public:
    double fWidth = 0;
};

KV_DEFINE_CLASS(TBox, [](TClassInfoBuilder<TBox>& b) {
    // Declared before the plain tag, so a search for TSampleTag has to stop at this derived one
    // and return "special".
    b.Attribute(TSpecialTag(QStringLiteral("special")));
    b.Attribute(TSampleTag(QStringLiteral("box")));
    b.Field("fWidth", &TBox::fWidth, PersistentFloatAttribute(QStringLiteral("Width"), 0.0));
})

class TLabeledBox : public TBox
{
    KV_CLASS(TLabeledBox, TBox)

public:
    QString fLabel;
    bool fVisible = true;
};

// Has fields but no attributes of its own, which lets the test show that Attributes does not
// include those of TBox and TShape.
KV_DEFINE_CLASS(TLabeledBox, [](TClassInfoBuilder<TLabeledBox>& b) {
    b.Field("fLabel", &TLabeledBox::fLabel, PersistentStringAttribute(QStringLiteral("Label"), QString()));
    b.Field("fVisible", &TLabeledBox::fVisible, PersistentOnOffAttribute(QStringLiteral("Visible"), true));
})

// Not described: its objects report the description of TLabeledBox.
class TPlainBox : public TLabeledBox
{
};

// The playlist-item way: the base class's fields come first.
class TItem : public TShape
{
    KV_CLASS(TItem, TShape)

public:
    qint32 fIndex = 0;
};

KV_DEFINE_CLASS(TItem, [](TClassInfoBuilder<TItem>& b) {
    // TFileItem below does not repeat this and still gets base-first order, so the setting passes
    // down to descendants.
    b.FieldOrder(foBaseFirst);
    b.Field("fIndex", &TItem::fIndex);
})

class TFileItem : public TItem
{
    KV_CLASS(TFileItem, TItem)

public:
    QString fFileName;
    double fDuration = 0;
};

KV_DEFINE_CLASS(TFileItem, [](TClassInfoBuilder<TFileItem>& b) {
    b.Field("fFileName", &TFileItem::fFileName);
    b.Field("fDuration", &TFileItem::fDuration);
})

QStringList NamesOf(const QList<const TClassField*>& iFields)
{
    QStringList names;
    for (const TClassField* field : iFields)
        names.append(field->Name());
    return names;
}

QStringList TagsOf(const QList<const TSampleTag*>& iTags)
{
    QStringList values;
    for (const TSampleTag* tag : iTags)
        values.append(tag->Value());
    return values;
}

TEST(ClassInfoTest, DescribesNameParentAndAttributesInDeclarationOrder)
{
    const TClassInfo& box = TBox::StaticClassInfo();
    EXPECT_EQ(box.ClassName(), QStringLiteral("TBox"));
    EXPECT_EQ(box.Parent(), ClassOf<TShape>());
    EXPECT_EQ(ClassOf<TShape>()->Parent(), nullptr);
    EXPECT_EQ(ClassOf<TLabeledBox>()->InheritanceChain(),
              (QList<TClass>{ClassOf<TShape>(), ClassOf<TBox>(), ClassOf<TLabeledBox>()}));
    EXPECT_TRUE(ClassOf<TLabeledBox>()->InheritsFrom(ClassOf<TShape>()));
    // A class counts as inheriting from itself, but not from its descendant or from a class on
    // another branch.
    EXPECT_TRUE(box.InheritsFrom(&box));
    EXPECT_FALSE(box.InheritsFrom(ClassOf<TLabeledBox>()));
    EXPECT_FALSE(box.InheritsFrom(ClassOf<TItem>()));

    // A query by class also finds descendants of that class, in declaration order.
    EXPECT_EQ(TagsOf(box.Attributes<TSampleTag>()), (QStringList{QStringLiteral("special"), QStringLiteral("box")}));
    EXPECT_EQ(box.FindAttribute<TSampleTag>()->Value(), QStringLiteral("special"));
    EXPECT_EQ(box.Attributes().size(), 2);
    EXPECT_EQ(box.FindAttribute<ClassIDAttribute>(), nullptr);
    // Only the class's own attributes.
    EXPECT_TRUE(ClassOf<TLabeledBox>()->Attributes().isEmpty());
}

TEST(ClassInfoTest, ObjectsReportTheirMostDerivedDescription)
{
    TLabeledBox labeled;
    TPlainBox plain;
    const TShape& asShape = labeled;
    EXPECT_EQ(&asShape.ClassInfo(), ClassOf<TLabeledBox>());
    EXPECT_EQ(&static_cast<const TShape&>(plain).ClassInfo(), ClassOf<TLabeledBox>());
    TShape& shape = plain;
    EXPECT_EQ(AddressOf(shape).Class, ClassOf<TLabeledBox>());
    // The address has to match the reported class: it points to the TLabeledBox part of the
    // object, although AddressOf was given a TShape reference and the object is a TPlainBox.
    EXPECT_EQ(AddressOf(shape).Address, static_cast<TLabeledBox*>(&plain));
}

TEST(ClassInfoTest, StorageFieldsFollowTheClassFieldOrder)
{
    struct TRow
    {
        const char* Name;
        TClass Class;
        TFieldOrder Order;
        QStringList Fields;
    };
    // With own fields first, the list climbs from the class to the root; with base first, it runs
    // from the root down. Within one class the declaration order holds both ways, so fLabel stays
    // before fVisible.
    const TRow rows[] = {
        {"root", ClassOf<TShape>(), foOwnFirst, {"fName", "fLayer"}},
        {"own fields first", ClassOf<TLabeledBox>(), foOwnFirst, {"fLabel", "fVisible", "fWidth", "fName", "fLayer"}},
        {"base first", ClassOf<TItem>(), foBaseFirst, {"fName", "fLayer", "fIndex"}},
        {"base first inherited", ClassOf<TFileItem>(), foBaseFirst,
         {"fName", "fLayer", "fIndex", "fFileName", "fDuration"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Class->FieldOrder(), row.Order);
        EXPECT_EQ(NamesOf(row.Class->StorageFields()), row.Fields);
    }
    // Fields holds just the two that TLabeledBox declares, while StorageFields also has the
    // inherited ones, each still naming the class that declared it.
    ASSERT_EQ(ClassOf<TLabeledBox>()->Fields().size(), 2u);
    EXPECT_EQ(ClassOf<TLabeledBox>()->Fields().front().DeclaringClass(), ClassOf<TLabeledBox>());
    EXPECT_EQ(ClassOf<TLabeledBox>()->StorageFields().last()->DeclaringClass(), ClassOf<TShape>());
}

// ---- every field type, with private members ----

class TAllKinds
{
    KV_ROOT_CLASS(TAllKinds)

public:
    TAllKinds() : fCounted(MakeRef<TCountedNested>()), fOwned(std::make_unique<TOwnedNested>()) {}
    virtual ~TAllKinds() = default;

    // Each value differs from the one a new object starts with, so a field that is not copied
    // shows up in SameValues. The nested objects are left alone, since the constructor has already
    // made them.
    void Fill(QObject* iControl)
    {
        fTitle = QStringLiteral("abc");
        fCount = -5;
        fColor = 0x123456;
        fRatio = 2.5;
        fEnabled = true;
        fStart = TDateTime(45000.25);
        fMode = smFade;
        fModes = {smOff, smFade};
        fData = QByteArray("\x01\x02", 2);
        fControl = iControl;
    }

    // Leaves out fCounted, fOwned and fControl, which CopyValueFields does not transfer and which
    // differ between two objects.
    bool SameValues(const TAllKinds& iOther) const
    {
        return fTitle == iOther.fTitle && fCount == iOther.fCount && fColor == iOther.fColor
            && fRatio == iOther.fRatio && fEnabled == iOther.fEnabled && fStart == iOther.fStart
            && fMode == iOther.fMode && fModes == iOther.fModes && fData == iOther.fData;
    }

    TSampleMode Mode() const { return fMode; }
    TSampleModes Modes() const { return fModes; }
    IInterface* Counted() const { return fCounted.Get(); }
    IInterface* Owned() const { return fOwned.get(); }
    void DropCounted() { fCounted.Reset(); }

private:
    QString fTitle;
    qint32 fCount = 0;
    TColor fColor = 0;
    double fRatio = 0;
    bool fEnabled = false;
    TDateTime fStart;
    TSampleMode fMode = smOff;
    TSampleModes fModes;
    QByteArray fData;
    TRef<TCountedNested> fCounted;
    std::unique_ptr<TOwnedNested> fOwned;
    QObject* fControl = nullptr;
};

// The tests reach these fields by position, for example 6 for fMode and 7 for fModes. A field
// added in the middle shifts the later ones, so the indices and the expected type list have to
// change with it.
KV_DEFINE_CLASS(TAllKinds, [](TClassInfoBuilder<TAllKinds>& b) {
    b.Field("fTitle", &TAllKinds::fTitle, PersistentStringAttribute(QStringLiteral("Title"), QString()));
    // The last argument asks for storage as an XML attribute, which the test reads back through
    // UseXMLAttribute.
    b.Field("fCount", &TAllKinds::fCount, PersistentIntegerAttribute(QStringLiteral("Count"), 0, true));
    b.Field("fColor", &TAllKinds::fColor, PersistentColorAttribute(QStringLiteral("Color"), clNone));
    b.Field("fRatio", &TAllKinds::fRatio, PersistentFloatAttribute(QStringLiteral("Ratio"), 0.0));
    b.Field("fEnabled", &TAllKinds::fEnabled, PersistentOnOffAttribute(QStringLiteral("Enabled"), true));
    b.Field("fStart", &TAllKinds::fStart, PersistentDateTimeAttribute(QStringLiteral("Start"), TDateTime()));
    b.Field("fMode", &TAllKinds::fMode, PersistentEnumAttribute(QStringLiteral("Mode"), QStringLiteral("Off")));
    b.Field("fModes", &TAllKinds::fModes,
            PersistentEnumSetAttribute(QStringLiteral("Modes"), QStringLiteral("Option"), QString()));
    b.Field("fData", &TAllKinds::fData, PersistentBytesAttribute(QStringLiteral("Data")));
    b.Field("fCounted", &TAllKinds::fCounted, PersistentSerializableAttribute(QStringLiteral("Counted")));
    b.Field("fOwned", &TAllKinds::fOwned,
            PersistentConfigObjectAttribute(QStringLiteral("Owned"), 0, cAllChanges, true));
    b.Field("fControl", &TAllKinds::fControl,
            LinkToAttribute(QStringLiteral("Title"), QString(), 0));
})

// What a serializer does: every value through the description, no class knowledge.
void CopyValueFields(TConstObjectAddress iSource, TObjectAddress iTarget)
{
    // The fields come from the source's class and are used on both addresses, so the target must
    // be an object that has these fields as well.
    for (const TClassField* field : iSource.Class->StorageFields()) {
        switch (field->Type()) {
        case ftString: field->SetString(iTarget, field->GetString(iSource)); break;
        case ftInteger: field->SetInteger(iTarget, field->GetInteger(iSource)); break;
        case ftFloat: field->SetFloat(iTarget, field->GetFloat(iSource)); break;
        case ftBoolean: field->SetBoolean(iTarget, field->GetBoolean(iSource)); break;
        case ftDateTime: field->SetDateTime(iTarget, field->GetDateTime(iSource)); break;
        // Enumerations travel as ordinals and sets as bit masks, so this code needs neither the
        // enumeration nor the set type.
        case ftEnum: field->SetOrdinal(iTarget, field->GetOrdinal(iSource)); break;
        case ftEnumSet: field->SetSetMask(iTarget, field->GetSetMask(iSource)); break;
        case ftBytes: field->SetBytes(iTarget, field->GetBytes(iSource)); break;
        case ftInterface:
        case ftQObject: break; // nested objects are filled, not replaced
        }
    }
}

TEST(ClassInfoTest, EveryFieldTypeIsReadAndWrittenThroughTheDescription)
{
    QObject control;
    TAllKinds source;
    source.Fill(&control);
    TAllKinds target;
    // Makes sure the objects differ beforehand; otherwise the comparison after the copy would
    // prove nothing.
    ASSERT_FALSE(target.SameValues(source));

    CopyValueFields(AddressOf(std::as_const(source)), AddressOf(target));
    EXPECT_TRUE(target.SameValues(source));

    const QList<const TClassField*>& fields = ClassOf<TAllKinds>()->StorageFields();
    QList<TFieldType> types;
    for (const TClassField* field : fields)
        types.append(field->Type());
    // A color is reported as an integer, and a counted reference and a unique_ptr are both
    // reported as interfaces, so the holder type does not show.
    EXPECT_EQ(types, (QList<TFieldType>{ftString, ftInteger, ftInteger, ftFloat, ftBoolean, ftDateTime, ftEnum,
                                        ftEnumSet, ftBytes, ftInterface, ftInterface, ftQObject}));
    EXPECT_EQ(fields.at(6)->EnumType(), &EnumTypeInfo<TSampleMode>());
    EXPECT_EQ(fields.at(6)->GetOrdinal(AddressOf(source)), 2);
    EXPECT_EQ(fields.at(7)->EnumType(), &EnumTypeInfo<TSampleMode>());
    // smOff gives bit 0 and smFade bit 2, together 0b101; the gap is smLoop, which Fill leaves
    // out.
    EXPECT_EQ(fields.at(7)->GetSetMask(AddressOf(source)), 0b101u);
    EXPECT_EQ(fields.at(0)->EnumType(), nullptr);

    // Nested objects and controls are handed out as they are; an empty holder gives null.
    EXPECT_EQ(fields.at(9)->GetInterface(AddressOf(source)), source.Counted());
    EXPECT_EQ(fields.at(10)->GetInterface(AddressOf(source)), source.Owned());
    EXPECT_EQ(fields.at(11)->GetQObject(AddressOf(source)), &control);
    source.DropCounted();
    EXPECT_EQ(fields.at(9)->GetInterface(AddressOf(source)), nullptr);

    // Each field carries its attributes, found by class.
    EXPECT_EQ(fields.at(1)->FindAttribute<PersistentIntegerAttribute>()->Key(), QStringLiteral("Count"));
    // Asks for a base class of the attribute, so a serializer can read common settings without
    // knowing the concrete attribute class.
    EXPECT_TRUE(fields.at(1)->FindAttribute<PersistentAttributeWithDefault<qint32>>()->UseXMLAttribute());
    // The color field has the type ftInteger but carries a color attribute, so the attribute tells
    // the two apart where the field type does not.
    EXPECT_EQ(fields.at(2)->FindAttribute<PersistentIntegerAttribute>(), nullptr);
    // Found although the field was given a PersistentConfigObjectAttribute, because that class
    // derives from the one asked for.
    EXPECT_NE(fields.at(10)->FindAttribute<PersistentSerializableAttribute>(), nullptr);
    EXPECT_EQ(fields.at(11)->FindAttribute<PersistentAttribute>(), nullptr);
    EXPECT_EQ(fields.at(11)->FindAttribute<LinkToAttribute>()->Field(), QStringLiteral("Title"));
}

TEST(ClassInfoTest, EnumerationValuesStayWithinTheirType)
{
    TAllKinds object;
    const TClassField* mode = ClassOf<TAllKinds>()->StorageFields().at(6);
    const TClassField* modes = ClassOf<TAllKinds>()->StorageFields().at(7);

    mode->SetOrdinal(AddressOf(object), 1);
    EXPECT_EQ(object.Mode(), smLoop);
    // Ordinals 0 to 2 are valid, so 3 and -1 are the nearest values outside on each side. The
    // check comes before the write: smLoop is still there afterwards.
    EXPECT_THROW(mode->SetOrdinal(AddressOf(object), 3), EArgumentOutOfRangeException);
    EXPECT_THROW(mode->SetOrdinal(AddressOf(object), -1), EArgumentOutOfRangeException);
    EXPECT_EQ(object.Mode(), smLoop);

    // Bits beyond the element type's values are no members.
    modes->SetSetMask(AddressOf(object), 0xFFFFFFFF);
    EXPECT_EQ(object.Modes(), (TSampleModes{smOff, smLoop, smFade}));
    EXPECT_EQ(modes->GetSetMask(AddressOf(object)), 0b111u);
}

// ---- addresses through multiple inheritance and undescribed classes ----

struct TPadding
{
    virtual ~TPadding() = default;
    // Gives this base a size, so the TBox part of TPaddedBox does not begin where the object does.
    // The known values reveal a write that lands here by mistake.
    qint64 fPadding[3] = {1, 2, 3};
};

class TPaddedBox : public TPadding, public TBox
{
    KV_CLASS(TPaddedBox, TBox)

public:
    QString fNote;
};

KV_DEFINE_CLASS(TPaddedBox, [](TClassInfoBuilder<TPaddedBox>& b) { b.Field("fNote", &TPaddedBox::fNote); })

struct TOtherPadding
{
    virtual ~TOtherPadding() = default;
    qint32 fOtherPadding[5] = {1, 2, 3, 4, 5};
};

// Not described, and adds a base of its own in front.
class TMiddle : public TOtherPadding, public TPaddedBox
{
};

class TLeaf : public TMiddle
{
    // Names its direct base TMiddle, which has no description. The parent then becomes the nearest
    // described ancestor, TPaddedBox.
    KV_CLASS(TLeaf, TMiddle)

public:
    qint32 fDepth = 0;
};

KV_DEFINE_CLASS(TLeaf, [](TClassInfoBuilder<TLeaf>& b) { b.Field("fDepth", &TLeaf::fDepth); })

TEST(ClassInfoTest, AncestorFieldsAreReachedThroughEveryBaseLayout)
{
    EXPECT_EQ(ClassOf<TLeaf>()->Parent(), ClassOf<TPaddedBox>());
    EXPECT_EQ(NamesOf(ClassOf<TLeaf>()->StorageFields()),
              (QStringList{"fDepth", "fNote", "fWidth", "fName", "fLayer"}));

    TLeaf leaf;
    // Starts from a reference to the TShape part, which lies behind both paddings, so AddressOf
    // has to find the way back to the whole TLeaf.
    const TObjectAddress address = AddressOf(static_cast<TShape&>(leaf));
    ASSERT_EQ(address.Class, ClassOf<TLeaf>());
    for (const TClassField* field : ClassOf<TLeaf>()->StorageFields()) {
        // Each string field gets its own name as its value, so a write that reached the wrong
        // string would be noticed.
        if (field->Type() == ftString)
            field->SetString(address, field->Name() + QStringLiteral("!"));
        else if (field->Type() == ftInteger)
            field->SetInteger(address, 7);
        else if (field->Type() == ftFloat)
            field->SetFloat(address, 1.5);
    }
    EXPECT_EQ(leaf.fDepth, 7);
    EXPECT_EQ(leaf.fNote, QStringLiteral("fNote!"));
    EXPECT_EQ(leaf.fWidth, 1.5);
    EXPECT_EQ(leaf.fName, QStringLiteral("fName!"));
    EXPECT_EQ(leaf.fLayer, 7);
    // Unchanged padding shows that no field was written at an offset that ignores the extra bases.
    EXPECT_EQ(leaf.fPadding[2], 3);
    EXPECT_EQ(leaf.fOtherPadding[4], 5);
}

// ---- records ----

struct TVersionRecord
{
    // Describes the struct without adding a virtual function, so the class comes from the static
    // type. It also keeps the struct an aggregate, which the brace initialization in the test
    // relies on.
    KV_RECORD(TVersionRecord)

    QString Name;
    qint32 Revision = 0;
};

KV_DEFINE_CLASS(TVersionRecord, [](TClassInfoBuilder<TVersionRecord>& b) {
    b.Field("Name", &TVersionRecord::Name, PersistentStringAttribute(QStringLiteral("Name"), QString()));
    b.Field("Revision", &TVersionRecord::Revision, PersistentIntegerAttribute(QStringLiteral("Revision"), 0));
})

TEST(ClassInfoTest, RecordsAreDescribedWithoutVirtualFunctions)
{
    static_assert(!std::is_polymorphic_v<TVersionRecord>);
    static_assert(std::is_aggregate_v<TVersionRecord>);

    const TVersionRecord source{QStringLiteral("1.2"), 42};
    TVersionRecord target;
    CopyValueFields(AddressOf(source), AddressOf(target));
    EXPECT_EQ(target.Name, QStringLiteral("1.2"));
    EXPECT_EQ(target.Revision, 42);
    EXPECT_EQ(AddressOf(target).Class->ClassName(), QStringLiteral("TVersionRecord"));
}

// ---- virtual constructors ----

class TWidgetBase
{
    // TVirtualConstructor fixes the arguments with which classes of this hierarchy are created
    // through their description, here a single name. A descendant takes part when it is concrete
    // and can be constructed from that name, usually by inheriting the constructor.
    KV_ROOT_CLASS(TWidgetBase)

public:
    using TVirtualConstructor = TWidgetBase*(const QString& iName);

    explicit TWidgetBase(QString iName) : fName(std::move(iName)) {}
    virtual ~TWidgetBase() = default;
    // Being pure, it makes TWidgetBase abstract, which is why the test expects that class to be
    // impossible to create.
    virtual QString Kind() const = 0;

    QString fName;
};

KV_DEFINE_CLASS(TWidgetBase, [](TClassInfoBuilder<TWidgetBase>&) {})

class TButton : public TWidgetBase
{
    KV_CLASS(TButton, TWidgetBase)

public:
    using TWidgetBase::TWidgetBase;
    QString Kind() const override { return QStringLiteral("button"); }
};

KV_DEFINE_CLASS(TButton, [](TClassInfoBuilder<TButton>&) {})

class TFlatButton : public TButton
{
    KV_CLASS(TFlatButton, TButton)

public:
    using TButton::TButton;
    QString Kind() const override { return QStringLiteral("flat button"); }
};

KV_DEFINE_CLASS(TFlatButton, [](TClassInfoBuilder<TFlatButton>&) {})

// Concrete, but only made with two arguments.
class TLabelWidget : public TWidgetBase
{
    KV_CLASS(TLabelWidget, TWidgetBase)

public:
    // The second parameter has no use in the body; it is there so that a name alone is not enough
    // to construct the class.
    TLabelWidget(QString iName, int) : TWidgetBase(std::move(iName)) {}
    QString Kind() const override { return QStringLiteral("label"); }
};

KV_DEFINE_CLASS(TLabelWidget, [](TClassInfoBuilder<TLabelWidget>&) {})

TEST(ClassInfoTest, VirtualConstructorCreatesTheDescribedClass)
{
    for (TClass widgetClass : {ClassOf<TButton>(), ClassOf<TFlatButton>()}) {
        SCOPED_TRACE(widgetClass->ClassName().toStdString());
        // NewInstance returns a plain pointer that the caller has to delete, so it goes straight
        // into a unique_ptr.
        std::unique_ptr<TWidgetBase> widget(widgetClass->NewInstance<TWidgetBase>(QStringLiteral("OK")));
        EXPECT_EQ(&widget->ClassInfo(), widgetClass);
        EXPECT_EQ(widget->fName, QStringLiteral("OK"));
    }
    // TFlatButton derives from the equally creatable TButton, so Kind shows that the object is not
    // merely one of the base class.
    EXPECT_EQ(std::unique_ptr<TWidgetBase>(ClassOf<TFlatButton>()->NewInstance<TWidgetBase>(QStringLiteral("x")))->Kind(),
              QStringLiteral("flat button"));

    // Two different reasons with the same result: the first class is abstract, the second lacks a
    // constructor with a single name. Both attempts compile and fail at run time with an
    // exception, not with a null pointer.
    for (TClass notCreatable : {ClassOf<TWidgetBase>(), ClassOf<TLabelWidget>()}) {
        SCOPED_TRACE(notCreatable->ClassName().toStdString());
        EXPECT_THROW(notCreatable->NewInstance<TWidgetBase>(QStringLiteral("x")), EClassNotCreatable);
    }
    // A class of a hierarchy without that virtual constructor.
    EXPECT_THROW(ClassOf<TShape>()->NewInstance<TWidgetBase>(QStringLiteral("x")), EClassNotCreatable);
}

} // namespace
