#pragma once

#include "gonlinetranslator.h"

// Microsoft's translator page; the text is pasted into its "InputText" element.
class GBingTranslate : public GOnlineTranslator
{
    Q_OBJECT

public:
    GBingTranslate(QWidget *parent, Document *document);

    QString GetTitle() override;
    const QString &GetInputElementId() override;
    void AfterLoad() override;
    void FillText();
};
