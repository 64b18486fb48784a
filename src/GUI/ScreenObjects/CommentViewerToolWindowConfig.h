#pragma once

// The configuration of the comment viewer screen object ("CommentViewer",
// "Comment Viewer"): after the tool-window keys its "BackgroundColor"
// (default the window colour), then "FontName", "FontSize", "FontStyle",
// "FontColor" (default Arial, 14 points, the window text colour) and
// "Alignment" ("Left", "Right", "Center"; any other word keeps the current
// one). It takes commands, so it has a remote ID.
//
// Getters and setters under the object's lock.

#include "Classes/Config/FontConfig.h"
#include "GUI/ScreenObjects/BaseTextToolWindowForm.h"
#include "GUI/Windows/BaseToolWindowConfigObject.h"

// The system colours of a window's background and text.
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;

class ICommentViewerToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{5B0E7C3A-92D4-4F61-8A17-C3E9D2B6F480}")
public:
    virtual TFontConfig GetFont() const = 0;
    virtual void SetFont(const TFontConfig& iValue) = 0;
    virtual TColor GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(TColor iValue) = 0;
    virtual TAlignment GetAlignment() const = 0;
    virtual void SetAlignment(TAlignment iValue) = 0;

protected:
    ~ICommentViewerToolWindow() override = default;
};

class TCommentViewerToolWindowConfigObject : public TBaseToolWindowConfigObject,
                                             public virtual ICommentViewerToolWindow
{
    KV_CLASS(TCommentViewerToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TCommentViewerToolWindowConfigObject(IInstanceData* iInstance);

    TFontConfig GetFont() const override;
    void SetFont(const TFontConfig& iValue) override;
    TColor GetBackgroundColor() const override;
    void SetBackgroundColor(TColor iValue) override;
    TAlignment GetAlignment() const override;
    void SetAlignment(TAlignment iValue) override;

protected:
    ~TCommentViewerToolWindowConfigObject() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    TFontConfig fFont;
    TColor fBackgroundColor = clWindow;
    TAlignment fAlignment = taLeftJustify;
};
