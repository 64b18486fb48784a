/*
 * Runs a small import operation against the progress interfaces and checks the dummy indicator
 * that stands in when a caller passes none. The operation first makes sure it has an indicator,
 * then starts progress on it and asks it what to do about a bad item. The dummy answers such
 * questions with ignore and hands out itself for each interface, so the tests can follow its
 * lifetime through one reference count.
 */
#include "Foundation/ProgressIndicator.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Imported keeps the items done before an abort, while Finished turns true only when the loop has
// run to its end.
struct TImportOutcome
{
    QStringList Imported;
    bool Finished = false;
};

// An operation in the documented calling pattern: an item named "bad" is a
// recoverable error that the indicator decides on.
TImportOutcome ImportItems(TRef<IProgressIndicator> iIndicator, const QStringList& iItems)
{
    TImportOutcome outcome;
    // A null indicator is replaced here, so the calls below need no null checks. The parameter is
    // a by-value reference, so the caller's own one stays as it was.
    EnsureProgressIndicator(iIndicator);
    const TRef<IProgressIndicatorAccess> access = iIndicator->StartProgressWithCount(iItems.size(), rmNumber);
    for (const QString& item : iItems) {
        access->SetCurrentItem(item);
        if (item == QLatin1String("bad")) {
            // Only ariAbort ends the operation, with an error set and Finished still false. After
            // another answer the item is left out and the loop goes on.
            const TAbortRetryIgnore answer = access->QueryAbortRetryIgnore(QStringLiteral("Cannot import %1").arg(item));
            if (answer == ariAbort) {
                access->SetError(QStringLiteral("Aborted"));
                return outcome;
            }
            continue;
        }
        // The nested indicator and its access object live for one item and are released at the end
        // of each pass.
        const TRef<IProgressIndicator> sub = access->CreateProgressIndicator(item, false, acAlways);
        const TRef<ISimpleProgressIndicatorAccess> steps = sub->StartSimpleProgress(2, rmPercent);
        steps->StepIt();
        steps->SetPosition(2);
        outcome.Imported.append(item);
    }
    access->SetResult(QStringLiteral("Done"));
    outcome.Finished = true;
    return outcome;
}

TEST(ProgressIndicatorTest, OperationWithoutIndicatorSkipsErrorsAndFinishes)
{
    // With no indicator given, the dummy's ariIgnore answer drops "bad", and both "a" and "c" are
    // imported.
    const TImportOutcome outcome = ImportItems(nullptr, {QStringLiteral("a"), QStringLiteral("bad"), QStringLiteral("c")});
    EXPECT_TRUE(outcome.Finished);
    EXPECT_EQ(outcome.Imported, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(ProgressIndicatorTest, EnsureKeepsAGivenIndicator)
{
    const TRef<TDummyProgressIndicator> dummy = MakeRef<TDummyProgressIndicator>();
    // This is a second counted reference to the same object, now seen through the interface.
    TRef<IProgressIndicator> indicator(dummy.Get());
    EnsureProgressIndicator(indicator);
    // The pointers are compared through the concrete type, which shows that the indicator was kept
    // and not wrapped or replaced.
    EXPECT_EQ(Query<TDummyProgressIndicator>(indicator).Get(), dummy.Get());

    TRef<IProgressIndicator> empty;
    EnsureProgressIndicator(empty);
    ASSERT_TRUE(empty);
    EXPECT_NE(Query<TDummyProgressIndicator>(empty).Get(), dummy.Get());
}

TEST(ProgressIndicatorTest, DummyHandsOutItselfUnderOneCount)
{
    const TRef<TDummyProgressIndicator> dummy = MakeRef<TDummyProgressIndicator>();
    EXPECT_EQ(dummy->RefCount(), 1);
    {
        const TRef<IProgressIndicatorAccess> access = dummy->StartProgress();
        const TRef<IProgressIndicatorAccess> counted = dummy->StartProgressWithCount(10, rmBytes);
        const TRef<ISimpleProgressIndicatorAccess> simple = dummy->StartSimpleProgress(10, rmNone);
        const TRef<IProgressIndicator> nested = access->CreateProgressIndicator(QStringLiteral("Sub"), true, acNever);
        const TRef<IProgressIndicator> provided = Query<IProgressIndicatorProvider>(dummy)->CreateProgressIndicator(
            QStringLiteral("Other"), false, acNoErrors);
        // One reference is the test's own and five belong to the handles above, which makes six. A
        // handle pointing to a separate object would leave the count lower.
        EXPECT_EQ(dummy->RefCount(), 6);
        // The handles have different interface types, so each is cast to the common base to fit
        // into one list.
        for (IInterface* handedOut : {static_cast<IInterface*>(access.Get()), static_cast<IInterface*>(counted.Get()),
                                      static_cast<IInterface*>(simple.Get()), static_cast<IInterface*>(nested.Get()),
                                      static_cast<IInterface*>(provided.Get())})
            EXPECT_EQ(Query<TDummyProgressIndicator>(handedOut).Get(), dummy.Get());
        EXPECT_EQ(simple->QueryAbortRetryIgnore(QStringLiteral("Disk full")), ariIgnore);
    }
    // The block has released its five handles, and only the first reference is left.
    EXPECT_EQ(dummy->RefCount(), 1);
}

} // namespace
