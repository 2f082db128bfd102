// Every sign picture the program ships, along the program's own route: the hieroglyph pack
// hands each one to its symbol at start-up, where it stays encoded, and the symbol decodes it
// when it is first shown. A picture that does not decode fails here, not on a user's page.

#include "languagepack.h"
#include "norvanestubs.h"
#include "qlanguage.h"
#include "qsymbol.h"

#include <QtTest>

#include <cstring>

namespace {

class HieroglyphsOnly : public StubGlyphManager
{
public:
    Norvane::Language *GetLanguage(const char *name) override
    {
        return name && std::strcmp(name, "HieroGlyph") == 0 ? &hieroglyphs : nullptr;
    }

    qLanguage hieroglyphs{"HieroGlyph"};
};

} // namespace

class tst_SignPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyShippedSignDecodesOnFirstUse()
    {
        HieroglyphsOnly manager;
        LanguagePack::LoadGardinerSigns(&manager);
        int signs = 0;
        QStringList decodedAtStart, broken;
        for (Norvane::Symbol *next = manager.hieroglyphs.FirstSymbol(); next; next = next->Next()) {
            auto *symbol = static_cast<qSymbol *>(next);
            const QString code = QString::fromStdString(symbol->GetId()->Text());
            ++signs;
            if (symbol->Contains(0))
                decodedAtStart << code;
            const QPixmap *picture = symbol->GetPixmap(0);
            if (!picture || picture->width() < 16 || picture->height() < 16)
                broken << code;
        }
        QCOMPARE(signs, 820);
        // Loading them costs no decoding.
        QVERIFY2(decodedAtStart.isEmpty(), qPrintable(decodedAtStart.join(QLatin1Char(' '))));
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(tst_SignPictures)

#include "tst_signpictures.moc"
