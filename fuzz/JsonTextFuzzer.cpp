// Reads any bytes with the UTF-8 JSON reader and, as the reference, with the
// UTF-16 reader on QString::fromUtf8 of them: both must give the same tree or
// the same error. A tree that parses must also read back from its own text.

#include "Foundation/JsonText.h"
#include "Foundation/PersistentStorage.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

struct TOutcome
{
    TRef<IPersistentStorage> Tree;
    QString Error;
};

template <class TParse>
TOutcome Outcome(TParse&& iParse)
{
    TOutcome outcome;
    try {
        outcome.Tree = iParse();
    } catch (const EJSONError& e) {
        outcome.Error = e.Message();
    }
    return outcome;
}

void Check(bool iHolds)
{
    if (!iHolds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QByteArrayView bytes(iData, static_cast<qsizetype>(iSize));
    const TOutcome fromUtf8 = Outcome([&] { return ParseJSONUtf8(bytes); });
    const TOutcome reference = Outcome([&] { return ParseJSONText(QString::fromUtf8(bytes)); });
    Check(fromUtf8.Error == reference.Error);
    Check(!fromUtf8.Tree == !reference.Tree);
    if (!fromUtf8.Tree)
        return 0;
    // The escaped form is ASCII, so it holds lone surrogates as well.
    const QString text = fromUtf8.Tree->AsJSon(false, true);
    Check(fromUtf8.Tree->Equals(*reference.Tree) && text == reference.Tree->AsJSon(false, true));
    // Numbers are written with 15 digits, so the text, not the tree, repeats.
    Check(ParseJSONUtf8(text.toUtf8())->AsJSon(false, true) == text);
    Check(ParseJSONText(fromUtf8.Tree->AsJSon(true, true))->AsJSon(false, true) == text);
    Check(ParseJSONText(fromUtf8.Tree->AsJSon(false, false))->AsJSon(false, true) == text);
    return 0;
}
