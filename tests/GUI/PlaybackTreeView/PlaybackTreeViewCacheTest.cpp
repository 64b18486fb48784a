/*
 * Checks what a playback tree view caches for its rows: content and comment texts, whether a row
 * expands, and album art. A test fills a playback control, makes the view over it and reads the
 * row's node data. Texts are there as soon as the view is made, while album art comes from a
 * worker, so those tests wait until the rows are marked as processed. Configuration is written
 * before the view is constructed.
 */
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

#include "Classes/Fakes/FakePlaylistItems.h"

namespace {

// A region container whose regions a test fills.
class TTestRegionContainer final : public TFakePlaylistItem, public virtual IRegionContainerPlaylistItem
{
    KV_CLASS(TTestRegionContainer, TFakePlaylistItem)

public:
    explicit TTestRegionContainer(IInstanceData* iInstance) : TFakePlaylistItem(iInstance) {}

    TRef<IMultiPlaylist> GetMultiPlaylist(IPlaylist*, int& oErrorCount) override
    {
        oErrorCount = 0;
        return {};
    }
    TRef<IMultiPlaylist> GetCachedMultiPlaylist() override { return {}; }
    // True only for a region that has a playlist with at least one item. The contains() test must
    // come first: for a missing region the lookup would give a null reference, and GetCount()
    // would be called through it.
    bool HasContent(quint8 iRegion) const override
    {
        return fContent.contains(iRegion) && fContent[iRegion]->GetCount() > 0;
    }
    // A region that was never filled gives a null reference, and asking for it adds no entry.
    TRef<IPlaylist> GetContent(quint8 iRegion) override { return fContent.value(iRegion); }
    TAutoFillMethod GetAutoFillMethod() const override { return TAutoFillMethod(0); }
    void SetAutoFillMethod(TAutoFillMethod) override {}
    TRef<IPlaylistItem> GetFiller() const override { return {}; }
    void SetFiller(IPlaylistItem*) override {}

    // A second call for the same region replaces its earlier playlist.
    void SetContent(quint8 iRegion, TRef<IPlaylist> iContent) { fContent.insert(iRegion, std::move(iContent)); }

private:
    ~TTestRegionContainer() override = default;

    QHash<quint8, TRef<IPlaylist>> fContent;
};
KV_DEFINE_CLASS(TTestRegionContainer, [](TClassInfoBuilder<TTestRegionContainer>&) {})

class PlaybackTreeViewCacheTest : public PlaybackTreeViewTestBase
{
protected:
    TRef<IPlaylistItem> Timed(const QString& iTitle, double iSeconds)
    {
        const TRef<IPlaylistItem> item = NewItem(iTitle);
        item->SetDuration(iSeconds);
        return item;
    }
    // The name serves as title and as part of the path, so two calls with one name give two
    // separate items that refer to the same file: "two" becomes /music/two.wav.
    TRef<IPlaylistItem> File(const QString& iName)
    {
        const TRef<TFakeFilePlaylistItem> file = MakeInstanceObject<TFakeFilePlaylistItem>(&Instance());
        file->SetFilename(QStringLiteral("/music/") + iName + QStringLiteral(".wav"));
        file->SetTitle(iName);
        return file;
    }
};

TEST_F(PlaybackTreeViewCacheTest, ContentAndCommentTextsDecideWhetherARowExpands)
{
    const TRef<TTestPlaybackControl> control = MakeControl({"plain"});
    const TRef<IContainerPlaylistItem> container = fEnvironment.Factory().CreateContainerPlaylistItem();
    container->GetPlaylist()->Add(Timed(QStringLiteral("A"), 180).Get());
    container->GetPlaylist()->Add(Timed(QStringLiteral("B"), 95).Get());
    control->Add(container.Get());
    const TRef<IPlaylistItem> commented = NewItem(QStringLiteral("commented"));
    commented->SetComment(QStringLiteral("Read the weather"));
    control->Add(commented.Get());

    Instance().SetRegionConfig(1, {QStringLiteral("N"), QStringLiteral("North")});
    Instance().SetRegionConfig(2, {QStringLiteral("S"), QStringLiteral("South")});
    const TRef<TTestRegionContainer> regions = MakeInstanceObject<TTestRegionContainer>(&Instance());
    const TRef<IPlaylist> south = fEnvironment.Factory().CreatePlaylist();
    south->Add(Timed(QStringLiteral("C"), 61).Get());
    // Region 1 is configured but gets no playlist, which shows how a region without content
    // appears in the text.
    regions->SetContent(2, south);
    control->Add(regions.Get());

    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    ASSERT_EQ(view.RowCount(), 4);
    const TPlaylistNodeData* plain = view.GetPlaylistNodeData(0);
    EXPECT_FALSE(plain->CanExpand);
    // A row with nothing to expand counts as expanded, whereas the container row below, which can
    // expand, starts collapsed.
    EXPECT_TRUE(plain->Expanded);
    EXPECT_TRUE(plain->DataCacheContent.isEmpty());
    const TPlaylistNodeData* containerRow = view.GetPlaylistNodeData(1);
    // Durations are written as minutes and seconds: 180 s is 03:00 and 95 s is 01:35.
    EXPECT_EQ(containerRow->DataCacheContent, QStringLiteral("A (03:00), B (01:35)"));
    EXPECT_TRUE(containerRow->CanExpand);
    EXPECT_FALSE(containerRow->Expanded);
    EXPECT_EQ(view.GetPlaylistNodeData(2)->DataCacheComment, QStringLiteral("Read the weather"));
    // Both configured regions are listed, separated by a carriage return. North has nothing after
    // its colon, and the 61 s of C read 01:01.
    EXPECT_EQ(view.GetPlaylistNodeData(3)->DataCacheContent, QStringLiteral("North: \rSouth: C (01:01)"));

    // Expanded, the texts get areas below the main line.
    PPlaylistNodeData expanded = view.GetPlaylistNodeData(1);
    expanded->Expanded = true;
    // The flag was set directly on the node data, so the layout has to be marked as outdated by
    // hand; otherwise a layout cached for the collapsed row could be returned.
    expanded->LayoutCacheValid = false;
    const TNodeLayout layout = view.GetNodeLayout(expanded, 800);
    EXPECT_TRUE(layout.VisibleAreas.Contains(laContent));
    EXPECT_FALSE(layout.VisibleAreas.Contains(laComment));
    EXPECT_GT(layout.TotalHeight, 48 + 2);
    // The content area starts at the title column.
    EXPECT_EQ(layout.AreaRect[laContent].left(), layout.ColumnRect[lcTitle].left());
}

TEST_F(PlaybackTreeViewCacheTest, TheAutoCommentFormatPrecedesTheComment)
{
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Playlist0"), QStringLiteral("AutoCommentFormat"),
                         QStringLiteral("Auto"));
    const TRef<TTestPlaybackControl> control = MakeControl({"a"});
    control->GetItem(0)->SetComment(QStringLiteral("note"));
    const TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // The two parts are joined by a line break, and the item's own comment stays complete behind
    // the automatic one.
    EXPECT_EQ(view.GetPlaylistNodeData(0)->DataCacheComment, QStringLiteral("Auto\r\nnote"));
}

TEST_F(PlaybackTreeViewCacheTest, RightToLeftOnlyForHebrewAndArabicWhileTheOptionIsOn)
{
    const TRef<TTestPlaybackControl> control = MakeControl({});
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    {
        const TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
        EXPECT_EQ(view.GetTextDrawFlags(hebrew, true), 0x8800u);
    }
    Instance().SetOptions(TGlobalOptions{goRTLText});
    const TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // With the option on, Hebrew text adds 0x20000 to the 0x8800 seen before. Passing true as the
    // second argument adds a further 0x2, but only together with the first addition: with the
    // option off, or for Latin text, true leaves 0x8800 unchanged.
    EXPECT_EQ(view.GetTextDrawFlags(hebrew, false), 0x28800u);
    EXPECT_EQ(view.GetTextDrawFlags(hebrew, true), 0x28802u);
    EXPECT_EQ(view.GetTextDrawFlags(QStringLiteral("Shalom"), true), 0x8800u);
    Instance().SetOptions({});
}

TEST_F(PlaybackTreeViewCacheTest, AlbumArtIsReadByTheWorkerOncePerFile)
{
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("Playlist0"), QStringLiteral("AlbumArt"), true);
    UseCoreModule();
    const TRef<TTestPlaybackControl> control = MakeControl({});
    control->Add(File(QStringLiteral("one-art")).Get());
    control->Add(File(QStringLiteral("two")).Get());
    // The same file as in row 0, but a separate item: both rows must end up processed after a
    // single read.
    control->Add(File(QStringLiteral("one-art")).Get());
    const TRef<IPlaylistItem> withIcon = File(QStringLiteral("icon-art"));
    withIcon->SetIconFilename(QStringLiteral("/icons/x.png"));
    control->Add(withIcon.Get());
    control->Add(NewItem(QStringLiteral("no file")).Get());
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    // Rows 3 and 4 are left out because they are never processed: one has its own icon, the other
    // has no file. Waiting for them would run into the time limit.
    ASSERT_TRUE(WaitFor([&] {
        return view.GetPlaylistNodeData(0)->AlbumArtProcessed && view.GetPlaylistNodeData(1)->AlbumArtProcessed &&
               view.GetPlaylistNodeData(2)->AlbumArtProcessed && view.AlbumArtWorkCount() == 0;
    }));
    EXPECT_TRUE(view.GetPlaylistNodeData(0)->AlbumArtFound);
    EXPECT_EQ(view.GetPlaylistNodeData(0)->AlbumArtMimeType, QStringLiteral("image/png"));
    EXPECT_EQ(view.GetPlaylistNodeData(0)->AlbumArtData, TTestAlbumArtService::Picture());
    // Decoded by the worker; the row's icon is built from that picture.
    EXPECT_EQ(view.GetPlaylistNodeData(0)->AlbumArtImage.size(), QSize(4, 4));
    EXPECT_FALSE(view.GetPlaylistNodeData(1)->AlbumArtFound);
    EXPECT_FALSE(view.GetPlaylistNodeData(3)->AlbumArtProcessed);
    EXPECT_FALSE(view.GetPlaylistNodeData(4)->AlbumArtProcessed);
    // The two rows of one file shared one read.
    EXPECT_EQ(fArt->Calls.load(), 2);

    // Off: icons are rebuilt without the picture.
    view.GetPlaylistNodeData(0)->IconCacheValid = true;
    view.SetOptions(TPlaylistGUIOptions(view.Options()).Exclude(plgoAlbumArt));
    EXPECT_FALSE(view.GetPlaylistNodeData(0)->IconCacheValid);
}

TEST_F(PlaybackTreeViewCacheTest, TheAlbumArtWorkListIsBounded)
{
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("Playlist0"), QStringLiteral("AlbumArt"), true);
    UseCoreModule();
    const TRef<TTestPlaybackControl> control = MakeControl({});
    // Forty more than the list may hold, so the rows cannot all be queued at once and the
    // remaining ones have to be taken up as entries are finished.
    const int count = TPlaybackTreeView::cMaxAlbumArtWork + 40;
    {
        // Groups the additions into one update, which the closing brace ends before the view is
        // made.
        const TUpdateScope<TTestPlaybackControl> update(*control);
        for (int k = 0; k < count; ++k)
            control->Add(File(QStringLiteral("f%1").arg(k)).Get());
    }
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &Instance());
    EXPECT_LE(view.AlbumArtWorkCount(), TPlaybackTreeView::cMaxAlbumArtWork);
    ASSERT_TRUE(WaitFor([&] {
        // Evaluated at each poll, so the bound is checked while the list is being refilled and not
        // just at the end.
        EXPECT_LE(view.AlbumArtWorkCount(), TPlaybackTreeView::cMaxAlbumArtWork);
        for (int row = 0; row < view.RowCount(); ++row)
            if (!view.GetPlaylistNodeData(row)->AlbumArtProcessed)
                return false;
        return true;
    }));
    // The names all differ, so the count equals the number of rows only if no file was dropped
    // when the list was full and none was read twice.
    EXPECT_EQ(fArt->Calls.load(), count);
}

} // namespace
