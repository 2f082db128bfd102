#pragma once

#include "gonlinetranslator.h"

// Google's translator page; the text goes into its "source" element.
class GGoogleTranslate : public GOnlineTranslator
{
    Q_OBJECT

public:
    GGoogleTranslate(QWidget *parent, Document *document);

    QString GetTitle() override;
    const QString &GetInputElementId() override;
    void AfterLoad() override;
    void FillText();
};
