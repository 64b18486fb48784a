/*
 * Checks the Glow tree by itself, without a consumer or a provider: numbering, lookup, values, and
 * the passage of fields in and out. Elements are made through their parent or by an identifier
 * path and are then found again by number path or by identifier path. For output, a test writes an
 * element into a package and reads it back with a Glow reader, so it sees what a receiver would
 * get. Faults are expected as exceptions, mostly with their exact text. Two tests set the locale
 * first, because the text of a real number depends on it.
 */
#include "emberplus/GlowTree.h"

#include "Support/ScopedLocale.h"
#include "emberplus/GlowOutput.h"
#include "emberplus/GlowReader.h"
#include "lib/emberplus/EmberTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

TEST(GlowTreeTest, NumbersFollowCreationOrderAndGivenNumbers)
{
    TGlowTree tree;
    TGlowTreeNode* root = tree.RootNode();
    TGlowTreeNode* first = root->AddNode("Ruby");
    EXPECT_EQ(first->Path(), TGlowPath{0});
    EXPECT_EQ(root->AddParameter("Gain")->Number(), 1u);
    // A given number may leave a gap. The next free number is one above the highest, so Next gets
    // 8 and the numbers 2 to 6 stay unused.
    EXPECT_EQ(root->AddParameterWithNumber(7, "Level")->Number(), 7u);
    EXPECT_EQ(root->AddNode("Next")->Number(), 8u);
    EXPECT_EQ(root->NextFreeNumber(), 9u);

    TGlowTreeParameter* deep = first->AddNode("Sources")->AddParameterWithNumber(3, "On");
    EXPECT_EQ(deep->Path(), (TGlowPath{0, 0, 3}));
    EXPECT_EQ(deep->IdentifierPath(), "Ruby/Sources/On");
    // A new element already counts its identifier and its online state as known, though nobody has
    // set the latter.
    EXPECT_EQ(deep->Fields(), GlowField::cIdentifier | GlowField::cIsOnline);
    EXPECT_TRUE(deep->IsOnline());
    EXPECT_EQ(tree.TryFindElementByPath({0, 0, 3}), deep);
    EXPECT_EQ(tree.TryFindElementByIdentifierPath("Ruby/Sources/On"), deep);
    // An empty path means the root, in both kinds of lookup.
    EXPECT_EQ(tree.TryFindElementByPath({}), root);
    EXPECT_EQ(tree.TryFindElementByIdentifierPath(""), root);
    // A path that goes on below a parameter finds nothing and raises no error.
    EXPECT_EQ(tree.TryFindElementByPath({0, 0, 3, 1}), nullptr);
    EXPECT_EQ(tree.TryFindElementByIdentifierPath("Ruby/Nothing"), nullptr);

    // Nodes, parameters and matrices under one parent share their numbers: 7 belongs to a
    // parameter, 0 to a node and 1 to a parameter, and each blocks an element of another kind or
    // the same one. Identifiers are shared likewise, as the parameter "Sources" clashes with a
    // node.
    const struct {
        const char* Name;
        std::function<void()> Add;
        QString Message;
    } rows[] = {
        {"node number", [&] { root->AddNodeWithNumber(7, "Other"); }, "Duplicate number: 7"},
        {"parameter number", [&] { root->AddParameterWithNumber(0, "Other"); }, "Duplicate number: 0"},
        {"matrix number", [&] { root->AddMatrixWithNumber(1, "Other"); }, "Duplicate number: 1"},
        {"identifier", [&] { first->AddParameter("Sources"); }, "Duplicate identifier: Ruby/Sources"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        try {
            row.Add();
            // Reached only if the call did not throw.
            ADD_FAILURE() << "no error";
        } catch (const EGlowTreeError& e) {
            EXPECT_EQ(e.Message(), row.Message);
        }
    }
}

TEST(GlowTreeTest, IdentifiersBeginningWithADigitGoOutEscapedAndAreFoundPlain)
{
    TGlowTree tree;
    TGlowTreeParameter* parameter = tree.FindOrCreateParameter("Studio/3rd/Level");
    // The underscore is added only in the escaped form; lookups and error messages keep the plain
    // "3rd".
    EXPECT_EQ(parameter->Parent()->EscapedIdentifier(), "_3rd");
    EXPECT_EQ(parameter->EscapedIdentifier(), "Level");
    EXPECT_EQ(tree.TryFindElementByIdentifierPath("Studio/3rd/Level"), parameter);
    // A second call returns the same element, so callers may repeat it without making duplicates.
    EXPECT_EQ(tree.FindOrCreateParameter("Studio/3rd/Level"), parameter);
    EXPECT_EQ(tree.FindOrCreateNode("Studio/3rd"), parameter->Parent());

    try {
        // The message names the element that stands in the way, not the whole path that was asked
        // for.
        tree.FindOrCreateNode("Studio/3rd/Level/Deeper");
        ADD_FAILURE();
    } catch (const EGlowTreeError& e) {
        EXPECT_EQ(e.Message(), "Element \"Studio/3rd/Level\" exists but is not a node");
    }
    try {
        tree.FindOrCreateParameter("Studio/3rd");
        ADD_FAILURE();
    } catch (const EGlowTreeError& e) {
        EXPECT_EQ(e.Message(), "Element \"Studio/3rd\" exists but is not a parameter");
    }

    // Written out, the node carries "_3rd".
    TGlowOutput output;
    output.BeginPackage();
    // cAll only sets the limit; the element writes those fields that it knows.
    parameter->Parent()->WriteGlowOutput(output, GlowField::cAll);
    TGlowReader reader;
    QByteArray written;
    reader.OnNode = [&](const TGlowNodeRecord& iNode, GlowFieldFlags, const TGlowPath&) { written = iNode.Identifier; };
    reader.ReadBytes(output.FinishPackage());
    EXPECT_EQ(written, "_3rd");
}

TEST(GlowTreeTest, ValuesConvertByTheTable)
{
    // Reals are turned into text by the current locale, so the expected "0.1" needs one with a
    // decimal point.
    TScopedLocale locale{QLocale(QLocale::C)};
    using V = TGlowTreeValue;
    // Some rows are easy to get wrong. A real loses its fraction towards zero, so -2.9 becomes -2
    // and not -3. Reals are written with up to 15 significant digits. A text is true only as
    // "true" in any case or as "1" among those tried, and "yes" gives false without an error. No
    // value stays no value, whatever type is asked for here.
    const struct {
        V From;
        EGlowParameterType To;
        V Expected;
    } rows[] = {
        {V::NewInteger(-3), GlowParameterType_Real, V::NewReal(-3)},
        {V::NewInteger(42), GlowParameterType_String, V::NewString("42")},
        {V::NewInteger(1), GlowParameterType_Boolean, V::NewBoolean(true)},
        {V::NewInteger(0), GlowParameterType_Boolean, V::NewBoolean(false)},
        {V::NewInteger(5), GlowParameterType_Trigger, V::NewTrigger()},
        {V::NewReal(-2.9), GlowParameterType_Integer, V::NewInteger(-2)},
        {V::NewReal(0.1), GlowParameterType_String, V::NewString("0.1")},
        {V::NewReal(1.0 / 3), GlowParameterType_String, V::NewString("0.333333333333333")},
        {V::NewReal(0.5), GlowParameterType_Boolean, V::NewBoolean(true)},
        {V::NewString("17"), GlowParameterType_Integer, V::NewInteger(17)},
        {V::NewString("2.5"), GlowParameterType_Real, V::NewReal(2.5)},
        {V::NewString("TRUE"), GlowParameterType_Boolean, V::NewBoolean(true)},
        {V::NewString("1"), GlowParameterType_Boolean, V::NewBoolean(true)},
        {V::NewString("yes"), GlowParameterType_Boolean, V::NewBoolean(false)},
        {V::NewString("x"), GlowParameterType_Trigger, V::NewTrigger()},
        {V::NewBoolean(true), GlowParameterType_Integer, V::NewInteger(1)},
        {V::NewBoolean(false), GlowParameterType_Real, V::NewReal(0)},
        {V::NewBoolean(true), GlowParameterType_String, V::NewString("true")},
        {V::NewNone(), GlowParameterType_Integer, V::NewNone()},
        {V::NewNone(), GlowParameterType_None, V::NewNone()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.From.ToString().toStdString() + " to " + std::to_string(row.To));
        EXPECT_EQ(row.From.ToType(row.To), row.Expected);
    }

    // The messages name both types by number. A trigger does not convert even to its own type, and
    // None is no valid target for a value that exists.
    const struct {
        V From;
        EGlowParameterType To;
        QString Message;
    } unsupported[] = {
        {V::NewInteger(1), GlowParameterType_None, "Unsupported conversion from 1 to 0"},
        {V::NewInteger(1), GlowParameterType_Enum, "Unsupported conversion from 1 to 6"},
        {V::NewString("a"), GlowParameterType_Octets, "Unsupported conversion from 3 to 7"},
        {V::NewTrigger(), GlowParameterType_Trigger, "Unsupported conversion from 5 to 5"},
        {V::NewEnum(2), GlowParameterType_Integer, "Unsupported conversion from 6 to 1"},
        {V::NewOctets("a"), GlowParameterType_String, "Unsupported conversion from 7 to 3"},
    };
    for (const auto& row : unsupported) {
        SCOPED_TRACE(row.Message.toStdString());
        try {
            row.From.ToType(row.To);
            ADD_FAILURE();
        } catch (const EGlowTreeError& e) {
            EXPECT_EQ(e.Message(), row.Message);
        }
    }
    // Integers must fit 32 bits; texts that are no number do not convert.
    EXPECT_THROW(V::NewReal(3e9).ToType(GlowParameterType_Integer), EGlowTreeError);
    // The same limit holds for texts: 3000000000 is a proper number but lies above 2147483647.
    EXPECT_THROW(V::NewString("3000000000").ToType(GlowParameterType_Integer), EGlowTreeError);
    // A text that is no number raises another exception type than a number out of range, so a
    // caller has to handle both.
    EXPECT_THROW(V::NewString("abc").ToType(GlowParameterType_Real), EConvertError);
    TGlowValue wide;
    wide.Type = GlowParameterType_Integer;
    // Widened to 64 bits before adding, as the sum 2147483648 would overflow in 32.
    wide.Integer = qint64(std::numeric_limits<qint32>::max()) + 1;
    EXPECT_THROW(V::FromGlowValue(wide, gteUTF8), EGlowTreeError);
}

TEST(GlowTreeTest, ValueTexts)
{
    // With German settings the real 2.5 must read "2,5".
    TScopedLocale locale{QLocale(QLocale::German)};
    using V = TGlowTreeValue;
    // Values without a natural text appear in angle brackets, with octets as upper-case
    // hexadecimal pairs. No value gives an empty text, not a bracketed word. The last two rows go
    // through the plain constructors.
    const struct {
        V Value;
        QString Text;
    } rows[] = {
        {V::NewInteger(-7), "-7"},
        {V::NewReal(2.5), "2,5"},
        {V::NewString("MIC 1"), "MIC 1"},
        {V::NewBoolean(false), "false"},
        {V::NewTrigger(), "<Trigger>"},
        {V::NewEnum(3), "<Enum 3>"},
        {V::NewOctets(QByteArray::fromHex("0aff")), "<Octets 0A FF>"},
        {V::NewOctets({}), "<Octets>"},
        {V::NewNone(), ""},
        {V(5), "5"},
        {V(QStringLiteral("text")), "text"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.Value.ToString(), row.Text);
}

TEST(GlowTreeTest, ReadingCopiesOnlyTheFlaggedFieldsAndWritingOnlyTheKnownOnes)
{
    TGlowTree tree;
    TGlowTreeParameter* parameter = tree.RootNode()->AddParameterWithNumber(2, "Mode");
    TGlowParameterRecord record;
    record.Identifier = "Mode";
    record.Description = "Bus mode";
    // The value arrives as a plain integer; only the type field read with it makes it an
    // enumeration value.
    record.Value = {GlowParameterType_Integer, 1, 0, {}, false, {}};
    record.Type = GlowParameterType_Enum;
    record.Enumeration = "Off\nOn";
    record.Factor = 10;
    // Description and factor are filled in the record but not flagged, so they must not reach the
    // parameter.
    parameter->ReadGlowParameter(record, GlowField::cValue | GlowField::cType | GlowField::cEnumeration);
    EXPECT_EQ(parameter->Value(), TGlowTreeValue::NewEnum(1));
    EXPECT_EQ(parameter->GetEffectiveParameterType(), GlowParameterType_Enum);
    EXPECT_EQ(parameter->Description(), "");
    // Without a factor received, the effective one is 1.
    EXPECT_EQ(parameter->GetEffectiveFactor(), 1);
    EXPECT_EQ(parameter->Enumeration(), "Off\nOn");

    // A later value alone keeps the enumeration's type.
    record.Value.Integer = 0;
    // The factor 10 has been in the record since the start and is taken over only now that its
    // flag is set.
    parameter->ReadGlowParameter(record, GlowField::cValue | GlowField::cFactor);
    EXPECT_EQ(parameter->Value(), TGlowTreeValue::NewEnum(0));
    EXPECT_EQ(parameter->GetEffectiveFactor(), 10);

    TGlowOutput output;
    output.BeginPackage();
    // The factor is known by now but is left out by the mask, while the description is asked for
    // but was never received. Neither may appear in the output.
    parameter->WriteGlowOutput(output, GlowField::cAll & ~GlowField::cFactor);
    TGlowReader reader;
    GlowFieldFlags fields = 0;
    TGlowParameterRecord written;
    reader.OnParameter = [&](const TGlowParameterRecord& iParameter, GlowFieldFlags iFields, const TGlowPath& iPath) {
        written = iParameter;
        fields = iFields;
        // If the handler never ran, this check would be skipped, but fields would stay 0 and fail
        // below.
        EXPECT_EQ(iPath, TGlowPath{2});
    };
    reader.ReadBytes(output.FinishPackage());
    EXPECT_EQ(fields, GlowField::cIdentifier | GlowField::cIsOnline | GlowField::cValue | GlowField::cType |
                          GlowField::cEnumeration);
    EXPECT_EQ(written.Type, GlowParameterType_Enum);
    EXPECT_EQ(written.Value.Integer, 0);

    // A matrix has no output form.
    TGlowTreeMatrix* matrix = tree.RootNode()->AddMatrixWithNumber(3, "Router");
    EXPECT_THROW(matrix->WriteGlowOutput(output, GlowField::cAll), EAssertionFailed);
}

TEST(GlowTreeTest, ConnectionsReplaceAddAndRemoveSources)
{
    TGlowTree tree;
    TGlowTreeMatrix* matrix = tree.RootNode()->AddMatrixWithNumber(0, "Router");
    matrix->ReadGlowConnection({4, {1, 2}, GlowConnectionOperation_Connect, 0});
    // Source 2 is already connected and is not entered twice: {1, 2} and {2, 3} give {1, 2, 3}.
    matrix->ReadGlowConnection({4, {2, 3}, GlowConnectionOperation_Connect, 0});
    EXPECT_EQ(matrix->Connections().at(4), (QList<qint32>{1, 2, 3}));
    matrix->ReadGlowConnection({4, {1, 3}, GlowConnectionOperation_Disconnect, 0});
    EXPECT_EQ(matrix->Connections().at(4), QList<qint32>{2});
    // Absolute replaces the whole list, so the remaining source 2 goes as well.
    matrix->ReadGlowConnection({4, {7}, GlowConnectionOperation_Absolute, 0});
    EXPECT_EQ(matrix->Connections().at(4), QList<qint32>{7});
    // Target 5 has not been seen before. Even a disconnect without sources makes an entry for it,
    // with an empty list.
    matrix->ReadGlowConnection({5, {}, GlowConnectionOperation_Disconnect, 0});
    EXPECT_TRUE(matrix->Connections().at(5).isEmpty());
}

} // namespace
