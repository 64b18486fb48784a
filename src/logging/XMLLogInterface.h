#pragma once

// TXMLLogInterface ("XML", "XML file"): fills the XML document XMLTemplate
// with the event's values (every attribute, and the text of every element
// that holds text alone) and saves it, indented, as UTF-8 to the file
// Filename names (a template too). The template is parsed anew for every
// event, without DTDs or entity expansion; the file is replaced atomically.

#include "logging/BaseLogInterface.h"

class ISXMLNode;

class IXMLLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{A3D95F27-6B1C-4E80-9F42-71C8B0E6D513}")
protected:
    ~IXMLLogInterface() override = default;
};

class TXMLLogInterface : public TBaseLogInterface, public virtual IXMLLogInterface
{
    KV_CLASS(TXMLLogInterface, TBaseLogInterface)

public:
    using TBaseLogInterface::TBaseLogInterface;

protected:
    ~TXMLLogInterface() override;

    // "%s (%s)": the class description and the file name.
    QString GetDefaultCaption() const override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    void FillNode(ISXMLNode* iNode, const TInternalLoggingEvent& iEvent) const;

    QString fFilename;
    QString fXMLTemplate;
};
